# Fails on an include that runs against the layers:
#   engine/ includes nothing from game/ or app/; game/ includes nothing from app/;
#   a folder's detail/ headers are its own: only engine/<module>/ and the tests and
#   benchmarks of that module (tests/<module>/, bench/<module>/) include
#   engine/<module>/detail/.
# Run: cmake -DSOURCE_DIR=<repo> -P tests/layering_check.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(problems "")
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/engine/*.h ${SOURCE_DIR}/engine/*.cpp
  ${SOURCE_DIR}/game/*.h ${SOURCE_DIR}/game/*.cpp
  ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp
  ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp
  ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/bench/*.cpp)
set(checked 0)
foreach(f ${files})
  string(REGEX MATCH "^[^/]+" layer "${f}")
  string(REGEX MATCH "^[^/]+/([^/]+)/" _ "${f}")
  set(module "${CMAKE_MATCH_1}")
  file(STRINGS ${SOURCE_DIR}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  math(EXPR checked "${checked} + 1")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" inc "${line}")
    set(why "")
    if(layer STREQUAL "engine" AND inc MATCHES "^(game|app|tests)/")
      set(why "engine code includes a higher layer")
    elseif(layer STREQUAL "game" AND inc MATCHES "^(app|tests)/")
      set(why "game code includes a higher layer")
    elseif(inc MATCHES "^engine/([^/]+)/(.*/)?detail/")
      set(owner "${CMAKE_MATCH_1}")
      if(NOT (layer MATCHES "^(engine|tests|bench)$" AND module STREQUAL owner))
        set(why "reaches into the internals of engine/${owner}")
      endif()
    elseif(inc MATCHES "(^|/)detail/" AND NOT inc MATCHES "^engine/")
      set(why "reaches into internals")
    endif()
    if(why)
      string(APPEND problems "  ${f}: #include \"${inc}\": ${why}\n")
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "includes against the layers:\n${problems}")
endif()
message(STATUS "layering: ${checked} files, no include against the layers")

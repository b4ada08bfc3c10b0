# The libraries of a browser build (emcmake): the same target names the desktop build
# gets from find_package, made from what tools/web.sh built with the toolchain
# (STUNT_WEB_SDL2, _BULLET, _SQLITE, _SNDFILE, _FREETYPE: install folders) and from Debian's
# header-only packages (glm, nlohmann-json, stb, date), staged one folder each so the
# host's other headers stay out of sight. GL and OpenAL are the toolchain's own.
foreach(v STUNT_WEB_SDL2 STUNT_WEB_BULLET STUNT_WEB_SQLITE STUNT_WEB_SNDFILE STUNT_WEB_FREETYPE)
  if(NOT ${v})
    message(FATAL_ERROR "${v} is not set: build for the browser with tools/web.sh")
  endif()
endforeach()

set(STUNT_WEB_HEADERS ${CMAKE_BINARY_DIR}/web_headers)
file(MAKE_DIRECTORY ${STUNT_WEB_HEADERS})
foreach(dir glm nlohmann date)
  if(NOT EXISTS ${STUNT_WEB_HEADERS}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${STUNT_WEB_HEADERS}/${dir} SYMBOLIC)
  endif()
endforeach()
# OpenAL Soft's extension header (Debian's libopenal-dev) beside the toolchain's al.h/alc.h:
# the constants and entry-point types the sound device asks for (the browser's OpenAL
# answers "not present" for each extension).
file(MAKE_DIRECTORY ${STUNT_WEB_HEADERS}/AL)
foreach(h al.h alc.h)
  if(NOT EXISTS ${STUNT_WEB_HEADERS}/AL/${h})
    file(CREATE_LINK ${EMSCRIPTEN_SYSROOT}/include/AL/${h} ${STUNT_WEB_HEADERS}/AL/${h} SYMBOLIC)
  endif()
endforeach()
foreach(h alext.h efx.h)
  if(NOT EXISTS ${STUNT_WEB_HEADERS}/AL/${h})
    file(CREATE_LINK /usr/include/AL/${h} ${STUNT_WEB_HEADERS}/AL/${h} SYMBOLIC)
  endif()
endforeach()
# What the toolchain's C++ library lacks (cmake/web_shims): seen before its own headers.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web_shims)

function(stunt_web_library name)
  cmake_parse_arguments(L "" "" "INCLUDES;LIBS;OPTIONS;DEFINES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(L_INCLUDES)
    set_target_properties(${name} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${L_INCLUDES}"
      INTERFACE_INCLUDE_DIRECTORIES "${L_INCLUDES}")
  endif()
  if(L_LIBS OR L_OPTIONS)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${L_LIBS};${L_OPTIONS}")
  endif()
  if(L_DEFINES)
    set_target_properties(${name} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${L_DEFINES}")
  endif()
endfunction()

stunt_web_library(glm::glm INCLUDES ${STUNT_WEB_HEADERS})
stunt_web_library(nlohmann_json::nlohmann_json INCLUDES ${STUNT_WEB_HEADERS})
stunt_web_library(date::date INCLUDES ${STUNT_WEB_HEADERS})
add_library(stunt_web_stb STATIC ${CMAKE_SOURCE_DIR}/cmake/web_stb.cpp)
target_include_directories(stunt_web_stb SYSTEM PRIVATE /usr/include/stb)
stunt_web_library(PkgConfig::STB INCLUDES /usr/include/stb LIBS stunt_web_stb)
set(STB_INCLUDE_DIRS /usr/include/stb)
stunt_web_library(SDL2::SDL2 INCLUDES ${STUNT_WEB_SDL2}/include/SDL2 ${STUNT_WEB_SDL2}/include
  LIBS ${STUNT_WEB_SDL2}/lib/libSDL2.a)
stunt_web_library(PkgConfig::BULLET INCLUDES ${STUNT_WEB_BULLET}/include/bullet
  LIBS ${STUNT_WEB_BULLET}/lib/libBulletDynamics.a ${STUNT_WEB_BULLET}/lib/libBulletCollision.a
       ${STUNT_WEB_BULLET}/lib/libLinearMath.a)
stunt_web_library(SQLite::SQLite3 INCLUDES ${STUNT_WEB_SQLITE}/include LIBS ${STUNT_WEB_SQLITE}/lib/libsqlite3.a)
stunt_web_library(PkgConfig::SNDFILE INCLUDES ${STUNT_WEB_SNDFILE}/include LIBS ${STUNT_WEB_SNDFILE}/lib/libsndfile.a)
stunt_web_library(PkgConfig::FREETYPE INCLUDES ${STUNT_WEB_FREETYPE}/include/freetype2
  LIBS ${STUNT_WEB_FREETYPE}/lib/libfreetype.a)
stunt_web_library(OpenAL::OpenAL INCLUDES ${STUNT_WEB_HEADERS} OPTIONS -lopenal
  DEFINES AL_APIENTRY= ALC_APIENTRY= AL_API=extern ALC_API=extern)
stunt_web_library(PkgConfig::EPOXY)
stunt_web_library(CURL::libcurl)
stunt_web_library(Threads::Threads)

# Exceptions are caught in the game (bad content, bad saves): the toolchain's default
# turns every throw into an abort.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# The toolchain's clang 14 warns of the C++20 coroutine names it still maps to the
# experimental ones (cmake/web_shims/coroutine), and of fields only the threaded build uses.
target_compile_options(project_warnings INTERFACE -Wno-deprecated-experimental-coroutine -Wno-unused-private-field)

# The browser build: stuntbike.js + stuntbike.wasm, the content package stuntbike.data
# (content/ at /content, the interface fonts at their desktop path) and our own page,
# gathered in STUNT_WEB_OUT (build-web/). The frame loop yields to the browser at every
# animation frame through Asyncify, so the runners keep their loops.
set(STUNT_WEB_OUT ${CMAKE_SOURCE_DIR}/build-web CACHE PATH "The browser build's static folder")
set(web_fonts /usr/share/fonts/truetype/dejavu)
target_link_options(stuntbike PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=0
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB -sTOTAL_STACK=1MB
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=131072
  -sFETCH=1 -lidbfs.js -lopenal
  -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,allocateUTF8
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free -sEXIT_RUNTIME=0
  -sENVIRONMENT=web
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${web_fonts}/DejaVuSans.ttf@${web_fonts}/DejaVuSans.ttf"
  "SHELL:--preload-file ${web_fonts}/DejaVuSans-Bold.ttf@${web_fonts}/DejaVuSans-Bold.ttf")
target_sources(stuntbike PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/web_hooks.cpp)
set_target_properties(stuntbike PROPERTIES SUFFIX ".js")
# Relinked when the content changes.
file(GLOB_RECURSE web_content CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
set_property(TARGET stuntbike APPEND PROPERTY LINK_DEPENDS ${web_content})

add_custom_target(stuntbike_web ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${STUNT_WEB_OUT}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE_DIR:stuntbike>/stuntbike.js
          $<TARGET_FILE_DIR:stuntbike>/stuntbike.wasm $<TARGET_FILE_DIR:stuntbike>/stuntbike.data
          ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html ${STUNT_WEB_OUT}/
  DEPENDS stuntbike ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html
  COMMENT "Gathering the browser build in ${STUNT_WEB_OUT}")

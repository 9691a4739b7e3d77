# The web site: the game compiled to WebAssembly, its data, and the page around it,
# all in one folder that any static web host can serve.
set(HOLE_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the web site is written")
set(hole_site ${HOLE_WEB_SITE})
add_executable(hole ${CMAKE_SOURCE_DIR}/app/hole/MainWeb.cpp)
target_link_libraries(hole PRIVATE holeapp)
hole_warnings(hole)
set_target_properties(hole PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${hole_site} SUFFIX ".js")
target_link_options(hole PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB
  -sFETCH=1 -lidbfs.js -sFORCE_FILESYSTEM=1
  # SDL's audio reaches for these from JavaScript (a list in a file: no shell or build
  # tool then takes their "$" for its own).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web-library-funcs.json
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','ccall','UTF8ToString','allocateUTF8','addRunDependency','removeRunDependency']"
  -fexceptions
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${hole_default_font}@/fonts/${hole_font_name}")
# The game reads its data from the preloaded files; a change there is a new site.
file(GLOB_RECURSE hole_site_assets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
set_property(TARGET hole APPEND PROPERTY LINK_DEPENDS ${hole_site_assets})

# The page, its script, manifest and icons; the service worker names every file of the
# site and a digest of their contents, so a new build replaces the cached one.
file(GLOB hole_page_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/*.html
     ${CMAKE_SOURCE_DIR}/web/*.js ${CMAKE_SOURCE_DIR}/web/*.webmanifest
     ${CMAKE_SOURCE_DIR}/web/*.css)
add_custom_command(
  OUTPUT ${hole_site}/sw.js ${hole_site}/icon-192.png ${hole_site}/icon-512.png
  # Debian's own Python, where the picture library of scripts/setup lives.
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/web/make_icons.py ${hole_site}
  COMMAND ${CMAKE_COMMAND} -DSITE=${hole_site} -DPAGE=${CMAKE_SOURCE_DIR}/web
          -P ${CMAKE_SOURCE_DIR}/cmake/WebServiceWorker.cmake
  DEPENDS hole ${hole_page_files} ${CMAKE_SOURCE_DIR}/web/make_icons.py
          ${CMAKE_SOURCE_DIR}/web/sw.js.in ${CMAKE_SOURCE_DIR}/cmake/WebServiceWorker.cmake
  COMMENT "Writing the web page and its service worker"
  VERBATIM)
add_custom_target(site ALL DEPENDS ${hole_site}/sw.js)

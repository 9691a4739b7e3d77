# The web build's libraries: each built for WebAssembly from its Debian source package by
# scripts/web-deps, which passes their folders in HOLE_WEB_PREFIXES. The header-only ones
# are used from Debian's packages as they are, through a folder that holds only them, so
# no desktop system header is ever seen by the WebAssembly compiler.
if(NOT HOLE_WEB_PREFIXES)
  message(FATAL_ERROR "The web build takes its libraries from scripts/web-deps: "
                      "build it with scripts/web, which passes HOLE_WEB_PREFIXES")
endif()

set(hole_web_headers ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${hole_web_headers})
foreach(dir nlohmann glm spdlog fmt CLI tweeny)
  file(CREATE_LINK /usr/include/${dir} ${hole_web_headers}/${dir} SYMBOLIC)
endforeach()

add_library(hole_deps INTERFACE)
foreach(lib BulletSoftBody BulletDynamics BulletCollision LinearMath SDL2_ttf freetype
            SDL2_mixer SDL2 sqlite3)
  find_library(HOLE_WEB_${lib} ${lib} PATHS ${HOLE_WEB_PREFIXES} PATH_SUFFIXES lib REQUIRED
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  target_link_libraries(hole_deps INTERFACE ${HOLE_WEB_${lib}})
endforeach()
foreach(header bullet/btBulletDynamicsCommon.h sqlite3.h)
  string(MAKE_C_IDENTIFIER ${header} id)
  find_path(HOLE_WEB_${id} ${header} PATHS ${HOLE_WEB_PREFIXES} PATH_SUFFIXES include REQUIRED
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
endforeach()
set(hole_web_includes ${hole_web_headers} /usr/include/tweeny /usr/include/stb
    ${HOLE_WEB_bullet_btBulletDynamicsCommon_h}/bullet ${HOLE_WEB_sqlite3_h})
foreach(prefix ${HOLE_WEB_PREFIXES})
  if(EXISTS ${prefix}/include/SDL2)
    list(APPEND hole_web_includes ${prefix}/include/SDL2)
  endif()
endforeach()
target_include_directories(hole_deps SYSTEM INTERFACE ${hole_web_includes})
target_compile_definitions(hole_deps INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL
  FMT_HEADER_ONLY
  HOLE_SOURCE_ASSETS="/assets" ENG_DEFAULT_ASSET_ROOT="/assets"
  ENG_DEFAULT_FONT="/fonts/${hole_font_name}")

# The game's component types register themselves from their own files, so its libraries
# are linked whole; CMake knows how for the desktop linkers, wasm-ld takes the same flags.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE
  "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
# Errors travel as C++ exceptions (a stage that fails to load, a bad address).
add_compile_options(-fexceptions)
# Its clang finds coroutines where its standard library keeps them, and says so each time.
add_compile_options(-Wno-deprecated-experimental-coroutine)

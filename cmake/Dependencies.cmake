# Every dependency comes from a Debian package installed by scripts/setup.
include(${CMAKE_CURRENT_LIST_DIR}/Font.cmake)
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/WebDependencies.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(spdlog REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(glm REQUIRED)
find_package(CLI11 QUIET)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(SDL2 REQUIRED)
# Mixing and playback of the effects and the music loop.
find_library(SDL2_MIXER_LIBRARY SDL2_mixer REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
# Loopback servers of the tests and the local access-report collector.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# OpenGL 3.3 core through one loader; it also loads EGL for offscreen frames.
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)

add_library(hole_deps INTERFACE)
target_link_libraries(hole_deps INTERFACE
  Threads::Threads SQLite::SQLite3 CURL::libcurl OpenSSL::Crypto
  spdlog::spdlog fmt::fmt nlohmann_json::nlohmann_json glm::glm
  PkgConfig::BULLET PkgConfig::HTTPLIB PkgConfig::EPOXY PkgConfig::EGL ${CMAKE_DL_LIBS})
# Third-party headers are system headers: their warnings are not ours to fix.
target_include_directories(hole_deps SYSTEM INTERFACE /usr/include/tweeny /usr/include/stb)
target_compile_definitions(hole_deps INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL
  HOLE_SOURCE_ASSETS="${CMAKE_SOURCE_DIR}/assets"
  ENG_DEFAULT_ASSET_ROOT="${CMAKE_SOURCE_DIR}/assets"
  ENG_DEFAULT_FONT="${hole_default_font}")
# The overlay's texts: TrueType glyphs rasterised by SDL2_ttf.
pkg_check_modules(SDL2TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
# The window, the sound and the font libraries are loaded when first needed
# (engine/platform/SdlLibraries), so the programs see their headers and do not link them.
target_include_directories(hole_deps SYSTEM INTERFACE
  $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:PkgConfig::SDL2TTF,INTERFACE_INCLUDE_DIRECTORIES>)
# For the tests and benchmarks that call these libraries themselves.
add_library(hole_sdl INTERFACE)
target_link_libraries(hole_sdl INTERFACE SDL2::SDL2 ${SDL2_MIXER_LIBRARY} PkgConfig::SDL2TTF)

function(hole_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wno-missing-field-initializers)
  # g++ 12 at -O3 reports overlapping copies inside libstdc++'s own string
  # concatenation (a known false positive of that compiler), never in our code.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  # JavaScript written inline on the web (EM_ASM) names its arguments $0, $1.
  if(EMSCRIPTEN)
    target_compile_options(${target} PRIVATE -Wno-dollar-in-identifier-extension)
  endif()
  if(HOLE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A recording plays the same on the desktop and in the browser only if every float
# operation rounds alike on both: no multiply-add fused where one target has the
# instruction and the other has not, and no fast-math anywhere.
add_compile_options(-ffp-contract=off)

# Debug builds (debug, asan, fuzz) check every standard-library index and iterator, so an
# out-of-range read aborts in tests instead of reading a vector's spare capacity.
add_compile_definitions($<$<OR:$<CONFIG:Debug>,$<BOOL:${HOLE_FUZZ}>>:_GLIBCXX_ASSERTIONS>)

if(HOLE_FUZZ)
  # Every library is instrumented for the fuzzer; only the fuzz targets link its main.
  # clang 14 cannot emit the function-type check in coroutines once coverage is on
  # ("cannot represent a difference across sections"); every other check stays.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(HOLE_SANITIZE)
  # The sanitized programs share the game as one library (see holeapp), so it must be
  # position-independent.
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# A file named *Web.cpp is the web build's side of a platform difference; the files in
# hole_desktop_only are the desktop's side, where the browser has no counterpart
# (EGL offscreen frames, libcurl, loading libraries at run time).
set(hole_desktop_only
  engine/render/gl/EglContext.cpp engine/net/Http.cpp app/wiring/OffscreenFrames.cpp
  engine/platform/SdlLibraries.cpp)
function(hole_platform_sources var)
  set(kept)
  foreach(src ${${var}})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    get_filename_component(stem ${src} NAME_WE)
    if(EMSCRIPTEN)
      if(rel IN_LIST hole_desktop_only)
        continue()
      endif()
    elseif(stem MATCHES "Web$")
      continue()
    endif()
    list(APPEND kept ${src})
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()

# A static library made of every .cpp under the given folders. With INCLUDE_ONLY, its own
# sources see only those top-level folders: an include of any other layer fails to compile.
function(hole_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "SHARED" "" "INCLUDE_ONLY")
  set(srcs)
  foreach(dir ${arg_UNPARSED_ARGUMENTS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  hole_platform_sources(srcs)
  if(NOT srcs)
    set(stub ${CMAKE_BINARY_DIR}/empty_${name}.cpp)
    file(WRITE ${stub} "")
    set(srcs ${stub})
  endif()
  if(arg_SHARED)
    add_library(${name} SHARED ${srcs})
  else()
    add_library(${name} STATIC ${srcs})
  endif()
  if(arg_INCLUDE_ONLY)
    set(root ${CMAKE_BINARY_DIR}/include-roots/${name})
    file(MAKE_DIRECTORY ${root})
    foreach(dir ${arg_INCLUDE_ONLY})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${dir} ${root}/${dir} SYMBOLIC)
    endforeach()
    target_include_directories(${name} PUBLIC ${root})
  else()
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  endif()
  hole_warnings(${name})
endfunction()

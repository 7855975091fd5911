# The browser build (Emscripten). Emscripten's sysroot has no SQLite and no
# host packages, so the store builds without its SQLite backend, the
# header-only libraries come from the host through a folder of links (the
# host's /usr/include itself would shadow the sysroot's C library), and
# OpenAL and WebGL 2 are Emscripten's own.
set(THUMBTOWN_WEB_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${THUMBTOWN_WEB_HEADERS})
foreach(dir nlohmann stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps.sh")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${THUMBTOWN_WEB_HEADERS}/${dir} SYMBOLIC)
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${THUMBTOWN_WEB_HEADERS})
add_library(thumbtown_web_headers INTERFACE)
target_include_directories(thumbtown_web_headers SYSTEM INTERFACE ${THUMBTOWN_WEB_HEADERS})
# No threads (they would need cross-origin isolation) and no SQLite.
add_library(Threads::Threads INTERFACE IMPORTED)
add_library(SQLite::SQLite3 INTERFACE IMPORTED)

# Emscripten's OpenAL on Web Audio. Its find module names the folder above
# AL/, while the sound code includes <al.h> as on Debian.
set(OPENAL_FOUND TRUE)
set(OPENAL_INCLUDE_DIR ${EMSCRIPTEN_SYSROOT}/include/AL)
set(OPENAL_LIBRARY openal)

set(THUMBTOWN_WEB_OUT ${CMAKE_BINARY_DIR}/site CACHE PATH
    "Where the page, its loader, the wasm file and the data package go")

# -Wshadow=local is g++'s spelling; Emscripten's clang does not know it.
get_target_property(web_options thumbtown_options INTERFACE_COMPILE_OPTIONS)
list(REMOVE_ITEM web_options -Wshadow=local)
set_target_properties(thumbtown_options PROPERTIES INTERFACE_COMPILE_OPTIONS "${web_options}")

# Its libc++ has only <experimental/coroutine> (see platform/base/coroutine_shim.h),
# which clang 14 flags as deprecated. The level loader reports bad data by
# throwing, so exceptions stay on (WebAssembly's own, the small fast kind).
target_compile_options(thumbtown_options INTERFACE -Wno-deprecated-experimental-coroutine
                       -fwasm-exceptions)
target_link_options(thumbtown_options INTERFACE -fwasm-exceptions)

# Emscripten's JavaScript optimiser needs Debian's acorn (node-acorn), which a
# Node.js from outside Debian's own build does not look for.
if(EXISTS /usr/share/nodejs/acorn)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
endif()

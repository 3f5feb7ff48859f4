# The browser build's libraries and flags (the web preset, make web).
#
# SDL2, zlib and libpng come from KZM_WEB_PREFIX, where scripts/web-deps
# builds them with emscripten from Debian's source packages; emscripten's own
# ports would download them. They are described here by hand under the names
# the rest of the build links (SDL2::SDL2, PNG::PNG), so no folder needs to
# know which build it is in.
set(KZM_WEB_PREFIX "" CACHE PATH "SDL2, zlib and libpng built for WebAssembly (printed by scripts/web-deps)")
if(NOT EXISTS "${KZM_WEB_PREFIX}/lib/libSDL2.a" OR NOT EXISTS "${KZM_WEB_PREFIX}/lib/libpng16.a")
  message(FATAL_ERROR "KZM_WEB_PREFIX must name the folder scripts/web-deps prints (got '${KZM_WEB_PREFIX}')")
endif()

# emscripten puts its own SDL 1 headers on every include path as system
# headers, so SDL2's must not be system headers or they would come second.
add_library(SDL2::SDL2 INTERFACE IMPORTED)
set_target_properties(
  SDL2::SDL2 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${KZM_WEB_PREFIX}/include/SDL2" SYSTEM OFF
                        INTERFACE_LINK_LIBRARIES "${KZM_WEB_PREFIX}/lib/libSDL2.a")
# zlib is found by its own module, pointed at the prefix's copy.
set(ZLIB_INCLUDE_DIR "${KZM_WEB_PREFIX}/include" CACHE PATH "zlib's headers, built for WebAssembly" FORCE)
set(ZLIB_LIBRARY "${KZM_WEB_PREFIX}/lib/libz.a" CACHE FILEPATH "zlib built for WebAssembly" FORCE)
add_library(PNG::PNG INTERFACE IMPORTED)
set_target_properties(
  PNG::PNG PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${KZM_WEB_PREFIX}/include"
                      INTERFACE_LINK_LIBRARIES "${KZM_WEB_PREFIX}/lib/libpng16.a;${KZM_WEB_PREFIX}/lib/libz.a")

# Built without threads: code that would start one does its work in place.
add_compile_definitions(KZM_NO_THREADS)

# The engine reports failures by exception, which emscripten leaves out
# unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# How node runs what emscripten makes (tests, the sample writer): its
# experimental fetch would take the place of reading the .wasm file.
set(KZM_NODE node --no-experimental-fetch)

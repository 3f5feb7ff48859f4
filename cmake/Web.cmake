# The browser build's libraries and flags (the web preset, make web).
#
# SDL2, zlib and libpng for the engine, and pugixml, zstd, libdeflate, RE2
# and nlohmann-json for the Tiled import, come from KZM_WEB_PREFIX, where
# scripts/web-deps builds them with emscripten from Debian's source packages;
# emscripten's own ports would download them. They are described here by hand
# under the names the desktop build's packages give them (SDL2::SDL2,
# PNG::PNG, pugixml::pugixml...), so no folder needs to know which build it is
# in.
set(KZM_WEB_PREFIX "" CACHE PATH "The libraries built for WebAssembly (printed by scripts/web-deps)")
set(web_missing)
foreach(file lib/libSDL2.a lib/libpng16.a lib/libz.a lib/libpugixml.a lib/libzstd.a lib/libdeflate.a lib/libre2.a
             include/nlohmann/json.hpp)
  if(NOT EXISTS "${KZM_WEB_PREFIX}/${file}")
    list(APPEND web_missing ${file})
  endif()
endforeach()
if(web_missing)
  list(JOIN web_missing ", " web_missing)
  message(FATAL_ERROR "KZM_WEB_PREFIX must name the folder scripts/web-deps prints, with SDL2, zlib, libpng, pugixml, "
                      "zstd, libdeflate, RE2 and nlohmann-json built for WebAssembly (got '${KZM_WEB_PREFIX}', "
                      "which lacks ${web_missing}: run scripts/web-deps again)")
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

# The import's libraries, private to interop/: the prefix's headers and, but
# for nlohmann-json, one archive each. zstd's is the static library alone,
# which interop/ takes when there is no shared one.
function(kzm_web_library target)
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${KZM_WEB_PREFIX}/include")
  if(ARGC GREATER 1)
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${KZM_WEB_PREFIX}/lib/${ARGV1}")
  endif()
endfunction()
kzm_web_library(pugixml::pugixml libpugixml.a)
kzm_web_library(zstd::libzstd_static libzstd.a)
kzm_web_library(PkgConfig::KZM_LIBDEFLATE libdeflate.a)
kzm_web_library(PkgConfig::KZM_RE2 libre2.a)
kzm_web_library(nlohmann_json::nlohmann_json)

# Built without threads: code that would start one does its work in place.
add_compile_definitions(KZM_NO_THREADS)

# The engine reports failures by exception, which emscripten leaves out
# unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# How node runs what emscripten makes (tests, the sample writer): its
# experimental fetch would take the place of reading the .wasm file.
set(KZM_NODE node --no-experimental-fetch)

# Run at install time (install(CODE) in Install.cmake): copies the public
# headers of each layer to <prefix>/include/kzm/<layer>/ with their includes
# of one another made relative ("core/String.h" from render/ becomes
# "../core/String.h"). An installed header then finds its own siblings
# whatever the include path holds, so a game's own core/ or render/ headers
# can never stand in for them, and `#include <kzm/render/TMapEngine.h>` works
# with nothing but include/ on the path.
#
# Expects KZM_SOURCE_DIR, KZM_STAGING_DIR (a scratch folder in the build
# tree), KZM_INCLUDE_DESTINATION (the prefix's include/kzm) and KZM_LAYERS.
foreach(layer IN LISTS KZM_LAYERS)
  # Only the folder's own level: internal/ and testing/ are not for games.
  file(GLOB headers ${KZM_SOURCE_DIR}/${layer}/*.h)
  file(REMOVE_RECURSE ${KZM_STAGING_DIR}/${layer})
  foreach(header IN LISTS headers)
    file(READ ${header} text)
    string(REGEX REPLACE "#include \"(core|image|platform|mapdata|render)/" "#include \"../\\1/" text "${text}")
    get_filename_component(name ${header} NAME)
    file(WRITE ${KZM_STAGING_DIR}/${layer}/${name} "${text}")
  endforeach()
  file(GLOB staged ${KZM_STAGING_DIR}/${layer}/*.h)
  file(INSTALL ${staged} DESTINATION ${KZM_INCLUDE_DESTINATION}/${layer})
endforeach()

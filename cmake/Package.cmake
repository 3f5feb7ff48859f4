# `cpack -G DEB` in a build configured with the "package" preset (shared
# libraries, prefix /usr) makes three packages, one per install component
# (cmake/Install.cmake), split as Debian splits a library:
#
#   libkzm1_<version>_<arch>.deb     the shared libraries (section libs); it
#                                    declares them in a shlibs file, so that
#                                    what links them depends on it
#   libkzm-dev_<version>_<arch>.deb  the headers, the .so links, the CMake and
#                                    pkg-config files, the example games as
#                                    sources (section libdevel); it depends on
#                                    libkzm1 of its own version
#   kzm-tools_<version>_<arch>.deb   kzm, the test bed with its sample world,
#                                    the manual pages (section utils)
#
# The libraries' and the programs' dependencies are read by dpkg-shlibdeps
# from the shared libraries their files link. A libraries-only build
# (KZM_BUILD_TOOLS=OFF) makes the first two.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kzm)
set(CPACK_PACKAGE_VENDOR "The KZM developers")
set(CPACK_PACKAGE_CONTACT "KZM developers <kzm@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${KZM_COMPONENTS})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# What links the libraries needs the very version it was built with (1.x
# keeps the ABI, but the packages move together): the shlibs file says so,
# and so do the packages built here beside the libraries.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")
set(kzm_libs_of_this_version "${KZM_PACKAGE_libs} (= ${PROJECT_VERSION})")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_LIBS_PACKAGE_NAME ${KZM_PACKAGE_libs})
set(CPACK_DEBIAN_LIBS_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_LIBS_DESCRIPTION "small 2D tile-map engine: shared libraries
The KZM engine as C++20 shared libraries: map records and the .kzm reader,
the map engine, display and input over SDL2, pictures, and the game kit.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${KZM_PACKAGE_dev})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# kzm.pc names the libraries' own pkg-config modules (Requires.private), and
# pkg-config looks for every one of them even for --cflags: the development
# packages that hold them come with it.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${kzm_libs_of_this_version}, libsdl2-dev, libpng-dev, zlib1g-dev, libjpeg-dev, \
libgif-dev, libwebp-dev, libstb-dev, libx11-dev")
set(CPACK_COMPONENT_DEV_DESCRIPTION "small 2D tile-map engine: development files
The headers of the KZM engine's libraries, a CMake package
(find_package(KZM)), a pkg-config file (kzm) and example games as sources.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME ${KZM_PACKAGE_tools})
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
# kzm render --tiles copies Leaflet from Debian's package beside its page.
set(CPACK_DEBIAN_TOOLS_PACKAGE_RECOMMENDS libjs-leaflet)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "small 2D tile-map engine: the kzm map tool and the test bed
The kzm command-line tool (inspect, render, compare, import from and export
to Tiled) and the kzm-testbed program with a sample world.")

# dpkg-shlibdeps must find the libraries the programs link, which are in the
# libraries' package being built and not installed on the building machine.
# It finds their files there, but not their shlibs file: cpack takes the
# libraries' control folder away once their own package is made, so the
# programs name their package themselves (in the same words as that file).
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS ${kzm_libs_of_this_version})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${PROJECT_BINARY_DIR}/_CPack_Packages/Linux/DEB/kzm-${PROJECT_VERSION}-Linux/libs/${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
include(CPack)

# What `cmake --install` puts under a prefix, by component (the Debian
# packages of cmake/Package.cmake, named after them: `libs` is libkzm1, `dev`
# libkzm-dev, `tools` kzm-tools; `cmake --install --component dev` installs one):
#
#   libs   <libdir>/libkzm_<layer>.so.1, .so.1.0.0
#                                    the shared layers (BUILD_SHARED_LIBS)
#   dev    include/kzm/<layer>/*.h   the header sets of core, image, draw, platform,
#                                    mapdata, render and game (their internal/ and
#                                    testing/ folders stay behind, as does the
#                                    test bed's own testbed/); games write
#                                    <kzm/render/TMapEngine.h>. include/ and
#                                    include/kzm are both on the path the CMake
#                                    package and pkg-config give: the headers
#                                    include one another as "core/String.h",
#                                    and games written for 1.0
#                                    ("render/TMapEngine.h") keep building.
#   dev    <libdir>/libkzm_<layer>.a, .so
#                                    the static layers, or the shared ones' links
#   dev    <libdir>/cmake/KZM/       find_package(KZM) with its version file
#   dev    <libdir>/pkgconfig/kzm.pc pkg-config
#   dev    share/doc/libkzm-dev/examples/
#                                    the example games, as sources
#   tools  bin/kzm                   the tool
#   tools  libexec/kzm/              kzm-testbed with NewWorld.kzm and
#                                    resource0.png beside it, where it looks;
#                                    bin/kzm-testbed links to it
#   tools  share/man/man1/kzm*.1     the manual pages of kzm and its subcommands
#   each   share/doc/<package>/copyright
#                                    the licence, where Debian looks for it
#
# With KZM_BUILD_TOOLS=OFF there is no `tools` component.
include(CMakePackageConfigHelpers)

set(KZM_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/KZM)
set(KZM_TESTBED_DIR ${CMAKE_INSTALL_LIBEXECDIR}/kzm)
# The component of each part of the install and the Debian package it makes:
# the shared libraries' package is named after their SONAME's version, as
# Debian names library packages.
set(KZM_COMPONENTS libs dev)
if(KZM_BUILD_TOOLS)
  list(APPEND KZM_COMPONENTS tools)
endif()
set(KZM_PACKAGE_libs libkzm${PROJECT_VERSION_MAJOR})
set(KZM_PACKAGE_dev libkzm-dev)
set(KZM_PACKAGE_tools kzm-tools)

set(kzm_layer_targets "")
foreach(layer IN LISTS KZM_PUBLIC_LAYERS)
  # The headers use C++20 (std::span, char16_t strings): say so to every user.
  target_compile_features(kzm_${layer} PUBLIC cxx_std_20)
  target_include_directories(kzm_${layer} PUBLIC $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
                                                 $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/kzm>)
  list(APPEND kzm_layer_targets kzm_${layer})
endforeach()
if(BUILD_SHARED_LIBS)
  # Relocatable: the programs and libraries find their own libraries from
  # where they lie, under any prefix.
  file(RELATIVE_PATH bin_to_lib /p/${CMAKE_INSTALL_BINDIR} /p/${CMAKE_INSTALL_LIBDIR})
  file(RELATIVE_PATH testbed_to_lib /p/${KZM_TESTBED_DIR} /p/${CMAKE_INSTALL_LIBDIR})
  set_target_properties(${kzm_layer_targets} PROPERTIES INSTALL_RPATH "$ORIGIN")
  if(KZM_BUILD_TOOLS)
    set_target_properties(kzm PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
    set_target_properties(kzm-testbed PROPERTIES INSTALL_RPATH "$ORIGIN/${testbed_to_lib}")
  endif()
endif()

# Each layer's header set goes under include/kzm/<layer>/, as its
# CMakeLists.txt lists it: internal/ and testing/ headers are in no set.
# A shared library's file and SONAME link are what programs run with (libs);
# its unversioned link, like a static library, is what builds link (dev).
install(TARGETS ${kzm_layer_targets} EXPORT KZMTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libs NAMELINK_COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT libs
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kzm COMPONENT dev)
install(EXPORT KZMTargets NAMESPACE KZM:: DESTINATION ${KZM_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KZMConfig.cmake.in ${PROJECT_BINARY_DIR}/KZMConfig.cmake
  INSTALL_DESTINATION ${KZM_CMAKE_DIR})
# 1.x keeps its API and ABI (docs/embedding.md), so any 1.y satisfies a request
# for 1.x with x <= y.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KZMConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KZMConfig.cmake ${PROJECT_BINARY_DIR}/KZMConfigVersion.cmake
  DESTINATION ${KZM_CMAKE_DIR} COMPONENT dev)

# pkg-config. A static KZM makes its users link its third-party libraries
# themselves; a shared one names them only for `pkg-config --static`. FLTK
# ships no .pc file on Debian, so it is named as a plain library.
file(RELATIVE_PATH KZM_PC_PREFIX_FROM_PC_DIR /p/${CMAKE_INSTALL_LIBDIR}/pkgconfig /p)
string(REGEX REPLACE "/$" "" KZM_PC_PREFIX_FROM_PC_DIR "${KZM_PC_PREFIX_FROM_PC_DIR}")
if(BUILD_SHARED_LIBS)
  set(KZM_PC_REQUIRES "Requires.private")
  set(KZM_PC_STATIC_LIBS "")
  set(KZM_PC_PRIVATE_LIBS "Libs.private: -lfltk")
else()
  set(KZM_PC_REQUIRES "Requires")
  set(KZM_PC_STATIC_LIBS " -lfltk")
  set(KZM_PC_PRIVATE_LIBS "")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/kzm.pc.in ${PROJECT_BINARY_DIR}/kzm.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kzm.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KZM_PACKAGE_dev}/examples
  COMPONENT dev PATTERN "build*" EXCLUDE)
# The licence where Debian looks for each package's.
foreach(component IN LISTS KZM_COMPONENTS)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KZM_PACKAGE_${component}}
    COMPONENT ${component} RENAME copyright)
endforeach()

if(NOT KZM_BUILD_TOOLS)
  return()
endif()
# The tool, and the test bed in a folder of its own with the sample world
# beside it (it looks for its map beside its executable, which it finds
# through the link); the manual pages that tools/ makes from the tool's help.
install(TARGETS kzm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
install(TARGETS kzm-testbed RUNTIME DESTINATION ${KZM_TESTBED_DIR} COMPONENT tools)
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${KZM_TESTBED_MAP_FILE}
              ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${KZM_TESTBED_IMAGE_FILE} DESTINATION ${KZM_TESTBED_DIR} COMPONENT tools)
file(RELATIVE_PATH bin_to_testbed /p/${CMAKE_INSTALL_BINDIR} /p/${KZM_TESTBED_DIR}/kzm-testbed)
install(CODE "
  set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kzm-testbed\")
  message(STATUS \"Installing: \${link} -> ${bin_to_testbed}\")
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(CREATE_LINK \"${bin_to_testbed}\" \"\${link}\" SYMBOLIC)
" COMPONENT tools)
install(DIRECTORY ${CMAKE_BINARY_DIR}/man/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools
  FILES_MATCHING PATTERN "*.1")

# What an installed copy holds besides its programs, and the Debian package of it all.
#
# - Manual pages, written at build time by Debian's help2man from each program's --help
#   (velunor-demo-cod's too, though it lies outside the PATH). help2man takes a usage as
#   "Usage: PROGRAM ..." and each further form as a line "  or:  PROGRAM ...":
#   the help text is the one description of a program's options, so the pages follow it
#   with nothing to keep in step by hand (pandoc would need a second source in Markdown).
#   Without help2man the pages are left out and the build says so.
# - The documentation (README.md, docs/) with the Debian copyright file and changelog: the
#   package's version is the project's own (a native package), whose changelog lintian
#   wants as changelog.gz.
# - The COD files shipped with the programs (cmake/ShippedCodFiles.cmake) in
#   share/velunor-updater/, where an installed copy reads those its per-user program folder
#   lacks, and the demo COD generator in lib/velunor-updater/ (a compiled program has no
#   place under share/).
# - "cmake --build --preset default --target package-deb": cpack's DEB generator makes
#   build/default/velunor-updater_<version>_amd64.deb with the programs stripped and the
#   dependencies computed by dpkg-shlibdeps.
set(VELUNOR_MAINTAINER "Velunor updater maintainers <maintainers@users.noreply.c-seed-f656d35c.example>")
set(VELUNOR_PROGRAMS velunor-updater-cli velunor-plc-sim)
if(VELUNOR_BUILD_GUI)
  list(APPEND VELUNOR_PROGRAMS velunor-updater)
endif()
set(VELUNOR_PROGRAM_NAME_velunor-updater "the desktop wizard that rewrites the instrument's PLC program")
set(VELUNOR_PROGRAM_NAME_velunor-updater-cli "the update wizard in a terminal, for service laptops and scripts")
set(VELUNOR_PROGRAM_NAME_velunor-plc-sim "a simulated instrument PLC on a pseudo-terminal or serial device")
set(VELUNOR_PROGRAM_NAME_velunor-demo-cod "writes a synthetic COD file for the demo, trials and scripts")

find_program(VELUNOR_HELP2MAN help2man)
find_program(VELUNOR_GZIP gzip)
set(VELUNOR_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(VELUNOR_MAN_PAGES)
if(VELUNOR_HELP2MAN AND VELUNOR_GZIP)
  foreach(program ${VELUNOR_PROGRAMS} velunor-demo-cod)
    set(page ${VELUNOR_MAN_DIR}/${program}.1.gz)
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${VELUNOR_MAN_DIR}
      COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C LANG=C LC_MESSAGES=C ${VELUNOR_HELP2MAN} --no-info --no-discard-stderr
              --version-string=${PROJECT_VERSION} "--name=${VELUNOR_PROGRAM_NAME_${program}}"
              --section=1 --output=${VELUNOR_MAN_DIR}/${program}.1 $<TARGET_FILE:${program}>
      COMMAND ${VELUNOR_GZIP} -9nf ${VELUNOR_MAN_DIR}/${program}.1
      DEPENDS ${program}
      COMMENT "Manual page of ${program} from its --help"
      VERBATIM)
    list(APPEND VELUNOR_MAN_PAGES ${page})
  endforeach()
  add_custom_target(man-pages ALL DEPENDS ${VELUNOR_MAN_PAGES})
  install(FILES ${VELUNOR_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man or gzip not found: no manual pages (scripts/setup installs help2man)")
  add_custom_target(man-pages)
endif()

# The shipped COD files, made again when the generator changes.
set(VELUNOR_SHIPPED_DIR ${CMAKE_BINARY_DIR}/shipped)
add_custom_command(
  OUTPUT ${VELUNOR_SHIPPED_DIR}/velunor-updater.cod
  COMMAND ${CMAKE_COMMAND} -DGENERATOR=$<TARGET_FILE:velunor-demo-cod> -DOUT=${VELUNOR_SHIPPED_DIR}
          -P ${CMAKE_SOURCE_DIR}/cmake/ShippedCodFiles.cmake
  DEPENDS velunor-demo-cod ${CMAKE_SOURCE_DIR}/cmake/ShippedCodFiles.cmake
  COMMENT "COD files shipped with the programs"
  VERBATIM)
add_custom_target(shipped-cod-files ALL DEPENDS ${VELUNOR_SHIPPED_DIR}/velunor-updater.cod)
install(DIRECTORY ${VELUNOR_SHIPPED_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/velunor-updater)
install(TARGETS velunor-demo-cod RUNTIME DESTINATION lib/velunor-updater)

# The documentation, with the copyright file and the changelog Debian's tools look for.
configure_file(${CMAKE_SOURCE_DIR}/resources/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
set(VELUNOR_CHANGELOG ${CMAKE_BINARY_DIR}/debian/changelog.gz)
add_custom_command(
  OUTPUT ${VELUNOR_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${VELUNOR_CHANGELOG}
  COMMAND ${VELUNOR_GZIP} -9nk ${CMAKE_BINARY_DIR}/debian/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog
  VERBATIM)
add_custom_target(debian-changelog ALL DEPENDS ${VELUNOR_CHANGELOG})
file(GLOB VELUNOR_DOCS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${VELUNOR_DOCS} ${CMAKE_SOURCE_DIR}/resources/debian/copyright
              ${VELUNOR_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velunor-updater)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VELUNOR_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rewrites the PLC program of an automated storage instrument")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A technician connects the instrument's PLC to a serial port and lets the wizard
read the old program, back it up and write the new one from a COD file, whose
settings replace the instrument's (or, with --keep-settings, the instrument's
settings carried over into it): velunor-updater on the desktop,
velunor-updater-cli in a terminal or a script. velunor-plc-sim simulates the
PLC for training and trials.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELUNOR_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

add_custom_target(package-deb
  COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS ${VELUNOR_PROGRAMS} velunor-demo-cod man-pages shipped-cod-files debian-changelog
  COMMENT "Packing velunor-updater_${PROJECT_VERSION}_amd64.deb"
  VERBATIM)

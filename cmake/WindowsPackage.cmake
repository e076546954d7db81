# The Windows packages, both made from one staged folder (build/windows/package/NAME/):
# velunor-updater.exe and velunor-updater-cli.exe (statically linked, so they need no
# DLLs), README.txt (README.md with CR LF line ends), the manual manual.html (README.md as
# HTML, cmake/ManualPage.cmake) and the documents their --help names (docs/capture.md,
# docs/runs.md).
#
#   cmake --build --preset windows --target package-zip   build/windows/NAME.zip
#   cmake --build --preset windows --target package-msi   build/windows/NAME.msi
#
# NAME is velunor-updater-<version>-win64. The installer is built with Debian's msitools:
# wixl makes it from resources/windows/velunor-updater.wxs with the build's version, and
# msibuild adds what wixl does not write (cmake/MsiPathEntry.cmake: the folder on PATH).
set(VELUNOR_PACKAGE_NAME velunor-updater-${PROJECT_VERSION}-win64)
set(VELUNOR_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package/${VELUNOR_PACKAGE_NAME})
find_program(VELUNOR_CMARK cmark)
find_program(VELUNOR_WIXL wixl)
find_program(VELUNOR_MSIBUILD msibuild)
if(NOT VELUNOR_CMARK)
  message(STATUS "cmark not found: no Windows packages (scripts/setup --windows installs it)")
  return()
endif()

set(VELUNOR_PACKAGE_STAMP ${CMAKE_BINARY_DIR}/package/${VELUNOR_PACKAGE_NAME}.stamp)
add_custom_command(OUTPUT ${VELUNOR_PACKAGE_STAMP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/package
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELUNOR_PACKAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:velunor-updater> ${VELUNOR_PACKAGE_DIR}/
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:velunor-updater-cli> ${VELUNOR_PACKAGE_DIR}/
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/README.md
          -DOUT=${VELUNOR_PACKAGE_DIR}/README.txt -P ${CMAKE_SOURCE_DIR}/cmake/CrLfCopy.cmake
  COMMAND ${CMAKE_COMMAND} -DCMARK=${VELUNOR_CMARK} -DIN=${CMAKE_SOURCE_DIR}/README.md
          -DOUT=${VELUNOR_PACKAGE_DIR}/manual.html "-DTITLE=Velunor Downloader ${PROJECT_VERSION}"
          -P ${CMAKE_SOURCE_DIR}/cmake/ManualPage.cmake
  # The documents the programs' --help names.
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/docs/capture.md
          -DOUT=${VELUNOR_PACKAGE_DIR}/docs/capture.md -P ${CMAKE_SOURCE_DIR}/cmake/CrLfCopy.cmake
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/docs/runs.md
          -DOUT=${VELUNOR_PACKAGE_DIR}/docs/runs.md -P ${CMAKE_SOURCE_DIR}/cmake/CrLfCopy.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${VELUNOR_PACKAGE_STAMP}
  DEPENDS velunor-updater velunor-updater-cli ${CMAKE_SOURCE_DIR}/README.md
          ${CMAKE_SOURCE_DIR}/docs/capture.md ${CMAKE_SOURCE_DIR}/docs/runs.md
          ${CMAKE_SOURCE_DIR}/cmake/ManualPage.cmake ${CMAKE_SOURCE_DIR}/cmake/CrLfCopy.cmake
  COMMENT "Staging ${VELUNOR_PACKAGE_NAME}"
  VERBATIM)
add_custom_target(package-files DEPENDS ${VELUNOR_PACKAGE_STAMP})

add_custom_target(package-zip
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/package
          ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/${VELUNOR_PACKAGE_NAME}.zip --format=zip
          ${VELUNOR_PACKAGE_NAME}
  DEPENDS package-files
  COMMENT "Packing ${VELUNOR_PACKAGE_NAME}.zip"
  VERBATIM)

if(VELUNOR_WIXL AND VELUNOR_MSIBUILD)
  add_custom_target(package-msi
    COMMAND ${CMAKE_COMMAND} -DWIXL=${VELUNOR_WIXL} -DMSIBUILD=${VELUNOR_MSIBUILD}
            -DWXS=${CMAKE_SOURCE_DIR}/resources/windows/velunor-updater.wxs -DSTAGED=${VELUNOR_PACKAGE_DIR}
            -DVERSION=${PROJECT_VERSION} -DOUT=${CMAKE_BINARY_DIR}/${VELUNOR_PACKAGE_NAME}.msi
            -P ${CMAKE_SOURCE_DIR}/cmake/MsiPackage.cmake
    DEPENDS package-files
    COMMENT "Building ${VELUNOR_PACKAGE_NAME}.msi"
    VERBATIM)
else()
  message(STATUS "wixl or msibuild not found: no installer (scripts/setup --windows installs msitools)")
endif()

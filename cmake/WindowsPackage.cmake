# The Windows package: velunor-updater.exe and velunor-updater-cli.exe (statically linked,
# so they need no DLLs), their README (resources/windows/README.txt) and the documents their
# --help names (docs/capture.md, docs/runs.md), with CR LF line ends, in one zip, made by "cmake --build --preset windows --target package-zip" as
# build/windows/velunor-updater-<version>-win64.zip.
set(VELUNOR_PACKAGE_NAME velunor-updater-${PROJECT_VERSION}-win64)
set(VELUNOR_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package/${VELUNOR_PACKAGE_NAME})
add_custom_target(package-zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/package
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELUNOR_PACKAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:velunor-updater> ${VELUNOR_PACKAGE_DIR}/
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:velunor-updater-cli> ${VELUNOR_PACKAGE_DIR}/
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/resources/windows/README.txt
          -DOUT=${VELUNOR_PACKAGE_DIR}/README.txt -P ${CMAKE_SOURCE_DIR}/cmake/CrLfCopy.cmake
  # The documents the programs' --help names.
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/docs/capture.md
          -DOUT=${VELUNOR_PACKAGE_DIR}/docs/capture.md -P ${CMAKE_SOURCE_DIR}/cmake/CrLfCopy.cmake
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/docs/runs.md
          -DOUT=${VELUNOR_PACKAGE_DIR}/docs/runs.md -P ${CMAKE_SOURCE_DIR}/cmake/CrLfCopy.cmake
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/package
          ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/${VELUNOR_PACKAGE_NAME}.zip --format=zip
          ${VELUNOR_PACKAGE_NAME}
  DEPENDS velunor-updater velunor-updater-cli ${CMAKE_SOURCE_DIR}/resources/windows/README.txt
          ${CMAKE_SOURCE_DIR}/docs/capture.md ${CMAKE_SOURCE_DIR}/docs/runs.md
  COMMENT "Packing ${VELUNOR_PACKAGE_NAME}.zip"
  VERBATIM)

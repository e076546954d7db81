# The operator's texts: po/velunor.pot (every text by its key, in English) and po/de.po
# (German) are checked with gettext's msgfmt and msgcmp and compiled by our own generator
# (tools/catalog) into a C++ table that velunor_core links, so no program needs a gettext
# library at run time. A cross build compiles the generator with the build machine's own
# compiler.
find_program(VELUNOR_MSGFMT msgfmt REQUIRED)
find_program(VELUNOR_MSGCMP msgcmp REQUIRED)

set(VELUNOR_CATALOG_POT ${CMAKE_SOURCE_DIR}/po/velunor.pot)
set(VELUNOR_CATALOG_DE ${CMAKE_SOURCE_DIR}/po/de.po)
set(VELUNOR_CATALOG_CPP ${CMAKE_BINARY_DIR}/generated/CatalogData.cpp)
set(VELUNOR_CATALOG_GEN_SOURCE ${CMAKE_SOURCE_DIR}/tools/catalog/MakeCatalog.cpp)

if(CMAKE_CROSSCOMPILING)
  find_program(VELUNOR_HOST_CXX NAMES c++ g++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  set(VELUNOR_CATALOG_GEN ${CMAKE_BINARY_DIR}/host/velunor-make-catalog)
  add_custom_command(
    OUTPUT ${VELUNOR_CATALOG_GEN}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
    COMMAND ${VELUNOR_HOST_CXX} -std=c++20 -O1 -Wall -Wextra -o ${VELUNOR_CATALOG_GEN}
            ${VELUNOR_CATALOG_GEN_SOURCE}
    DEPENDS ${VELUNOR_CATALOG_GEN_SOURCE}
    COMMENT "Building the catalog generator for the build machine")
  set(VELUNOR_CATALOG_GEN_DEPENDS ${VELUNOR_CATALOG_GEN})
else()
  add_executable(velunor-make-catalog ${VELUNOR_CATALOG_GEN_SOURCE})
  set(VELUNOR_CATALOG_GEN $<TARGET_FILE:velunor-make-catalog>)
  set(VELUNOR_CATALOG_GEN_DEPENDS velunor-make-catalog)
endif()

set(VELUNOR_CATALOG_STATISTICS ${CMAKE_BINARY_DIR}/generated/de.statistics)
add_custom_command(
  OUTPUT ${VELUNOR_CATALOG_CPP} ${VELUNOR_CATALOG_STATISTICS}
  COMMAND ${VELUNOR_MSGFMT} --check-format --check-domain ${VELUNOR_CATALOG_POT} -o ${CMAKE_BINARY_DIR}/generated/velunor.pot.mo
  COMMAND ${VELUNOR_MSGFMT} --check --statistics ${VELUNOR_CATALOG_DE}
          -o ${CMAKE_BINARY_DIR}/generated/de.mo 2> ${VELUNOR_CATALOG_STATISTICS}
  COMMAND ${VELUNOR_MSGCMP} --use-untranslated ${VELUNOR_CATALOG_DE} ${VELUNOR_CATALOG_POT}
  COMMAND ${VELUNOR_CATALOG_GEN} ${VELUNOR_CATALOG_CPP} ${VELUNOR_CATALOG_POT} de=${VELUNOR_CATALOG_DE}
  DEPENDS ${VELUNOR_CATALOG_POT} ${VELUNOR_CATALOG_DE} ${VELUNOR_CATALOG_GEN_DEPENDS}
  COMMENT "Checking the operator's texts with msgfmt and compiling them in")

# The predefined paper sizes of libtlmmodel's page-size dictionary: pageSizes.tsv turned into C++
# at build time by tools/GeneratePageSizeTable.py.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(generator ${PROJECT_SOURCE_DIR}/tools/GeneratePageSizeTable.py)
set(table ${CMAKE_CURRENT_LIST_DIR}/pageSizes.tsv)
set(output ${CMAKE_CURRENT_BINARY_DIR}/tlmmodel_PageSizeTable.cpp)
add_custom_command(
  OUTPUT ${output}
  COMMAND Python3::Interpreter ${generator} --output ${output} ${table}
  DEPENDS ${generator} ${PROJECT_SOURCE_DIR}/tools/tsvtables.py ${table}
  COMMENT "Generating the page-size table of tlmmodel"
  VERBATIM)
target_sources(tlmmodel PRIVATE ${output})

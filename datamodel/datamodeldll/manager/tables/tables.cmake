# The constraint engines' fixed feature order: constraintFeatureOrder.tsv turned into C++ at build
# time by tools/GenerateFeatureOrderTable.py, the feature names resolved through the feature
# dictionary's tables.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(generator ${PROJECT_SOURCE_DIR}/tools/GenerateFeatureOrderTable.py)
set(table ${CMAKE_CURRENT_LIST_DIR}/constraintFeatureOrder.tsv)
set(features ${PROJECT_SOURCE_DIR}/datamodel/datamodeldll/dictionaries/tables/features)
file(GLOB feature_tables CONFIGURE_DEPENDS ${features}/*.tsv)
set(output ${CMAKE_CURRENT_BINARY_DIR}/tlmmodel_ConstraintFeatureOrder.cpp)
add_custom_command(
  OUTPUT ${output}
  COMMAND Python3::Interpreter ${generator} --output ${output} --features ${features} ${table}
  DEPENDS ${generator} ${PROJECT_SOURCE_DIR}/tools/GenerateContextSetTable.py ${PROJECT_SOURCE_DIR}/tools/tsvtables.py
          ${table} ${feature_tables}
  COMMENT "Generating the constraint feature order of tlmmodel"
  VERBATIM)
target_sources(tlmmodel PRIVATE ${output})

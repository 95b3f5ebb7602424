# The device constraint rows of libtlmmodel: every <family>.tsv of this folder turned into constexpr
# records at build time by tools/GenerateConstraintRowTables.py, each name checked against the
# feature and value dictionaries' tables and the predefined context sets.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(generator ${PROJECT_SOURCE_DIR}/tools/GenerateConstraintRowTables.py)
file(GLOB row_tables CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.tsv)
# The LAN-fax and watermark features' rows live beside their sources, with their entry tables and
# private features.
set(lanfax_tables ${PROJECT_SOURCE_DIR}/complugins/printfeatures/tables)
list(APPEND row_tables ${lanfax_tables}/lanfax.tsv ${lanfax_tables}/watermark.tsv)
set(entry_tables ${lanfax_tables}/lanfax.entries.tsv)
set(private_features ${lanfax_tables}/lanfax.private-features.tsv)
set(watermark_private_features ${lanfax_tables}/watermark.private-features.tsv)
set(dictionaries ${PROJECT_SOURCE_DIR}/datamodel/datamodeldll/dictionaries/tables)
file(GLOB dictionary_tables CONFIGURE_DEPENDS ${dictionaries}/features/*.tsv ${dictionaries}/values/*.tsv)
set(context_sets ${PROJECT_SOURCE_DIR}/constraintengine/tables/contextSets.tsv)
set(output ${CMAKE_CURRENT_BINARY_DIR}/tlmmodel_ConstraintRowTables.cpp)
add_custom_command(
  OUTPUT ${output}
  COMMAND Python3::Interpreter ${generator} --output ${output} --features ${dictionaries}/features
          --values ${dictionaries}/values --context-sets ${context_sets} --entries ${entry_tables}
          --private-features ${private_features} --private-features ${watermark_private_features} ${row_tables}
  DEPENDS ${generator} ${PROJECT_SOURCE_DIR}/tools/tsvtables.py ${PROJECT_SOURCE_DIR}/datamodel/attributes/DataModelIds.h ${row_tables} ${dictionary_tables} ${context_sets}
          ${entry_tables} ${private_features} ${watermark_private_features}
  COMMENT "Generating the device constraint rows of tlmmodel"
  VERBATIM)
target_sources(tlmmodel PRIVATE ${output})

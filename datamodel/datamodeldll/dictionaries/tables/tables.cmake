# The generated dictionary tables of libtlmmodel, and the small fixture tables of its tests.
include(${PROJECT_SOURCE_DIR}/cmake/TlmDictionaryTables.cmake)

set(tables ${PROJECT_SOURCE_DIR}/datamodel/datamodeldll/dictionaries/tables)
# The enumerators of DataModelIds::tagFeatureEnum and tagValueEnum come from the same rows;
# DataModelIds.h includes them, so every user of tlmmodel's headers sees the generated folder.
set(enumerators ${CMAKE_CURRENT_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${enumerators})
target_include_directories(tlmmodel PUBLIC ${enumerators})
tlm_dictionary_tables(tlmmodel KIND feature FUNCTION FeatureDictionaryTables::Generated FOLDER ${tables}/features
                      ENUMERATORS ${enumerators}/FeatureEnumerators.inc)
tlm_dictionary_tables(tlmmodel KIND value FUNCTION ValueDictionaryTables::Generated FOLDER ${tables}/values
                      ENUMERATORS ${enumerators}/ValueEnumerators.inc)
tlm_dictionary_tables(tlmmodel KIND capability FUNCTION CapabilityDictionaryTables::Generated
                      FOLDER ${tables}/capabilities)

# Tests build their dictionaries from the fixture tables of tests/fixtures/ through the same tables.
set(fixtures ${PROJECT_SOURCE_DIR}/datamodel/datamodeldll/dictionaries/tests/fixtures)
foreach(test dictionaries_tests)
  if(TARGET ${test})
    tlm_dictionary_tables(${test} KIND feature FUNCTION FixtureFeatureTables FOLDER ${fixtures}/features)
    tlm_dictionary_tables(${test} KIND value FUNCTION FixtureValueTables FOLDER ${fixtures}/values)
    tlm_dictionary_tables(${test} KIND capability FUNCTION FixtureCapabilityTables FOLDER ${fixtures}/capabilities)
  endif()
endforeach()

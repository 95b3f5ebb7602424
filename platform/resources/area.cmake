# Resources area: string tables and binary resources embedded into modules (FindResourceW,
# LoadStringW) and the version information of files (GetFileVersionInfoW, VerQueryValueW).
tlm_platform_area(resources
  SOURCES ModuleResources.cpp Resources.cpp VersionBlock.cpp VersionInfo.cpp VersionRecord.cpp
  TESTS ResourceTests.cpp VersionTests.cpp GeneratorTests.cpp)

if(TLM_TESTS)
  set(TLM_RESOURCE_TEST_DATA ${CMAKE_CURRENT_LIST_DIR}/tests/data)
  # A library with English and German strings and binary resources, its version record, and a
  # test program with resources of its own.
  tlm_library(tlmresourcetestmod MODULE SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/TestModule.cpp)
  tlm_embed_resources(tlmresourcetestmod
    STRINGS ${TLM_RESOURCE_TEST_DATA}/strings-en.tsv
    BINARY ${TLM_RESOURCE_TEST_DATA}/binary-en.tsv
    LANGUAGE 1033)
  tlm_embed_resources(tlmresourcetestmod STRINGS ${TLM_RESOURCE_TEST_DATA}/strings-de.tsv LANGUAGE 1031)
  tlm_embed_resources(tlmresourcetestmod BINARY ${TLM_RESOURCE_TEST_DATA}/binary-neutral.tsv LANGUAGE 0)
  tlm_version_record(tlmresourcetestmod VERSION 1.2.3.4 PRODUCT_VERSION 5.6.7.8
    DESCRIPTION "Resource test library" PRODUCT_NAME "Resource tests")

  tlm_embed_resources(platform_resources_tests STRINGS ${TLM_RESOURCE_TEST_DATA}/strings-program.tsv)
  target_compile_definitions(platform_resources_tests PRIVATE
    TLM_RESOURCE_GENERATOR="${TLM_RESOURCE_GENERATOR}" TLM_PYTHON="${Python3_EXECUTABLE}")
  add_dependencies(platform_resources_tests tlmresourcetestmod tlmresourcetestmod_version_record)
endif()

if(TLM_TESTS)
  # CXString's resource tests in libtlmbase's test program read the test library as well.
  function(tlm_resource_test_library_users)
    if(TARGET utilitiesdll_tests)
      add_dependencies(utilitiesdll_tests tlmresourcetestmod)
    endif()
  endfunction()
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL tlm_resource_test_library_users)
endif()

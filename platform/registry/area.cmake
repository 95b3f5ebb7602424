# Registry area: the Win32 registry over an SQLite database of the system root. SQLite is opened
# by its versioned name with the first connection (SqliteLibrary.cpp), not linked: a process that
# reads no key neither loads nor binds it.
tlm_soname(sqlite_soname ${SQLite3_LIBRARIES})
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/registry/SqliteLibrary.cpp PROPERTIES
  COMPILE_DEFINITIONS TLM_SQLITE_SONAME="${sqlite_soname}")
target_include_directories(tlmplatform PRIVATE ${SQLite3_INCLUDE_DIRS})
tlm_platform_area(registry
  SOURCES AbsentKeys.cpp ChangeStamp.cpp Hive.cpp HiveFiles.cpp Identity.cpp KeyHandle.cpp KeyName.cpp KeyPath.cpp KeyStore.cpp RegistryBatch.cpp RegistryDatabase.cpp
          RegistryKeys.cpp RegistryValues.cpp ShellRegistry.cpp SqliteDb.cpp SqliteLibrary.cpp
  TESTS RegistryKeyTests.cpp RegistryValueTests.cpp RegistryProcessTests.cpp RegistryRightsTests.cpp
        RegistryEnumerationTests.cpp
  TEST_LIBS SQLite::SQLite3)

if(TLM_TESTS)
  # A second process for the tests: writes values and reports each one committed.
  add_executable(platform_registry_writer ${CMAKE_CURRENT_LIST_DIR}/tests/RegistryWriter.cpp)
  tlm_target_defaults(platform_registry_writer)
  target_link_libraries(platform_registry_writer PRIVATE tlmplatform)
  add_dependencies(platform_registry_tests platform_registry_writer)
endif()

# Registry area: the Win32 registry over an SQLite database of the system root.
target_sources(tlmplatform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Identity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeyHandle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeyName.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeyPath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeyStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegistryDatabase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegistryKeys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegistryValues.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShellRegistry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SqliteDb.cpp)

if(TLM_TESTS)
  # A second process for the tests: writes values and reports each one committed.
  add_executable(platform_registry_writer ${CMAKE_CURRENT_LIST_DIR}/tests/RegistryWriter.cpp)
  tlm_target_defaults(platform_registry_writer)
  target_link_libraries(platform_registry_writer PRIVATE tlmplatform)
endif()
tlm_test(platform_registry_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/RegistryKeyTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/RegistryValueTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/RegistryProcessTests.cpp
  LIBS tlmplatform tlmplatform_testing SQLite::SQLite3)
if(TARGET platform_registry_tests)
  add_dependencies(platform_registry_tests platform_registry_writer)
endif()

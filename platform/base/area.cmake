# Base area: handle table, last error, UTF-8/UTF-16 helpers.
target_sources(tlmplatform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/HandleTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LastError.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Unicode.cpp)
tlm_test(platform_base_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/BaseTests.cpp
  LIBS tlmplatform)

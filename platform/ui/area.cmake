# UI area: message boxes through a dialog host, session messages, the window table and the
# interactive-process test.
target_sources(tlmplatform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MessageBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InteractiveProcess.cpp)
tlm_test(platform_ui_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/UiTests.cpp
  LIBS tlmplatform tlmplatform_testing)

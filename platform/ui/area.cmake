# UI area: message boxes through a dialog host, session messages, the window table and the
# interactive-process test.
tlm_platform_area(ui SOURCES MessageBox.cpp WindowTable.cpp InteractiveProcess.cpp TESTS UiTests.cpp)

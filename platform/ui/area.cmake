# UI area: windows with classes and per-thread message queues, timers, dialogs, menus, the
# common-control models, the device-context model, atoms, hot keys, input, cursors, activation
# contexts, message boxes through a dialog host, session messages and the interactive-process test.
tlm_platform_area(ui
  SOURCES MessageBox.cpp WindowTable.cpp MessageQueue.cpp Dialogs.cpp Controls.cpp Menus.cpp Gdi.cpp PrinterDc.cpp Input.cpp
          InteractiveProcess.cpp
  TESTS UiTests.cpp WindowLayerTests.cpp PrinterDcTests.cpp)
if(TARGET platform_ui_tests)
  # A driver user-interface module that records the document events of the printer contexts.
  tlm_library(tlmeventdrivertest MODULE SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/EventDriver.cpp LIBS tlmplatform)
  add_dependencies(platform_ui_tests tlmeventdrivertest)
endif()

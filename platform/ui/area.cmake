# UI area: windows with classes and per-thread message queues, timers, dialogs, menus, the
# common-control models, the device-context model, atoms, hot keys, input, cursors, activation
# contexts, message boxes through a dialog host, session messages and the interactive-process test.
# Glyph outlines (FreeType, fontconfig) and path filling (cairo) are libtlmplatform_ui.so.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TLM_GDI REQUIRED IMPORTED_TARGET freetype2 fontconfig cairo)
tlm_platform_area(ui
  SOURCES MessageBox.cpp WindowTable.cpp MessageQueue.cpp Dialogs.cpp Controls.cpp Menus.cpp Gdi.cpp Input.cpp
          InteractiveProcess.cpp GdiPaths.cpp
  MODULE_SOURCES FontOutlines.cpp PathFill.cpp
  MODULE_LIBS PkgConfig::TLM_GDI
  TESTS UiTests.cpp WindowLayerTests.cpp GdiPathTests.cpp
  TEST_LIBS PkgConfig::TLM_GDI)

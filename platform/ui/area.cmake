# UI area: windows with classes and per-thread message queues, timers, dialogs, menus, the
# common-control models, the device-context model, atoms, hot keys, input, cursors, activation
# contexts, message boxes through a dialog host, session messages and the interactive-process test.
# Glyph outlines (FreeType, fontconfig), path filling (cairo) and the picture decoders (libjpeg,
# libpng, giflib) and the bidirectional text order (GNU FriBidi) are libtlmplatform_ui.so.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TLM_GDI REQUIRED IMPORTED_TARGET freetype2 fontconfig cairo fribidi)
# Picture files for OleLoadPicture: JPEG (libjpeg62-turbo), PNG (libpng), GIF (giflib).
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
find_package(GIF REQUIRED)
tlm_platform_area(ui
  SOURCES MessageBox.cpp WindowTable.cpp MessageQueue.cpp Dialogs.cpp Controls.cpp EditControl.cpp ChoiceControls.cpp FocusSoundHelp.cpp Menus.cpp Gdi.cpp PrinterDc.cpp Input.cpp
          InteractiveProcess.cpp GdiPaths.cpp Picture.cpp DrawText.cpp
  MODULE_SOURCES FontOutlines.cpp PathFill.cpp PictureDecoders.cpp BidiOrder.cpp
  MODULE_LIBS PkgConfig::TLM_GDI JPEG::JPEG PNG::PNG GIF::GIF
  TESTS UiTests.cpp WindowLayerTests.cpp ControlInputTests.cpp GdiPathTests.cpp PrinterDcTests.cpp DrawTextTests.cpp
  TEST_LIBS PkgConfig::TLM_GDI)
if(TARGET platform_ui_tests)
  # A driver user-interface module that records the document events of the printer contexts.
  tlm_library(tlmeventdrivertest MODULE SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/EventDriver.cpp LIBS tlmplatform)
  add_dependencies(platform_ui_tests tlmeventdrivertest)
endif()

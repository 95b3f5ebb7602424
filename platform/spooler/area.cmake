# Spooler area: printers, printer data, drivers, forms, ports and monitors, jobs and print
# processors over the registry and the spool folder; the printer UI library printui.
set(TLM_SPOOLER_GENERATED ${CMAKE_CURRENT_BINARY_DIR}/spooler)
add_custom_command(
  OUTPUT ${TLM_SPOOLER_GENERATED}/StandardForms.inc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TLM_SPOOLER_GENERATED}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_CURRENT_LIST_DIR}/StandardForms.tsv
          -DOUTPUT=${TLM_SPOOLER_GENERATED}/StandardForms.inc -P ${CMAKE_CURRENT_LIST_DIR}/GenerateForms.cmake
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/StandardForms.tsv ${CMAKE_CURRENT_LIST_DIR}/GenerateForms.cmake
  COMMENT "Generating the spooler's built-in forms")
target_sources(tlmplatform PRIVATE
  ${TLM_SPOOLER_GENERATED}/StandardForms.inc
  ${CMAKE_CURRENT_LIST_DIR}/ApiGuard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentProperties.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DriverStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DriverUiModule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Drivers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExecutionContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Forms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InfoPacker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JobStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Jobs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PortStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrintProcessorList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrinterData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PrinterRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Printers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegKey.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpoolerHandle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpoolerState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Xcv.cpp)
target_include_directories(tlmplatform PRIVATE ${TLM_SPOOLER_GENERATED})

# printui.dll: loaded by name (LoadLibraryW(L"printui.dll") finds libprintui.so beside the layer).
# Its readers of outside input (INF files, command lines) are a library of their own, which the
# fuzz targets link too.
add_library(printui_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/printui/InfDriver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/printui/PrintUiCommandLine.cpp)
tlm_target_defaults(printui_core)
target_include_directories(printui_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(printui_core PUBLIC tlmplatform)
add_library(printui MODULE ${CMAKE_CURRENT_LIST_DIR}/printui/PrintUiEntry.cpp)
tlm_target_defaults(printui)
target_link_libraries(printui PRIVATE printui_core tlmplatform)

if(TLM_TESTS)
  # A second process for the tests: writes printer data and jobs, reports each one committed.
  add_executable(platform_spooler_peer ${CMAKE_CURRENT_LIST_DIR}/tests/SpoolerPeer.cpp)
  tlm_target_defaults(platform_spooler_peer)
  target_link_libraries(platform_spooler_peer PRIVATE tlmplatform)
endif()
tlm_test(platform_spooler_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/SpoolerFixture.h
          ${CMAKE_CURRENT_LIST_DIR}/tests/PrinterTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/PrinterDataTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/DriverTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/FormTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/PortTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/JobTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/ProcessTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/ConcurrencyTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/PrintUiTests.cpp
  LIBS tlmplatform tlmplatform_testing)
if(TARGET platform_spooler_tests)
  add_dependencies(platform_spooler_tests platform_spooler_peer printui)
endif()

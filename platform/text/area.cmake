# Text area: code pages, the printf engine and its entry points, case and comparison, number
# readers, FormatMessageW with the system message table generated from SystemMessages.tsv.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(TLM_TEXT_DIR ${CMAKE_CURRENT_LIST_DIR})
set(TLM_TEXT_GENERATED ${CMAKE_CURRENT_BINARY_DIR}/text)
add_custom_command(
  OUTPUT ${TLM_TEXT_GENERATED}/SystemMessages.inc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TLM_TEXT_GENERATED}
  COMMAND Python3::Interpreter ${TLM_TEXT_DIR}/GenerateMessageTable.py ${TLM_TEXT_DIR}/SystemMessages.tsv
          ${TLM_TEXT_GENERATED}/SystemMessages.inc
  DEPENDS ${TLM_TEXT_DIR}/GenerateMessageTable.py ${TLM_TEXT_DIR}/SystemMessages.tsv
  COMMENT "Generating the system message table"
  VERBATIM)

target_sources(tlmplatform PRIVATE
  ${TLM_TEXT_DIR}/CaseAndCompare.cpp
  ${TLM_TEXT_DIR}/Codec.cpp
  ${TLM_TEXT_DIR}/CodePages.cpp
  ${TLM_TEXT_DIR}/FormatEngine.cpp
  ${TLM_TEXT_DIR}/FormatMessage.cpp
  ${TLM_TEXT_DIR}/Iconv.cpp
  ${TLM_TEXT_DIR}/MessageFormatter.cpp
  ${TLM_TEXT_DIR}/Numbers.cpp
  ${TLM_TEXT_DIR}/Printf.cpp
  ${TLM_TEXT_DIR}/SafeFormat.cpp
  ${TLM_TEXT_DIR}/SystemMessages.cpp
  ${TLM_TEXT_GENERATED}/SystemMessages.inc)
target_include_directories(tlmplatform PRIVATE ${TLM_TEXT_GENERATED})

tlm_test(platform_text_tests
  SOURCES
    ${TLM_TEXT_DIR}/tests/CaseAndCompareTests.cpp
    ${TLM_TEXT_DIR}/tests/CodePageTests.cpp
    ${TLM_TEXT_DIR}/tests/FormatEntryPointTests.cpp
    ${TLM_TEXT_DIR}/tests/FormatMessageTests.cpp
    ${TLM_TEXT_DIR}/tests/FormatterGlibcTests.cpp
    ${TLM_TEXT_DIR}/tests/FormatterTests.cpp
  LIBS tlmplatform tlmplatform_testing)

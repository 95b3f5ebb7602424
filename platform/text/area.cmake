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

tlm_platform_area(text
  SOURCES CaseAndCompare.cpp Codec.cpp CodePages.cpp FormatEngine.cpp FormatMessage.cpp Iconv.cpp
          MessageFormatter.cpp Numbers.cpp Printf.cpp SafeFormat.cpp SystemMessages.cpp
  TESTS CaseAndCompareTests.cpp CodePageTests.cpp FormatEntryPointTests.cpp FormatMessageTests.cpp
        FormatterGlibcTests.cpp FormatterTests.cpp)
target_sources(tlmplatform PRIVATE ${TLM_TEXT_GENERATED}/SystemMessages.inc)
target_include_directories(tlmplatform PRIVATE ${TLM_TEXT_GENERATED})

# Base area: handle table, last error, UTF-8/UTF-16 helpers, MulDiv.
tlm_platform_area(base
  SOURCES HandleTable.cpp LastError.cpp Memory.cpp MulDiv.cpp Unicode.cpp
  TESTS BaseTests.cpp MulDivTests.cpp)

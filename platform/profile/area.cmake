# Profile area: the private-profile (INI file) functions over files of the mapped drive.
tlm_platform_area(profile
  SOURCES IniDocument.cpp PrivateProfile.cpp
  TESTS PrivateProfileTests.cpp)

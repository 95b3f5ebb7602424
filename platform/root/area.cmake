# System root and host profile.
target_sources(tlmplatform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SystemRoot.cpp)
tlm_test(platform_root_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/SystemRootTests.cpp
  LIBS tlmplatform tlmplatform_testing)

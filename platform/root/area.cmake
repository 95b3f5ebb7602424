# System root and host profile.
tlm_platform_area(root SOURCES SystemRoot.cpp TESTS SystemRootTests.cpp)

# Colour area: the colour-profile folder and devices' default profiles (mscms), answered from the
# system root's colour folder and the host profile.
tlm_platform_area(color SOURCES ColorSystem.cpp TESTS ColorTests.cpp)

# SetupAPI area: device and interface enumeration over the system root's device table,
# DeviceIoControl's device-id request over usblp or the table.
tlm_platform_area(setupapi
  SOURCES DeviceTable.cpp SetupApi.cpp
  TESTS SetupApiTests.cpp)

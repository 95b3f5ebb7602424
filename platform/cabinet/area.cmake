# Cabinet area: FCI/FDI and SetupIterateCabinetW over our own cabinet format code and MSZIP on zlib.
find_package(ZLIB REQUIRED)
tlm_platform_area(cabinet
  SOURCES MsZipCodec.cpp CabinetFormat.cpp ContainedFile.cpp Fci.cpp Fdi.cpp SetupCabinet.cpp
  TESTS CabinetTests.cpp)
target_link_libraries(tlmplatform PRIVATE ZLIB::ZLIB)

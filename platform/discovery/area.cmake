# Discovery area: Function Discovery over WS-Discovery (SOAP over UDP 3702). The answers are parsed
# with libxml2 in libtlmplatform_discovery.so.
find_package(LibXml2 REQUIRED)
tlm_platform_area(discovery
  SOURCES WsDiscovery.cpp FunctionDiscovery.cpp
  MODULE_SOURCES MatchParser.cpp
  MODULE_LIBS LibXml2::LibXml2
  TESTS DiscoveryTests.cpp)
if(TARGET platform_discovery_tests)
  target_include_directories(platform_discovery_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endif()

# Discovery area: Function Discovery over WS-Discovery (SOAP over UDP 3702), the answers parsed
# with libxml2.
find_package(LibXml2 REQUIRED)
tlm_platform_area(discovery SOURCES WsDiscovery.cpp FunctionDiscovery.cpp TESTS DiscoveryTests.cpp)
target_link_libraries(tlmplatform PRIVATE LibXml2::LibXml2)
if(TARGET platform_discovery_tests)
  target_include_directories(platform_discovery_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endif()

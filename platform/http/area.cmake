# HTTP area: WinHTTP's asynchronous client over libcurl and the RPC runtime's UUIDs over libuuid,
# both in libtlmplatform_http.so; the layer forwards to it and answers the proxy record itself.
find_package(CURL REQUIRED)
find_library(TLM_UUID_LIBRARY uuid REQUIRED)
tlm_platform_area(http
  SOURCES WinHttp.cpp
  MODULE_SOURCES HttpClient.cpp
  MODULE_LIBS CURL::libcurl ${TLM_UUID_LIBRARY} Threads::Threads
  TESTS HttpTests.cpp)
if(TARGET platform_http_tests)
  target_include_directories(platform_http_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/tests)
endif()

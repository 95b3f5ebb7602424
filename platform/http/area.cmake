# HTTP area: WinHTTP's asynchronous client (the layer's own HTTP/1.1 over sockets, TLS over
# OpenSSL) and the RPC runtime's UUIDs over libuuid, both in libtlmplatform_http.so; the layer
# forwards to it and answers the proxy record itself.
# Proxy configuration scripts run in libproxy's evaluator inside the child program tlmpacrunner,
# built beside the object, so that neither the layer nor the object loads libproxy.
find_package(OpenSSL REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(TLM_LIBPROXY REQUIRED IMPORTED_TARGET libproxy-1.0)
find_library(TLM_UUID_LIBRARY uuid REQUIRED)
# The exchange on the wire (HTTP/1.1 and TLS) on its own, for the area's object and for the fuzz
# target of server answers.
add_library(tlmplatform_httpwire STATIC ${CMAKE_CURRENT_SOURCE_DIR}/http/HttpExchange.cpp
                                        ${CMAKE_CURRENT_SOURCE_DIR}/http/TlsSession.cpp)
tlm_target_defaults(tlmplatform_httpwire)
set_target_properties(tlmplatform_httpwire PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(tlmplatform_httpwire PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tlmplatform_httpwire PUBLIC tlmplatform OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
tlm_platform_area(http
  SOURCES WinHttp.cpp
  MODULE_SOURCES HttpClient.cpp ProxyScriptDownload.cpp ProxyScriptRunner.cpp
  MODULE_LIBS tlmplatform_httpwire ${TLM_UUID_LIBRARY} Threads::Threads
  TESTS HttpTests.cpp HttpClientTests.cpp HttpWireTests.cpp ProxyScriptTests.cpp)
add_executable(tlmpacrunner ${CMAKE_CURRENT_SOURCE_DIR}/http/PacRunner.cpp)
# Warnings only: the evaluator's JavaScript engine brings its own allocator and signal handlers,
# which the sanitizer runtimes do not live with.
target_compile_options(tlmpacrunner PRIVATE ${TLM_WARNINGS})
target_link_libraries(tlmpacrunner PRIVATE PkgConfig::TLM_LIBPROXY)
add_dependencies(tlmplatform_http tlmpacrunner)
if(TARGET platform_http_tests)
  target_include_directories(platform_http_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/tests)
endif()

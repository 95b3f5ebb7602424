# HTTP area: WinHTTP's asynchronous client over libcurl (the multi interface on one worker thread)
# and the RPC runtime's UUIDs over libuuid, both in libtlmplatform_http.so; the layer forwards to
# it and answers the proxy record itself.
# Proxy configuration scripts run in libproxy's evaluator inside the child program tlmpacrunner,
# built beside the object, so that neither the layer nor the object loads libproxy.
find_package(CURL REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(TLM_LIBPROXY REQUIRED IMPORTED_TARGET libproxy-1.0)
find_library(TLM_UUID_LIBRARY uuid REQUIRED)
tlm_platform_area(http
  SOURCES WinHttp.cpp
  MODULE_SOURCES HttpClient.cpp HttpRules.cpp RequestBody.cpp ProxyScriptDownload.cpp ProxyScriptRunner.cpp
  MODULE_LIBS CURL::libcurl ${TLM_UUID_LIBRARY} Threads::Threads
  TESTS HttpTests.cpp HttpClientTests.cpp HttpWireTests.cpp HttpFaultTests.cpp HttpBodyTests.cpp ProxyScriptTests.cpp)
# The layer opens libcurl's libraries, each after those it needs, then libcurl, by the files the
# loader's cache names for them (else by their versioned names) before the area's object
# (WinHttp.cpp).
tlm_soname(curl_soname ${CURL_LIBRARIES})
get_filename_component(curl_folder ${CURL_LIBRARIES} DIRECTORY)
if(EXISTS ${curl_folder}/${curl_soname})
  set(curl_soname ${curl_folder}/${curl_soname})
endif()
tlm_dependency_order(curl_dependencies ${CURL_LIBRARIES} FILES)
list(JOIN curl_dependencies " " curl_dependencies)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/http/WinHttp.cpp PROPERTIES
  COMPILE_DEFINITIONS "TLM_CURL_SONAME=\"${curl_soname}\";TLM_CURL_DEPENDENCIES=\"${curl_dependencies}\"")
add_executable(tlmpacrunner ${CMAKE_CURRENT_SOURCE_DIR}/http/PacRunner.cpp)
# Warnings only: the evaluator's JavaScript engine brings its own allocator and signal handlers,
# which the sanitizer runtimes do not live with.
target_compile_options(tlmpacrunner PRIVATE ${TLM_WARNINGS})
target_link_libraries(tlmpacrunner PRIVATE PkgConfig::TLM_LIBPROXY)
add_dependencies(tlmplatform_http tlmpacrunner)
if(TARGET platform_http_tests)
  target_include_directories(platform_http_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/tests)
endif()

# XPS area: the interfaces of the XPS print filter pipeline (tlmwin/xpsfilter.h) and this layer's
# pipeline around one filter (tlmwin/xpspipeline.h). Reading and writing ".xps" packages needs
# libzip and libxml2: that part is libtlmplatform_xps.so.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
find_package(LibXml2 REQUIRED)
tlm_platform_area(xps
  SOURCES XpsGuids.cpp XpsPipeline.cpp
  MODULE_SOURCES XpsPackageReader.cpp
  MODULE_LIBS PkgConfig::LIBZIP LibXml2::LibXml2
  TESTS XpsPipelineTests.cpp)
if(TARGET platform_xps_tests)
  target_link_libraries(platform_xps_tests PRIVATE PkgConfig::LIBZIP)
  target_include_directories(platform_xps_tests PRIVATE ${PROJECT_SOURCE_DIR}/utilities/utilitiesdll/tests)
  target_compile_definitions(platform_xps_tests PRIVATE TLM_XPS_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/xps/tests/fixtures")
endif()

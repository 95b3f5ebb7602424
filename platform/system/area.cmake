# System area: version, processor, metrics, sessions, themes, locales and process snapshots,
# answered from the host profile and /proc.
target_sources(tlmplatform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Locale.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LocaleTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Processes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Profile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Sessions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Version.cpp)
tlm_test(platform_system_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/VersionTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/LocaleTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/SystemInfoTests.cpp
  LIBS tlmplatform tlmplatform_testing)

# System area: version, processor, metrics, sessions, themes, locales and process snapshots,
# answered from the host profile and /proc.
tlm_platform_area(system
  SOURCES Locale.cpp LocaleTable.cpp Processes.cpp Profile.cpp Sessions.cpp SystemInfo.cpp Version.cpp
          OfficeAutomation.cpp
  TESTS VersionTests.cpp LocaleTests.cpp SystemInfoTests.cpp)

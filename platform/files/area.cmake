# Files area: Windows path mapping, files and folders over POSIX.
target_sources(tlmplatform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Errors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileCopy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileIo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileObject.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileOps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FindFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PathMap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShareTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SystemFolders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Wildcard.cpp)
tlm_test(platform_files_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/PathMapTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/FileIoTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/FileOpsTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/FindFilesTests.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/SystemFoldersTests.cpp
  LIBS tlmplatform tlmplatform_testing)

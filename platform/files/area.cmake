# Files area: Windows path mapping, files and folders over POSIX.
tlm_platform_area(files
  SOURCES Errors.cpp FileCopy.cpp FileInfo.cpp FileIo.cpp FileObject.cpp FileOps.cpp FindFiles.cpp Names.cpp NoCaseName.cpp
          PathMap.cpp ShareTable.cpp SystemFolders.cpp Wildcard.cpp
  TESTS PathMapTests.cpp FileIoTests.cpp FileOpsTests.cpp FindFilesTests.cpp LinkTests.cpp SystemFoldersTests.cpp)

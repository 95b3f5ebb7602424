# Shell area: the user's shell folders (SHGetFolderPathW), the profile folder of a token
# (GetUserProfileDirectoryW) and the workstation's logged-on user (NetWkstaUserGetInfo).
tlm_platform_area(shell SOURCES ShellFolders.cpp Workstation.cpp TESTS ShellTests.cpp)

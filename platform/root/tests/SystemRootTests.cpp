// The system root and the host profile.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <fstream>

#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"

using tlm::platform::HostProfile;
using tlm::platform::SystemRoot;

TEST(SystemRoot, CreatesFoldersAndDefaultProfile) {
  tlm::testing::TempRoot root;
  EXPECT_EQ(SystemRoot::Path(), root.Path());
  for (const char* folder : {"spool", "drivers/x64/3", "c/Windows/System32", "color", "users"})
    EXPECT_TRUE(std::filesystem::is_directory(root.Path() / folder)) << folder;
  EXPECT_EQ(HostProfile::Get("system", "major_version"), "10");
  EXPECT_EQ(HostProfile::Get("SYSTEM", "Product_Type"), "workstation");
  EXPECT_EQ(HostProfile::Get("system", "architecture"), "x64");
  std::string paper = HostProfile::Get("locale", "paper");
  EXPECT_TRUE(paper == "A4" || paper == "Letter") << paper;
  EXPECT_EQ(HostProfile::Get("nothing", "here", "fallback"), "fallback");
}

TEST(SystemRoot, ProfileSetPersistsAndOutsideEditsAreSeen) {
  tlm::testing::TempRoot root;
  auto generation = SystemRoot::Generation();
  HostProfile::Set("ui", "high_contrast", "on");
  EXPECT_EQ(HostProfile::Get("ui", "high_contrast"), "on");
  EXPECT_EQ(HostProfile::Get("system", "major_version"), "10");  // others kept
  {
    std::ofstream out(root.Path() / "profile.ini", std::ios::app);
    out << "[extra]\nkey = value with spaces  \n";
  }
  EXPECT_EQ(HostProfile::Get("extra", "key"), "value with spaces");
  tlm::testing::TempRoot second;
  EXPECT_GT(SystemRoot::Generation(), generation);
  EXPECT_EQ(HostProfile::Get("ui", "high_contrast"), "off");
}

// The profile is cached and asked again only when its file changes: edits by a forked child, by
// replacing the file and by writing it in place are all seen at once, by both processes.
TEST(SystemRoot, ProfileEditsOfEveryKindAreSeenByParentAndForkedChild) {
  tlm::testing::TempRoot root;
  HostProfile::Set("edit", "step", "parent");
  EXPECT_EQ(HostProfile::Get("edit", "step"), "parent");
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool seen = HostProfile::Get("edit", "step") == "parent";
    std::ofstream(root.Path() / "profile.ini", std::ios::app) << "[edit]\nchild = yes\n";
    seen = seen && HostProfile::Get("edit", "child") == "yes";
    HostProfile::Set("edit", "step", "child");
    ::_exit(seen && HostProfile::Get("edit", "step") == "child" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(HostProfile::Get("edit", "step"), "child");
  EXPECT_EQ(HostProfile::Get("edit", "child"), "yes");

  // Replaced by a rename, then removed: the cache follows.
  {
    std::ofstream(root.Path() / "profile.new") << "[edit]\nstep = renamed\n";
  }
  std::filesystem::rename(root.Path() / "profile.new", root.Path() / "profile.ini");
  EXPECT_EQ(HostProfile::Get("edit", "step"), "renamed");
  std::filesystem::remove(root.Path() / "profile.ini");
  EXPECT_EQ(HostProfile::Get("edit", "step", "gone"), "gone");
}

// A process that asks the profile often has the cache watch the root folder: edits made in place,
// by replacing the file and by removing it are still seen at once.
TEST(SystemRoot, ProfileEditsAreSeenOnceTheCacheWatchesTheFolder) {
  tlm::testing::TempRoot root;
  HostProfile::Set("edit", "step", "first");
  for (int i = 0; i < 200; ++i) ASSERT_EQ(HostProfile::Get("edit", "step"), "first");
  std::ofstream(root.Path() / "profile.ini", std::ios::app) << "[edit]\nappended = yes\n";
  EXPECT_EQ(HostProfile::Get("edit", "appended"), "yes");
  {
    std::ofstream(root.Path() / "profile.new") << "[edit]\nstep = renamed\n";
  }
  std::filesystem::rename(root.Path() / "profile.new", root.Path() / "profile.ini");
  EXPECT_EQ(HostProfile::Get("edit", "step"), "renamed");
  std::filesystem::remove(root.Path() / "profile.ini");
  EXPECT_EQ(HostProfile::Get("edit", "step", "gone"), "gone");
  HostProfile::Set("edit", "step", "again");
  EXPECT_EQ(HostProfile::Get("edit", "step"), "again");
}

// Every test program runs with a home of its own: the default root, whatever a test leaves
// unset, lies in a temporary folder and never in the running user's home.
TEST(SystemRoot, TestProgramsHaveAHomeOfTheirOwn) {
  const char* home = std::getenv("HOME");
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* root = std::getenv("TLM_ROOT");
  ASSERT_TRUE(home && data && root);
  EXPECT_NE(std::string(home).find("/tlmtesthome."), std::string::npos) << home;
  EXPECT_EQ(std::string(data), std::string(home) + "/.local/share");
  // The other XDG folders too: a library's cache or settings (fontconfig, dconf) and a session's
  // sockets stay in the program's home; the runtime folder is private, as sessions require.
  for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
    const char* folder = std::getenv(name);
    ASSERT_TRUE(folder) << name;
    EXPECT_EQ(std::string(folder).rfind(std::string(home) + "/", 0), 0u) << name << "=" << folder;
  }
  struct stat runtime {};
  ASSERT_EQ(lstat(std::getenv("XDG_RUNTIME_DIR"), &runtime), 0);
  EXPECT_TRUE(S_ISDIR(runtime.st_mode));
  EXPECT_EQ(runtime.st_mode & 0777, 0700u);
  EXPECT_EQ(runtime.st_uid, getuid());
  // A test's own TempRoot may have replaced the program's root since; neither is the user's.
  if (const passwd* user = getpwuid(getuid())) {
    const std::string own = std::string(user->pw_dir) + "/";
    EXPECT_NE((std::string(home) + "/").rfind(own, 0), 0u) << home;
    EXPECT_NE((std::string(root) + "/").rfind(own, 0), 0u) << root;
  }
}

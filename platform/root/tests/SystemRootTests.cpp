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

// The profile is written through a temporary of its own: a link planted at a name the writer
// might pick is never followed, and the file it pointed at stays as it was.
TEST(SystemRoot, AProfileWriteFollowsNoLinkPlantedBesideIt) {
  tlm::testing::TempRoot root;
  namespace fs = std::filesystem;
  fs::path victim = root.Path() / "victim.txt";
  std::ofstream(victim) << "untouched";
  fs::path planted = root.Path() / ("profile.ini.tmp." + std::to_string(getpid()));
  fs::create_symlink(victim, planted);
  HostProfile::Set("ui", "themes", "off");
  EXPECT_EQ(HostProfile::Get("ui", "themes"), "off");
  std::ifstream in(victim);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "untouched");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(planted)));
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(root.Path() / "profile.ini")));
}

// A profile that is no regular file (a FIFO, a device that never ends) is not read: the host
// answers its defaults at once instead of waiting on the FIFO or reading without end.
TEST(SystemRoot, AProfileThatIsNoRegularFileAnswersTheDefaultsAtOnce) {
  namespace fs = std::filesystem;
  for (const char* kind : {"fifo", "device"}) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      alarm(10);
      tlm::testing::TempRoot root;
      fs::path profile = root.Path() / "profile.ini";
      fs::remove(profile);
      if (std::string(kind) == "fifo") {
        if (mkfifo(profile.c_str(), 0600) != 0) _exit(2);
      } else {
        fs::create_symlink("/dev/zero", profile);
      }
      std::string answer = HostProfile::Get("system", "major_version", "none");
      _exit(answer == "none" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << kind << " status " << status;
  }
}

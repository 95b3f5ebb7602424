// The system root and the host profile.
#include <gtest/gtest.h>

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

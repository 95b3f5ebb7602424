// Tests of OldPhonebook: the book "faxsetup.ini" names, the temporary-folder fallback, the
// default books of the personal folder and the copy that never overwrites.
#include <gtest/gtest.h>

#include <fstream>

#include "OldPhonebook.h"
#include "OperatingSystem.h"
#include "PhonebookTestSupport.h"
#include "User.h"

using tlm::testing::BookFolder;
namespace fs = std::filesystem;

namespace {

// Maps a Windows path to the host's file system, so that results compare equal to the fs::path
// values built here.
fs::path Linux(CXString const& path) { return tlm::platform::MapPath(std::u16string(path)); }
std::string Read(fs::path const& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class OldPhonebookTest : public ::testing::Test {
 protected:
  // The tests write straight into these folders, and an ofstream does not create missing
  // directories.
  void SetUp() override {
    windows_ = Linux(OperatingSystem::GetWindowsDirectoryW());
    temp_ = Linux(OperatingSystem::GetTempPathW());
    personal_ = Linux(User::GetPersonalFolder());
    for (auto const& f : {windows_, temp_, personal_}) fs::create_directories(f);
  }
  BookFolder books_;
  fs::path windows_, temp_, personal_;
};

TEST_F(OldPhonebookTest, SetupFileNamesTheOldBook) {
  std::ofstream(books_.File("fax.pb")) << "old book";
  // Each unnamed stream is closed at the end of its statement, so the files are complete on disk
  // before OldPhonebook is constructed.
  std::ofstream(windows_ / "faxsetup.ini") << "[Fax Setup]\nPhonebook=" << std::string(books_.Book("fax.pb").GetAsMultiByte().data())
                                          << "\n";
  std::ofstream(temp_ / "default.pb") << "temp book";  // not used while the setup file names one
  OldPhonebook old;
  EXPECT_EQ(Linux(old.GetOldPhonebookFile()), books_.File("fax.pb"));
  EXPECT_TRUE(old.FoundOldPhonebookFile());
  // The old book keeps its own file name in the personal folder, while the two default books below
  // have fixed names.
  EXPECT_EQ(Linux(old.GetOldPhonebookInNewLocation()), personal_ / "fax.pb");
  EXPECT_EQ(Linux(old.GetNewPhonebook()), personal_ / "default.tpb");
  EXPECT_EQ(Linux(old.GetZOVPhonebook()), personal_ / "default.pb");
  EXPECT_TRUE(old.FoundZOVPhonebookFile());

  EXPECT_EQ(Linux(old.MoveOldFileToNewLocation()), personal_ / "fax.pb");
  EXPECT_EQ(Read(personal_ / "fax.pb"), "old book");
  // A second copy never overwrites what is there now.
  std::ofstream(personal_ / "fax.pb", std::ios::trunc) << "edited since";
  // An empty path reports that nothing was copied; the read below proves that the existing file
  // kept its contents.
  EXPECT_TRUE(old.MoveOldFileToNewLocation().IsEmpty());
  EXPECT_EQ(Read(personal_ / "fax.pb"), "edited since");
}

TEST_F(OldPhonebookTest, TemporaryFolderIsTheFallback) {
  {
    // Neither a setup file nor a temporary book has been written yet, so each path comes back
    // empty and the copy has no source.
    OldPhonebook none;
    EXPECT_TRUE(none.GetOldPhonebookFile().IsEmpty());
    EXPECT_FALSE(none.FoundOldPhonebookFile());
    EXPECT_TRUE(none.GetOldPhonebookInNewLocation().IsEmpty());
    EXPECT_TRUE(none.MoveOldFileToNewLocation().IsEmpty());
  }
  // The setup file names a book that does not exist, so the entry alone is not enough and the
  // search goes on to the temporary folder.
  std::ofstream(windows_ / "faxsetup.ini") << "[Fax Setup]\nPhonebook=C:\\nowhere\\gone.pb\n";
  std::ofstream(temp_ / "default.pb") << "temp book";
  OldPhonebook old;
  EXPECT_EQ(Linux(old.GetOldPhonebookFile()), temp_ / "default.pb");
  // The copy takes the name of the book found, here default.pb, where the test above got fax.pb.
  EXPECT_EQ(Linux(old.MoveOldFileToNewLocation()), personal_ / "default.pb");
  EXPECT_EQ(Read(personal_ / "default.pb"), "temp book");
}

}  // namespace

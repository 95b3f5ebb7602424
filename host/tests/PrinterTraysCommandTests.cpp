// tlmhost printer trays and user passcodes: mapped trays written, listed and cleared through the
// printer data as the tray handler keeps them, wrong use refused with nothing written; and the
// user's remembered passcodes listed by entry without a passcode in the output.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DataEncrypter.h"
#include "TempRoot.h"
#include "TlmhostRun.h"
#include "User.h"

namespace {

using tlm::testing::TlmhostRun;

constexpr char kPrinter[] = "Tray Desk";

// Each test starts from its own root with one printer already added. Every Tlmhost call is a
// separate run on that same root, so what one run stores is what the next one reads back.
class PrinterTraysCommand : public ::testing::Test {
 protected:
  // ASSERT rather than EXPECT: a fatal failure in SetUp keeps the test body from running against a
  // printer that was not made.
  void SetUp() override { ASSERT_EQ(Tlmhost({"printer", "add", kPrinter}).exitCode, 0); }
  TlmhostRun Tlmhost(std::vector<std::string> args) { return tlm::testing::RunTlmhost(root_.Path(), std::move(args)); }
  tlm::testing::TempRoot root_;
};

TEST_F(PrinterTraysCommand, MapsListsAndClearsTheTrays) {
  // A mapping reads bin=tray, with an optional display name after a colon: bin 258 gets one here
  // and bin 2 does not.
  TlmhostRun run = Tlmhost({"printer", "trays", "map", kPrinter, "258=tray-2:Big tray", "2=bypass-tray", "--name",
                            "Other driver 5"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "");
  run = Tlmhost({"printer", "trays", "list", kPrinter});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The rows come in the order they were mapped, 258 before 2, not sorted by bin. The name column
  // is kept even when empty, so the row of bin 2 ends in a tab.
  EXPECT_EQ(run.out, "mapping\tOther driver 5\ntray\t258\ttray-2\tBig tray\ntray\t2\tbypass-tray\t\n");
  run = Tlmhost({"printer", "data", "list", kPrinter});
  // 4D534346 is "MSCF" in hex, the signature a cabinet file starts with. Only this prefix is
  // compared, not the packed bytes after it.
  EXPECT_NE(run.out.find("TrayMappings\tREG_BINARY\t4D534346"), std::string::npos) << "a cabinet: " << run.out;
  EXPECT_NE(run.out.find("TrayMappingCRC\tREG_DWORD\t"), std::string::npos);
  ASSERT_EQ(Tlmhost({"printer", "trays", "clear", kPrinter}).exitCode, 0);
  run = Tlmhost({"printer", "trays", "list", kPrinter});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "");
}

TEST_F(PrinterTraysCommand, RefusesWrongUseAndWritesNothing) {
  // This mapping is the witness for the last check: a refused command that still wrote or cleared
  // something would change it.
  ASSERT_EQ(Tlmhost({"printer", "trays", "map", kPrinter, "7=tray-1", "--name", "kept"}).exitCode, 0);
  // Each row breaks one rule and must give exit code 2. The bin bounds are tried from both sides:
  // 0 and -1 lie below the range, and 65536 is one more than 16 bits can hold.
  std::vector<std::vector<std::string>> const cases = {
      {"printer", "trays", "map", kPrinter, "7=tray-2"},                         // no --name
      {"printer", "trays", "map", kPrinter, "--name", "x"},                      // no mapping
      {"printer", "trays", "map", kPrinter, "0=tray-2", "--name", "x"},          // bin out of range
      {"printer", "trays", "map", kPrinter, "65536=tray-2", "--name", "x"},
      {"printer", "trays", "map", kPrinter, "-1=tray-2", "--name", "x"},
      {"printer", "trays", "map", kPrinter, "7=no-such-tray", "--name", "x"},
      {"printer", "trays", "map", kPrinter, "7", "--name", "x"},
      {"printer", "trays", "map", kPrinter, "7=tray-1", "7=tray-2", "--name", "x"},  // a bin twice
      {"printer", "trays", "map", kPrinter, "7=tray-1:a\tb", "--name", "x"},     // a control in a name
      {"printer", "trays", "list", kPrinter, "extra"},
      {"printer", "trays", "clear", kPrinter, "--name", "x"},
      {"printer", "trays", "sort", kPrinter},
  };
  for (auto const& args : cases) {
    TlmhostRun const run = Tlmhost(args);
    EXPECT_EQ(run.exitCode, 2) << args.back() << ": " << run.err;
    EXPECT_EQ(run.out, "");
  }
  // The command is well formed but names a printer that does not exist, so it answers 1, where
  // wrong use answers 2.
  TlmhostRun run = Tlmhost({"printer", "trays", "list", "No Such Printer"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  run = Tlmhost({"printer", "trays", "list", kPrinter});
  // Bin 7 still has tray-1 under the name "kept", although cases above tried to give it tray-2 and
  // one asked for a clear.
  EXPECT_EQ(run.out, "mapping\tkept\ntray\t7\ttray-1\t\n");
}

// The entries of the store, the printers pointing at them, and no passcode in the output.
TEST_F(PrinterTraysCommand, ListsTheRememberedPasscodesWithoutThem) {
  ASSERT_EQ(Tlmhost({"printer", "add", "Second Desk"}).exitCode, 0);
  // Builds one database entry: the index in four bytes, the name's length and its UTF-16 text,
  // then the sealed passcode's length and bytes. All numbers have their low byte first.
  auto entry = [](std::uint32_t index, std::u16string const& name, ByteBuffer const& sealed) {
    ByteBuffer bytes;
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(index >> (8 * i)));
    // The length counts bytes, not characters: "Desk" gives 8. The high byte is a fixed 0, so this
    // helper suits names of up to 127 characters.
    bytes.push_back(static_cast<unsigned char>(name.size() * 2));
    bytes.push_back(0);
    for (char16_t c : name) {
      bytes.push_back(static_cast<unsigned char>(c));
      bytes.push_back(static_cast<unsigned char>(c >> 8));
    }
    // Unlike the name's length, both bytes of this one are computed, as the sealed form may be
    // longer than 255 bytes.
    bytes.push_back(static_cast<unsigned char>(sealed.size() & 0xFF));
    bytes.push_back(static_cast<unsigned char>(sealed.size() >> 8));
    bytes.insert(bytes.end(), sealed.begin(), sealed.end());
    return bytes;
  };
  // The database opens with a four-byte count, low byte first: 02 00 00 00 for the two entries
  // appended below. The count has to follow the number of entries in that list.
  ByteBuffer database(4, 0);
  database[0] = 2;
  for (ByteBuffer const& e : {entry(0, u"Shared", DataEncrypter::EncryptString(u"731904")),
                              entry(4, u"Desk", DataEncrypter::EncryptString(u"582046"))})
    database.insert(database.end(), e.begin(), e.end());
  User user(u"PrinterDriver");
  // The store is filled from the test process through the User class, and the tlmhost run below
  // reads it back from the registry.
  ASSERT_TRUE(user.StoreUserDataBytesInRegistry(u"UserPreferenceVerticalFeature", u"PasscodeDatabase", false, database, true));
  ASSERT_TRUE(user.StoreUserDataLongInRegistry(u"UserPreferenceVerticalFeature", u"PasscodeManagement", false, 1, true));
  // Both printers point at index 4 and none at 0. The value is the entry's own index, not its
  // position: entry 4 is the second in the database.
  ASSERT_TRUE(user.StoreUserDataLongInRegistry(u"Tray Desk", u"PasscodeDatabaseIndex", false, 4, true));
  ASSERT_TRUE(user.StoreUserDataLongInRegistry(u"Second Desk", u"PasscodeDatabaseIndex", false, 4, true));
  // 2027-01-02T08:00:00Z as a file time.
  std::uint64_t const time = (1798876800ull * 10000000ull) + 116444736000000000ull;
  // The time is stored as eight bytes, low byte first, which is how a file time lies in memory on
  // a little-endian machine.
  ByteBuffer stamp;
  for (int i = 0; i < 8; ++i) stamp.push_back(static_cast<unsigned char>(time >> (8 * i)));
  ASSERT_TRUE(user.StoreUserDataBytesInRegistry(u"UserPreferenceVerticalFeature", u"PasscodeTime", false, stamp, true));

  TlmhostRun run = Tlmhost({"user", "passcodes"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Entry 0 has no printer and shows "-" for both the printers and the time. Entry 4 names its
  // printers by alphabet, although Tray Desk was added first.
  EXPECT_EQ(run.out, "0\tShared\t-\t-\n4\tDesk\tSecond Desk,Tray Desk\t2027-01-02T08:00:00Z\n");
  // The printer is found whatever the case of its name. The option picks the entry that printer
  // points at, but the row still names every printer sharing it.
  run = Tlmhost({"user", "passcodes", "--printer", "tray desk"});
  EXPECT_EQ(run.out, "4\tDesk\tSecond Desk,Tray Desk\t2027-01-02T08:00:00Z\n");
  for (char const* secret : {"731904", "582046"}) EXPECT_EQ(run.out.find(secret), std::string::npos);
  // An argument too many is wrong use, 2; an unknown printer in a well-formed command is a
  // failure, 1.
  EXPECT_EQ(Tlmhost({"user", "passcodes", "extra"}).exitCode, 2);
  EXPECT_EQ(Tlmhost({"user", "passcodes", "--printer", "Nobody"}).exitCode, 1);
}

}  // namespace

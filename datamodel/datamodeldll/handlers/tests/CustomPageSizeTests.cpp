// The user's named custom sizes and their form ids, over a registry seeded in a temporary root
// and read back from the user's hive file with sqlite3.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include "../../../../communications/commdll/tests/HiveValue.h"
#include "DriverLoadedContext.h"
#include "PageSizeDictionary.h"
#include "RunSelfAs.h"
#include "TempRoot.h"
#include "User.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace {

using namespace DataModelIds;
using tlm::testing::UserHiveValue;

std::string Utf8(CXString const& s) { return tlm::platform::Utf16ToUtf8(std::u16string_view(s, s.GetLength())); }
CXString U16(std::string const& s) {
  std::u16string wide = tlm::platform::Utf8ToUtf16(s);
  return CXString(wide.c_str(), static_cast<int>(wide.size()));
}
Dimension Mm(double value) { return Dimension(Number(value), Dimension::MMs); }

std::string Dword(unsigned long value) { return tlm::testing::HiveDword(value); }

constexpr WCHAR kSizes[] = u"Talmo Custom Paper Sizes\\";

class CustomPageSizeTest : public ::testing::Test {
 protected:
  void SetUp() override { tlm::platform::HostProfile::Set("locale", "user_lcid", "1033"); }

  void SeedLong(std::string const& size, WCHAR const* value, long data) {
    ASSERT_TRUE(m_user.StoreUserDataLongInRegistry(CXString(kSizes) + U16(size), CXString(value), false, data, false));
  }
  void SeedSize(std::string const& size, long width, long length, bool metric) {
    SeedLong(size, u"WidthInThousandthsOfAMillimeter", width);
    SeedLong(size, u"LengthInThousandthsOfAMillimeter", length);
    ASSERT_TRUE(m_user.StoreUserDataBooleanInRegistry(CXString(kSizes) + U16(size), CXString(u"IsMetricUnits"), false,
                                                      metric, false));
  }
  void SeedFormId(std::string const& name, long id) {
    ASSERT_TRUE(m_user.StoreUserDataLongInRegistry(CXString(u"Generated Custom Form Ids"), U16(name), false, id, false));
  }
  std::string FormId(std::string const& name) { return UserHiveValue(m_root.Path(), "Generated Custom Form Ids", name); }
  std::string Counter() { return FormId("Next Custom Form Id"); }

  // The named custom size of the dictionary, or null.
  static PageSizeDictionaryEntry const* Find(PageSizeDictionary const& dictionary, std::string const& name) {
    for (PageSizeDictionaryEntry const* entry : dictionary.GetPageSizeEntryRefs(PSTE_USER_CUSTOM))
      if (Utf8(entry->GetValueName()) == "custom_size[" + name + "]") return entry;
    return nullptr;
  }

  tlm::testing::TempRoot m_root;
  User m_user;
};

}  // namespace

TEST_F(CustomPageSizeTest, FormIdsFromAnEmptyRegistry) {
  EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(CXString(u"A")), 10000);
  EXPECT_EQ(FormId("A"), Dword(10000));
  EXPECT_EQ(Counter(), Dword(10001));
  EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(CXString(u"a")), 10000);  // registry names ignore case
  EXPECT_EQ(Counter(), Dword(10001));
  EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(CXString(u"B")), 10001);
  EXPECT_EQ(Counter(), Dword(10002));
}

TEST_F(CustomPageSizeTest, FormIdsFromASeededCounterAndStoredIds) {
  SeedFormId("Next Custom Form Id", 5);  // below 10000 counts as 10000
  SeedFormId("Old", 9999);               // below 10000 counts as none
  SeedFormId("Kept", 12345);
  EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(CXString(u"New")), 10000);
  EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(CXString(u"Old")), 10001);
  EXPECT_EQ(FormId("Old"), Dword(10001));
  EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(CXString(u"Kept")), 12345);
  EXPECT_EQ(Counter(), Dword(10002));
}

TEST_F(CustomPageSizeTest, ValueStringsAndAddingTwice) {
  EXPECT_EQ(Utf8(PageSizeDictionary::CreateCustomSizeValueString(CXString(u"A"))), "custom_size[A]");
  EXPECT_EQ(Utf8(PageSizeDictionary::CreateCustomSizeValueString(CXString())), "custom_size[]");
  PageSizeDictionary dictionary(nullptr);
  EXPECT_TRUE(dictionary.AddCustomSize(CXString(u"Card"), Mm(90), Mm(50), VE_DRV_UNITS_MILLIMETERS_7491, 10007));
  EXPECT_FALSE(dictionary.AddCustomSize(CXString(u"Card"), Mm(91), Mm(51), VE_DRV_UNITS_MILLIMETERS_7491, 10008));
  // Names are compared as the registry that keeps the sizes compares them: without case.
  EXPECT_FALSE(dictionary.AddCustomSize(CXString(u"CARD"), Mm(91), Mm(51), VE_DRV_UNITS_MILLIMETERS_7491, 10008));
  EXPECT_FALSE(dictionary.AddCustomSize(CXString(u"cArD"), Mm(91), Mm(51), VE_DRV_UNITS_MILLIMETERS_7491, 10008));
  EXPECT_EQ(dictionary.FindCustomSize(CXString(u"cARD")), Find(dictionary, "Card"));
  EXPECT_EQ(dictionary.FindCustomSize(CXString(u"Car")), nullptr);
  PageSizeDictionaryEntry const* card = Find(dictionary, "Card");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->GetWidth(), Mm(50));
  EXPECT_EQ(card->GetMsId(), 10007);
  EXPECT_EQ(Utf8(card->GetOverrideDisplayString()), "Card");
  EXPECT_EQ(dictionary.GetPageSizeEntryRefs(PSTE_USER_CUSTOM).size(), 1u);
  EXPECT_EQ(Counter(), "");  // adding never touches the registry
}

TEST_F(CustomPageSizeTest, LoadsTheUsersSizesAtConstruction) {
  SeedSize("Photo", 100000, 150000, true);
  SeedSize("Index", 127000, 76200, false);          // shown in inches, the sides swapped
  SeedSize("Inch", 25400, 25400, true);              // the smallest side, an inch, both ways
  SeedSize("Label", 50000, 70000, true);             // labels and cards are smaller than any paper
  // Smaller than a custom size may be: neither loaded nor given an id, their keys left as they are.
  SeedLong("Half", u"WidthInThousandthsOfAMillimeter", 50000);  // the other values missing: 50 x 0
  SeedLong("Zero", u"Unrelated", 1);                 // no size values at all: 0 x 0
  SeedSize("Dot", 1000, 1000, true);                 // 1 x 1 mm
  SeedSize("Narrow", 25399, 300000, true);
  PageSizeDictionary dictionary(nullptr);
  EXPECT_EQ(dictionary.GetPageSizeEntryRefs(PSTE_USER_CUSTOM).size(), 4u);
  EXPECT_EQ(dictionary.GetEntriesInOrder().size(), 91u);
  for (char const* small : {"Half", "Zero", "Dot", "Narrow"}) {
    EXPECT_EQ(Find(dictionary, small), nullptr) << small;
    EXPECT_EQ(FormId(small), "") << small;
  }
  EXPECT_EQ(UserHiveValue(m_root.Path(), "Dot", "IsMetricUnits"), "3:01");
  struct Case {
    char const* name;
    double width, length;
    char const* display;
  } cases[] = {
      {"Photo", 100, 150, "100 x 150 mm"},
      {"Index", 76.2, 127, "3 x 5 in"},
      {"Inch", 25.4, 25.4, "25 x 25 mm"},
      {"Label", 50, 70, "50 x 70 mm"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    PageSizeDictionaryEntry const* entry = Find(dictionary, c.name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetWidth(), Mm(c.width));
    EXPECT_EQ(entry->GetLength(), Mm(c.length));
    EXPECT_EQ(entry->GetType(), PSTE_USER_CUSTOM);
    EXPECT_GE(entry->GetMsId(), 10000);
    EXPECT_EQ(FormId(c.name), Dword(static_cast<unsigned long>(entry->GetMsId())));
    EXPECT_EQ(Utf8(entry->GetOverrideDisplayString()), c.name);
  }
  EXPECT_EQ(Utf8(Find(dictionary, "Index")->GetDefaultDisplayString()), "3 x 5");
  EXPECT_EQ(Counter(), Dword(10004));
  // A second dictionary finds the same sizes under the same ids and hands out none.
  PageSizeDictionary again(nullptr);
  EXPECT_EQ(Find(again, "Photo")->GetMsId(), Find(dictionary, "Photo")->GetMsId());
  EXPECT_EQ(Counter(), Dword(10004));
  // The key of the 0 x 0 size can still be deleted; a later dictionary still has none of it.
  ASSERT_TRUE(m_user.DeleteUserDataInRegistry(CXString(kSizes) + u"Zero", CXString(u"Unrelated"), false));
  ASSERT_TRUE(m_user.DeleteUserKeyInRegistry(CXString(kSizes) + u"Zero", false));
  PageSizeDictionary later(nullptr);
  EXPECT_EQ(Find(later, "Zero"), nullptr);
  EXPECT_EQ(later.GetPageSizeEntryRefs(PSTE_USER_CUSTOM).size(), 4u);
  // Storing never writes a size with a side below an inch.
  struct Stored {
    char const* name;
    double width, length;  // millimetres
    char const* metric;    // the stored value, or "" when nothing is written
  } const stores[] = {
      {"Dust", 1, 1, ""},
      {"Nil", 0, 0, ""},
      {"Sliver", 0, 100, ""},
      {"Shaving", 25.3, 100, ""},
      {"Kept", 25.4, 100, "3:01"},
      {"Business card", 85, 55, "3:01"},
      {"Sticker", 50, 70, "3:01"},
  };
  for (Stored const& s : stores) {
    PageSizeDictionary::StoreCustomSize(U16(s.name), Mm(s.width), Mm(s.length), true);
    EXPECT_EQ(UserHiveValue(m_root.Path(), s.name, "IsMetricUnits"), s.metric) << s.name;
  }
  EXPECT_EQ(PageSizeDictionary::GetSmallestSideInThousandthsOfMMs(), 25400);
}

TEST_F(CustomPageSizeTest, SkipsStoredNamesThatNoCustomSizeMayHave) {
  SeedSize("Good", 100000, 100000, true);
  std::string tooLong(32, 'x');
  SeedSize(tooLong, 100000, 100000, true);
  SeedSize(std::string(31, 'y'), 100000, 100000, true);  // the longest allowed
  SeedSize("Bell\x07", 100000, 100000, true);
  SeedSize("Negative", -5, 100000, true);
  PageSizeDictionary dictionary(nullptr);
  EXPECT_NE(Find(dictionary, "Good"), nullptr);
  EXPECT_NE(Find(dictionary, std::string(31, 'y')), nullptr);
  EXPECT_EQ(dictionary.GetPageSizeEntryRefs(PSTE_USER_CUSTOM).size(), 2u);
  // Skipped names get no id and keep their keys.
  EXPECT_EQ(FormId(tooLong), "");
  EXPECT_EQ(FormId("Bell\x07"), "");
  EXPECT_EQ(UserHiveValue(m_root.Path(), tooLong, "IsMetricUnits"), "3:01");
  EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(U16(tooLong)), 0);
  for (char const* bad : {"", "a\\b", "tab\there", "del\x7F"})
    EXPECT_FALSE(PageSizeDictionary::IsValidCustomSizeName(U16(bad))) << bad;
}

// A name shows as it is written, as a printer's name does: a bidirectional control would show
// "Letter\u202Efdp" as another text, a zero-width one make two names look the same.
TEST_F(CustomPageSizeTest, NamesWithBidirectionalOrZeroWidthControlsAreRefused) {
  struct Case {
    std::u16string name;
    bool valid;
  } const cases[] = {
      {u"Letter\u202Efdp.exe", false},  // right-to-left override
      {u"\u2067Card", false},           // right-to-left isolate
      {u"Card\u200E", false},           // left-to-right mark
      {u"Ca\u200Brd", false},           // zero-width space
      {u"Ca\u200Drd", false},           // zero-width joiner
      {u"\uFEFFCard", false},           // zero-width no-break space
      {u"Card\u00AD", false},           // soft hyphen: shown as nothing
      {u"Card\xD800", false},           // a lone surrogate
      {u"\U000E0041Card", false},       // a tag character
      {u"Été", true},
      {u"Ärmel 10 \u00D7 15", true},
      {u"\u05DB\u05E8\u05D8\u05D9\u05E1", true},  // right-to-left letters are letters
      {u"\U0001F4C4 Page", true},         // a character beyond the basic plane
  };
  for (Case const& c : cases) {
    std::string const shown = tlm::platform::Utf16ToUtf8(c.name);
    CXString const name(c.name.c_str(), static_cast<int>(c.name.size()));
    EXPECT_EQ(PageSizeDictionary::IsValidCustomSizeName(name), c.valid) << shown;
    EXPECT_EQ(PageSizeDictionary::IsValidCustomSizeName(name), tlm::platform::IsShownAsWritten(c.name)) << shown;
    // Such a name is given no form id, and a stored key of it is neither loaded nor touched.
    if (!c.valid) {
      EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(name), 0) << shown;
    }
  }
  ASSERT_TRUE(m_user.StoreUserDataLongInRegistry(CXString(kSizes) + CXString(u"Ca\u200Brd"),
                                                 CXString(u"WidthInThousandthsOfAMillimeter"), false, 100000, false));
  ASSERT_TRUE(m_user.StoreUserDataLongInRegistry(CXString(kSizes) + CXString(u"Ca\u200Brd"),
                                                 CXString(u"LengthInThousandthsOfAMillimeter"), false, 100000, false));
  PageSizeDictionary dictionary(nullptr);
  EXPECT_FALSE(dictionary.AnyExist(PSTE_USER_CUSTOM));
  EXPECT_EQ(Counter(), "");
  EXPECT_EQ(tlm::testing::UserHiveSubkeys(m_root.Path(), "Talmo Custom Paper Sizes"),
            std::vector<std::string>{"Ca\u200Brd"});
}

TEST_F(CustomPageSizeTest, TheSpoolerLoadsNoCustomSize) {
  SeedSize("Photo", 100000, 150000, true);
  tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE, 0);
  ASSERT_TRUE(DriverLoadedContext().IsSpoolerContext());
  PageSizeDictionary dictionary(nullptr);
  tlm::platform::SetPrintExecutionContext(PRINT_EXECUTION_CONTEXT_APPLICATION, 0);
  EXPECT_FALSE(dictionary.AnyExist(PSTE_USER_CUSTOM));
  EXPECT_EQ(dictionary.GetEntriesInOrder().size(), 87u);
  EXPECT_EQ(Counter(), "");
}

// Run by the test below in a process of its own, which opens the damaged hive afresh.
TEST(CustomPageSizeChild, LoadsNoCustomSize) {
  if (!std::getenv("TLM_EXPECT_NO_CUSTOM_SIZE")) GTEST_SKIP() << "runs only as the child of AFailedListingLoadsNoCustomSize";
  PageSizeDictionary dictionary(nullptr);
  EXPECT_FALSE(dictionary.AnyExist(PSTE_USER_CUSTOM));
  EXPECT_EQ(dictionary.GetEntriesInOrder().size(), 87u);
}

TEST_F(CustomPageSizeTest, AFailedListingLoadsNoCustomSize) {
  SeedSize("Photo", 100000, 150000, true);
  // The sizes' key cannot be opened when the user's hive is damaged on disk.
  auto hive = m_root.Path() / "hives" / ("S-1-22-1-" + std::to_string(::geteuid())) / "ntuser.db";
  for (char const* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(hive.string() + suffix);
  std::ofstream(hive, std::ios::binary) << std::string(8192, 'X');
  EXPECT_EQ(tlm::testing::RunSelfAs("tlmcustomsizes", "CustomPageSizeChild.LoadsNoCustomSize",
                                    {"TLM_EXPECT_NO_CUSTOM_SIZE=1"}),
            0);
}

TEST_F(CustomPageSizeTest, TheCountersNameIsNeverASizeName) {
  // The counter shares its key with the ids of the names: a size of its name would take the
  // counter as its id, and its deletion would start the ids again at 10000.
  SeedFormId("Next Custom Form Id", 10005);
  SeedSize("next custom form id", 100000, 100000, true);
  PageSizeDictionary dictionary(nullptr);
  EXPECT_FALSE(dictionary.AnyExist(PSTE_USER_CUSTOM));
  EXPECT_EQ(Counter(), Dword(10005));
  // The registry upper-cases a long s to S: "Next Cuſtom Form Id" is the counter's name too.
  for (char const* name : {"Next Custom Form Id", "NEXT CUSTOM FORM ID", "Next Cu\u017Ftom Form Id"}) {
    EXPECT_FALSE(PageSizeDictionary::IsValidCustomSizeName(U16(name))) << name;
    EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(U16(name)), 0) << name;
  }
  EXPECT_EQ(Counter(), Dword(10005));
  EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(CXString(u"Next Custom Form")), 10005);
}

// Run by the test below, twice at once: hands out ids for names of its own and writes them down.
TEST(CustomPageSizeChild, HandsOutIds) {
  char const* tag = std::getenv("TLM_FORM_ID_TAG");
  if (!tag) GTEST_SKIP() << "runs only as a child of TwoProcessesNeverShareAnId";
  std::ofstream ids(std::string(std::getenv("TLM_ROOT")) + "/ids-" + tag);
  for (int i = 0; i < 40; ++i)
    ids << PageSizeDictionary::GetCustomSizeMsId(U16(std::string(tag) + "-" + std::to_string(i))) << "\n";
}

TEST_F(CustomPageSizeTest, TwoProcessesNeverShareAnId) {
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=CustomPageSizeChild.HandsOutIds";
  std::vector<pid_t> children;
  for (char const* tag : {"left", "right"}) {
    setenv("TLM_FORM_ID_TAG", tag, 1);
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ), 0);
    children.push_back(pid);
  }
  unsetenv("TLM_FORM_ID_TAG");
  for (pid_t pid : children) {
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<long> ids;
  for (char const* tag : {"left", "right"}) {
    std::ifstream in(m_root.Path() / (std::string("ids-") + tag));
    int count = 0;
    for (long id; in >> id; ++count) {
      EXPECT_GE(id, 10000);
      EXPECT_TRUE(ids.insert(id).second) << "id " << id << " handed out twice";
    }
    EXPECT_EQ(count, 40) << tag;
  }
  EXPECT_EQ(Counter(), Dword(10000 + 80));
}

TEST_F(CustomPageSizeTest, NoIdPastTheDevmodesSixteenBitField) {
  SeedFormId("Next Custom Form Id", 32767);
  SeedFormId("Stale", 40000);  // an id that cannot travel counts as none
  EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(CXString(u"Last")), 32767);
  EXPECT_EQ(Counter(), Dword(32768));
  EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(CXString(u"Late")), 0);
  EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(CXString(u"Stale")), 0);
  EXPECT_EQ(Counter(), Dword(32768));  // the counter stays
  EXPECT_EQ(FormId("Late"), "");
  EXPECT_EQ(PageSizeDictionary::GetCustomSizeMsId(CXString(u"Last")), 32767);
  SeedSize("Late", 100000, 100000, true);
  PageSizeDictionary dictionary(nullptr);
  ASSERT_EQ(dictionary.GetPageSizeEntryRefs(PSTE_USER_CUSTOM).size(), 1u);
  EXPECT_EQ(dictionary.GetPageSizeEntryRefs(PSTE_USER_CUSTOM).front()->GetMsId(), 0);  // listed, without an id
}

// Tests of the debug-message configuration: the 56 values written with their defaults, values
// already there kept, the category lists, and the per-level bookkeeping of performance timing.
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DebugMessageConfiguration.h"
#include "DebugTestSupport.h"
#include "tlmwin/registry.h"

namespace {

using debugtest::ConfigKey;

// How a value is stored in the registry: kBool as one REG_BINARY byte, kLong as a four-byte
// REG_DWORD, kString as REG_SZ text with its terminator.
enum Kind { kBool, kLong, kString };

// One expected registry value. The first test walks the rows by position as well as by name, so
// their order matters as much as their content.
struct ValueRow {
  char16_t const* name;
  Kind kind;
  DWORD defaultValue;  // strings default to the empty text
};

// Every value, in the order it is registered, with its type and default.
constexpr ValueRow kValues[] = {
    {u"PerfSessionStartTime", kLong, 0},
    {u"PerfLastOperationTime", kLong, 0},
    {u"PerfAccountedForTime", kLong, 0},
    {u"MessagesEnabled", kBool, 0},
    {u"XMsgMessagesEnabled", kBool, 0},
    {u"PerfMeasureEnabled", kBool, 0},
    {u"PerfShowDurationOfZero", kBool, 1},
    {u"PerfSessionTimeOut", kLong, 2000},
    {u"PerfGapSinceLastOpWithoutWarning", kLong, 50},
    {u"PerfUnaccountedForTimeInSubLevelWithoutWarning", kLong, 200},
    {u"PerfShowStartScopeMsg", kBool, 0},
    {u"PerfIndentMsgsByLevel", kBool, 1},
    {u"DataModelInitMessagesEnabled", kBool, 1},
    {u"TracingEnabled", kBool, 1},
    {u"ShowMsgBoxOnThrow", kBool, 1},
    {u"MaintainSIDWCDescription", kBool, 1},
    {u"AlwaysReadConfig", kBool, 0},
    {u"SeverityLevelFilter", kLong, 4},
    {u"WhichOutputOrder", kLong, 0},
    {u"MaxMessageWidth", kLong, 0},
    {u"ShowFileName", kBool, 0},
    {u"MinFilenameWidth", kLong, 24},
    {u"MaxFilenameWidth", kLong, 24},
    {u"ShowLineNumber", kBool, 0},
    {u"ShowMethod", kBool, 0},
    {u"MinMethodWidth", kLong, 40},
    {u"MaxMethodWidth", kLong, 40},
    {u"ShowDate", kBool, 0},
    {u"ShowTime", kBool, 0},
    {u"TimeWithHundredthsOfSecond", kBool, 0},
    {u"ShowProcessId", kBool, 0},
    {u"ShowProcessName", kBool, 0},
    {u"ShowModule", kBool, 0},
    {u"ShowCategories", kBool, 0},
    {u"BeepOnError", kBool, 0},
    {u"HighLightErrors", kBool, 0},
    {u"UseOutputDebugString", kBool, 0},
    {u"UseLogFile", kBool, 0},
    {u"LogFileName", kString, 0},
    {u"UseMessageBox", kBool, 0},
    {u"UseXDebugPad", kBool, 0},
    {u"AllCategoriesRequired", kBool, 0},
    {u"IncludedMsgCategories", kString, 0},
    {u"ExcludedMsgCategories", kString, 0},
    {u"ShowContext", kBool, 0},
    {u"ShowComputerName", kBool, 0},
    {u"CapValEnableValidation", kBool, 1},
    {u"CapValShowMessageBox", kBool, 0},
    {u"CapValIncludeReportInMessageBox", kBool, 1},
    {u"CapValPrinterInLogFileName", kBool, 1},
    {u"CapValAllowLogFileOverwrite", kBool, 1},
    {u"CapValWriteReportToLogFile", kBool, 0},
    {u"CapValReportLogFileName", kString, 0},
    {u"CapValDefWriteReportToLogFile", kBool, 0},
    {u"CapValDefReportLogFileName", kString, 0},
    {u"ReportPossibleConstraintProblems", kBool, 0},
};

class DebugMessageConfigurationTest : public debugtest::RootTest {};

TEST_F(DebugMessageConfigurationTest, AFreshKeyGetsEveryValueWithItsDefault) {
  // Building the object is what fills the key; nothing here calls SaveConfigurationInformation.
  DebugMessageConfiguration configuration(CXString(u"OrlenthDebugConfig"));
  ConfigKey key;
  DWORD count = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(count, 56u);
  // The table must have as many rows as the key has values. As each row is then looked up by name,
  // the key can hold no value that the table lacks.
  ASSERT_EQ(std::size(kValues), 56u);

  DWORD index = 0;
  for (ValueRow const& row : kValues) {
    SCOPED_TRACE(debugtest::Narrow(row.name));
    BYTE data[64] = {};
    // The size goes in as the room available and comes back as the bytes stored, so it has to
    // start afresh for every row.
    DWORD type = 0, size = sizeof(data);
    ASSERT_EQ(RegQueryValueExW(key.get(), row.name, nullptr, &type, data, &size), ERROR_SUCCESS);
    switch (row.kind) {
      case kBool:
        EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
        ASSERT_EQ(size, 1u);
        EXPECT_EQ(data[0], row.defaultValue);
        break;
      case kLong: {
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
        ASSERT_EQ(size, 4u);
        DWORD value = 0;
        std::memcpy(&value, data, 4);
        EXPECT_EQ(value, row.defaultValue);
        break;
      }
      case kString:
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(size, 2u);  // the terminator of the empty text
        // The OR of the two bytes is 0 only when both are 0.
        EXPECT_EQ(data[0] | data[1], 0);
        break;
    }
    // The values are written in the order they are registered.
    WCHAR name[260];
    // This length is also changed by the call: it goes in as the buffer's room in characters and
    // comes back as the length of the name.
    DWORD length = 260;
    // The index moves in step with the table, so value n of the key is compared with row n.
    ASSERT_EQ(RegEnumValueW(key.get(), index++, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), std::u16string(row.name));
  }
  // With both category lists empty by default, no category is allowed.
  EXPECT_EQ(configuration.GetAllowedMessageCategories().GetMask(), 0u);
  EXPECT_FALSE(configuration.AreMessagesEnabled());
  EXPECT_TRUE(configuration.IsTracingEnabled());
  EXPECT_EQ(configuration.GetPerfDriverSessionTimeout(), 2000u);
  EXPECT_EQ(configuration.GetMinMethodWidth(), 40);
}

TEST_F(DebugMessageConfigurationTest, ValuesAlreadyThereAreKeptAndRead) {
  {
    ConfigKey key;
    // The values are stored before the configuration is built, because its constructor reads them.
    // Each differs from its default (off, 24, empty text), so a default written over it would
    // show.
    key.SetBool(u"MessagesEnabled", true);
    key.SetDword(u"MaxFilenameWidth", 12);
    key.SetString(u"LogFileName", u"C:\\logs\\debug.log");
  }
  DebugMessageConfiguration configuration(CXString(u"OrlenthDebugConfig"));
  EXPECT_TRUE(configuration.AreMessagesEnabled());
  EXPECT_EQ(configuration.GetMaxFilenameWidth(), 12);
  EXPECT_EQ(std::u16string(configuration.GetLogFileName()), u"C:\\logs\\debug.log");

  ConfigKey key;
  BYTE byte = 0;
  DWORD type = 0, size = 1;
  // Reads the stored byte directly, which shows that the constructor left it at 1 in the key as
  // well as in the member. A stored value longer than one byte would make the call fail.
  ASSERT_EQ(RegQueryValueExW(key.get(), u"MessagesEnabled", nullptr, &type, &byte, &size), ERROR_SUCCESS);
  EXPECT_EQ(byte, 1);
  DWORD count = 0;
  RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                   nullptr);
  // Three values were there before, so the constructor added the other 53.
  EXPECT_EQ(count, 56u);
}

TEST_F(DebugMessageConfigurationTest, AValueOfAnotherTypeLeavesTheDefault) {
  {
    ConfigKey key;
    // Both values exist, but not in the type their reader expects: a DWORD where one binary byte
    // belongs, and a text where a DWORD belongs. The text "7" is not converted to a number, so the
    // width stays 40.
    key.SetDword(u"MessagesEnabled", 1);
    key.SetString(u"MinMethodWidth", u"7");
  }
  DebugMessageConfiguration configuration(CXString(u"OrlenthDebugConfig"));
  EXPECT_FALSE(configuration.AreMessagesEnabled());
  EXPECT_EQ(configuration.GetMinMethodWidth(), 40);
}

// The allowed mask is the included names without the excluded ones. In the first row blanks around
// names are dropped and the empty piece between two commas is skipped, giving errors, perf and
// xmsg; excluding perf leaves errors and xmsg. Unknown or wrongly capitalised names add nothing,
// and excluding a name that was not included changes nothing.
TEST_F(DebugMessageConfigurationTest, CategoryListsGiveTheAllowedMask) {
  struct Case {
    char16_t const* included;
    char16_t const* excluded;
    std::uint64_t allowed;
  } const cases[] = {
      {u"errors, perf ,,xmsg", u"perf", DebugMessageCategories::kErrors | DebugMessageCategories::kXMsg},
      {u"all", u"tracemsg", ~DebugMessageCategories::kTraceMsg},
      {u"", u"", 0},
      {u"Errors,nosuch", u"", 0},
      {u" \tcbrs\t ", u"errors", 1ull << 55},
  };
  // One object serves all the rows, so each reload must build the mask anew. If it only added
  // bits, the row with empty lists would still show those of "all" before it.
  DebugMessageConfiguration configuration(CXString(u"OrlenthDebugConfig"));
  ConfigKey key;
  for (Case const& c : cases) {
    key.SetString(u"IncludedMsgCategories", c.included);
    key.SetString(u"ExcludedMsgCategories", c.excluded);
    configuration.GetLatestConfigurationInformation();
    EXPECT_EQ(configuration.GetAllowedMessageCategories().GetMask(), c.allowed);
  }
}

TEST_F(DebugMessageConfigurationTest, SaveWritesTheMembersBack) {
  DebugMessageConfiguration configuration(CXString(u"OrlenthDebugConfig"));
  configuration.SetUseLogFile(true);
  configuration.SetMaxMethodWidth(9);
  configuration.SetLogFileName(CXString(u"C:\\x.log"));
  configuration.SaveConfigurationInformation();
  // A second object has only the key to read from, so it sees the new values only if the save
  // wrote them.
  DebugMessageConfiguration reread(CXString(u"OrlenthDebugConfig"));
  EXPECT_TRUE(reread.IsUseLogFile());
  EXPECT_EQ(reread.GetMaxMethodWidth(), 9);
  EXPECT_EQ(std::u16string(reread.GetLogFileName()), u"C:\\x.log");
}

TEST_F(DebugMessageConfigurationTest, LevelsFollowTheLastEnd) {
  DebugMessageConfiguration c(CXString(u"OrlenthDebugConfig"));
  // Starts as true so that the false expected below must come from the call. Level -1 asks for the
  // deepest level present, which is level 0 in a new object.
  bool warned = true;
  EXPECT_EQ(c.GetTickCountOfLastOperationAtLevel(warned, -1), 0u);
  EXPECT_FALSE(warned);

  // An operation ending at level 2 extends the lists to levels 0, 1 and 2.
  c.SetLastOperationTimeAndAccountedForTime(500, 30, 2);
  EXPECT_EQ(c.GetNumberOfPerformanceLevels(), 3u);
  // A second end at the same level replaces the tick count, 500 by 600, but adds to the accounted
  // time: 30 + 20 = 50.
  c.SetLastOperationTimeAndAccountedForTime(600, 20, 2);
  EXPECT_EQ(c.GetTickCountOfLastOperationAtLevel(warned, -1), 600u);
  unsigned long inner = 0;
  // Asked from level 1, the answer is the 50 gathered at level 2. Level 2 has nothing below it and
  // -1 is no level here, so both of those calls return false.
  ASSERT_TRUE(c.GetMeasuredTimeAtLowerLevels(1, inner));
  EXPECT_EQ(inner, 50u);
  EXPECT_FALSE(c.GetMeasuredTimeAtLowerLevels(2, inner));
  EXPECT_FALSE(c.GetMeasuredTimeAtLowerLevels(-1, inner));

  // Here too -1 means the deepest level, which is why the flag is then found by asking for level 2
  // by number.
  c.SetAlreadyWarnedForTickCountOfLastOperationAtLevel(-1);
  warned = false;
  c.GetTickCountOfLastOperationAtLevel(warned, 2);
  EXPECT_TRUE(warned);
  // A level without an entry answers 0 and leaves the flag alone.
  warned = true;
  EXPECT_EQ(c.GetTickCountOfLastOperationAtLevel(warned, 7), 0u);
  EXPECT_TRUE(warned);

  // An end at level 0 removes the deeper levels. Only the entry with tick count 900 remains, its
  // warning flag is clear, and no lower level is left to measure.
  c.SetLastOperationTimeAndAccountedForTime(900, 400, 0);
  EXPECT_EQ(c.GetNumberOfPerformanceLevels(), 1u);
  EXPECT_EQ(c.GetTickCountOfLastOperationAtLevel(warned, -1), 900u);
  EXPECT_FALSE(warned);
  EXPECT_FALSE(c.GetMeasuredTimeAtLowerLevels(0, inner));
}

TEST_F(DebugMessageConfigurationTest, OtherThreadsChangeNoBookkeeping) {
  DebugMessageConfiguration c(CXString(u"OrlenthDebugConfig"));
  // Only the main thread may change the bookkeeping. Had the first call counted, there would be
  // two levels and a last tick count of 123.
  std::thread other([&c] {
    EXPECT_FALSE(c.IsMainThread());
    c.SetLastOperationTimeAndAccountedForTime(123, 45, 1);
    c.SetAlreadyWarnedForTickCountOfLastOperationAtLevel(-1);
  });
  // The thread must be joined before the checks, and before its object is destroyed, which would
  // otherwise end the process.
  other.join();
  bool warned = false;
  EXPECT_TRUE(c.IsMainThread());
  EXPECT_EQ(c.GetNumberOfPerformanceLevels(), 1u);
  EXPECT_EQ(c.GetTickCountOfLastOperationAtLevel(warned, -1), 0u);
  EXPECT_FALSE(warned);
}

TEST_F(DebugMessageConfigurationTest, LevelZeroEntriesAreTheStoredTimes) {
  {
    ConfigKey key;
    // Stored before the object is built, so that its level 0 starts from these times and not from
    // 0.
    key.SetDword(u"PerfLastOperationTime", 4321);
    key.SetDword(u"PerfAccountedForTime", 77);
  }
  DebugMessageConfiguration c(CXString(u"OrlenthDebugConfig"));
  bool warned = false;
  EXPECT_EQ(c.GetTickCountOfLastOperationAtLevel(warned, 0), 4321u);
  // Growing the lists keeps the bound level-0 entries in place.
  c.SetLastOperationTimeAndAccountedForTime(5000, 10, 40);
  // Level 0 gains 3 on top of the stored 77, while the 10 of the call before belongs to level 40.
  // The saved value is therefore 80, which also shows that the level-0 entry and the saved value
  // are still the same number after the lists grew.
  c.SetLastOperationTimeAndAccountedForTime(6000, 3, 0);
  c.SaveConfigurationInformation();
  ConfigKey key;
  DWORD value = 0, size = 4;
  ASSERT_EQ(RegQueryValueExW(key.get(), u"PerfAccountedForTime", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 80u);
}

}  // namespace

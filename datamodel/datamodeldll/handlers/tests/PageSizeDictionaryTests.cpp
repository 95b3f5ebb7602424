// The page-size dictionary: the predefined sizes as the built dictionary holds them, display
// strings, lookups by sides, paper id, type and name, sizes a host adds, and handles that stay
// valid while their entries change.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "DictionaryExceptions.h"
#include "ExceptionClasses.h"
#include "PageSize.h"
#include "PageSizeDictionary.h"
#include "PageSizeTable.h"
#include "TempRoot.h"
#include "TextResourceLoader.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/unicode.h"

namespace {

using namespace DataModelIds;

std::string Utf8(CXString const& s) { return tlm::platform::Utf16ToUtf8(std::u16string_view(s, s.GetLength())); }
Dimension Mm(double value) { return Dimension(Number(value), Dimension::MMs); }
Dimension In(double value) { return Dimension(Number(value), Dimension::Inches); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }
std::string Name(PageSizeDictionaryEntry const* entry) { return Utf8(entry->GetValueName()); }

std::multiset<std::string> Names(PageSizeDictionary::EntryRefs const& entries) {
  std::multiset<std::string> names;
  for (PageSizeDictionaryEntry const* entry : entries) names.insert(Name(entry));
  return names;
}

class PageSizeDictionaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tlm::platform::HostProfile::Set("locale", "user_lcid", "1033");  // United States: inches
  }
  tlm::testing::TempRoot m_root;
};

}  // namespace

TEST_F(PageSizeDictionaryTest, HoldsThePredefinedSizesInTableOrder) {
  PageSizeDictionary dictionary(nullptr);
  auto const& entries = dictionary.GetEntriesInOrder();
  ASSERT_EQ(entries.size(), 87u);
  int envelopes = 0, inches = 0, paperIds = 0, flagged = 0, noAdobeName = 0;
  PageSizeTable const& table = PageSizeTable::Generated();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    PageSizeDictionaryEntry const& entry = *entries[i];
    SCOPED_TRACE(Name(&entry));
    // The table's keyword names the value the value dictionary holds under that number.
    EXPECT_EQ(entry.GetValueName(), CXString(table.rows[i].name));
    envelopes += entry.GetType() == PSTE_ENVELOPE;
    inches += entry.GetDisplayUnits().GetValueEnum() == VE_DRV_UNITS_INCHES_7492;
    paperIds += entry.GetMsId() != 0;
    flagged += entry.IsPredefinedMsOptionName();
    noAdobeName += entry.GetAdobeNameString().IsEmpty();
    EXPECT_LE(entry.GetWidth(), entry.GetLength());
    EXPECT_TRUE(entry.GetMsFormName().IsEmpty());
    EXPECT_TRUE(entry.GetOverrideDisplayString().IsEmpty());  // no product-string loader
    // "iso-b6" alone has a paper id without the flag; every flagged row has a paper id.
    if (entry.IsPredefinedMsOptionName()) {
      EXPECT_NE(entry.GetMsId(), 0);
    }
    if (entry.GetMsId() != 0 && !entry.IsPredefinedMsOptionName()) {
      EXPECT_EQ(Name(&entry), "iso-b6");
    }
  }
  EXPECT_EQ(envelopes, 21);
  EXPECT_EQ(dictionary.GetPageSizeEntryRefs(PSTE_ENVELOPE).size(), 21u);
  EXPECT_EQ(dictionary.GetPageSizeEntryRefs(PSTE_STANDARD).size(), 66u);
  EXPECT_EQ(inches, 44);
  EXPECT_EQ(paperIds, 30);
  EXPECT_EQ(flagged, 29);
  EXPECT_EQ(noAdobeName, 21);
  // Table order, not value order: "iso-b4" (6448) before "iso-b5-envelope-b5" (6446).
  EXPECT_EQ(Name(entries[16]), "iso-b4");
  EXPECT_EQ(Name(entries[17]), "iso-b5-envelope-b5");
  EXPECT_EQ(Utf8(dictionary.GetPageSizeEntryRef(V(6515)).GetAdobeNameString()), "12x17_99");
}

TEST_F(PageSizeDictionaryTest, DisplayStringsFromDimensions) {
  struct Case {
    Dimension width, length;
    LONG units;
    char const* plain;
    char const* localized;
  } cases[] = {
      {Mm(215.9), Mm(279.4), 7492, "8.5 x 11", "8.5 x 11 in"},
      {Mm(184.15), Mm(266.7), 7492, "7.25 x 10.5", "7.25 x 10.5 in"},
      {Mm(279.4), Mm(215.9), 7492, "8.5 x 11", "8.5 x 11 in"},  // the smaller side first
      {Mm(210), Mm(297), 7491, "210 x 297 mm", "210 x 297 mm"},
      {Mm(297.4), Mm(209.6), 7491, "210 x 297 mm", "210 x 297 mm"},
      {Mm(104.775), Mm(241.3), 7492, "4.13 x 9.5", "4.13 x 9.5 in"},
      // Within 19 thousandths of an inch of a tenth, a side is shown as that tenth.
      {In(8.519), In(11.0), 7492, "8.5 x 11", "8.5 x 11 in"},
      {In(8.481), In(11.0), 7492, "8.5 x 11", "8.5 x 11 in"},
      {In(8.52), In(11.0), 7492, "8.52 x 11", "8.52 x 11 in"},
      {In(8.48), In(11.0), 7492, "8.48 x 11", "8.48 x 11 in"},
      {Mm(0), Mm(0), 7491, "0 x 0 mm", "0 x 0 mm"},
      // Other units follow the user's convention: inches in the United States.
      {Mm(210), Mm(297), 5001, "8.27 x 11.7", "8.27 x 11.7 in"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(Utf8(PageSizeDictionaryEntry::GetPageSizeStringFromDimensions(c.width, c.length, V(c.units), false)),
              c.plain);
  }
  ASSERT_TRUE(TextResourceLoader::InitializeEnglishFromCurrentModulePath());
  for (Case const& c : cases) {
    SCOPED_TRACE(c.localized);
    EXPECT_EQ(Utf8(PageSizeDictionaryEntry::GetPageSizeStringFromDimensions(c.width, c.length, V(c.units), true)),
              c.localized);
  }
  tlm::platform::HostProfile::Set("locale", "user_lcid", "1031");  // Germany: millimetres
  EXPECT_EQ(Utf8(PageSizeDictionaryEntry::GetPageSizeStringFromDimensions(Mm(210), Mm(297), V(5001), false)),
            "210 x 297 mm");
}

TEST_F(PageSizeDictionaryTest, LooksUpBySidesInEitherOrderAndWholeMillimetres) {
  PageSizeDictionary dictionary(nullptr);
  struct Case {
    double width, length;
    std::multiset<std::string> expected;
  } cases[] = {
      {297, 210, {"iso-a4"}},
      {210, 297, {"iso-a4"}},
      {210.4, 296.6, {"iso-a4"}},
      {176, 250, {"iso-b5-envelope-b5", "iso-b5"}},
      {304.8, 457.2, {"na-12x18", "12x17_99"}},
      {456.9, 304.8, {"na-12x18", "12x17_99"}},
      {152.4, 228.6, {"na-6x9", "na-6x9-envelope"}},
      {330.2, 457.2, {"na-13x18", "12_99x18"}},
      {330.2, 482.6, {"na-13x19", "12_99x19"}},
      {211, 297, {}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(dictionary.AnyExist(Mm(c.width), Mm(c.length)), !c.expected.empty());
    EXPECT_EQ(Names(dictionary.GetPageSizeEntryRefs(Mm(c.width), Mm(c.length))), c.expected);
  }
}

TEST_F(PageSizeDictionaryTest, LooksUpByPaperIdAndNameThroughIndexesMadeOnce) {
  PageSizeDictionary dictionary(nullptr);
  EXPECT_EQ(dictionary.GetNumberOfIndexes(), 3u);
  // Paper id 0 is "none", although most sizes carry it; no index is made for it.
  EXPECT_FALSE(dictionary.AnyExist(0L));
  EXPECT_TRUE(dictionary.GetPageSizeEntryRefs(0L).empty());
  EXPECT_EQ(dictionary.GetNumberOfIndexes(), 3u);
  EXPECT_EQ(Names(dictionary.GetPageSizeEntryRefs(9L)), (std::multiset<std::string>{"iso-a4"}));
  EXPECT_TRUE(dictionary.GetPageSizeEntryRefs(10L).empty());
  EXPECT_EQ(dictionary.GetNumberOfIndexes(), 4u);
  // By name: the display name without a loader is the default display string.
  EXPECT_EQ(Names(dictionary.GetPageSizeEntryRefs(CXString(u"210 x 297 mm"))), (std::multiset<std::string>{"iso-a4"}));
  EXPECT_EQ(dictionary.GetNumberOfIndexes(), 6u);
  // The empty name is every size without a form name.
  EXPECT_EQ(dictionary.GetPageSizeEntryRefs(CXString()).size(), 87u);
  EXPECT_EQ(dictionary.GetNumberOfIndexes(), 6u);

  // The display-name index is asked before the form-name index; a size found by both comes twice.
  PageSizeDictionaryEntry const& letter = dictionary.GetPageSizeEntryRef(V(6430));
  PageSizeDictionaryEntry const& a4 = dictionary.GetPageSizeEntryRef(V(6436));
  dictionary.SetMsFormName(a4, CXString(u"Office"));
  dictionary.SetOverrideDisplayString(letter, CXString(u"Office"));
  auto found = dictionary.GetPageSizeEntryRefs(CXString(u"Office"));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], &letter);
  EXPECT_EQ(found[1], &a4);
  dictionary.SetMsFormName(letter, CXString(u"Office"));
  EXPECT_EQ(dictionary.GetPageSizeEntryRefs(CXString(u"Office")).size(), 3u);
  EXPECT_FALSE(dictionary.AnyExist(CXString(u"office")));  // names are compared exactly
}

TEST_F(PageSizeDictionaryTest, TheCustomValueAndUnknownValues) {
  PageSizeDictionary dictionary(nullptr);
  EXPECT_TRUE(dictionary.Exists(V(6730)));
  EXPECT_FALSE(dictionary.Exists(V(5001)));
  PageSizeDictionaryEntry const& custom = dictionary.GetPageSizeEntryRef(V(6730));
  EXPECT_EQ(custom.GetType(), PSTE_CUSTOM_SIZE_ENTRY);
  EXPECT_EQ(custom.GetWidth(), Mm(215.9));  // the user's convention: inches
  EXPECT_EQ(custom.GetDisplayUnits().GetValueEnum(), VE_DRV_UNITS_INCHES_7492);
  EXPECT_EQ(&dictionary.GetPageSizeEntryRef(V(6730)), &custom);
  dictionary.DefaultCustomSizeUnitsChanged(V(7491));
  PageSizeDictionaryEntry const& metric = dictionary.GetPageSizeEntryRef(V(6730));
  EXPECT_EQ(metric.GetWidth(), Mm(210));
  EXPECT_EQ(metric.GetLength(), Mm(297));
  EXPECT_EQ(Utf8(metric.GetDefaultDisplayString()), "210 x 297 mm");
  // No index holds the custom-size entry.
  EXPECT_EQ(Names(dictionary.GetPageSizeEntryRefs(Mm(210), Mm(297))), (std::multiset<std::string>{"iso-a4"}));
  EXPECT_FALSE(dictionary.AnyExist(PSTE_CUSTOM_SIZE_ENTRY));
  for (LONG unknown : {5001L, 6729L, 99999L})
    EXPECT_EQ(Name(&dictionary.GetPageSizeEntryRef(V(unknown))), "na-letter") << unknown;
}

TEST_F(PageSizeDictionaryTest, AddNewEntryMergesAStandardSizeAndNamesANewOne) {
  PageSizeDictionary dictionary(nullptr);
  PageSizeDictionaryEntry const& a4 = dictionary.GetPageSizeEntryRef(V(6436));
  // A standard size of the sides of "iso-a4" becomes "iso-a4", which takes the names given.
  PageSizeDictionaryEntry const& merged =
      dictionary.AddNewEntry(Mm(297), Mm(210), V(7491), PSTE_STANDARD, CXString(u"Brief"), 0, CXString(u"A4 Form"));
  EXPECT_EQ(&merged, &a4);
  EXPECT_EQ(Utf8(a4.GetOverrideDisplayString()), "Brief");
  EXPECT_EQ(Utf8(a4.GetMsFormName()), "A4 Form");
  EXPECT_EQ(a4.GetMsId(), 9);  // 0 leaves the paper id alone
  EXPECT_EQ(Utf8(a4.GetMsPageMediaSizeOptionName()), "ISOA4");
  EXPECT_EQ(dictionary.GetEntriesInOrder().size(), 87u);
  // "iso-b5" and the envelope share their sides: an envelope size merges into the first listed.
  PageSizeDictionaryEntry const& b5 = dictionary.AddNewEntry(Mm(176), Mm(250), V(7491), PSTE_ENVELOPE, CXString(), 200,
                                                             CXString());
  EXPECT_EQ(b5.GetMsId(), 200);
  EXPECT_EQ(dictionary.GetEntriesInOrder().size(), 87u);

  // A custom kind always names a new value: the name, then the name and a number.
  struct Case {
    PageSizeTypeEnum type;
    WCHAR const* overrideName;
    WCHAR const* formName;
    char const* expected;
  } cases[] = {
      {PSTE_USER_CUSTOM, u"Brief", u"", "Brief"},
      {PSTE_STANDARD_TURNED_CUSTOM, u"Brief", u"", "Brief 2"},
      {PSTE_OTHER_CUSTOM, u"", u"Brief", "Brief 3"},  // the form name when there is no override
      {PSTE_USER_CUSTOM, u"", u"", "Custom Size 1"},
      {PSTE_USER_CUSTOM, u"", u"", "Custom Size 2"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.expected);
    PageSizeDictionaryEntry const& added = dictionary.AddNewEntry(Mm(210), Mm(297), V(7491), c.type,
                                                                  CXString(c.overrideName), 0, CXString(c.formName));
    EXPECT_EQ(Name(&added), c.expected);
    EXPECT_TRUE(added.IsDynamicallyGeneratedAttributeId());
    EXPECT_EQ(added.GetType(), c.type);
    EXPECT_TRUE(added.GetMsPageMediaSizeOptionName().IsEmpty());
    EXPECT_EQ(&dictionary.GetPageSizeEntryRef(added.GetValueId()), &added);
  }
  EXPECT_EQ(dictionary.GetPageSizeEntryRefs(Mm(210), Mm(297)).size(), 6u);
  // A new size of new sides, standard kind: nothing to merge into.
  PageSizeDictionaryEntry const& odd =
      dictionary.AddNewEntry(Mm(123), Mm(321), V(7491), PSTE_STANDARD, CXString(), 0, CXString(u"Odd"));
  EXPECT_EQ(Name(&odd), "Odd");
  EXPECT_THROW(dictionary.AddNewEntry(odd), ExceptionDuplicateDictionaryIndexEntry);
  EXPECT_EQ(dictionary.GetPageSizeEntryRefs(CXString(u"Odd")).size(), 1u);
}

TEST_F(PageSizeDictionaryTest, HandlesStayValidAcrossReplaceAndReIndex) {
  PageSizeDictionary dictionary(nullptr);
  PageSize a4(dictionary, dictionary.GetPageSizeEntryRef(V(6436)));
  PageSize copy = a4;
  PageSizeDictionaryEntry const* address = &a4.GetEntry();
  dictionary.GetPageSizeEntryRefs(9L);  // the paper-id index exists before the changes
  a4.SetDimensions(Mm(300), Mm(220));
  a4.SetMsId(4242);
  a4.SetMsFormName(CXString(u"Wide"));
  a4.SetType(PSTE_STANDARD_TURNED_CUSTOM);
  EXPECT_EQ(&a4.GetEntry(), address);
  EXPECT_EQ(copy.GetWidth(), Mm(220));
  EXPECT_EQ(copy.GetLength(), Mm(300));
  EXPECT_EQ(Utf8(copy.GetDefaultDisplayString()), "210 x 297 mm");  // made once, at construction
  EXPECT_EQ(Utf8(copy.GetDisplayString()), "Wide");
  EXPECT_TRUE(dictionary.GetPageSizeEntryRefs(Mm(210), Mm(297)).empty());
  EXPECT_EQ(dictionary.GetPageSizeEntryRefs(Mm(220), Mm(300)).front(), address);
  EXPECT_TRUE(dictionary.GetPageSizeEntryRefs(9L).empty());
  EXPECT_EQ(dictionary.GetPageSizeEntryRefs(4242L).front(), address);
  EXPECT_EQ(dictionary.GetPageSizeEntryRefs(PSTE_STANDARD_TURNED_CUSTOM).front(), address);
  EXPECT_EQ(Utf8(copy.GetMsPageMediaSizeOptionName()), "ISOA4");  // assignment keeps the names
  EXPECT_TRUE(copy == a4);
  EXPECT_FALSE(copy == PageSize());
  EXPECT_TRUE(PageSize() < copy);
  EXPECT_FALSE(copy < PageSize());

  // Margins: one still at the initial value reads as the dictionary's default margin.
  dictionary.SetDefaultMargins(Mm(4), Mm(5), Mm(6), Mm(7));
  a4.SetMargins(Mm(1), dictionary.GetInitialMarginValue(), Mm(3), dictionary.GetInitialMarginValue());
  Dimension m[4];
  copy.GetMargins(m[0], m[1], m[2], m[3]);
  EXPECT_EQ(m[0], Mm(1));
  EXPECT_EQ(m[1], Mm(5));
  EXPECT_EQ(m[2], Mm(3));
  EXPECT_EQ(m[3], Mm(7));
  EXPECT_EQ(Utf8(copy.GetDumpDisplayString(false)).rfind("PageSize: ", 0), 0u);
}

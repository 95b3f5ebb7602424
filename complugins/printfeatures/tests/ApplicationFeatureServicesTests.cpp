// The application feature services over their own page-size dictionary: the choice among sizes
// of the same sides, revived sizes, new sizes of unknown sides, and the tray answers of a printer
// without tray mappings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApplicationFeatureServices.h"
#include "Number.h"
#include "PageSizeDictionary.h"
#include "TempRoot.h"

namespace {

using namespace DataModelIds;

Dimension Mm(double value) { return Dimension(Number(value), Dimension::MMs); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }
// The first three are page-size values; kEnvelopeType and kPlain are media types, passed through
// the same V() to the media-type argument.
constexpr LONG kLetter = 6430, kA4 = 6436, kEnvelopeType = 6806, kCustomEntry = 6730, kPlain = 6801;

// Google Test constructs the fixture anew for each test, so an entry that one test adds, flags or
// replaces does not reach the next. The null first argument stands for having no printer, which
// the tray tests rely on.
class ApplicationServicesTest : public ::testing::Test {
 protected:
  ApplicationServicesTest() : services(nullptr, false) {
    PageSizeDictionary& dictionary = services.GetPageSizeDictionary();
    letter = services.GetPageSize(V(kLetter));
    a4 = services.GetPageSize(V(kA4));
    // front() needs a non-empty list, so the dictionary must already hold an envelope size once
    // the services are constructed.
    envelope = services.GetPageSizes(PSTE_ENVELOPE).front();
    customEntry = services.GetPageSize(V(kCustomEntry));
    // Entered directly with its type given, which makes 101 x 202 mm a pair of sides that a later
    // test can look up, flag and revive.
    turned = PageSize(dictionary, dictionary.AddNewEntry(Mm(101), Mm(202), V(7491), PSTE_STANDARD_TURNED_CUSTOM,
                                                         CXString(), 0, CXString()));
    // Must come before the next line, which fetches the new size by its type and calls front() on
    // the result.
    dictionary.AddCustomSize(CXString(u"Card"), Mm(90), Mm(50), VE_DRV_UNITS_MILLIMETERS_7491, 0);
    user = services.GetPageSizes(PSTE_USER_CUSTOM).front();
  }

  // Declared first, so it is constructed before the services and destroyed after them. The page
  // sizes come last for the same reason: they go before the services whose dictionary they were
  // made with.
  tlm::testing::TempRoot root;
  ApplicationFeatureServices services;
  PageSize letter, a4, envelope, customEntry, turned, user;
};

TEST_F(ApplicationServicesTest, BestMatchOverCandidateLists) {
  // The expected results below rest on these types; if one differed, the table would test another
  // rule than its case names say.
  ASSERT_EQ(letter.GetType(), PSTE_STANDARD);
  ASSERT_EQ(envelope.GetType(), PSTE_ENVELOPE);
  ASSERT_EQ(customEntry.GetType(), PSTE_CUSTOM_SIZE_ENTRY);
  ASSERT_EQ(user.GetType(), PSTE_USER_CUSTOM);
  // Two cases traced: {user, turned, a4, letter} on plain media gives a4, the first standard size,
  // although letter follows. {turned, user, customEntry} has no standard size, so the custom entry
  // is passed over and user, the last one left, wins over turned.
  struct Case {
    char const* name;
    std::vector<PageSize> candidates;
    LONG mediaType;
    bool preferStandard;
    PageSize expected;
  } const cases[] = {
      {"one candidate", {turned}, kPlain, false, turned},
      {"one envelope even for plain paper", {envelope}, kPlain, false, envelope},
      {"the walk stops at the first standard size", {turned, letter, a4}, kPlain, false, letter},
      {"the last that is no envelope or custom entry", {letter, envelope}, kPlain, false, letter},
      {"without a standard size the last other one", {turned, user, customEntry}, kPlain, false, user},
      {"a standard size after custom ones", {user, turned, a4, letter}, kPlain, false, a4},
      {"none qualifies: the first", {envelope, customEntry}, kPlain, false, envelope},
      {"an envelope for envelope media", {letter, envelope}, kEnvelopeType, false, envelope},
      {"envelope media without an envelope", {turned, letter}, kEnvelopeType, false, letter},
      {"the units' standard size (inches without a model)", {a4, turned}, kPlain, true, letter},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    // The sides are 1 x 1 mm in every case, so the answer can vary only with the candidates, the
    // media type and the flag. In the last case the flag even brings in letter, which is not among
    // the candidates.
    PageSize const chosen = services.GetBestMatchPageSize(Mm(1), Mm(1), V(c.mediaType), c.preferStandard, &c.candidates);
    EXPECT_EQ(chosen.GetValueId().GetValueEnum(), c.expected.GetValueId().GetValueEnum());
  }
}

TEST_F(ApplicationServicesTest, BestMatchWithoutCandidatesTakesTheSizesOfTheSides) {
  std::vector<PageSize> const none;
  // A null pointer and an empty list must behave alike. The cast gives both elements one type;
  // with a bare nullptr the list's type could not be deduced.
  for (std::vector<PageSize> const* candidates : {static_cast<std::vector<PageSize> const*>(nullptr), &none}) {
    PageSize const chosen =
        services.GetBestMatchPageSize(letter.GetWidth(), letter.GetLength(), V(kPlain), false, candidates);
    EXPECT_EQ(chosen.GetValueId().GetValueEnum(), kLetter);
  }
  // Sides no size has: a new size of those sides, found again the next time.
  PageSize const added = services.GetBestMatchPageSize(Mm(123), Mm(77), V(kPlain), false, nullptr);
  ASSERT_TRUE(added.IsValid());
  EXPECT_EQ(added.GetType(), PSTE_STANDARD_TURNED_CUSTOM);
  // Asked for as 123 x 77, the new size is kept with the shorter side as its width: 77 x 123.
  EXPECT_EQ(added.GetWidth(), Mm(77));
  EXPECT_EQ(added.GetLength(), Mm(123));
  // Exactly one hit shows that the size was entered in the dictionary, and not twice.
  EXPECT_EQ(services.GetPageSizes(Mm(77), Mm(123), false, false).size(), 1U);
}

TEST_F(ApplicationServicesTest, SizesOfSidesLeaveFlaggedOnesOutAndGetPageSizeRevivesThem) {
  PageSizeDictionary& dictionary = services.GetPageSizeDictionary();
  // Works on a copy; the dictionary sees the flag and the type only at ReplaceEntry.
  PageSizeDictionaryEntry flagged(turned.GetEntry());
  flagged.SetFlagForDeletion(true);
  // Changing the type as well lets the check after the revival show that it is put back, not
  // merely that the flag is cleared.
  flagged.SetType(PSTE_USER_CUSTOM);
  dictionary.ReplaceEntry(turned.GetEntry(), flagged);
  EXPECT_TRUE(services.GetPageSizes(Mm(101), Mm(202), false, false).empty());
  // This lookup by value changes the dictionary: it clears the flag. The search by sides therefore
  // finds nothing before it and one size after it.
  PageSize const revived = services.GetPageSize(turned.GetValueId());
  EXPECT_FALSE(revived.GetEntry().IsFlaggedForDeletion());
  EXPECT_EQ(revived.GetType(), PSTE_STANDARD_TURNED_CUSTOM);
  EXPECT_EQ(services.GetPageSizes(Mm(101), Mm(202), false, false).size(), 1U);
  // Supported only: without a device, the sizes that have a Windows paper id.
  EXPECT_TRUE(services.GetPageSizes(Mm(101), Mm(202), true, false).empty());
}

TEST_F(ApplicationServicesTest, AWindowsFormBecomesASizeWithItsName) {
  CXString name(u"Postcard wide");
  // The form is given as 150 x 100 mm, yet the check below finds it as 100 x 150.
  PageSize const form = services.AddNewMsForm(Mm(150), Mm(100), V(7491), true, 0, name);
  EXPECT_EQ(form.GetType(), PSTE_OTHER_CUSTOM);
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(name)), u"Postcard wide");
  EXPECT_TRUE(services.AnyExist(Mm(100), Mm(150)));
  EXPECT_TRUE(services.Exists(form.GetValueId()));
}

TEST_F(ApplicationServicesTest, TraysOfAPrinterWithoutMappings) {
  EXPECT_FALSE(services.IsTrayMappingEnabled());
  // An unsigned number asks about a bin, a ValueId about a tray value; the two overloads are
  // checked separately in the next test.
  EXPECT_FALSE(services.IsTraySupported(7u));
  EXPECT_EQ(services.GetTrayMediaType(V(kPlain)), static_cast<tagValueEnum>(5001));
  EXPECT_EQ(services.GetTrayEnum(7u), static_cast<tagValueEnum>(5001));
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(services.GetMappingEntriesDebug(1))), u"No mapping debug entries");
  std::vector<_tag_InputBinRec> trays(1);
  services.GetMappedTrays(trays);
  // The one record passed in is still there: the list is neither emptied nor extended.
  EXPECT_EQ(trays.size(), 1U);
  CXString text;
  EXPECT_FALSE(services.PersistMappedTrayInformation(text, trays));
}

// Without a printer there is no tray handler: every tray question gets the answer of a printer
// without tray mappings, and nothing is made on the way.
TEST_F(ApplicationServicesTest, EveryTrayAnswerWithoutATrayHandler) {
  // A precondition for the rest of the test, hence ASSERT: with a handler the answers below would
  // have another source.
  ASSERT_EQ(services.GetTrayHandler(), nullptr);
  EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(services.GetMappingEntriesDebug(7u))), u"No mapping debug entries");
  struct Text {
    char const* what;
    CXString answer;
  } const texts[] = {{"driver emulation", services.GetMappingDriverEmulation()},
                     {"name of a tray value", services.GetTrayName(V(kPlain), false)},
                     {"name of a bin", services.GetTrayName(7u)}};
  for (Text const& t : texts) EXPECT_TRUE(t.answer.IsEmpty()) << t.what;
  // From here to the end of the test this local struct hides the Number class that Mm() uses; Mm()
  // itself is unaffected, being defined outside.
  struct Number {
    char const* what;
    long answer, expected;
  } const numbers[] = {
      {"value of a bin", services.GetTrayValueId(7u).GetValueEnum(), 5001},
      {"media type", services.GetTrayMediaType(V(kPlain)), 5001},
      {"enum of a bin", services.GetTrayEnum(7u), 5001},
      {"bin of a tray value", static_cast<long>(services.GetMsTrayId(V(kPlain), false)), 0},
  };
  for (Number const& n : numbers) EXPECT_EQ(n.answer, n.expected) << n.what;
  struct Question {
    char const* what;
    bool answer;
  } const questions[] = {{"mapping enabled", services.IsTrayMappingEnabled()},
                         {"tray value supported", services.IsTraySupported(V(kPlain))},
                         {"bin supported", services.IsTraySupported(7u)},
                         {"media type of a tray", services.IsTrayMediaType(V(kPlain))}};
  for (Question const& q : questions) EXPECT_FALSE(q.answer) << q.what;
  // Both setters must be harmless without a handler, and the last check shows that they do not
  // create one either.
  services.SetMsTrayId(V(kPlain), 7u);
  services.ClearTrayMappings(true);
  EXPECT_EQ(services.GetTrayHandler(), nullptr);
}

}  // namespace

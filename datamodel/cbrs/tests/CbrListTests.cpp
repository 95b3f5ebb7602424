// Reading context-based restrictions: the restrictions of an item with their special rules, the
// contexts (user, applications, times) and the list with its saved-job rule and report groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CbrContext.h"
#include "CbrInstance.h"
#include "CbrList.h"
#include "CbrModel.h"
#include "CbrRestriction.h"
#include "CbrRestrictionList.h"
#include "ExceptionClasses.h"
#include "JobCreationTimes.h"
#include "OptionValue.h"

namespace {

using namespace cbr_model;

// Passed as the current application by the tests that don't care which one runs. Their contexts
// leave both application lists empty, so this value neither activates nor exempts an item.
constexpr LONG kUnknownApplication = 8835;

// Joins the value numbers with commas in the order given, without sorting, so the expected strings
// also check the order: tray-1 and bypass-tray must come out as "7153,7151". No values give an
// empty string.
std::string Values(std::vector<ValueId> const& values) {
  std::string text;
  for (ValueId const& value : values) text += (text.empty() ? "" : ",") + std::to_string(value.GetValueEnum());
  return text;
}

// "feature [values] forbidden|only", with " <- rollback" when there is one.
std::string Show(CbrRestriction const& restriction) {
  std::string text = std::to_string(restriction.GetRestrictedFeature().GetFeatureEnum()) + " [" +
                     Values(restriction.GetRestrictionValues()) + "] " +
                     (restriction.AreRestrictionValuesNotAllowed() ? "forbidden" : "only");
  // A rollback held as a value id is shown first. The attribute value is looked at only when there
  // is no id, and then just its syntax number is printed. With neither, nothing is appended, so an
  // expected text without "<-" also checks that no rollback was set.
  if (ValueId const* rollback = restriction.GetRollbackValueId())
    text += " <- " + std::to_string(rollback->GetValueEnum());
  else if (restriction.GetRollbackAttributeValue())
    text += " <- syntax " + std::to_string(restriction.GetRollbackAttributeValue()->GetAttributeValueType());
  return text;
}
// The restrictions of one item are joined with "; ", while the overload for a whole list separates
// items with " | ". An expected string therefore shows whether two restrictions share an item or
// lie in separate ones.
std::string Show(CbrRestrictionList const& list) {
  std::string text;
  for (std::uint32_t i = 0; i < list.GetNumberOfCbrRestrictions(); ++i)
    text += (i ? "; " : "") + Show(list.GetCbrRestriction(i));
  return text;
}
// A list without items gives an empty string, which is how the tables below express that an
// invalid item was dropped. An item that is kept but does not apply now still appears, marked
// "inactive".
std::string Show(CbrList const& list) {
  std::string text;
  for (std::uint32_t i = 0; i < list.GetNumberOfCbrInstances(); ++i) {
    CbrInstance const& instance = list.GetCbrInstance(i);
    // The conversion to std::string is needed because both conditional expressions yield character
    // pointers, which cannot be added to each other.
    text += (i ? " | " : "") + std::string(instance.IsActive() ? "" : "inactive ") +
            Show(instance.GetCbrRestrictionList());
  }
  return text;
}

// Written out by hand because Element has no "type" attribute. The type tells whether the keywords
// are values of the feature ("values") or names of job features ("features").
std::string Capability(std::string const& feature, std::string const& type, std::initializer_list<std::string> values) {
  std::string items;
  for (std::string const& value : values) items += Element("value", "keyword", value);
  return "<" + feature + " syntax=\"1setOf\" type=\"" + type + "\">" + items + "</" + feature + ">";
}

// A context naming only the user "bob".
std::string UserContext() {
  // Both application lists are present but empty, so the item is limited neither to certain
  // applications nor by exemptions.
  return Element("context", "collection",
                 Element("user-name", "name", "bob") + Element("user-domain", "name", "office") +
                     Element("applications", "1setOf", "") + Element("applications-all-but", "1setOf", ""));
}

// The elements in extra become siblings of "restricted", not children of it. That position
// matters: a "sides" element there is read as the rollback, whereas one inside "restricted" names
// what is forbidden. "restricted-all-but" is written even when it is empty.
std::string Item(std::string const& context, std::string const& restricted, std::string const& extra = {},
                 std::string const& allBut = {}) {
  return Element("value", "collection",
                 context + Element("restricted", "collection", restricted) +
                     Element("restricted-all-but", "collection", allBut) + extra);
}

std::string Document(std::initializer_list<std::string> items) {
  std::string body;
  for (std::string const& item : items) body += item;
  return Head() + Element("context-based-restrictions", "1setOf", body) + Tail();
}

// Only the weekday, hour and minute are set. The date fields stay zero, so this moment suits rules
// about weekdays and times of day but is no real calendar date.
std::tm Monday(int hour, int minute = 0) {
  std::tm now{};
  now.tm_wday = 1;
  now.tm_hour = hour;
  now.tm_min = minute;
  return now;
}

// Imports the document, replacing what an earlier import left in the settings, then builds the
// list for the given application and moment. No user is passed in, so whether an item is active
// depends here on the application and the time alone. The delta is the device clock's difference
// in seconds.
SharedPtr<CbrList> Read(CbrSettings& cbr, std::string const& xml, ValueId const& application = V(kUnknownApplication),
                        std::tm const& now = Monday(10), int delta = 0) {
  cbr.Import(xml);
  return CbrList::CreateFromSettings(FeatureIdWithContext(), cbr.model.settings, delta, application, now);
}

TEST(CbrRestrictionListTest, RestrictedSettingsBecomeRestrictions) {
  // Each case becomes a document with one item for the same user. A single item can still yield
  // several: saving at all gives 7895 twice, once for each keyword, and then two further items
  // with 7898 and 7900. Content in "restricted-all-but" drops the item even though its
  // "restricted" part is usable by itself.
  struct Case {
    char const* what;
    std::string restricted, extra, allBut;
    char const* expected;  // empty: the item is invalid
  } const cases[] = {
      {"colour", Capability("color-effects-type", "values", {"color"}), "", "", "115 [5970] forbidden"},
      {"trays", Capability("media", "values", {"tray-1", "bypass-tray"}), "", "", "193 [7153,7151] forbidden"},
      {"job features become job types", Capability("tlmd-job", "features", {"job-password", "proof-print"}), "", "",
       "36 [7899] forbidden; 36 [7891] forbidden"},
      {"a forbidden feature allows only unspecified", Capability("tlmd-job", "features", {"copies"}), "", "",
       "43 [5001] only"},
      {"no saving: normal print only, rolling back to personal print", Capability("save-disposition", "values", {"none"}),
       "", "", "36 [7890] forbidden <- 7897"},
      {"saving in public", Capability("save-disposition", "values", {"save-only"}) +
                               Capability("save-context", "values", {"public"}),
       "", "", "635 [8785] forbidden"},
      // (the saved-job rule then adds the two saved-job types)
      {"saving at all", Capability("save-disposition", "values", {"save-only", "print-save"}), "", "",
       "36 [7895] forbidden; 36 [7895] forbidden | 36 [7898] forbidden | 36 [7900] forbidden"},
      {"personal release", Capability("job-hold-until", "values", {"personal-release"}), "", "",
       "36 [7897] forbidden; 153 [7092] forbidden"},
      {"the item's other setting is the rollback", Capability("sides", "values", {"two-sided-long-edge"}),
       Element("sides", "keyword", "one-sided"), "", "46 [5421] forbidden <- 5420"},
      {"nothing restricted", "", "", "", ""},
      {"restricted-all-but with content", Capability("sides", "values", {"one-sided"}), "",
       Capability("media", "values", {"tray-1"}), ""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh settings for each case keep one document's restrictions out of the next.
    CbrSettings cbr;
    SharedPtr<CbrList> list = Read(cbr, Document({Item(UserContext(), c.restricted, c.extra, c.allBut)}));
    EXPECT_EQ(Show(*list.Get()), c.expected);
  }
}

TEST(CbrContextTest, ContextsSayWhomAndWhenARestrictionConcerns) {
  const std::string colour = Capability("color-effects-type", "values", {"color"});
  // Builds a context from the application lists, the times and the user. The defaults give bob
  // without times, so a case spells out only what it varies.
  auto context = [](std::string const& apps, std::string const& exempt, std::string const& times = {},
                    std::string const& user = "bob") {
    // An empty user leaves the "user-name" element out altogether instead of writing an empty one.
    // The domain is still written, so the last case shows that a domain alone does not make a
    // context valid.
    return Element("context", "collection",
                   (user.empty() ? std::string() : Element("user-name", "name", user)) +
                       Element("user-domain", "name", "office") + Element("applications", "1setOf", apps) +
                       Element("applications-all-but", "1setOf", exempt) + times);
  };
  const std::string word = Element("value", "keyword", "winword");
  // Periods are in seconds of the day, here 28800 to 43200. Monday 10:00, the default moment of
  // Read, is second 36000 and lies inside.
  const std::string mondayMorning =
      Element("job-creation-times", "1setOf", TimeEntry({"monday"}, {{8 * 3600, 12 * 3600}}));
  // Without periods the rule covers the whole day, so on a Monday only the weekday can make it
  // fail.
  const std::string sunday = Element("job-creation-times", "1setOf", TimeEntry({"sunday"}, {}));
  struct Case {
    char const* what;
    std::string context;
    char const* expected;
  } const cases[] = {
      {"a user", context("", ""), "115 [5970] forbidden"},
      {"the current application is restricted", context(word, ""), "115 [5970] forbidden"},
      {"another application is restricted", context(Element("value", "keyword", "notepad"), ""),
       "inactive 115 [5970] forbidden"},
      {"the current application is exempt", context("", word), "inactive 115 [5970] forbidden"},
      {"other applications are exempt", context("", Element("value", "keyword", "notepad")), "115 [5970] forbidden"},
      {"a time rule that holds now", context("", "", mondayMorning), "115 [5970] forbidden"},
      {"a time rule that does not hold now", context("", "", sunday), "inactive 115 [5970] forbidden"},
      {"nobody, no application, no time", context("", "", "", ""), ""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    CbrSettings cbr;
    cbr.Import(Document({}));
    // The current application is a value of feature 628 looked up by its name. The contexts name
    // applications by keyword, so "winword" in a list has to match this value and "notepad" must
    // not.
    const ValueId winword = ValueId::GetValueIdForStringValue(F(628), CXString(u"winword"));
    SharedPtr<CbrList> list = Read(cbr, Document({Item(c.context, colour)}), winword);
    EXPECT_EQ(Show(*list.Get()), c.expected);
  }
  // The names and the times are kept; a time rule is shifted by the device clock's difference, an
  // hour here, and held against the computer's time: Monday 8 to 12 becomes 9 to 13.
  struct Moment {
    int hour, minute;
    bool restricted;
  } const moments[] = {{7, 30, false}, {8, 30, false}, {9, 30, true}, {12, 59, true}, {13, 30, false}};
  // 8:30 and 12:59 are the telling moments: the unshifted window of 8 to 12 would restrict the
  // first and not the second, and the shifted one does the opposite. A shift in the wrong
  // direction, to 7 to 11, would also restrict 7:30.
  for (Moment const& m : moments) {
    SCOPED_TRACE(std::to_string(m.hour) + ":" + std::to_string(m.minute));
    CbrSettings cbr;
    SharedPtr<CbrList> list = Read(cbr, Document({Item(context("", "", mondayMorning), colour)}),
                                   V(kUnknownApplication), Monday(m.hour, m.minute), 3600);
    // The count is one at every moment, because an item outside its times is kept as inactive. The
    // checks below need that item, so the test stops here if it is missing.
    ASSERT_EQ(list->GetNumberOfCbrInstances(), 1U);
    CbrContext const& read = list->GetCbrInstance(0).GetCbrContext();
    EXPECT_EQ(read.GetUserName(), CXString(u"bob"));
    EXPECT_EQ(read.GetUserDomain(), CXString(u"office"));
    EXPECT_TRUE(read.IsUserRestricted());
    EXPECT_TRUE(read.ContainsTimeRestriction());
    EXPECT_EQ(read.DoesTimeRestrictionApply(), m.restricted);
    // The context names no applications, so the time rule alone decides whether the item is
    // active.
    EXPECT_EQ(list->GetCbrInstance(0).IsActive(), m.restricted);
    // The rule as the user reads it: the shifted one, which the moment is held against.
    EXPECT_EQ(read.GetRestrictionTimes().GetDumpDisplayString(), CXString(u"monday; (9:00:00am - 1:00:00pm)"));
    // With one item, index 1 is the first one past the end, and it must throw.
    EXPECT_THROW(list->GetCbrInstance(1), ExceptionIndexOutOfBounds);
  }
}

TEST(CbrListTest, SavedJobRestrictionsRestrictTheSavedJobTypes) {
  const std::string save = Capability("save-disposition", "values", {"save-only"});
  const std::string inPublic = save + Capability("save-context", "values", {"public"});
  const std::string inPrivate = save + Capability("save-context", "values", {"private"});
  const std::string colour = Capability("color-effects-type", "values", {"color"});
  // Each string in restricted becomes an item of its own. In the second case the public and the
  // private item both vanish, the colour item between them stays, and the items for 7898 and 7900
  // follow at the end. Neither 635 nor 7895 is left.
  struct Case {
    char const* what;
    std::vector<std::string> restricted;
    char const* expected;
  } const cases[] = {
      {"saving at all", {save}, "36 [7895] forbidden | 36 [7898] forbidden | 36 [7900] forbidden"},
      {"public and private in equal contexts are replaced", {inPublic, colour, inPrivate},
       "115 [5970] forbidden | 36 [7898] forbidden | 36 [7900] forbidden"},
      {"public alone changes nothing", {inPublic}, "635 [8785] forbidden"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::string body;
    // Every item gets the same context, which is the condition for a public and a private
    // restriction to be taken together.
    for (std::string const& restricted : c.restricted) body += Item(UserContext(), restricted);
    CbrSettings cbr;
    // Assembled by hand because Document takes an initializer list, while these items are
    // collected at run time.
    cbr.Import(Head() + Element("context-based-restrictions", "1setOf", body) + Tail());
    SharedPtr<CbrList> list =
        CbrList::CreateFromSettings(FeatureIdWithContext(), cbr.model.settings, 0, V(kUnknownApplication), Monday(10));
    EXPECT_EQ(Show(*list.Get()), c.expected);
  }
}

TEST(CbrListTest, ReportGroupsAndCollectedValues) {
  CbrSettings cbr;
  FakeStrings strings;
  // Features 115 and 673 share a display name on purpose. Without these entries FakeStrings would
  // return "<115>" and "<673>", two different texts.
  strings.features = {{115, "Colour"}, {673, "Colour"}, {193, "Paper Source"}};
  SharedPtr<CbrList> list = Read(
      cbr, Document({Item(UserContext(), Capability("color-effects-type", "values", {"color"})),
                     Item(UserContext(), Capability("media", "values", {"tray-1"})),
                     Item(UserContext(), Capability("color-adjustment-set", "values", {"monochrome-grayscale"}))}));
  std::vector<std::pair<FeatureId, CbrList>> groups;
  list->GetCbrInstancesByTargetFeature(strings, groups);
  // Three items make two groups, since those whose features have the same name are put together.
  // The colour group holds the first and third items and carries the feature of the first, 115.
  ASSERT_EQ(groups.size(), 2U);
  EXPECT_EQ(groups[0].first.GetFeatureEnum(), 115);
  EXPECT_EQ(groups[0].second.GetNumberOfCbrInstances(), 2U);
  EXPECT_EQ(groups[1].first.GetFeatureEnum(), 193);
  std::vector<ValueId> values;
  list->GetAllRestrictedValues(values);
  // The values come out in the reverse order of the items: 6018 from the colour adjustment, 7153
  // from the tray, 5970 from colour. The comparison is exact, so a change of order fails here too.
  EXPECT_EQ(Values(values), "6018,7153,5970");
}

}  // namespace

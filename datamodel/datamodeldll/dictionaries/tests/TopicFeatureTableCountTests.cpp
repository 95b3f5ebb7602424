// The topic tables of the generated feature dictionary (LAN fax, media, finishing, restrictions and
// QNMF, miscellaneous, contexts): how many rows each adds, and which of its features carry each
// policy, checked on the entries of the built dictionary.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "FixtureDictionaries.h"

namespace {

using namespace DataModelIds;
using Entry = FeatureDictionaryEntry;
using Predicate = std::function<bool(Entry const&)>;

// Checks run on entries of a built dictionary, reached through the numbers in the generated rows,
// so they cover what the dictionary makes of a row and not just the row's text. Most tests pass a
// table and a predicate to Where and compare the features it selects with a written list. The one
// dictionary is shared by all tests of the suite, so a test must not change it.
class TopicFeatureTables : public ::testing::Test {
 protected:
  // Built once for the suite, since the tests only read it. The helpers below need it, so they may
  // be called only from within a test.
  static void SetUpTestSuite() { s_dictionary = new FeatureDictionary(); }
  static void TearDownTestSuite() {
    delete s_dictionary;
    s_dictionary = nullptr;
  }

  static FeatureDictionaryTables const& Tables() { return FeatureDictionaryTables::Generated(); }

  // The built entries of a table's rows, in table order.
  static std::vector<Entry const*> Entries(FeatureTable const& table) {
    // The pointers belong to the shared dictionary and stay usable until the suite is torn down.
    std::vector<Entry const*> entries;
    for (std::size_t i = 0; i < table.count; ++i)
      entries.push_back(&s_dictionary->GetFeatureEntryRef(F(table.rows[i].feature)));
    return entries;
  }

  // The enums of the table's entries for which `holds` is true, sorted.
  static std::vector<long> Where(FeatureTable const& table, Predicate const& holds) {
    // Sorting lets the expected lists stand in whatever order is easiest to read. A number that
    // occurred twice would stay twice in the result and so fail the comparison.
    std::vector<long> enums;
    for (Entry const* entry : Entries(table))
      if (holds(*entry)) enums.push_back(entry->GetFeatureEnum());
    std::sort(enums.begin(), enums.end());
    return enums;
  }

  // Takes a copy on purpose, because lists such as `ldap` serve as the expectation of several
  // groups.
  static std::vector<long> Sorted(std::vector<long> enums) {
    std::sort(enums.begin(), enums.end());
    return enums;
  }

  static std::string Name(Entry const& entry) {
    // The view is converted within the same expression, so it does not have to outlive the strings
    // the entry returns.
    return tlm::platform::Utf16ToUtf8(std::u16string_view(entry.GetUniqueName(), entry.GetUniqueName().GetLength()));
  }
  // With a start position of 0, rfind can match only at the beginning, which makes this a test for
  // the prefix.
  static bool Private(Entry const& entry) { return Name(entry).rfind("tlmd-", 0) == 0; }
  // A feature outside a list has no nesting levels.
  static bool IsListItem(Entry const& entry) { return !entry.GetNestedAttributeId().GetLevels().empty(); }

  // The store policies in column order, as one text: "61-71-81-91-141-151-171".
  static std::string Stores(Entry const& e) {
    // Places alternate between saving and loading for the DEVMODE, saved settings and defaults,
    // and the driver defaults come last. In the expected texts a number ending in 1 means that the
    // store takes part and one ending in 2 that it does not. So "61-72-81-92-141-152-172" is a
    // feature that is saved to all three stores but loaded from none.
    long const policies[] = {e.GetSaveInDevModeEnum(),        e.GetLoadFromDevModeEnum(),
                             e.GetSavedSettingsSupportEnum(), e.GetLoadSettingsSupportEnum(),
                             e.GetSaveDefaultsSupportEnum(),  e.GetLoadDefaultsSupportEnum(),
                             e.GetDriverDefaultsSupportEnum()};
    std::string text;
    // The dash goes in front of every number but the first, so the text has none at either end.
    for (long policy : policies) text += (text.empty() ? "" : "-") + std::to_string(policy);
    return text;
  }

  static FeatureDictionary* s_dictionary;
};

// The definition that the declaration in the class needs. It stays null until the suite is set up.
FeatureDictionary* TopicFeatureTables::s_dictionary = nullptr;

// A rule over a table: the sorted enums of the rows it holds for.
struct Group {
  // The list is exact: a feature that gains the policy fails the check just as one that loses it.
  // An empty list means that no row may satisfy the predicate, which is how rules without
  // exceptions are written, with the predicate selecting the violations. The table is held by
  // reference and belongs to the generated tables.
  char const* what;
  FeatureTable const& table;
  Predicate holds;
  std::vector<long> enums;
};

// A rule over a table: how many of its rows it holds for.
struct Count {
  // For rules that hold for so many rows that listing them would say less than their number.
  char const* what;
  FeatureTable const& table;
  Predicate holds;
  std::size_t count;
};

}  // namespace

TEST_F(TopicFeatureTables, EachTableAddsItsRowsUnderTheirEnumsAndNames) {
  struct Case {
    char const* table;
    FeatureTable const& rows;
    std::size_t count;
  } cases[] = {{"lanFax", Tables().lanFax, 65},         {"media", Tables().media, 60},
               {"finishing", Tables().finishing, 37},   {"cbrAndQnmf", Tables().cbrAndQnmf, 65},
               {"misc", Tables().misc, 90},             {"context", Tables().context, 58}};
  // Summed from the tables' own counts: 65 + 60 + 37 + 65 + 90 + 58 = 375. A row moved from one
  // table to another leaves the sum alone but fails the two single counts.
  std::size_t total = 0;
  for (Case const& c : cases) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(c.rows.count, c.count);
    total += c.rows.count;
    for (std::size_t i = 0; i < c.rows.count; ++i) {
      FeatureTableRow const& row = c.rows.rows[i];
      // The name an entry is filed under: the list's name where the row is a list item, otherwise
      // its own.
      CXString name(row.listName ? row.listName : row.name);
      // Fatal, because the lines below take references to this entry.
      ASSERT_TRUE(s_dictionary->Exists(F(row.feature))) << row.feature;
      // Equal addresses prove that no other row has taken over the name.
      EXPECT_EQ(&s_dictionary->GetFeatureEntryRef(name), &s_dictionary->GetFeatureEntryRef(F(row.feature)));
      // The leaf is the row's own name even where the entry is filed under a list.
      EXPECT_EQ(s_dictionary->GetFeatureEntryRef(F(row.feature)).GetFeatureLeafName(), CXString(row.name));
      // A number may have a row or be deprecated, but not both. The next test checks the same rule
      // from the other side.
      EXPECT_FALSE(s_dictionary->IsDeprecatedFeature(F(row.feature))) << row.feature;
    }
  }
  EXPECT_EQ(total, 375u);
}

TEST_F(TopicFeatureTables, DeprecatedFeaturesAreTheListedSetAndHaveNoEntry) {
  // Ranges include both ends.
  std::vector<std::pair<long, long>> const ranges = {
      {1, 1},     {7, 7},     {10, 10},   {12, 14},   {17, 20},   {22, 22},   {34, 35},   {42, 42},   {49, 49},
      {56, 56},   {61, 61},   {165, 167}, {169, 171}, {194, 194}, {222, 229}, {234, 235}, {258, 258}, {261, 261},
      {275, 276}, {280, 280}, {287, 290}, {296, 310}, {330, 331}, {338, 340}, {349, 349}, {355, 362}, {378, 378},
      {385, 385}, {387, 387}, {393, 393}, {426, 427}, {430, 430}, {433, 433}, {453, 456}, {465, 466}, {474, 476},
      {479, 481}, {484, 484}, {491, 491}, {515, 526}, {547, 564}, {592, 592}, {601, 603}, {627, 627}, {648, 649},
      {669, 670}, {674, 674}, {677, 681}, {683, 686}, {688, 690}, {700, 703}, {766, 766}, {773, 775}, {784, 784},
      {796, 796}, {811, 811}, {845, 846}, {850, 851}, {936, 940}};
  // Written out number by number, so {12, 14} gives 12, 13 and 14. The ranges ascend without
  // overlapping, which leaves the result sorted and ready to compare. A new range has to be
  // inserted at its place.
  std::vector<long> expected;
  for (auto [first, last] : ranges)
    for (long feature = first; feature <= last; ++feature) expected.push_back(feature);
  // Guards the ranges written above: a mistyped end changes the total before the generated list is
  // even looked at.
  ASSERT_EQ(expected.size(), 166u);
  // The generated list is a plain array with a count, and its order does not matter here.
  std::vector<long> listed(Tables().deprecated, Tables().deprecated + Tables().deprecatedCount);
  EXPECT_EQ(Sorted(listed), expected);
  for (long feature : expected) {
    EXPECT_TRUE(s_dictionary->IsDeprecatedFeature(F(feature))) << feature;
    EXPECT_FALSE(s_dictionary->Exists(F(feature))) << feature;
  }
  // Neighbours that must stay out: 2 follows the single number 1, and 941 follows the last range,
  // 936 to 940.
  for (long feature : {2L, 162L, 941L}) EXPECT_FALSE(s_dictionary->IsDeprecatedFeature(F(feature))) << feature;
}

// Besides plain sets of features, two groups state a rule with its exceptions in the predicate and
// expect no violation.
TEST_F(TopicFeatureTables, MediaFeaturesCarryTheirPolicies) {
  FeatureTable const& media = Tables().media;
  // The count equals the table's 60 rows, so this holds for every media feature. A new row has to
  // raise both this number and the one in the first test.
  Count const counts[] = {
      {"document mode, normal kind, not code-driven", media,
       [](Entry const& e) { return e.GetMode() == DM_MODE_DOCUMENT && e.GetKindOfFeatureEnum() == KFE_NORMAL &&
                                   e.GetCodeDrivenEnum() == CDE_NOT_CODE_DRIVEN; },
       60},
  };
  for (Count const& c : counts) EXPECT_EQ(Where(c.table, c.holds).size(), c.count) << c.what;
  // The managed parents and the managed context parents are the same three features, which shows
  // that no managed parent here is of another parent type.
  Group const groups[] = {
      {"default name", media, [](Entry const& e) { return e.GetDefaultNameEnum() == DNE_XXX_DEFAULT_NAME; },
       {162, 210, 193, 803}},
      {"managed parents", media, [](Entry const& e) { return e.GetManagedParentTypeEnum() == MPE_MANAGED_PARENT; },
       {210, 164, 597}},
      {"managed context parents", media,
       [](Entry const& e) {
         // Parent type and management are separate policies, so both have to be tested. The next
         // group differs from this one only in the second.
         return e.GetParentFeatureTypeEnum() == PFE_CONTEXT_PARENT &&
                e.GetManagedParentTypeEnum() == MPE_MANAGED_PARENT;
       },
       {210, 164, 597}},
      {"unmanaged context parents", media,
       [](Entry const& e) {
         return e.GetParentFeatureTypeEnum() == PFE_CONTEXT_PARENT &&
                e.GetManagedParentTypeEnum() == MPE_UNMANAGED_PARENT;
       },
       {477, 478, 704, 567, 569}},
      {"CPSS context parent, never required, may be immutable, children validated", media,
       [](Entry const& e) {
         // Feature 705 is a companion kept in the media table, next to its parent 704, and not in
         // the context table.
         return e.GetParentFeatureTypeEnum() == PFE_CPSS_CONTEXT_PARENT && e.GetRequiredEnum() == RE_NEVER_REQUIRED &&
                e.GetMutabilityEnum() == ME_MAY_BE_IMMUTABLE &&
                e.GetValidateCapabilitiesEnum() == VCE_VALIDATE_ONLY_CHILDREN;
       },
       {705}},
      {"stock list through a parent", media,
       [](Entry const& e) { return e.GetStockListParticipateEnum() == SLPE_IN_STOCK_LIST_ANY_IF_PARENT; },
       {210, 163, 174, 175, 184, 185, 176, 178, 180, 181, 179, 177, 164, 732, 172, 173, 182, 183}},
      {"printer's stock list or through a parent", media,
       [](Entry const& e) { return e.GetStockListParticipateEnum() == SLPE_IN_STOCK_LIST_PRINTER_OR_IF_PARENT; },
       {567}},
      {"user's stock list", media,
       [](Entry const& e) { return e.GetStockListParticipateEnum() == SLPE_IN_STOCK_LIST_USER; }, {569}},
      {"any stock list", media,
       [](Entry const& e) { return e.GetStockListParticipateEnum() == SLPE_IN_STOCK_LIST_ANY; }, {578, 842}},
      {"always required", media, [](Entry const& e) { return e.GetRequiredEnum() == RE_ALWAYS_REQUIRED; },
       {172, 173, 434, 435, 436, 437, 477, 572, 751}},
      {"support validated only", media,
       [](Entry const& e) { return e.GetValidateCapabilitiesEnum() == VCE_DO_NOT_VALIDATE_VALUE; },
       {172, 173, 168, 747, 751, 434, 435, 567, 569}},
      // Job-ticket features are those named without the private prefix, bar three.
      {"job ticket other than all of it", media,
       [](Entry const& e) {
         // Starts from the rule on names and then overrides it for the exceptions, so the order of
         // these lines matters. Feature 163 is limited to export and import, and 842 and 567 have
         // no job ticket support at all. The predicate is true for a row that departs from the
         // result.
         JotfCapableEnum expected = Private(e) ? JCE_JOTF_NONE : JCE_JOTF_ALL;
         if (e.GetFeatureEnum() == F(163)) expected = JCE_JOTF_EXPORT_AND_IMPORT;
         if (e.GetFeatureEnum() == F(842) || e.GetFeatureEnum() == F(567)) expected = JCE_JOTF_NONE;
         return e.GetJotfCapableEnum() != expected;
       },
       {}},
      {"capabilities from the device", media,
       [](Entry const& e) {
         long f = e.GetFeatureEnum();
         // Features without the private prefix take their capabilities from the device, except 842
         // and 567. Features 859, 443 and 168 are named outright and count as device features
         // whatever their prefix.
         bool device = (!Private(e) && f != 842 && f != 567) || f == 859 || f == 443 || f == 168;
         // Comparing two booleans with != catches both errors: a device feature with another
         // source, and another feature that claims the device.
         return device != (e.GetCapabilitySourceEnum() == E_CAPSOURCE_DEVICE);
       },
       {}},
  };
  // The expectations are sorted here, so the groups above can keep their readable order.
  for (Group const& g : groups) EXPECT_EQ(Where(g.table, g.holds), Sorted(g.enums)) << g.what;
  // The eight media-naming features each list the other seven, in their own row's order.
  std::vector<long> shares =
      Where(media, [](Entry const& e) { return e.GetFeaturesWithSameValues().GetNumberOfFeatures() == 7; });
  // Only six of the eight turn up in this table. The other two, 191 and 710, appear in the lists
  // of the six but are not selected here.
  EXPECT_EQ(shares, Sorted({162, 163, 177, 573, 193, 803}));
}

TEST_F(TopicFeatureTables, RestrictionAndQnmfFeaturesCarryTheirPolicies) {
  FeatureTable const& cbr = Tables().cbrAndQnmf;
  // Later predicates capture this one by reference, so it has to live as long as the groups that
  // use it, which the scope of the test ensures.
  auto status = [](Entry const& e) { return e.GetStatusEnum() == SE_IS_STATUS; };
  // With the 18 features of the group "not statuses" this accounts for all 65 rows of the table.
  EXPECT_EQ(Where(cbr, status).size(), 47u);
  // Every status comes from the device, is always required, never validated and stored nowhere.
  EXPECT_EQ(Where(cbr,
                  [&](Entry const& e) {
                    // Selects the statuses that break the rule. The negation encloses all four
                    // conditions, so failing a single one is enough to be reported.
                    return status(e) && !(e.GetCapabilitySourceEnum() == E_CAPSOURCE_DEVICE &&
                                          e.GetRequiredEnum() == RE_ALWAYS_REQUIRED &&
                                          e.GetValidateCapabilitiesEnum() == VCE_NOT_VALIDATED &&
                                          Stores(e) == "62-72-82-92-142-152-172");
                  }),
            std::vector<long>{});
  // The 18 features that are not statuses are split further below by mutability, job ticket use
  // and requirement, and some of them appear in several groups.
  Group const groups[] = {
      {"statuses that may be immutable", cbr,
       [&](Entry const& e) { return status(e) && e.GetMutabilityEnum() == ME_MAY_BE_IMMUTABLE; },
       {875, 876, 877, 881, 882, 883, 886, 884, 885, 889, 890, 892, 891, 878, 907, 909, 906, 908, 872, 893, 894, 896,
        897, 898, 899, 895}},
      {"not statuses", cbr, [&](Entry const& e) { return !status(e); },
       {625, 626, 623, 624, 628, 629, 630, 631, 632, 633, 634, 619, 655, 657, 861, 862, 864, 863}},
      // The driver flags, the creator attributes and the request and job-query attributes.
      {"always immutable", cbr, [](Entry const& e) { return e.GetMutabilityEnum() == ME_ALWAYS_IMMUTABLE; },
       {625, 626, 623, 624, 628, 629, 655, 657, 861, 862, 864, 863}},
      {"driver flags: validated booleans from elsewhere", cbr,
       [](Entry const& e) {
         // Four conditions together single out the two flags. Dropping one could let other rows of
         // the table in.
         return e.GetSyntax() == AttributeValue::AVTE_BOOLEAN && e.GetMode() == DM_MODE_DOCUMENT &&
                e.GetValidateCapabilitiesEnum() == VCE_FULLY_VALIDATED &&
                e.GetCapabilitySourceEnum() == E_CAPSOURCE_OTHER;
       },
       {625, 626}},
      {"printed and exported, in the DEVMODE", cbr,
       [](Entry const& e) {
         // Saved to the DEVMODE, to saved settings and to defaults, but loaded from none of them,
         // as the 72, 92 and 152 show.
         return e.GetJotfCapableEnum() == JCE_JOTF_PRINT_AND_EXPORT && Stores(e) == "61-72-81-92-141-152-172";
       },
       {623, 624}},
      {"printed only, out of the DEVMODE", cbr,
       [](Entry const& e) {
         // Differs from the group above in the first store number, 62 for 61, so these two are not
         // saved in the DEVMODE either, and in the job ticket policy.
         return e.GetJotfCapableEnum() == JCE_JOTF_PRINT_ONLY && Stores(e) == "62-72-81-92-141-152-172";
       },
       {628, 629}},
      {"CPSS context parents kept in default settings", cbr,
       [](Entry const& e) {
         // Companions kept in this table. Unlike the pair in the groups above, they are both saved
         // to and loaded from default settings, so each direction is tested on its own.
         return e.GetParentFeatureTypeEnum() == PFE_CPSS_CONTEXT_PARENT && e.GetMode() == DM_MODE_DOCUMENT &&
                e.GetRequiredEnum() == RE_NEVER_REQUIRED && e.GetMutabilityEnum() == ME_MAY_BE_IMMUTABLE &&
                e.GetSaveDefaultsSupportEnum() == SDSE_ADD_TO_DEFAULT_SETTINGS &&
                e.GetLoadDefaultsSupportEnum() == LDSE_LOAD_DEFAULT_SETTINGS_AFFECTS &&
                e.GetValidateCapabilitiesEnum() == VCE_VALIDATE_ONLY_CHILDREN;
       },
       {630, 631, 632, 633, 634}},
      {"unmanaged context parents", cbr,
       [](Entry const& e) {
         return e.GetParentFeatureTypeEnum() == PFE_CONTEXT_PARENT &&
                e.GetManagedParentTypeEnum() == MPE_UNMANAGED_PARENT;
       },
       {609, 614, 873, 879, 887, 610, 617, 618}},
      {"may be required", cbr, [](Entry const& e) { return e.GetRequiredEnum() == RE_MAY_BE_REQUIRED; }, {655, 657}},
      {"never required", cbr, [](Entry const& e) { return e.GetRequiredEnum() == RE_NEVER_REQUIRED; },
       {630, 631, 632, 633, 634, 619, 861, 862, 864, 863}},
      {"default name", cbr, [](Entry const& e) { return e.GetDefaultNameEnum() == DNE_XXX_DEFAULT_NAME; }, {}},
      {"sharing values", cbr, [](Entry const& e) { return e.GetFeaturesWithSameValues().GetNumberOfFeatures() != 0; },
       {612, 613, 628, 619, 655}},
  };
  for (Group const& g : groups) EXPECT_EQ(Where(g.table, g.holds), Sorted(g.enums)) << g.what;
}

TEST_F(TopicFeatureTables, MiscellaneousFeaturesCarryTheirPolicies) {
  FeatureTable const& misc = Tables().misc;
  // The installed options: the first 25 rows share one pattern, with two source and two default exceptions.
  std::vector<Entry const*> entries = Entries(misc);
  // Fatal, because the loop and the checks after it index the first 25 entries directly.
  ASSERT_GE(entries.size(), 25u);
  // The pattern is tied to positions and not to names, so rows of this block have to stay together
  // at the head of the table.
  for (std::size_t i = 0; i < 25; ++i) {
    Entry const& e = *entries[i];
    long f = e.GetFeatureEnum();
    SCOPED_TRACE(f);
    EXPECT_EQ(e.GetMode(), DM_MODE_DEVICE);
    // Features 768 and 268 are the exceptions for the source.
    EXPECT_EQ(e.GetCapabilitySourceEnum(), (f == 768 || f == 268) ? E_CAPSOURCE_OTHER : E_CAPSOURCE_DEVICE);
    EXPECT_EQ(e.GetRequiredEnum(), RE_ALWAYS_REQUIRED);
    EXPECT_EQ(e.GetMutabilityEnum(), ME_MAY_BE_IMMUTABLE);
    EXPECT_EQ(e.GetJotfCapableEnum(), JCE_JOTF_NONE);
    // Installed options are kept in defaults only, hence 141, 151 and 171 after four numbers
    // ending in 2. Features 271 and 489 are left out of the defaults too, which makes them stored
    // nowhere.
    EXPECT_EQ(Stores(e), (f == 271 || f == 489) ? "62-72-82-92-142-152-172" : "62-72-82-92-141-151-171");
    EXPECT_EQ(e.GetValidateCapabilitiesEnum(), VCE_FULLY_VALIDATED);
    // Only the first row, 926, is a parent. Its companion 927 sits in the context table and is one
    // of the two there in device mode.
    EXPECT_EQ(e.GetParentFeatureTypeEnum(), i == 0 ? PFE_CONTEXT_PARENT : PFE_NOT_A_PARENT);
  }
  // Together with the next line this fixes both ends of the block, so a row inserted into it or
  // taken out is noticed even when it follows the pattern.
  EXPECT_EQ(entries.front()->GetFeatureEnum(), F(926));
  EXPECT_EQ(entries[24]->GetFeatureEnum(), F(651));
  // These run over the whole table, the installed options included, which is why 926 and 268 turn
  // up again. The configuration group joins a name prefix with the stores, so a listed feature
  // that changes either one drops out and fails.
  Group const groups[] = {
      {"code-driven", misc, [](Entry const& e) { return e.GetCodeDrivenEnum() == CDE_IS_CODE_DRIVEN; }, {485}},
      {"state only", misc, [](Entry const& e) { return e.GetKindOfFeatureEnum() == KFE_STATE_ONLY; }, {722}},
      {"default name", misc, [](Entry const& e) { return e.GetDefaultNameEnum() == DNE_XXX_DEFAULT_NAME; },
       {636, 934}},
      {"sharing values", misc, [](Entry const& e) { return e.GetFeaturesWithSameValues().GetNumberOfFeatures() != 0; },
       {268, 928}},
      {"list items", misc, IsListItem, {461, 462, 636, 917, 808}},
      {"context parents", misc, [](Entry const& e) { return e.GetParentFeatureTypeEnum() == PFE_CONTEXT_PARENT; },
       {926, 857, 697, 461, 462, 636, 917, 808, 804, 805, 816}},
      {"CPSS context parents", misc,
       [](Entry const& e) { return e.GetParentFeatureTypeEnum() == PFE_CPSS_CONTEXT_PARENT; }, {858, 698}},
      {"always immutable driver identity", misc,
       [](Entry const& e) { return e.GetMutabilityEnum() == ME_ALWAYS_IMMUTABLE; }, {594, 595, 596}},
      {"configuration features", misc,
       [](Entry const& e) { return Name(e).rfind("tlmd-config-", 0) == 0 && Stores(e) == "62-72-82-92-141-151-171"; },
       {919, 920, 921, 922, 923, 924, 932}},
  };
  for (Group const& g : groups) EXPECT_EQ(Where(g.table, g.holds), Sorted(g.enums)) << g.what;
}

TEST_F(TopicFeatureTables, FinishingFeaturesCarryTheirPolicies) {
  FeatureTable const& finishing = Tables().finishing;
  // The six features expected by two groups below: those with a default name are exactly those
  // with full job ticket and store support.
  std::vector<long> const booklet = {769, 770, 771, 758, 760, 759};
  // 37 is the size of the table, so every finishing feature is a document feature outside any list
  // that shares its values with no other.
  EXPECT_EQ(Where(finishing, [](Entry const& e) {
              return e.GetMode() == DM_MODE_DOCUMENT && !IsListItem(e) &&
                     e.GetFeaturesWithSameValues().GetNumberOfFeatures() == 0;
            }).size(),
            37u);
  // The three store groups look at saving only, and their differences matter. Feature 762 is in
  // the DEVMODE and saved settings but not in defaults, 409 is in saved settings and defaults but
  // not in the DEVMODE, and 763 is in saved settings alone.
  Group const groups[] = {
      {"default name", finishing, [](Entry const& e) { return e.GetDefaultNameEnum() == DNE_XXX_DEFAULT_NAME; },
       booklet},
      {"booklet making in the job ticket and every store", finishing,
       [](Entry const& e) {
         // The text of all seven stores is compared here, so loading and the driver defaults are
         // covered for these six, which the three groups on saving do not do.
         return e.GetJotfCapableEnum() == JCE_JOTF_ALL && e.GetCapabilitySourceEnum() == E_CAPSOURCE_DEVICE &&
                e.GetRequiredEnum() == RE_MAY_BE_REQUIRED && Stores(e) == "61-71-81-91-141-151-171";
       },
       booklet},
      {"in the DEVMODE", finishing, [](Entry const& e) { return e.GetSaveInDevModeEnum() == SIDE_SAVE_IN_DEVMODE; },
       {769, 770, 771, 758, 760, 759, 762}},
      {"in saved settings", finishing,
       [](Entry const& e) { return e.GetSavedSettingsSupportEnum() == SSSE_ADD_TO_SAVED_SETTINGS; },
       {769, 770, 771, 758, 760, 759, 409, 762, 763}},
      {"in default settings", finishing,
       [](Entry const& e) { return e.GetSaveDefaultsSupportEnum() == SDSE_ADD_TO_DEFAULT_SETTINGS; },
       {769, 770, 771, 758, 760, 759, 409}},
      {"context parent", finishing, [](Entry const& e) { return e.GetParentFeatureTypeEnum() != PFE_NOT_A_PARENT; },
       {769}},
      {"booleans", finishing, [](Entry const& e) { return e.GetSyntax() == AttributeValue::AVTE_BOOLEAN; },
       {406, 407, 412, 413, 409, 408, 329, 763}},
      {"never required", finishing, [](Entry const& e) { return e.GetRequiredEnum() == RE_NEVER_REQUIRED; },
       {314, 315, 316, 317, 318, 319, 320, 321, 322, 323, 324, 326, 410, 411, 406, 407, 412, 413, 408, 325, 327, 328,
        802, 329, 414}},
  };
  for (Group const& g : groups) EXPECT_EQ(Where(g.table, g.holds), Sorted(g.enums)) << g.what;
}

TEST_F(TopicFeatureTables, LanFaxFeaturesCarryTheirPolicies) {
  FeatureTable const& fax = Tables().lanFax;
  // These 24 features are the expected list of three groups below: not validated, document and
  // device mode, and status. A new feature of this kind therefore needs all three policies and an
  // entry here.
  std::vector<long> const ldap = {386, 388, 389, 390, 391, 392, 394, 395, 396, 397, 398, 399,
                                  400, 401, 402, 403, 404, 405, 900, 901, 902, 903, 904, 905};
  // The driver's own features take their capabilities from elsewhere, the others from the device.
  EXPECT_EQ(Where(fax,
                  [](Entry const& e) {
                    // A name counts as the driver's own with either of two prefixes, "tlmd-" or
                    // "lanfax-".
                    bool own = Private(e) || Name(e).rfind("lanfax-", 0) == 0;
                    // True where name and source disagree in either direction, so the expected
                    // result is an empty list.
                    return own != (e.GetCapabilitySourceEnum() == E_CAPSOURCE_OTHER);
                  }),
            std::vector<long>{});
  // As the check above found no disagreement, this also fixes the number of names with the
  // driver's prefixes at 27.
  EXPECT_EQ(Where(fax, [](Entry const& e) { return e.GetCapabilitySourceEnum() == E_CAPSOURCE_OTHER; }).size(), 27u);
  // The three requirement policies divide the table completely: 42 always required here, and 1
  // never and 22 possibly required in the groups below, 65 in all.
  EXPECT_EQ(Where(fax, [](Entry const& e) { return e.GetRequiredEnum() == RE_ALWAYS_REQUIRED; }).size(), 42u);
  // All 65 rows, so the LAN fax table has no exception for these three policies.
  EXPECT_EQ(Where(fax, [](Entry const& e) {
              return e.GetStockListParticipateEnum() == SLPE_NOT_IN_STOCK_LIST &&
                     e.GetKindOfFeatureEnum() == KFE_NORMAL && e.GetDefaultNameEnum() == DNE_NO_DEFAULT_NAME;
            }).size(),
            65u);
  Group const groups[] = {
      {"whole job ticket", fax, [](Entry const& e) { return e.GetJotfCapableEnum() == JCE_JOTF_ALL; },
       {332, 337, 346, 347, 348, 823, 377, 379, 380, 381, 382, 384, 383}},
      {"never required", fax, [](Entry const& e) { return e.GetRequiredEnum() == RE_NEVER_REQUIRED; }, {363}},
      {"may be required", fax, [](Entry const& e) { return e.GetRequiredEnum() == RE_MAY_BE_REQUIRED; },
       {332, 337, 346, 347, 348, 364, 366, 367, 368, 369, 370, 365, 371, 375, 376, 374, 823, 379, 381, 382, 384, 383}},
      {"code-driven", fax, [](Entry const& e) { return e.GetCodeDrivenEnum() == CDE_IS_CODE_DRIVEN; }, {333, 375, 376}},
      {"fully validated", fax,
       [](Entry const& e) { return e.GetValidateCapabilitiesEnum() == VCE_FULLY_VALIDATED; }, {332, 363, 823, 377}},
      {"not validated", fax, [](Entry const& e) { return e.GetValidateCapabilitiesEnum() == VCE_NOT_VALIDATED; }, ldap},
      {"document and device", fax, [](Entry const& e) { return e.GetMode() == DM_MODE_DOC_AND_DEVICE; }, ldap},
      {"statuses", fax, [](Entry const& e) { return e.GetStatusEnum() == SE_IS_STATUS; }, ldap},
      {"may be immutable", fax, [](Entry const& e) { return e.GetMutabilityEnum() == ME_MAY_BE_IMMUTABLE; },
       {900, 901, 902, 903, 904, 905}},
      {"context parents", fax,
       [](Entry const& e) {
         // Both conditions are needed, since the parent type alone does not say whether a parent
         // is managed.
         return e.GetParentFeatureTypeEnum() == PFE_CONTEXT_PARENT &&
                e.GetManagedParentTypeEnum() == MPE_UNMANAGED_PARENT;
       },
       {332, 363, 823, 377, 386}},
      {"kept in every store", fax, [](Entry const& e) { return Stores(e) == "61-71-81-91-141-151-171"; },
       {332, 337, 346, 347, 348, 334, 335, 336, 345, 341, 342, 343, 344, 363, 364, 365, 366, 367, 368, 369, 370, 372,
        373, 374, 375, 376}},
      {"kept in the DEVMODE only", fax, [](Entry const& e) { return Stores(e) == "61-71-82-92-142-152-172"; }, {823}},
      {"list items", fax, IsListItem, {377, 383}},
  };
  for (Group const& g : groups) EXPECT_EQ(Where(g.table, g.holds), Sorted(g.enums)) << g.what;
  // Completes the division by stores: 26 features kept in every store, 823 in the DEVMODE only and
  // 38 nowhere make 65. A row with any other combination would upset one of the three figures.
  EXPECT_EQ(Where(fax, [](Entry const& e) { return Stores(e) == "62-72-82-92-142-152-172"; }).size(), 38u);
}

TEST_F(TopicFeatureTables, ContextFeaturesShareOnePatternWithThreeKindsOfException) {
  FeatureTable const& context = Tables().context;
  // Fixes every policy that the context rows have in common. Mutability, mode and capability
  // source are not checked here, because they vary, and the groups after the loop list their
  // exceptions.
  for (Entry const* entry : Entries(context)) {
    Entry const& e = *entry;
    SCOPED_TRACE(Name(e));
    EXPECT_FALSE(IsListItem(e));
    EXPECT_EQ(e.GetSyntax(), AttributeValue::AVTE_LISTOFATTRIBUTES);
    EXPECT_EQ(e.GetCpssSyntax().GetSyntaxEnum(), CpssSyntax::ECPSS_COLLECTION);
    EXPECT_EQ(e.GetParentFeatureTypeEnum(), PFE_CPSS_CONTEXT_PARENT);
    EXPECT_EQ(e.GetRequiredEnum(), RE_NEVER_REQUIRED);
    EXPECT_EQ(e.GetStatusEnum(), SE_NOT_STATUS);
    EXPECT_EQ(e.GetJotfCapableEnum(), JCE_JOTF_NONE);
    EXPECT_EQ(e.GetCodeDrivenEnum(), CDE_NOT_CODE_DRIVEN);
    // Companions are kept in default settings, by 141 and 151, but are not affected by driver
    // defaults, by 172, nor kept in any other store.
    EXPECT_EQ(Stores(e), "62-72-82-92-141-151-172");
    EXPECT_EQ(e.GetStockListParticipateEnum(), SLPE_NOT_IN_STOCK_LIST);
    EXPECT_EQ(e.GetValidateCapabilitiesEnum(), VCE_VALIDATE_ONLY_CHILDREN);
    EXPECT_EQ(e.GetKindOfFeatureEnum(), KFE_NORMAL);
    EXPECT_EQ(e.GetManagedParentTypeEnum(), MPE_UNMANAGED_PARENT);
    EXPECT_EQ(e.GetDefaultNameEnum(), DNE_NO_DEFAULT_NAME);
    EXPECT_EQ(e.GetFeaturesWithSameValues().GetNumberOfFeatures(), 0u);
    std::string name = Name(e);
    // "-context" is eight characters long. The pairing of companions with parents depends on this
    // ending, so a companion named otherwise would not be found.
    EXPECT_EQ(name.substr(name.size() - 8), "-context");
  }
  // One group for each of the three policies left out of the loop. Here too the lists are exact,
  // so a new companion that takes its capabilities from elsewhere has to be added to the last one.
  Group const groups[] = {
      {"always mutable", context, [](Entry const& e) { return e.GetMutabilityEnum() == ME_ALWAYS_MUTABLE; }, {817}},
      {"device mode", context, [](Entry const& e) { return e.GetMode() == DM_MODE_DEVICE; }, {871, 927}},
      {"capabilities from elsewhere", context,
       [](Entry const& e) { return e.GetCapabilitySourceEnum() == E_CAPSOURCE_OTHER; },
       {527, 528, 529, 824, 530, 537, 538, 568, 570, 598, 637, 643, 712, 713, 742, 744, 821}},
  };
  for (Group const& g : groups) EXPECT_EQ(Where(g.table, g.holds), Sorted(g.enums)) << g.what;
}

// Companions and parents are paired by name; many parents are core features, so the pairing is
// checked over the whole dictionary once the core rows are there.
TEST_F(TopicFeatureTables, EveryContextParentHasItsCompanionAndEveryCompanionItsParent) {
  // Without the core rows many companions would have no parent in the dictionary, and the test
  // would fail for that reason alone.
  if (Tables().core.count == 0) GTEST_SKIP() << "the core feature rows are not in this build";
  // All seven tables are searched, since companions are not confined to the context table: the
  // media, restriction and miscellaneous tables hold some too.
  FeatureTable const* all[] = {&Tables().core,       &Tables().lanFax, &Tables().media,  &Tables().finishing,
                               &Tables().cbrAndQnmf, &Tables().misc,   &Tables().context};
  for (FeatureTable const* table : all) {
    for (Entry const* entry : Entries(*table)) {
      std::string name = Name(*entry);
      if (entry->GetParentFeatureTypeEnum() == PFE_CPSS_CONTEXT_PARENT) {
        // Cuts off the eight characters of "-context", so "media-size-context" asks for
        // "media-size". Only the existence of the name is checked, not the type of the feature
        // found.
        std::string parent = name.substr(0, name.size() - 8);
        EXPECT_TRUE(s_dictionary->Exists(CXString(tlm::platform::Utf8ToUtf16(parent).c_str()))) << name;
      } else if (entry->GetParentFeatureTypeEnum() == PFE_CONTEXT_PARENT && entry->GetFeatureEnum() != F(2)) {
        // The opposite step, which adds the suffix to a parent's name. Feature 2 is excepted
        // because it is a context parent without a companion.
        EXPECT_TRUE(s_dictionary->Exists(CXString(tlm::platform::Utf8ToUtf16(name + "-context").c_str()))) << name;
      }
    }
  }
  // The one companion name that must stay unknown. If it came to exist, this check would fail and
  // point to the exception made in the loop.
  EXPECT_FALSE(s_dictionary->Exists(CXString(u"tlmd-job-context")));
}

// Lookups of the topic features in the generated feature dictionary: names for defaults, items of
// list features, features that share values, and the pairing of context parents and companions.
#include <gtest/gtest.h>

#include "ExceptionClasses.h"
#include "FeatureId.h"
#include "FeatureIdList.h"
#include "FixtureDictionaries.h"

namespace {

using namespace DataModelIds;

// Keeps the list's own order, because the tests on shared values compare the order as well as the
// members.
std::vector<long> Enums(FeatureIdList const& list) {
  std::vector<long> enums;
  for (unsigned int i = 0; i < list.GetNumberOfFeatures(); ++i) enums.push_back(list.GetFeature(i).GetFeatureEnum());
  return enums;
}

// Whether the generated dictionary holds the core rows; a few lookups pair a topic feature with one.
bool HasCoreRows() { return FeatureDictionaryTables::Generated().core.count != 0; }

// Two dictionaries are in play: FeatureId asks the thread's, while the member is built anew for
// each test. Entries may be compared by address only when both come from the member.
class TopicFeatureLookups : public ::testing::Test {
 protected:
  // FeatureId answers from the calling thread's dictionary, built from the generated tables like this one.
  FeatureDictionary dictionary;
};

}  // namespace

// Each name is put to the existence query and to the constructor, which must agree: either the
// query says yes and the constructor gives the expected feature, or it says no and the constructor
// throws. A feature with a default name answers to two names, as 162 does to "media" and
// "media-default".
TEST_F(TopicFeatureLookups, NamesForDefaultsExistOnlyForFeaturesWithADefaultName) {
  struct Case {
    char16_t const* name;
    long feature;  // 0: no feature answers to the name
  } cases[] = {
      {u"media", 162},
      {u"media-default", 162},
      {u"input-tray", 193},
      {u"input-tray-default", 193},
      {u"media-col-default", 210},
      {u"tlmd-input-tray-no-parent-deprecated-default", 803},
      {u"job-print-with-saved-jobs-default", 636},  // the list's name, not the item's
      {u"document-reading-orientation-default", 934},
      {u"booklet-making-default", 769},
      {u"booklet-trim-width-default", 759},
      {u"booklet-fold-type-default", 770},
      {u"qnmf-mime-type-default", 0},
      {u"fax-out-col-default", 0},
      {u"media-size-context-default", 0},
      {u"tlmd-ui-finshing-printer-def-default", 0},
      {u"tlmd-ui-square-fold-default", 0},
      {u"value", 0},  // items are filed under their list's name
      {u"value-default", 0},
  };
  // The trace names the failing case, since the checks in the loop share the same lines.
  for (Case const& c : cases) {
    SCOPED_TRACE(tlm::platform::Utf16ToUtf8(c.name));
    EXPECT_EQ(FeatureId::DoesFeatureIdExist(CXString(c.name)), c.feature != 0);
    if (c.feature)
      EXPECT_EQ(FeatureId(CXString(c.name)).GetFeatureEnum(), F(c.feature));
    else
      EXPECT_THROW(FeatureId{CXString(c.name)}, ExceptionUnknownKeyRequest);
  }
  // The opposite direction, from feature to name. Feature 332 has no default name, so it gives
  // back its plain name without a suffix, which fits "fax-out-col-default" being unknown above.
  EXPECT_EQ(FeatureId(F(162)).GetUniqueNameForDefaults(), CXString(u"media-default"));
  EXPECT_EQ(FeatureId(F(332)).GetUniqueNameForDefaults(), CXString(u"fax-out-col"));
}

// A list item has two identities: the dictionary files it under the list's name, while its leaf
// name is that of the item. The same split holds for syntax, where GetSyntax describes one item
// and GetUniqueSyntax the whole list. For 910 that gives "printer-state-reasons" against "value",
// and AVTE_OPTION against AVTE_LISTOFVALUES.
TEST_F(TopicFeatureLookups, ListItemsAreFoundByTheListsEnumAndName) {
  struct Case {
    long feature;
    char16_t const* list;
    char16_t const* leaf;
    AttributeValue::AttributeValueEnum syntax;
    DataModelModeEnum mode;
    CpssSyntax::CpssSyntaxEnum cpss;
  } cases[] = {
      {567, u"media-col-database", u"value", AttributeValue::AVTE_LISTOFATTRIBUTES, DM_MODE_DOCUMENT,
       CpssSyntax::ECPSS_1SETOF_COLLECTION},
      {609, u"context-based-restrictions", u"value", AttributeValue::AVTE_LISTOFATTRIBUTES, DM_MODE_DOC_AND_DEVICE,
       CpssSyntax::ECPSS_1SETOF_COLLECTION},
      {910, u"printer-state-reasons", u"value", AttributeValue::AVTE_OPTION, DM_MODE_DOC_AND_DEVICE,
       CpssSyntax::ECPSS_1SETOF_KEYWORD},
      {863, u"requested-attributes", u"value", AttributeValue::AVTE_STRING, DM_MODE_DOC_AND_DEVICE,
       CpssSyntax::ECPSS_1SETOF_KEYWORD},
      {461, u"tlmd-personal-saved-jobs", u"value", AttributeValue::AVTE_LISTOFATTRIBUTES, DM_MODE_DOC_AND_DEVICE,
       CpssSyntax::ECPSS_1SETOF_COLLECTION},
      {462, u"tlmd-shared-saved-jobs", u"value", AttributeValue::AVTE_LISTOFATTRIBUTES, DM_MODE_DOC_AND_DEVICE,
       CpssSyntax::ECPSS_1SETOF_COLLECTION},
      {917, u"saved-jobs-col-database", u"value", AttributeValue::AVTE_LISTOFATTRIBUTES, DM_MODE_DOC_AND_DEVICE,
       CpssSyntax::ECPSS_1SETOF_COLLECTION},
      {636, u"job-print-with-saved-jobs", u"value", AttributeValue::AVTE_LISTOFATTRIBUTES, DM_MODE_DOCUMENT,
       CpssSyntax::ECPSS_1SETOF_COLLECTION},
      {808, u"tlmd-page-inserts-pages-col", u"value", AttributeValue::AVTE_LISTOFATTRIBUTES, DM_MODE_DOCUMENT,
       CpssSyntax::ECPSS_1SETOF_COLLECTION},
      // The two LAN-fax lists name their item after the list itself.
      {377, u"recipients-col", u"recipients-col", AttributeValue::AVTE_LISTOFATTRIBUTES, DM_MODE_DOCUMENT,
       CpssSyntax::ECPSS_1SETOF_COLLECTION},
      {383, u"recipient-email-address", u"recipient-email-address", AttributeValue::AVTE_STRING, DM_MODE_DOCUMENT,
       CpssSyntax::ECPSS_1SETOF_TEXT},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.feature);
    FeatureDictionaryEntry const& entry = dictionary.GetFeatureEntryRef(F(c.feature));
    // Comparing addresses shows that number and name lead to one entry, not to two entries with
    // equal contents.
    EXPECT_EQ(&dictionary.GetFeatureEntryRef(CXString(c.list)), &entry);
    EXPECT_EQ(entry.GetFeatureLeafName(), CXString(c.leaf));
    EXPECT_EQ(entry.GetMode(), c.mode);
    FeatureId feature(F(c.feature));
    EXPECT_EQ(feature.GetUniqueName(), CXString(c.list));
    EXPECT_EQ(feature.GetSyntax(), c.syntax);
    // Every case has this syntax for the list as a whole, so it is written here and not in the
    // table.
    EXPECT_EQ(feature.GetUniqueSyntax(), AttributeValue::AVTE_LISTOFVALUES);
    EXPECT_EQ(feature.GetCpssSyntax().GetSyntaxEnum(), c.cpss);
  }
}

// The two syntaxes are separate columns and need not correspond: 178 is an option in the model but
// an integer in CPSS, and 619 is an option there and an enum in CPSS. A change that derives one
// from the other would break these rows.
TEST_F(TopicFeatureLookups, SingleFeaturesKeepTheirUnexpectedSyntaxesAndPolicies) {
  struct Case {
    long feature;
    AttributeValue::AttributeValueEnum syntax;
    CpssSyntax::CpssSyntaxEnum cpss;
  } cases[] = {
      {178, AttributeValue::AVTE_OPTION, CpssSyntax::ECPSS_INTEGER},   // "media-hole-count"
      {176, AttributeValue::AVTE_INTEGER, CpssSyntax::ECPSS_INTEGER},  // "media-order-count"
      {928, AttributeValue::AVTE_OPTION, CpssSyntax::ECPSS_INTEGER},   // "installable-memory-actual"
      {655, AttributeValue::AVTE_OPTION, CpssSyntax::ECPSS_INTEGER},   // "operation-id"
      {619, AttributeValue::AVTE_OPTION, CpssSyntax::ECPSS_ENUM},      // "operations"
      {759, AttributeValue::AVTE_DIMENSION, CpssSyntax::ECPSS_DIMENSION},
      {346, AttributeValue::AVTE_BYTES, CpssSyntax::ECPSS_OCTETSTRING},  // "charge-number"
      {342, AttributeValue::AVTE_STRING, CpssSyntax::ECPSS_TEXT},        // "lanfax-delay-hour"
      {365, AttributeValue::AVTE_OPTION, CpssSyntax::ECPSS_NAME},        // "tlmd-lanfax-coversheet-watermark"
      {384, AttributeValue::AVTE_INTEGER, CpssSyntax::ECPSS_INTEGER},    // "recipient-mailbox-number"
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.feature);
    FeatureId feature(F(c.feature));
    EXPECT_EQ(feature.GetSyntax(), c.syntax);
    // Outside a list there is no second level, so both syntax queries must give the same answer,
    // unlike for the list items above.
    EXPECT_EQ(feature.GetUniqueSyntax(), c.syntax);
    EXPECT_EQ(feature.GetCpssSyntax().GetSyntaxEnum(), c.cpss);
  }
  // Policies that are easily lost among neighbouring rows with other settings, read once by number
  // and twice by name.
  EXPECT_EQ(dictionary.GetFeatureEntryRef(F(567)).GetStockListParticipateEnum(),
            SLPE_IN_STOCK_LIST_PRINTER_OR_IF_PARENT);
  FeatureDictionaryEntry const& port = dictionary.GetFeatureEntryRef(CXString(u"ldap-primary-port"));
  EXPECT_EQ(port.GetMode(), DM_MODE_DOC_AND_DEVICE);
  EXPECT_EQ(port.GetStatusEnum(), SE_IS_STATUS);
  EXPECT_EQ(dictionary.GetFeatureEntryRef(CXString(u"ldap-server-password")).GetMutabilityEnum(), ME_MAY_BE_IMMUTABLE);
}

// The comparison is sensitive to order, since each row keeps its own sequence: 162 lists 163
// first, while 193 lists 191 first. In none of the cases does a feature list itself. Features 372
// and 373 point at core features, whose lists pointing back are checked in the last test, where
// core rows are required.
TEST_F(TopicFeatureLookups, FeaturesThatShareValuesListEachOtherInRowOrder) {
  struct Case {
    long feature;
    std::vector<long> shares;
  } cases[] = {
      {162, {163, 177, 573, 191, 193, 803, 710}},
      {163, {162, 177, 573, 191, 193, 803, 710}},
      {193, {191, 162, 163, 177, 573, 710, 803}},
      {575, {579, 591}},
      {483, {539}},
      {539, {483}},
      {168, {732, 747}},
      {628, {612, 613}},
      {612, {613, 628}},
      {613, {612, 628}},
      {619, {655}},
      {655, {619}},
      {268, {928}},
      {928, {268}},
      {372, {156}},
      {373, {158}},
      {164, {}},
      {495, {}},
  };
  for (Case const& c : cases)
    EXPECT_EQ(Enums(FeatureId(F(c.feature)).GetFeaturesWithSameValues()), c.shares) << c.feature;
}

// The pairing is followed both ways: from the parent to its companion, then from that companion
// back to the feature the case started with. Feature 164 leads to 495 and 495 back to 164, yet
// asking 495 for a companion of its own gives null.
TEST_F(TopicFeatureLookups, ContextParentsAndCompanionsArePairedByName) {
  struct Case {
    long feature;
    long companion;  // 0: none
  } cases[] = {
      {164, 495}, {332, 527}, {210, 510}, {769, 772}, {926, 927}, {636, 637}, {857, 858},
      {704, 705}, {609, 630}, {567, 568}, {377, 529},
      {333, 0},  // not a parent
      {495, 0},  // a companion has none of its own
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.feature);
    std::unique_ptr<FeatureId> companion = FeatureId(F(c.feature)).TryToGetCorrespondingContextFeature();
    // A fatal check, because the code below dereferences the companion. It compares presence with
    // the expectation, so an unexpected companion fails as well as a missing one.
    ASSERT_EQ(companion != nullptr, c.companion != 0);
    // Cases with companion 0 end here, as there is nothing to follow back.
    if (!companion) continue;
    EXPECT_EQ(companion->GetFeatureEnum(), F(c.companion));
    std::unique_ptr<FeatureId> parent = companion->TryToGetParentFeatureCorrespondingToThisContextFeature();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->GetFeatureEnum(), F(c.feature));
  }
  // The names by themselves. For a companion such as 507 the parent name drops the "-context"
  // suffix and the companion name is its own. For a parent such as 210 it is the other way round,
  // and 333, which is neither, gives its own name twice.
  struct Names {
    long feature;
    char16_t const* parentName;
    char16_t const* companionName;
  } names[] = {
      {507, u"trc", u"trc-context"},  // a companion: no second suffix
      {210, u"media-col", u"media-col-context"},
      {495, u"media-size", u"media-size-context"},
      {333, u"tlmd-lanfax-firsttime", u"tlmd-lanfax-firsttime"},  // not a parent
  };
  for (Names const& n : names) {
    SCOPED_TRACE(n.feature);
    FeatureId feature(F(n.feature));
    EXPECT_EQ(feature.GetUniqueNameForFeatureCorrespondingToThisCpssContextFeature(), CXString(n.parentName));
    EXPECT_EQ(feature.GetUniqueNameForCpssContextFeatureCorrespondingToThisFeature(), CXString(n.companionName));
  }
  // Walks the generated context table itself, so a row added there is covered without a new case.
  // A companion counts as a context parent too, not only as a context feature.
  for (std::size_t i = 0; i < FeatureDictionaryTables::Generated().context.count; ++i) {
    FeatureId companion(F(FeatureDictionaryTables::Generated().context.rows[i].feature));
    EXPECT_TRUE(companion.IsCpssContextFeature());
    EXPECT_TRUE(companion.IsContextParentFeature());
  }
}

TEST_F(TopicFeatureLookups, CompanionsOfCoreParentsAndTheJobWithoutOne) {
  if (!HasCoreRows()) GTEST_SKIP() << "the core feature rows are not in this build";
  // Feature 192 is a core row, so without core rows this companion has no parent to be found.
  std::unique_ptr<FeatureId> parent = FeatureId(F(496)).TryToGetParentFeatureCorrespondingToThisContextFeature();
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->GetFeatureEnum(), F(192));  // found by the list's name "input-trays-col"
  // Feature 2 gives null here, and the test over the whole dictionary makes the same exception for
  // it.
  EXPECT_EQ(FeatureId(F(2)).TryToGetCorrespondingContextFeature(), nullptr);
  // The counterpart of the cases for 372 and 373 above: sharing is recorded on both sides, each in
  // its own row.
  EXPECT_EQ(Enums(FeatureId(F(156)).GetFeaturesWithSameValues()), std::vector<long>{372});
  EXPECT_EQ(Enums(FeatureId(F(158)).GetFeaturesWithSameValues()), std::vector<long>{373});
}

// The thread's constant ids across changes of its dictionaries: the first dictionary made on
// demand while a constant is read, and a dictionary replaced while callers hold constants.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>

#include "../../../attributes/tests/ModelFixture.h"
#include "CapabilityId.h"
#include "CoreDllPerThreadStorage.h"
#include "FeatureIdWithContext.h"

namespace {

using namespace model_fixture;
using namespace DataModelIds;

constexpr LONG kConstantFeature = 210;  // one of the features that have a constant id

/// A feature dictionary of the job level and the constant feature under `name`.
std::unique_ptr<FeatureDictionary> DictionaryNaming(WCHAR const* name) {
  // The tables must outlive the dictionary: one pair per name used below.
  static FeatureTableRow rowsA[] = {
      Row(kJob, u"tlmd-job", nullptr, AttributeValue::AVTE_LISTOFATTRIBUTES, PFE_NOT_A_PARENT, DNE_NO_DEFAULT_NAME),
      Row(kConstantFeature, u"first-name", nullptr, AttributeValue::AVTE_LISTOFATTRIBUTES, PFE_IMPLIED_PARENT,
          DNE_NO_DEFAULT_NAME)};
  static FeatureTableRow rowsB[] = {
      Row(kJob, u"tlmd-job", nullptr, AttributeValue::AVTE_LISTOFATTRIBUTES, PFE_NOT_A_PARENT, DNE_NO_DEFAULT_NAME),
      Row(kConstantFeature, u"second-name", nullptr, AttributeValue::AVTE_OPTION, PFE_NOT_A_PARENT,
          DNE_NO_DEFAULT_NAME)};
  static const FeatureDictionaryTables a{{rowsA, std::size(rowsA)}, {}, {}, {}, {}, {}, {}, nullptr, 0};
  static const FeatureDictionaryTables b{{rowsB, std::size(rowsB)}, {}, {}, {}, {}, {}, {}, nullptr, 0};
  return std::make_unique<FeatureDictionary>(CXString(name).compare(CXString(u"first-name")) == 0 ? a : b);
}

/// Leaves the thread without a feature dictionary on both ends of a test.
class ConstantIdsTest : public ::testing::Test {
 protected:
  ConstantIdsTest() { m_storage.SetFeatureDictionary(nullptr); }
  ~ConstantIdsTest() override { m_storage.SetFeatureDictionary(nullptr); }

  CoreDllPerThreadStorage& m_storage = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
};

TEST_F(ConstantIdsTest, AConstantReadBeforeAnyDictionaryStaysValidWhenOneIsMadeOnDemand) {
  ASSERT_EQ(m_storage.GetFeatureDictionary(), nullptr);
  FeatureId const& root = FeatureId::GetConstantFeatureId(FE_TLMD_JOB);
  // Reading it makes the thread's dictionary; the constant must survive its own read.
  EXPECT_EQ(root.GetSyntax(), AttributeValue::AVTE_LISTOFATTRIBUTES);
  EXPECT_EQ(&FeatureId::GetConstantFeatureId(FE_TLMD_JOB), &root);
}

TEST_F(ConstantIdsTest, HeldConstantsReadTheDictionaryThatReplacedTheirs) {
  m_storage.SetFeatureDictionary(DictionaryNaming(u"first-name"));
  FeatureId const& constant = FeatureId::GetConstantFeatureId(Feature(kConstantFeature));
  FeatureId const& root = FeatureId::GetConstantFeatureId(FE_TLMD_JOB);
  FeatureIdWithContext const& job = FeatureIdWithContext::GetConstantFeatureIdWithContext(FE_TLMD_JOB);
  ASSERT_EQ(constant.GetUniqueName().compare(CXString(u"first-name")), 0);
  ASSERT_EQ(root.GetSyntax(), AttributeValue::AVTE_LISTOFATTRIBUTES);
  ASSERT_EQ(job.GetSetting().GetUniqueSyntax(), AttributeValue::AVTE_LISTOFATTRIBUTES);

  // The first dictionary dies here; the references above stay good and read the second.
  m_storage.SetFeatureDictionary(DictionaryNaming(u"second-name"));
  EXPECT_EQ(constant.GetUniqueName().compare(CXString(u"second-name")), 0);
  EXPECT_EQ(constant.GetSyntax(), AttributeValue::AVTE_OPTION);
  EXPECT_EQ(root.GetSyntax(), AttributeValue::AVTE_LISTOFATTRIBUTES);
  EXPECT_EQ(job.GetSetting().GetUniqueSyntax(), AttributeValue::AVTE_LISTOFATTRIBUTES);
  EXPECT_EQ(&FeatureId::GetConstantFeatureId(Feature(kConstantFeature)), &constant);

  // A fixture that removes its dictionary, then the next one installing its own: the job level
  // of an empty path (the root constant) reads the new one.
  m_storage.SetFeatureDictionary(nullptr);
  m_storage.SetFeatureDictionary(DictionaryNaming(u"first-name"));
  EXPECT_EQ(FeatureIdWithContext().GetSetting().GetUniqueSyntax(), AttributeValue::AVTE_LISTOFATTRIBUTES);
  EXPECT_EQ(constant.GetUniqueName().compare(CXString(u"first-name")), 0);
}

TEST_F(ConstantIdsTest, PathsReadTheDictionaryThatReplacedTheirs) {
  // Paths share their elements through the thread: a path kept across a change of dictionary
  // reads the new one, and a path made after it too.
  m_storage.SetFeatureDictionary(DictionaryNaming(u"first-name"));
  FeatureIdWithContext kept;
  kept.PushSetting(FeatureId(Feature(kConstantFeature)));
  ASSERT_EQ(kept.GetSetting().GetUniqueName().compare(CXString(u"first-name")), 0);

  m_storage.SetFeatureDictionary(DictionaryNaming(u"second-name"));
  EXPECT_EQ(kept.GetSetting().GetUniqueName().compare(CXString(u"second-name")), 0);
  EXPECT_EQ(kept.GetSetting().GetSyntax(), AttributeValue::AVTE_OPTION);
  FeatureIdWithContext made;
  made.PushSetting(FeatureId(Feature(kConstantFeature)));
  EXPECT_EQ(made.GetSetting().GetUniqueName().compare(CXString(u"second-name")), 0);
}

/// A capability dictionary whose job-level supported-features capability has the first or the second name.
std::unique_ptr<CapabilityDictionary> CapabilitiesNaming(bool first) {
  static const CapabilityTableRow rowA[] = {{u"first-supported", kJob, CAPTYPE_SUPPORTED_FEATURES, true,
                                             AttributeValue::AVTE_OPTION, CpssSyntax::ECPSS_1SETOF_KEYWORD,
                                             ESS_CPSS_DEFINED}};
  static const CapabilityTableRow rowB[] = {{u"second-supported", kJob, CAPTYPE_SUPPORTED_FEATURES, true,
                                             AttributeValue::AVTE_OPTION, CpssSyntax::ECPSS_1SETOF_KEYWORD,
                                             ESS_CPSS_DEFINED}};
  static const CapabilityDictionaryTables a{{rowA, std::size(rowA)}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
  static const CapabilityDictionaryTables b{{rowB, std::size(rowB)}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
  return std::make_unique<CapabilityDictionary>(first ? a : b);
}

TEST(ConstantCapabilityIdsTest, AHeldConstantReadsTheCapabilityDictionaryThatReplacedItsOwn) {
  ModelFixture fixture;
  CoreDllPerThreadStorage& storage = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
  storage.SetCapabilityDictionary(CapabilitiesNaming(true));
  CapabilityId const& constant = CapabilityId::GetConstantCapabilityId(FE_TLMD_JOB, CAPTYPE_SUPPORTED_FEATURES);
  ASSERT_EQ(constant.GetUniqueName().compare(CXString(u"first-supported")), 0);
  storage.SetCapabilityDictionary(CapabilitiesNaming(false));
  EXPECT_EQ(constant.GetUniqueName().compare(CXString(u"second-supported")), 0);
}

}  // namespace

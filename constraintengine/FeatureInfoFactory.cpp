// FeatureInfo::CreateFeatureInfo: the record class for an address by its feature's unique syntax.
// Option features get an option record, lists of options a multi-option record, integers, ranges
// of integers and their lists an integer record, collections and lists of collections a context
// record; every other syntax is answered with an empty pointer,
// so its conditions see no record.
#include "ContextFeatureInfo.h"
#include "IntegerFeatureInfo.h"
#include "MultiOptionFeatureInfo.h"
#include "OptionFeatureInfo.h"

SharedPtr<FeatureInfo> FeatureInfo::CreateFeatureInfo(FeatureIdWithContext const& address, ConstraintEngineMkII* engine) {
  if (address.IsFeatJob()) return SharedPtr<FeatureInfo>();
  FeatureId const& feature = address.GetFeatureId();
  switch (feature.GetUniqueSyntax()) {
    case AttributeValue::AVTE_OPTION:
      return SharedPtr<FeatureInfo>(new OptionFeatureInfo(address, engine));
    case AttributeValue::AVTE_INTEGER:
    case AttributeValue::AVTE_RANGEOFINTEGER:
      return SharedPtr<FeatureInfo>(new IntegerFeatureInfo(address, engine));
    case AttributeValue::AVTE_LISTOFVALUES:
      if (feature.GetSyntax() == AttributeValue::AVTE_OPTION) {
        return SharedPtr<FeatureInfo>(new MultiOptionFeatureInfo(address, engine));
      }
      if (feature.GetSyntax() == AttributeValue::AVTE_LISTOFATTRIBUTES) {
        return SharedPtr<FeatureInfo>(new ContextFeatureInfo(address, engine));
      }
      if (feature.GetSyntax() == AttributeValue::AVTE_INTEGER ||
          feature.GetSyntax() == AttributeValue::AVTE_RANGEOFINTEGER) {
        return SharedPtr<FeatureInfo>(new IntegerFeatureInfo(address, engine));
      }
      return SharedPtr<FeatureInfo>();
    case AttributeValue::AVTE_LISTOFATTRIBUTES:
      return SharedPtr<FeatureInfo>(new ContextFeatureInfo(address, engine));
    default:
      return SharedPtr<FeatureInfo>();
  }
}

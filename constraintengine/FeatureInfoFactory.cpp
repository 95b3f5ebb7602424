// FeatureInfo::CreateFeatureInfo: the record class for an address by its feature's unique syntax.
// Options get an option record, lists of options a multi-option record, integers and ranges of
// integers (and their lists) an integer record, lengths and ranges of lengths (and their lists) a
// dimension record, flags (and their lists) a boolean record, collections and lists of
// collections a context record; every other syntax is answered with an empty pointer, so its
// conditions see no record.
#include "BooleanFeatureInfo.h"
#include "ContextFeatureInfo.h"
#include "DimensionFeatureInfo.h"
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
    case AttributeValue::AVTE_DIMENSION:
    case AttributeValue::AVTE_RANGEOFDIMENSION:
      return SharedPtr<FeatureInfo>(new DimensionFeatureInfo(address, engine));
    case AttributeValue::AVTE_BOOLEAN:
      return SharedPtr<FeatureInfo>(new BooleanFeatureInfo(address, engine));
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
      if (feature.GetSyntax() == AttributeValue::AVTE_DIMENSION ||
          feature.GetSyntax() == AttributeValue::AVTE_RANGEOFDIMENSION) {
        return SharedPtr<FeatureInfo>(new DimensionFeatureInfo(address, engine));
      }
      if (feature.GetSyntax() == AttributeValue::AVTE_BOOLEAN) {
        return SharedPtr<FeatureInfo>(new BooleanFeatureInfo(address, engine));
      }
      return SharedPtr<FeatureInfo>();
    case AttributeValue::AVTE_LISTOFATTRIBUTES:
      return SharedPtr<FeatureInfo>(new ContextFeatureInfo(address, engine));
    default:
      return SharedPtr<FeatureInfo>();
  }
}

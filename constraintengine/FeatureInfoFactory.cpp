// FeatureInfo::CreateFeatureInfo: the record class for an address by its feature's unique syntax.
// Options get an option record, lists of options a multi-option record, collections and lists of
// collections a context record, and the scalar syntaxes (integers, lengths and their ranges,
// texts, flags, byte strings, moments, alone or in lists) the record of their kind; every other
// syntax is answered with an empty pointer, so its conditions see no record.
#include "BooleanFeatureInfo.h"
#include "BytesFeatureInfo.h"
#include "ContextFeatureInfo.h"
#include "DateTimeFeatureInfo.h"
#include "DimensionFeatureInfo.h"
#include "IntegerFeatureInfo.h"
#include "MultiOptionFeatureInfo.h"
#include "OptionFeatureInfo.h"
#include "StringFeatureInfo.h"

namespace {

// The record of a scalar syntax; empty for any other.
SharedPtr<FeatureInfo> ScalarRecord(AttributeValue::AttributeValueEnum syntax, FeatureIdWithContext const& address,
                                    ConstraintEngineMkII* engine) {
  switch (syntax) {
    case AttributeValue::AVTE_INTEGER:
    case AttributeValue::AVTE_RANGEOFINTEGER:
      return SharedPtr<FeatureInfo>(new IntegerFeatureInfo(address, engine));
    case AttributeValue::AVTE_DIMENSION:
    case AttributeValue::AVTE_RANGEOFDIMENSION:
      return SharedPtr<FeatureInfo>(new DimensionFeatureInfo(address, engine));
    case AttributeValue::AVTE_STRING:
      return SharedPtr<FeatureInfo>(new StringFeatureInfo(address, engine));
    case AttributeValue::AVTE_BOOLEAN:
      return SharedPtr<FeatureInfo>(new BooleanFeatureInfo(address, engine));
    case AttributeValue::AVTE_BYTES:
      return SharedPtr<FeatureInfo>(new BytesFeatureInfo(address, engine));
    case AttributeValue::AVTE_DATETIME:
      return SharedPtr<FeatureInfo>(new DateTimeFeatureInfo(address, engine));
    default:
      return SharedPtr<FeatureInfo>();
  }
}

}  // namespace

SharedPtr<FeatureInfo> FeatureInfo::CreateFeatureInfo(FeatureIdWithContext const& address, ConstraintEngineMkII* engine) {
  // The job level is the collection every feature outside another one belongs to.
  if (address.IsFeatJob()) return SharedPtr<FeatureInfo>(new ContextFeatureInfo(address, engine));
  FeatureId const& feature = address.GetFeatureId();
  switch (feature.GetUniqueSyntax()) {
    case AttributeValue::AVTE_OPTION:
      return SharedPtr<FeatureInfo>(new OptionFeatureInfo(address, engine));
    case AttributeValue::AVTE_LISTOFVALUES:
      // A list by its element syntax.
      if (feature.GetSyntax() == AttributeValue::AVTE_OPTION) {
        return SharedPtr<FeatureInfo>(new MultiOptionFeatureInfo(address, engine));
      }
      if (feature.GetSyntax() == AttributeValue::AVTE_LISTOFATTRIBUTES) {
        return SharedPtr<FeatureInfo>(new ContextFeatureInfo(address, engine));
      }
      return ScalarRecord(feature.GetSyntax(), address, engine);
    case AttributeValue::AVTE_LISTOFATTRIBUTES:
      return SharedPtr<FeatureInfo>(new ContextFeatureInfo(address, engine));
    default:
      // Page sizes, resolutions and "unspecified" have no record.
      return ScalarRecord(feature.GetUniqueSyntax(), address, engine);
  }
}

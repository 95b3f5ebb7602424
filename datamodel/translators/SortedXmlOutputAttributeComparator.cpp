// SortedXmlOutputAttributeComparator: element order of the generic attribute XML.
#include "SortedXmlOutputAttributeComparator.h"

#include "Attribute.h"
#include "CapabilityId.h"
#include "CpssSyntax.h"
#include "ExceptionClasses.h"
#include "FeatureIdList.h"
#include "ListOfValuesItemId.h"
#include "Number.h"
#include "OptionValue.h"
#include "TalmoThrow.h"
#include "ValueId.h"

using namespace DataModelIds;

namespace {

// Decides the element order by first looking at the kinds of the two attribute ids and then
// handing over to one of two orderings. Features and capabilities are ordered by feature, with a
// rank for capabilities of the same feature; items of a list of values are ordered by what they
// hold. Every helper is a strict "less", so false in both directions means the two count as the
// same element, and each early "return false" on equal ids therefore marks a duplicate.
constexpr LONG kJobFeature = 2;  // "tlmd-job", always first

// Being noreturn, this lets callers end a branch without returning a value.
[[noreturn]] void ThrowInappropriate() {
  TLM_THROW_EXCEPTION(ExceptionInappropriateAttributeId, u"SortedXmlOutputAttributeComparator::LessThan", u"");
}

/// Where a capability type stands among the capabilities of one feature.
LONG CapabilityRank(CapabilityTypeEnum type) {
  switch (type) {
    case CAPTYPE_SUPPORTED_FEATURES: return 0;  // 24004
    case CAPTYPE_REQUIRED_FEATURES: return 1;    // 24007
    case CAPTYPE_USER_DEFINABLE: return 2;       // 24008
    // Offsetting by 3 keeps the other types behind the three ranked ones and in enum order among
    // themselves: 24004 gives 0, 24008 gives 2, and 24005 gives 24008.
    default: return 3 + static_cast<LONG>(type);
  }
}

LONG FeatureNumber(AttributeId const& id) {
  // The cast is unchecked, so callers must have established that the id is a feature or capability
  // id.
  return static_cast<LONG>(static_cast<SettingId const&>(id).GetFeatureEnum());
}

bool FeaturesOrCapabilitiesLess(AttributeId const& a, AttributeId const& b) {
  const LONG fa = FeatureNumber(a);
  const LONG fb = FeatureNumber(b);
  if (fa == fb) {
    // Testing a first makes two plain feature ids equal. Once both tests are passed, neither id is
    // a feature id, which is what makes the capability casts below valid.
    if (a.GetAttributeIdType() == AttributeId::AIE_FEATUREID) return false;
    if (b.GetAttributeIdType() == AttributeId::AIE_FEATUREID) return true;
    return CapabilityRank(static_cast<CapabilityId const&>(a).GetCapabilityTypeEnum()) <
           CapabilityRank(static_cast<CapabilityId const&>(b).GetCapabilityTypeEnum());
  }
  // Equal features were handled above, so at most one side is the job feature here.
  if (fa == kJobFeature) return true;
  if (fb == kJobFeature) return false;
  return FeatureId(static_cast<tagFeatureEnum>(fa)).GetUniqueName() <
         FeatureId(static_cast<tagFeatureEnum>(fb)).GetUniqueName();
}

/// Whether a feature the value belongs to has integer or enum members: then its keywords are numbers.
bool HasNumericOwner(ValueId const& value) {
  FeatureIdList const& owners = value.GetAssociatedFeatures();
  for (unsigned int i = 0; i < owners.GetNumberOfFeatures(); ++i) {
    // A value table may name an owner the feature dictionary lacks: it has no syntax to ask.
    if (!FeatureId::DoesFeatureIdExist(owners.GetFeature(i).GetFeatureEnum())) continue;
    const CpssSyntax::CpssSyntaxEnum leaf = owners.GetFeature(i).GetCpssSyntax().GetLeafSyntax().GetSyntaxEnum();
    // One numeric owner is enough, even if the value also belongs to features with keyword syntax.
    if (leaf == CpssSyntax::ECPSS_INTEGER || leaf == CpssSyntax::ECPSS_ENUM) return true;
  }
  return false;
}

bool OptionsLess(OptionValue const& a, OptionValue const& b) {
  AttributeId const& ia = a.GetValue();
  AttributeId const& ib = b.GetValue();
  const auto ka = ia.GetAttributeIdType();
  const auto kb = ib.GetAttributeIdType();
  for (auto kind : {ka, kb})
    if (kind != AttributeId::AIE_FEATUREID && kind != AttributeId::AIE_VALUEID) ThrowInappropriate();
  // A set may mix options naming features with options naming values: features come first, so
  // that no member of either kind is taken for a duplicate of the other.
  if (ka != kb) return ka == AttributeId::AIE_FEATUREID;
  if (ka == AttributeId::AIE_FEATUREID) {
    const LONG fa = FeatureNumber(ia);
    const LONG fb = FeatureNumber(ib);
    if (fa == fb) return false;
    return static_cast<FeatureId const&>(ia).GetUniqueName() < static_cast<FeatureId const&>(ib).GetUniqueName();
  }
  auto const& va = static_cast<ValueId const&>(ia);
  auto const& vb = static_cast<ValueId const&>(ib);
  if (va.GetValueEnum() == vb.GetValueEnum()) return false;
  const CXString ta = va.GetAsCpssString();
  const CXString tb = vb.GetAsCpssString();
  // As text "10" would come before "9"; as numbers 9 comes first. Values that are numerically
  // equal but spelled differently fall through to the text comparison, so neither is dropped as a
  // duplicate.
  if (HasNumericOwner(va) || HasNumericOwner(vb)) {
    const Number na(ta);
    const Number nb(tb);
    if (na < nb) return true;
    if (nb < na) return false;
  }
  return ta < tb;
}

bool ItemsLess(Attribute const& a, Attribute const& b) {
  AttributeValue const* va = a.GetValue();
  AttributeValue const* vb = b.GetValue();
  auto byItemIds = [&] { return a.GetAttributeId().LessThan(b.GetAttributeId()); };
  // An item without a value cannot be compared by content, so the pair falls back to its item ids.
  if (!va || !vb) return byItemIds();
  const auto ta = va->GetAttributeValueType();
  const auto tb = vb->GetAttributeValueType();
  if (ta == tb) {
    switch (ta) {
      case AttributeValue::AVTE_OPTION:
        return OptionsLess(static_cast<OptionValue const&>(*va), static_cast<OptionValue const&>(*vb));
      case AttributeValue::AVTE_STRING:
      case AttributeValue::AVTE_RANGEOFINTEGER:
      case AttributeValue::AVTE_RANGEOFDIMENSION:
      case AttributeValue::AVTE_LISTOFVALUES:
      case AttributeValue::AVTE_LISTOFATTRIBUTES:
        return byItemIds();  // these keep their list order
      case AttributeValue::AVTE_RESOLUTION:
      case AttributeValue::AVTE_INTEGER:
      case AttributeValue::AVTE_DIMENSION:
        return va->LessThan(*vb);
      default:
        break;
    }
  }
  // Reached for values of different types and for types the switch does not list; the CPSS text is
  // the common ground between them.
  return va->GetAsCpssString() < vb->GetAsCpssString();
}

bool IsFeatureOrCapability(AttributeId::AttributeIdEnum kind) {
  return kind == AttributeId::AIE_FEATUREID || kind == AttributeId::AIE_CAPABILITYID;
}

}  // namespace

bool SortedXmlOutputAttributeComparator::LessThan(Attribute const& a, Attribute const& b) {
  AttributeId const& ia = a.GetAttributeId();
  AttributeId const& ib = b.GetAttributeId();
  const auto ka = ia.GetAttributeIdType();
  const auto kb = ib.GetAttributeIdType();
  if (IsFeatureOrCapability(ka) && IsFeatureOrCapability(kb)) return FeaturesOrCapabilitiesLess(ia, ib);
  // Only pairs with at least one id that is neither feature nor capability get here, such as a
  // feature beside a list item.
  if (ka != kb) return ia.GetAsCpssString() < ib.GetAsCpssString();
  if (ka == AttributeId::AIE_LISTOFVALUESITEMID) return ItemsLess(a, b);
  ThrowInappropriate();
}

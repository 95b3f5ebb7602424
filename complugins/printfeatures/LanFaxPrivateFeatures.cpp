// The LAN-fax feature's step for a fax-capable device, as far as its constraint sets need it: the
// private interface features their rows name are made (the rest of the private features, the
// cover-sheet list, the job-type rows and the defaults come with the feature itself), then the
// family's LAN-fax constraint set is added.
#include "CpssSyntax.h"
#include "FeatureId.h"
#include "FeatureIdList.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "LanFaxVerticalFeature.h"
#include "SourceDataIntegratorInterfaces.h"

namespace {

using namespace DataModelIds;

struct PrivateFeature {
  WCHAR const* name;
  LONG number;
  LONG memberIf;  // the job holds it only when this path is supported (empty: always)
  LONG const* path;
  std::size_t pathLength;
};

constexpr LONG kChargeNumber[] = {332, 823, 346};  // fax-out-col/sender-col/charge-number
constexpr LONG kPrefix[] = {345};                  // tlmd-lanfax-prefix

/// The private features the LAN-fax constraint rows name, in the order they are made.
constexpr PrivateFeature kRowFeatures[] = {
    {u"tlmd-priv-ui-lanfax-usecreditcard", 2300, 1, kChargeNumber, 3},
    {u"tlmd-priv-ui-lanfax-useprefix", 2299, 1, kPrefix, 1},
    {u"tlmd-priv-ui-lanfax-cs-watermark-edit", 2150, 0, nullptr, 0},
    {u"tlmd-priv-ui-lanfax-cs-watermark-delete", 2151, 0, nullptr, 0},
};

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }

bool PathSupported(ICapabilitiesIntegrator& caps, LONG const* path, std::size_t length) {
  FeatureIdWithContext context(F(path[0]));
  for (std::size_t i = 1; i < length; ++i) context.PushSetting(F(path[i]));
  return caps.IsFeatureSupported(context, true, true);
}

}  // namespace

void LanFaxVerticalFeature::AddPrivateFeatures() {
  if (!m_pIntegratorInterfaces) return;
  ICapabilitiesIntegrator& caps = m_pIntegratorInterfaces->GetCapabilitiesIntegrator();
  FeatureIdWithContext const job;
  // One policy set for every LAN-fax private feature: kept by the feature, never in a DEVMODE,
  // saved settings or defaults.
  for (PrivateFeature const& feature : kRowFeatures) {
    FeatureId const made = caps.GetOrCreateFeature(
        CXString(feature.name), static_cast<tagFeatureEnum>(feature.number), AttributeValue::AVTE_BOOLEAN,
        RE_MAY_BE_REQUIRED, ME_ALWAYS_MUTABLE, CDE_NOT_CODE_DRIVEN, SIDE_OMIT_FROM_DEVMODE, LDE_LOAD_DEVMODE_IGNORES,
        SSSE_OMIT_FROM_SAVED_SETTINGS, LSSE_LOAD_SETTINGS_IGNORES, SDSE_OMIT_FROM_DEFAULT_SETTINGS,
        LDSE_LOAD_DEFAULT_SETTINGS_IGNORES, DDSE_DRIVER_DEFAULTS_IGNORES, SLPE_NOT_IN_STOCK_LIST, VCE_FULLY_VALIDATED,
        PFE_NOT_A_PARENT, MPE_NOT_A_PARENT, DNE_NO_DEFAULT_NAME, CpssSyntax(CpssSyntax::ECPSS_INVALID), FeatureIdList(),
        DM_MODE_DOCUMENT);
    if (feature.memberIf == 0 || PathSupported(caps, feature.path, feature.pathLength))
      caps.AddSupportedFeature(job, made, true);
  }
  AddLanFaxConstraintSets();
}

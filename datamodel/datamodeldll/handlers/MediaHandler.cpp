// MediaHandler: the forwarded page-size, tray and margin queries, the range checks of custom
// and predefined sizes, and the custom-size units and output-size resets.
#include "MediaHandler.h"

#include <algorithm>

#include "DataModelFeatureServices.h"
#include "DimensionFeatureRef.h"
#include "ExceptionClasses.h"
#include "FeatureIdWithContext.h"
#include "FeatureRef.h"
#include "FeatureServices.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "ListOfFeaturesRef.h"
#include "MediaSizeConditionRegistry.h"
#include "MediaSizeRangeCondition.h"
#include "MediaSizeTypeCondition.h"
#include "Number.h"
#include "OptionFeatureRef.h"
#include "PageSizeDictionary.h"
#include "SourceDataIntegratorInterfaces.h"
#include "TalmoThrow.h"

namespace {

using namespace DataModelIds;
using handler_ids::F;
using handler_ids::V;
using handler_ids::Path;

constexpr LONG kMediaSize = 164, kSizeOption = 168, kXDimension = 172, kYDimension = 173, kMediaCol = 210,
               kCustomWidth = 434, kCustomLength = 435, kCustomUnits = 436, kEffectiveCol = 477,
               kApplicationCol = 478, kHonorOutputSize = 751, kMedia = 162;
constexpr LONG kUnspecified = 5001, kMixedSizes = 6732, kHonorFalse = 9686;
// Shared by Hundredths and Near, so that both convert with the same threshold.
constexpr double kThreshold = 0.499999;

// Turns a length into a whole number that can be compared exactly: 8.5 inches become 850.
LONG Hundredths(Dimension const& d) { return d.GetValue(Dimension::HundredthsOfInches).GetIntValue(kThreshold); }
// Compares in tenths of an inch, a coarser unit than that of Hundredths. IsCustomSizeValid uses it
// as the tolerance around a bound.
bool Near(Dimension const& a, Dimension const& b) {
  return Dimension::IsEquivalent(a, b, Dimension::TenthsOfInches, 0, kThreshold);
}

}  // namespace

// The application services may be null and are not owned; the two condition registries belong to
// the handler. The references to the strings and the data model services must stay valid as long
// as the handler is used.
MediaHandler::MediaHandler(ProductStringLoader& strings, DataModelFeatureServices& services,
                           ApplicationFeatureServicesBase* application)
    : m_oDataModelServices(services),
      m_pApplication(application),
      m_oStrings(strings),
      m_pRangeConditions(std::make_unique<MediaSizeConditionRegistry<MediaSizeRangeCondition>>()),
      m_pTypeConditions(std::make_unique<MediaSizeConditionRegistry<MediaSizeTypeCondition>>()) {
  // Gives the host's services their way back to the data model services; the other three
  // interfaces are passed as null.
  if (m_pApplication != nullptr) m_pApplication->SetDataModelInterfaces(nullptr, nullptr, nullptr, &services);
}

// Defined here, where the registry types are complete, as the unique_ptr members need that to
// delete them.
MediaHandler::~MediaHandler() = default;

// For calls that cannot give a meaningful answer without the host. It throws instead of returning
// null, so callers can use the result directly; the operation name serves only the message.
ApplicationFeatureServicesBase& MediaHandler::Required(char16_t const* operation) const {
  if (m_pApplication == nullptr)
    TLM_THROW_EXCEPTION(ExceptionAccessPriorToInitialization, u"MediaHandler",
                        u"MediaHandler::%s needs the host's application feature services, and the data model has none",
                        operation);
  return *m_pApplication;
}

// The counterpart of Required for the capabilities: it throws until they are there, so the range
// queries cannot be used before integration.
ICapabilitiesIntegrator& MediaHandler::Capabilities(char16_t const* operation) const {
  if (m_pCapabilities == nullptr)
    TLM_THROW_EXCEPTION(ExceptionAccessPriorToInitialization, u"MediaHandler",
                        u"MediaHandler::%s needs the data model's capabilities, which are not integrated yet",
                        operation);
  return *m_pCapabilities;
}

// ---- Forwarded ---------------------------------------------------------------------------------

CXString MediaHandler::GetTrayName(ValueId const& tray, bool displayName) const {
  // The pattern of the forwarded calls: Required checks for the host, then the host's method of
  // the same name gets the arguments unchanged.
  return Required(u"GetTrayName").GetTrayName(tray, displayName);
}
CXString MediaHandler::GetTrayName(unsigned int msBin) const { return Required(u"GetTrayName").GetTrayName(msBin); }
// The clearing calls do not use Required: without the host there is nothing to clear, so they
// return quietly.
void MediaHandler::ClearCaches() const {
  if (m_pApplication != nullptr) m_pApplication->ClearCaches();
}
void MediaHandler::ClearPageSizeData() const {
  if (m_pApplication != nullptr) m_pApplication->ClearPageSizeData();
}
void MediaHandler::ClearResolutionMapping() const {
  if (m_pApplication != nullptr) m_pApplication->ClearResolutionMapping();
}
void MediaHandler::ClearTrayMappings() const {
  if (m_pApplication != nullptr) m_pApplication->ClearTrayMappings(false);
}
bool MediaHandler::AnyExist(Dimension const& width, Dimension const& length) const {
  return Required(u"AnyExist").AnyExist(width, length);
}
bool MediaHandler::Exists(ValueId const& value) const { return Required(u"Exists").Exists(value); }
std::vector<PageSize> MediaHandler::GetPageSizes(Dimension const& width, Dimension const& length, bool supportedOnly,
                                                 bool addWhenNone) const {
  return Required(u"GetPageSizes").GetPageSizes(width, length, supportedOnly, addWhenNone);
}
std::vector<PageSize> MediaHandler::GetPageSizes(PageSizeTypeEnum type) const {
  return Required(u"GetPageSizes").GetPageSizes(type);
}
std::vector<PageSize> MediaHandler::GetPageSizes(int msId) const { return Required(u"GetPageSizes").GetPageSizes(msId); }
std::vector<PageSize> MediaHandler::GetPageSizes(CXString const& name) const {
  return Required(u"GetPageSizes").GetPageSizes(name);
}
PageSize MediaHandler::GetPageSize(ValueId const& value) const { return Required(u"GetPageSize").GetPageSize(value); }
// The candidates pointer is handed on as it is, null included.
PageSize MediaHandler::GetBestMatchPageSize(Dimension const& width, Dimension const& length, ValueId const& mediaType,
                                            bool preferStandardOfUnits, std::vector<PageSize> const* candidates) const {
  return Required(u"GetBestMatchPageSize")
      .GetBestMatchPageSize(width, length, mediaType, preferStandardOfUnits, candidates);
}
bool MediaHandler::IsTraySupported(ValueId const& tray) const {
  return Required(u"IsTraySupported").IsTraySupported(tray);
}
bool MediaHandler::IsTraySupported(unsigned int msBin) const {
  return Required(u"IsTraySupported").IsTraySupported(msBin);
}
unsigned int MediaHandler::GetMsTrayId(ValueId const& tray, bool mapped) const {
  return Required(u"GetMsTrayId").GetMsTrayId(tray, mapped);
}
ValueId MediaHandler::GetTrayValueId(unsigned int msBin) const {
  return Required(u"GetTrayValueId").GetTrayValueId(msBin);
}
void MediaHandler::GetDefaultMargins(Dimension& margin1, Dimension& margin2, Dimension& margin3,
                                     Dimension& margin4) const {
  Required(u"GetDefaultMargins").GetDefaultMargins(margin1, margin2, margin3, margin4);
}
void MediaHandler::SetDefaultMargins(Dimension const& margin1, Dimension const& margin2, Dimension const& margin3,
                                     Dimension const& margin4) const {
  Required(u"SetDefaultMargins").SetDefaultMargins(margin1, margin2, margin3, margin4);
}
// formName is passed by changeable reference, so the host can alter the caller's string.
PageSize MediaHandler::AddNewMsForm(Dimension const& width, Dimension const& length, ValueId const& units, bool custom,
                                    int msId, CXString& formName) const {
  return Required(u"AddNewMsForm").AddNewMsForm(width, length, units, custom, msId, formName);
}
void MediaHandler::SetMsTrayId(ValueId const& tray, unsigned int msBin, CXString const& name) const {
  Required(u"SetMsTrayId").SetMsTrayId(tray, msBin, name);
}
// From here to GetTrayEnum a missing host is no error. The calls return a neutral answer instead:
// unspecified, false or a plain text.
tagValueEnum MediaHandler::GetTrayMediaType(ValueId const& tray) const {
  return m_pApplication != nullptr ? m_pApplication->GetTrayMediaType(tray) : static_cast<tagValueEnum>(kUnspecified);
}
bool MediaHandler::IsTrayMediaType(ValueId const& value) const {
  return m_pApplication != nullptr && m_pApplication->IsTrayMediaType(value);
}
bool MediaHandler::IsTrayMappingEnabled() const {
  return m_pApplication != nullptr && m_pApplication->IsTrayMappingEnabled();
}
CXString MediaHandler::GetMappingDriverEmulation() const {
  return m_pApplication != nullptr ? m_pApplication->GetMappingDriverEmulation() : CXString();
}
CXString MediaHandler::GetMappingEntriesDebug(unsigned int level) const {
  return m_pApplication != nullptr ? m_pApplication->GetMappingEntriesDebug(level)
                                   : CXString(u"No mapping debug entries");
}
// Without the host the caller's vector is left as it was, not emptied.
void MediaHandler::GetMappedTrays(std::vector<_tag_InputBinRec>& trays) const {
  if (m_pApplication != nullptr) m_pApplication->GetMappedTrays(trays);
}
// False also stands for a missing host; the text is then unchanged.
bool MediaHandler::PersistMappedTrayInformation(CXString& text) const {
  return m_pApplication != nullptr && m_pApplication->PersistMappedTrayInformation(text);
}
bool MediaHandler::PersistMappedTrayInformation(CXString& text, std::vector<_tag_InputBinRec>& trays) const {
  return m_pApplication != nullptr && m_pApplication->PersistMappedTrayInformation(text, trays);
}
tagValueEnum MediaHandler::GetTrayEnum(unsigned int msBin) const {
  return m_pApplication != nullptr ? m_pApplication->GetTrayEnum(msBin) : static_cast<tagValueEnum>(kUnspecified);
}

// ---- Own queries -------------------------------------------------------------------------------

bool MediaHandler::ReadRanges(Dimension& xmin, Dimension& xmax, Dimension& ymin, Dimension& ymax) const {
  ICapabilitiesIntegrator& capabilities = Capabilities(u"ReadRanges");
  // Both ranges are read before the results are combined. Joining the calls with && would skip the
  // second range whenever the first one failed.
  bool const x = capabilities.GetDimensionRange(Path({kMediaCol, kMediaSize, kXDimension}), xmin, xmax);
  bool const y = capabilities.GetDimensionRange(Path({kMediaCol, kMediaSize, kYDimension}), ymin, ymax);
  return x && y;
}

// More than a query: when the size is accepted, a side lying just outside its bound is moved onto
// it in the current settings. Callers must expect the custom width or length to change.
bool MediaHandler::IsCustomSizeValid() {
  if (m_pServices == nullptr)
    TLM_THROW_EXCEPTION(ExceptionAccessPriorToInitialization, u"MediaHandler::IsCustomSizeValid",
                        u"MediaHandler::IsCustomSizeValid needs the current settings");
  DimensionFeatureRef width = m_pServices->GetDimensionFeature(Path({kCustomWidth}));
  DimensionFeatureRef length = m_pServices->GetDimensionFeature(Path({kCustomLength}));
  Dimension W, L;
  width.GetValue(W, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  length.GetValue(L, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  Dimension xmin, xmax, ymin, ymax;
  ReadRanges(xmin, xmax, ymin, ymax);
  // The letters a and b stand for the x range, c and d for the y range, in hundredths of an inch.
  LONG const w = Hundredths(W), l = Hundredths(L), a = Hundredths(xmin), b = Hundredths(xmax), c = Hundredths(ymin),
             d = Hundredths(ymax);
  // Width and length are both matched with all four bounds, because the size is tried upright and
  // turned.
  bool const wa = Near(W, xmin), wb = Near(W, xmax), wc = Near(W, ymin), wd = Near(W, ymax);
  bool const la = Near(L, xmin), lb = Near(L, xmax), lc = Near(L, ymin), ld = Near(L, ymax);

  // Sets a side onto the bound it lies just outside of.
  auto snap = [](DimensionFeatureRef& feature, Dimension const& v, Dimension const& low, bool nearLow,
                 Dimension const& high, bool nearHigh) {
    // Measures in thousandths of a millimetre, much finer than the range test. With a bound of 8.5
    // inches (215900) and a side of 8.52 inches (216408), the side is set to 8.5 if it counts as
    // near; a side of 8.48 inches lies inside and is kept.
    double const value = v.GetDoubleValue(Dimension::ThousandthsOfMMs);
    if (nearLow && value < low.GetDoubleValue(Dimension::ThousandthsOfMMs))
      feature.SetValue(low);
    else if (nearHigh && value > high.GetDoubleValue(Dimension::ThousandthsOfMMs))
      feature.SetValue(high);
  };
  // The comparisons are strict, so a side exactly on a bound passes through its near flag. The
  // same flag lets in a side slightly outside, which snap then corrects.
  if ((w > a || wa) && (w < b || wb) && (l > c || lc) && (l < d || ld)) {
    snap(width, W, xmin, wa, xmax, wb);
    snap(length, L, ymin, lc, ymax, ld);
    return true;
  }
  // Tries the size turned by 90 degrees. With x from 300 to 850 and y from 500 to 1400, a size of
  // 1100 by 850 fails upright, since 1100 exceeds 850, but passes here: 1100 fits y and 850 lies
  // on the upper bound of x.
  if (!(w > c || wc) || !(w < d || wd) || !(l > a || la) || !(l < b || lb)) return false;
  // The bounds are crossed to match the turned test; width and length themselves are not swapped.
  snap(width, W, ymin, wc, ymax, wd);
  snap(length, L, xmin, la, xmax, lb);
  return true;
}

bool MediaHandler::IsMediaSizeInRange(ValueId const& value) const {
  LONG const v = value.GetValueEnum();
  // These two values do not name one size that could be measured, so they pass before the host or
  // the capabilities are asked.
  if (v == kUnspecified || v == kMixedSizes) return true;
  PageSize const size = GetPageSize(value);
  ICapabilitiesIntegrator& capabilities = Capabilities(u"IsMediaSizeInRange");
  // An envelope that the device lists by name is accepted whatever the ranges say. One that is not
  // listed goes on to the range test like other sizes.
  if (size.GetType() == PSTE_ENVELOPE) {
    std::vector<ValueId> supported;
    capabilities.GetSupportedValues(Path({kMediaCol, kSizeOption}), supported);
    if (std::any_of(supported.begin(), supported.end(), [v](ValueId const& s) { return s.GetValueEnum() == v; }))
      return true;
  }
  Dimension xmin, xmax, ymin, ymax;
  ReadRanges(xmin, xmax, ymin, ymax);
  LONG const w = Hundredths(size.GetWidth()), l = Hundredths(size.GetLength()), a = Hundredths(xmin),
             b = Hundredths(xmax), c = Hundredths(ymin), d = Hundredths(ymax);
  // The bounds belong to the range, but there is no tolerance as in IsCustomSizeValid, and no
  // setting is changed.
  if (a <= w && w <= b && c <= l && l <= d) return true;
  // The turned test, written as "no side is outside". With x from 300 to 850 and y from 500 to
  // 1400, 950 by 412 fails upright and passes here.
  return !(w < c || w > d || l < a || l > b);
}

bool MediaHandler::DoesCustomSizeNameAlreadyExist(CXString const& name) const {
  static_cast<void>(Capabilities(u"DoesCustomSizeNameAlreadyExist"));  // asked only once integrated
  PageSizeDictionary& dictionary = Required(u"DoesCustomSizeNameAlreadyExist").GetPageSizeDictionary();
  // Compared as the registry that keeps the sizes compares their names: without case.
  return dictionary.FindCustomSize(name) != nullptr;
}

void MediaHandler::DefaultCustomSizeUnitsChanged(ValueId const& units) {
  PageSizeDictionary& dictionary = Required(u"DefaultCustomSizeUnitsChanged").GetPageSizeDictionary();
  // Must come before the entry is read, so that the width, length and units copied below are those
  // after the change.
  dictionary.DefaultCustomSizeUnitsChanged(units);
  PageSizeDictionaryEntry const entry = dictionary.GetPageSizeEntryRef(V(6730));
  // The defaults and the current settings are updated independently, since either may not be
  // available yet. Width, length and units are written together, so that they describe the same
  // entry.
  if (m_pIntegrator != nullptr) {
    ListOfFeaturesRef defaults = m_pIntegrator->GetDefaultSettings();
    defaults.GetDimensionFeature(F(kCustomWidth)).SetValue(entry.GetWidth());
    defaults.GetDimensionFeature(F(kCustomLength)).SetValue(entry.GetLength());
    defaults.GetOptionFeature(F(kCustomUnits)).SetValue(entry.GetDisplayUnits(), true, false);
  }
  if (m_pServices != nullptr) {
    m_pServices->GetDimensionFeature(Path({kCustomWidth})).SetValue(entry.GetWidth());
    m_pServices->GetDimensionFeature(Path({kCustomLength})).SetValue(entry.GetLength());
    m_pServices->GetOptionFeature(Path({kCustomUnits})).SetValue(entry.GetDisplayUnits(), true, false);
  }
}

// Copies the application's media size to the effective one and then sets kHonorOutputSize to its
// false value. Without current settings there is nothing to reset.
void MediaHandler::ResetOutputSizeToMatchApplicationSize() {
  if (m_pServices == nullptr) return;
  ValueId const application = m_pServices->GetOptionFeature(Path({kApplicationCol, kMediaCol, kSizeOption})).GetValue();
  m_pServices->GetOptionFeature(Path({kEffectiveCol, kMediaCol, kSizeOption})).SetValue(application, true, false);
  m_pServices->GetOptionFeature(Path({kHonorOutputSize})).SetValue(V(kHonorFalse), true, false);
}

bool MediaHandler::IsSupportForUseMediaByNameRequired(FeatureIdWithContext const& context) const {
  // Works on a copy, because pushing the media feature extends the path and the caller's context
  // must stay as it is.
  FeatureIdWithContext path(context);
  path.PushFeature(F(kMedia));
  return Capabilities(u"IsSupportForUseMediaByNameRequired").IsFeatureSupported(path, true, true);
}

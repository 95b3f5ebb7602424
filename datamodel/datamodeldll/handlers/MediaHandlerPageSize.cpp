// MediaHandler: the automatic scale of the application's page onto the effective media size, the
// proposed name of a new custom size, and one media collection's size option and dimensions kept
// consistent after either changed.
#include "MediaHandler.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "DimensionFeatureRef.h"
#include "ExceptionClasses.h"
#include "FeatureIdWithContext.h"
#include "FeatureRef.h"
#include "FeatureServices.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "IntegerFeatureRef.h"
#include "ListOfFeaturesRef.h"
#include "MassSetScope.h"
#include "Number.h"
#include "OptionCapability.h"
#include "OptionFeatureRef.h"
#include "PageSizeDictionary.h"
#include "ProductStringLoader.h"
#include "RangeCapability.h"
#include "RangeOfInteger.h"
#include "TalmoThrow.h"
#include "tlmwin/kernel.h"
#include "tlmwin/unicode.h"

namespace {

using namespace DataModelIds;
using handler_ids::F;
using handler_ids::V;
using handler_ids::Path;

constexpr LONG kScale = 160, kSizeOption = 168, kX = 172, kY = 173, kMediaType = 175, kMediaCol = 210,
               kFitToPage = 219, kEffectiveCol = 477, kApplicationCol = 478;
constexpr LONG kUnspecified = 5001, kCustomEntry = 6730, kMixedSizes = 6732, kAutoScale = 7260;
constexpr UINT kCustomSizeNameStem = 34603;
constexpr double kThreshold = 0.499999;

FeatureIdWithContext Below(FeatureIdWithContext const& parent, LONG feature) {
  FeatureIdWithContext path(parent);
  path.PushFeature(F(feature));
  return path;
}

int Thousandths(Dimension const& d) {
  return static_cast<int>(d.GetValue(Dimension::ThousandthsOfMMs).GetIntValue(kThreshold));
}

bool NotASize(LONG value) { return value == kUnspecified || value == kMixedSizes; }

// effective / application in percent, rounded half away from zero as MulDiv rounds, in 64 bits:
// a side of 100 m over one of a thousandth of a millimetre is 10^10 percent.
std::int64_t Percent(int effective, int application) {
  std::int64_t const n = static_cast<std::int64_t>(effective) * 100, half = application / 2;
  return n >= 0 ? (n + half) / application : (n - half) / application;
}

}  // namespace

FeatureServices& MediaHandler::CurrentSettings(char16_t const* operation) const {
  if (m_pServices == nullptr)
    TLM_THROW_EXCEPTION(ExceptionAccessPriorToInitialization, u"MediaHandler",
                        u"MediaHandler::%s needs the current settings, which do not exist yet", operation);
  return *m_pServices;
}

int MediaHandler::CalculateAutoScale() const {
  FeatureServices& services = CurrentSettings(u"CalculateAutoScale");
  ValueId const effective = services.GetOptionFeature(Path({kEffectiveCol, kMediaCol, kSizeOption})).GetValue();
  ValueId const application = services.GetOptionFeature(Path({kApplicationCol, kMediaCol, kSizeOption})).GetValue();
  if (NotASize(effective.GetValueEnum()) || application.GetValueEnum() == kMixedSizes) return 100;
  PageSizeDictionary& dictionary = Required(u"CalculateAutoScale").GetPageSizeDictionary();
  PageSizeDictionaryEntry const& e = dictionary.GetPageSizeEntryRef(effective);
  PageSizeDictionaryEntry const& a = dictionary.GetPageSizeEntryRef(application);
  int const aW = Thousandths(a.GetWidth()), aL = Thousandths(a.GetLength());
  // A size with a side of zero (a form made at run time can have one) has no scale to fit.
  if (aW <= 0 || aL <= 0) return 100;
  std::int64_t const scale =
      std::min(Percent(Thousandths(e.GetWidth()), aW), Percent(Thousandths(e.GetLength()), aL));
  // A page far smaller or larger than the paper asks for a scale the device does not offer: the
  // nearest it offers.
  std::int64_t lower = std::numeric_limits<int>::min(), upper = std::numeric_limits<int>::max();
  if (std::unique_ptr<RangeCapability const> range = services.GetIntegerFeature(Path({kScale})).GetRangeCapabilities();
      range != nullptr && range->GetNumberOfValues() > 0) {
    RangeOfInteger const bounds = range->GetLargestAndSmallestRangeValues();
    lower = bounds.GetLowerBound();
    upper = std::max<std::int64_t>(lower, bounds.GetUpperBound());
  }
  return static_cast<int>(std::clamp(scale, lower, upper));
}

void MediaHandler::UpdateScaleToValue(FeatureIdWithContext const&) const {
  FeatureServices& services = CurrentSettings(u"UpdateScaleToValue");
  if (services.GetOptionFeature(Path({kFitToPage})).GetValue().GetValueEnum() != kAutoScale) return;
  LONG const effective = services.GetOptionFeature(Path({kEffectiveCol, kMediaCol, kSizeOption})).GetValue().GetValueEnum();
  LONG const application =
      services.GetOptionFeature(Path({kApplicationCol, kMediaCol, kSizeOption})).GetValue().GetValueEnum();
  if (NotASize(effective) || NotASize(application)) return;
  services.GetIntegerFeature(Path({kScale})).SetValue(CalculateAutoScale());
}

CXString MediaHandler::GetDefaultCustomPaperSizeName() const {
  PageSizeDictionary& dictionary = Required(u"GetDefaultCustomPaperSizeName").GetPageSizeDictionary();
  PageSizeDictionary::EntryRefs const sizes = dictionary.GetPageSizeEntryRefs(PSTE_USER_CUSTOM);
  // The stem is localized text: it is never a format, so a "%" in it stays a "%".
  CXString const stem = m_oStrings.LoadStringW(kCustomSizeNameStem);
  auto taken = [&sizes](CXString const& name) {
    return std::any_of(sizes.begin(), sizes.end(), [&name](PageSizeDictionaryEntry const* entry) {
      return !entry->IsFlaggedForDeletion() && entry->GetOverrideDisplayString().Compare(static_cast<LPCWSTR>(name)) == 0;
    });
  };
  // At most one number more than there are sizes can be taken.
  for (std::size_t n = 1;; ++n) {
    std::u16string const number = tlm::platform::Utf8ToUtf16(std::to_string(n));
    CXString candidate = stem + u" " + CXString(number.c_str());
    if (!taken(candidate) || n > sizes.size()) return candidate;
  }
}

void MediaHandler::ProcessPageSizeChange(FeatureIdWithContext const* changed, FeatureIdWithContext const* mediaSize,
                                         FeatureIdWithContext const* sizeOption) {
  FeatureServices& services = CurrentSettings(u"ProcessPageSizeChange");
  OptionFeatureRef option = services.GetOptionFeature(*sizeOption);
  ListOfFeaturesRef size = services.GetListOfFeatures(*mediaSize);
  DimensionFeatureRef x = services.GetDimensionFeature(Below(*mediaSize, kX));
  DimensionFeatureRef y = services.GetDimensionFeature(Below(*mediaSize, kY));

  ValueId value = V(kUnspecified);
  bool const hasValue = option.GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  Dimension width, length;
  bool const hasDims = size.IsSpecified() && x.IsSpecified() && y.IsSpecified() &&
                       x.GetValue(width, FeatureRef::UFAE_IGNORE_UNSUPPORTED) &&
                       y.GetValue(length, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  bool const usable = value.GetValueEnum() != kMixedSizes && value.GetValueEnum() != ValueId::kWildcardValue;

  std::vector<PageSize> candidates;
  if (changed == sizeOption || value.GetValueEnum() == kCustomEntry) {
    if (!hasValue || !usable) {
      if (hasDims) size.SetIsSpecified(false);
      return;
    }
    candidates.push_back(GetPageSize(value));
  } else if (changed == mediaSize) {
    PageSize const current = hasDims && hasValue && usable ? GetPageSize(value) : PageSize();
    if (current.IsValid() && current.GetWidth() == width && current.GetLength() == length) {
      // The dimensions are the selected size's own (as its own writes echo them): it stays,
      // supported or not, and no size is made for them.
      candidates.push_back(current);
    } else if (hasDims) {
      candidates = GetPageSizes(width, length, true, true);
    } else {
      if (hasValue && usable) {
        std::unique_ptr<OptionCapability const> capabilities = option.GetOptionCapabilities();
        if (capabilities != nullptr && capabilities->IsRequired())
          option.SetValue(V(kMixedSizes), true, false);
        else
          option.SetIsSpecified(false);
      }
      return;
    }
  } else {
    return;
  }

  if (candidates.size() > 1 && hasValue) {
    auto current = std::find_if(candidates.begin(), candidates.end(), [&value](PageSize const& p) {
      return p.GetValueId().GetValueEnum() == value.GetValueEnum();
    });
    if (current != candidates.end()) candidates = {*current};
  }
  if (candidates.size() > 1 && hasDims) {
    std::vector<PageSize> exact;
    for (PageSize const& p : candidates)
      if (p.GetWidth() == width && p.GetLength() == length) exact.push_back(p);
    if (!exact.empty()) candidates = exact;
  }
  if (candidates.size() > 1) {
    FeatureIdWithContext typePath(*sizeOption);
    typePath.SetSettingId(F(kMediaType));
    ValueId type = V(kUnspecified);
    services.GetOptionFeature(typePath).GetValue(type, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
    candidates = {GetBestMatchPageSize(width, length, type, false, &candidates)};
  }
  if (candidates.empty() || !candidates.front().IsValid()) return;

  PageSize const chosen = candidates.front();
  PageSizeDictionary& dictionary = Required(u"ProcessPageSizeChange").GetPageSizeDictionary();
  PageSizeDictionaryEntry const& entry = chosen.GetEntry();
  MassSetScope mass(services);
  option.SetValue(entry.GetValueId(), true, false);
  ICapabilitiesIntegrator& capabilities = Capabilities(u"ProcessPageSizeChange");
  FeatureIdWithContext const supportedPath = Path({kMediaCol, kSizeOption});
  std::vector<ValueId> supported;
  capabilities.GetSupportedValues(supportedPath, supported);
  LONG const chosenValue = entry.GetValueEnum();
  if (std::none_of(supported.begin(), supported.end(),
                   [chosenValue](ValueId const& v) { return v.GetValueEnum() == chosenValue; })) {
    if (entry.GetType() == PSTE_STANDARD || entry.GetType() == PSTE_ENVELOPE) {
      // An unsupported standard size lives on as a custom one, with a paper id of its own.
      dictionary.SetPageSizeType(entry, PSTE_STANDARD_TURNED_CUSTOM);
      dictionary.SetMsId(entry, PageSizeDictionary::GetCustomSizeMsId(chosen.GetDisplayString()));
    }
    // Added to what the capability holds: the list read can be empty (the option itself not
    // offered), and replacing the capability by it lost the values it held, Mixed_Sizes among them.
    if (entry.GetType() == PSTE_STANDARD_TURNED_CUSTOM) capabilities.SetSupportedValues(supportedPath, {entry.GetValueId()}, true);
  }
  size.SetIsSpecified(true);
  x.SetValue(entry.GetWidth());
  y.SetValue(entry.GetLength());
  mass.End();
}

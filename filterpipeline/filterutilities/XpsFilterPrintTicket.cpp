// XpsFilterPrintTicket: the getters over the Print Schema tickets and the driver's settings in
// their DEVMODE, with the defaults a ticket without the feature gets.
#include "XpsFilterPrintTicket.h"

#include <iterator>
#include <string_view>

#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesValue.h"
#include "TicketDocResult.h"
#include "tlmwin/ccombstr.h"

namespace {

using namespace PrintSchema;

/// The option names whose position is the answer.
constexpr const WCHAR* kDuplexOptions[] = {u"OneSided", u"TwoSidedLongEdge", u"TwoSidedShortEdge"};
// GetOrientation casts the position straight to EOrientationOption, so the order here has to agree
// with that enum.
constexpr const WCHAR* kOrientationOptions[] = {u"Landscape", u"Portrait", u"ReverseLandscape", u"ReversePortrait"};

// The driver's features and values the layout answers are read from.
constexpr LONG kFitToPageFeature = 219, kNoScaleValue = 7261;
constexpr LONG kScaleFeature = 160;
constexpr LONG kAnchorFeature = 161, kDefaultAnchorValue = 7467;
constexpr LONG kHonorOutputSizeFeature = 751, kHonorOutputSizeValue = 9685;
// kNoValue is also passed to OptionOf as a fallback, so an absent feature and a stored 5001 read
// alike.
constexpr LONG kMediaSizeFeature = 168, kMixedSizesValue = 6732, kNoValue = 5001;
constexpr LONG kRotationFeature = 88;
constexpr LONG kPageLayoutFeature = 215, kOneUpValue = 7240;
constexpr LONG kLayoutOutlinesFeature = 217, kMarginsFeature = 311;
constexpr LONG kBookletOrderFeature = 51, kRightHandFoldValue = 5461;

/// The anchor of each anchor-point value, 7460 first.
constexpr LONG kAnchors[] = {7, 4, 1, 8, 5, 2, 6, 3, 0};
/// The pages per sheet of each page-layout value, 7241 first.
constexpr LONG kPagesPerSheet[] = {2, 4, 6, 9, 16};

// The position of `option` in `table`; -1 when it is not there.
template <std::size_t N>
int PositionOf(BSTR option, const WCHAR* const (&table)[N]) {
  // The comparison is exact, case included: in kOrientationOptions "Portrait" gives 1 and
  // "portrait" gives -1.
  const std::u16string_view text = option ? std::u16string_view(option, SysStringLen(option)) : u"";
  for (std::size_t i = 0; i < N; ++i)
    if (text == table[i]) return static_cast<int>(i);
  return -1;
}

}  // namespace

// The common path of the getters: `read` fills the value and returns a result, and both are cached
// under the ticket change count. `found` and `status` are worked out again on every call from the
// cached result, so a cached answer reports the same way as a fresh one.
template <class T, class Read>
T XpsFilterPrintTicket::Answer(Cached<T>& cache, Read read, bool* found, HRESULT* status, int line) {
  if (cache.readAt != GetChangeCount()) {
    ++m_ticketReads;
    // `read` works on a copy. If it throws, the cached value, result and count stay as they were,
    // and the next call reads again.
    T value = cache.value;
    cache.result = read(value);
    cache.value = value;
    cache.readAt = GetChangeCount();
  }
  bool foundHere = false;
  const HRESULT answer = DoStandardStatusReturnProcessing(cache.result, &foundHere, status);
  if (found) *found = foundHere;
  // By now the cache is filled, so with unchanged tickets a failed read is not repeated; its
  // stored result is processed again instead.
  if (FAILED(answer)) RaiseTicketDocResult(answer, u"XpsFilterPrintTicket", line);
  return cache.value;
}

// Looks up the feature's record and unwraps it in two steps, option value and then value id. A
// missing record, a value of another type or an option that holds something else gives `fallback`,
// so the caller cannot tell these cases apart.
LONG XpsFilterPrintTicket::OptionOf(LONG feature, LONG fallback) {
  AttributeBytes const* record = GetAttributeBytesIndexedListRef().GetAttributeBytesPtr(AttributeBytesFeatureId(feature));
  if (!record) return fallback;
  auto const* option = dynamic_cast<AttributeBytesOptionValue const*>(&record->GetAttributeBytesValue());
  auto const* value = option ? dynamic_cast<AttributeBytesValueId const*>(&option->GetValue()) : nullptr;
  return value ? value->GetValueId() : fallback;
}

// The counterpart of OptionOf for numbers: a record that holds an option instead of an integer
// gives `fallback`.
LONG XpsFilterPrintTicket::IntegerOf(LONG feature, LONG fallback) {
  AttributeBytes const* record = GetAttributeBytesIndexedListRef().GetAttributeBytesPtr(AttributeBytesFeatureId(feature));
  if (!record) return fallback;
  auto const* integer = dynamic_cast<AttributeBytesIntegerValue const*>(&record->GetAttributeBytesValue());
  return integer ? integer->GetValue() : fallback;
}

JobDuplexAllDocumentsContiguously::EDuplexOption XpsFilterPrintTicket::GetDuplex(bool* found, HRESULT* status) {
  return Answer(
      m_duplex,
      [&](JobDuplexAllDocumentsContiguously::EDuplexOption& value) {
        CComBSTR option;
        const HRESULT hr = XpsFilterGetFeatureOption(u"JobDuplexAllDocumentsContiguously", &option, nullptr);
        // "TwoSidedShortEdge" gives 2. A failed read or an unlisted name gives 0, the position of
        // "OneSided", while the result of the read is still returned as it was.
        const int position = SUCCEEDED(hr) ? PositionOf(option, kDuplexOptions) : -1;
        value = static_cast<JobDuplexAllDocumentsContiguously::EDuplexOption>(position < 0 ? 0 : position);
        return hr;
      },
      found, status, 99);
}

PageOrientation::EOrientationOption XpsFilterPrintTicket::GetOrientation(bool* found, HRESULT* status) {
  return Answer(
      m_orientation,
      [&](PageOrientation::EOrientationOption& value) {
        CComBSTR option;
        const HRESULT hr = XpsFilterGetFeatureOption(u"PageOrientation", &option, nullptr);
        const int position = SUCCEEDED(hr) ? PositionOf(option, kOrientationOptions) : -1;
        // The default has to be named here, because position 0 would mean Landscape.
        value = static_cast<PageOrientation::EOrientationOption>(position < 0 ? PageOrientation::Portrait : position);
        return hr;
      },
      found, status, __LINE__);
}

PageMediaSize::PageMediaSizeData XpsFilterPrintTicket::GetPageMediaSize(bool* found, HRESULT* status) {
  return Answer(
      m_mediaSize,
      [&](PageMediaSize::PageMediaSizeData& value) {
        // `value` arrives holding the answer for the previous ticket, so it is cleared first;
        // otherwise an old size would survive a failed read.
        value = PageMediaSize::PageMediaSizeData{};
        if (!HasAttributeBytes()) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        int width = 0;
        HRESULT hr = XpsFilterGetScoredPropertyValue(u"PageMediaSize", u"MediaSizeWidth", &width);
        if (FAILED(hr)) return hr;
        int height = 0;
        hr = XpsFilterGetScoredPropertyValue(u"PageMediaSize", u"MediaSizeHeight", &height);
        if (FAILED(hr)) return hr;
        // Both sides are set only after both reads succeeded, so a failure never leaves a width
        // without its height.
        value.width = width;
        value.height = height;
        return S_OK;
      },
      found, status, __LINE__);
}

PageScaling::PageScalingData XpsFilterPrintTicket::GetPageScaling(bool* found, HRESULT* status) {
  return Answer(
      m_scaling,
      [&](PageScaling::PageScalingData& value) {
        value = PageScaling::PageScalingData{};
        if (!HasAttributeBytes()) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        value.fitValue = OptionOf(kFitToPageFeature, kNoScaleValue);
        // An absent feature falls back to 7261 and so counts as not scaled; the scale read next is
        // then not used here, and both scale fields keep their defaults.
        value.scaled = value.fitValue != kNoScaleValue;
        const LONG scale = IntegerOf(kScaleFeature, 100);
        if (value.scaled) value.scaleWidth = value.scaleHeight = scale;
        const LONG anchor = OptionOf(kAnchorFeature, kDefaultAnchorValue);
        // The table covers 7460 to 7468. The fallback 7467 is entry 7 and gives 3, while a value
        // outside the range gives 7, the same as 7460.
        value.anchor = anchor >= 7460 && anchor <= 7468 ? kAnchors[anchor - 7460] : 7;
        if (OptionOf(kHonorOutputSizeFeature, kNoValue) == kHonorOutputSizeValue) {
          const LONG size = OptionOf(kMediaSizeFeature, kNoValue);
          // In this case the scale applies even when the fit feature says no scaling; `scaled`
          // keeps the answer set above.
          if (size == kMixedSizesValue || size == kNoValue) {
            value.scaleWidth = value.scaleHeight = scale;
            value.scalingKind = 5;
          }
        }
        value.rotationValue = OptionOf(kRotationFeature, 5600);
        return S_OK;
      },
      found, status, __LINE__);
}

NUp::NUpData XpsFilterPrintTicket::GetNUp(bool* found, HRESULT* status) {
  return Answer(
      m_nup,
      [&](NUp::NUpData& value) {
        value = NUp::NUpData{};
        if (!HasAttributeBytes()) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        const LONG layout = OptionOf(kPageLayoutFeature, kOneUpValue);
        // 7243 is entry 2 and gives 6 pages. One-up (7240) and values outside the table leave the
        // default of NUpData in place.
        if (layout >= 7241 && layout <= 7245) value.pagesPerSheet = kPagesPerSheet[layout - 7241];
        value.outlinesValue = OptionOf(kLayoutOutlinesFeature, 7611);
        value.marginsValue = OptionOf(kMarginsFeature, 8010);
        return S_OK;
      },
      found, status, __LINE__);
}

Binding::BindingData XpsFilterPrintTicket::GetBookletBinding(bool* found, HRESULT* status) {
  return Answer(
      m_binding,
      [&](Binding::BindingData& value) {
        value = Binding::BindingData{};
        if (!HasAttributeBytes()) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        // An absent feature falls back to kNoValue and so gives 2, like every value other than
        // 5461.
        value.bindingKind = OptionOf(kBookletOrderFeature, kNoValue) == kRightHandFoldValue ? 3 : 2;
        return S_OK;
      },
      found, status, __LINE__);
}

OutputPaperSize::OutputPaperSizeData XpsFilterPrintTicket::GetOutputPaperSize(bool* found, HRESULT* status) {
  return Answer(
      m_outputSize,
      [&](OutputPaperSize::OutputPaperSizeData& value) {
        value = OutputPaperSize::OutputPaperSizeData{};
        if (!HasAttributeBytes()) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        // Without this setting the cleared data is returned with S_OK, so the call succeeds and
        // carries only defaults.
        if (OptionOf(kHonorOutputSizeFeature, kNoValue) == kHonorOutputSizeValue) {
          value.paperSizeValue = OptionOf(kMediaSizeFeature, kNoValue);
          // True also when the media size feature is absent, because the fallback is the same
          // kNoValue.
          value.isWildcardSize = value.paperSizeValue == kNoValue;
        }
        return S_OK;
      },
      found, status, __LINE__);
}

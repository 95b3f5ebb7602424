// The LAN-fax feature's cover-sheet watermark in the settings: the list events of the watermark
// dialog, the selection and its watermark type, the preview, and the cover-sheet media sizes.
#include <cstdint>

#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "ICapabilitiesIntegrator.h"
#include "IntegerFeatureRef.h"
#include "LanFaxRecords.h"
#include "LanFaxVerticalFeature.h"
#include "ListOfFeaturesRef.h"
#include "OptionFeatureRef.h"
#include "SourceDataIntegratorInterfaces.h"
#include "TalmoException.h"
#include "ValueId.h"
#include "WatermarkDraw.h"
#include "WatermarkStore.h"

namespace {

using namespace DataModelIds;

constexpr LONG kFaxOut = 332, kCoversheetCol = 363, kWatermarkType = 373, kMediaSize = 374,
               kMediaWidth = 375, kMediaHeight = 376;
constexpr LONG kTypeNone = 7200, kTypeBitmap = 7201, kTypeText = 7202;
constexpr LONG kLetter = 6430;
/// The preview's pages, in tenths of a millimetre: Letter, and A4 for every other size.
constexpr SIZE kLetterPage{2159, 2794}, kA4Page{2100, 2970};
/// The watermark position travels in the low 16 bits of a list event's parameter.
constexpr std::uintptr_t kPositionMask = 0xFFFF;

FeatureIdWithContext CoverSheet(LONG member) {
  FeatureIdWithContext path(FeatureId(static_cast<tagFeatureEnum>(kFaxOut)));
  path.PushSetting(FeatureId(static_cast<tagFeatureEnum>(kCoversheetCol)));
  path.PushSetting(FeatureId(static_cast<tagFeatureEnum>(member)));
  return path;
}

ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

}  // namespace

int LanFaxVerticalFeature::GetWatermarkPosition(LONG value) {
  if (value == kUnspecifiedValue) return -1;
  CXString const keyword = V(value).GetValueName();
  if (keyword.IsEmpty() || keyword.GetLength() > 9) return -1;
  int position = 0;
  for (int i = 0; i < keyword.GetLength(); ++i) {
    if (keyword[i] < u'0' || keyword[i] > u'9') return -1;
    position = position * 10 + (keyword[i] - u'0');
  }
  return position;
}

void LanFaxVerticalFeature::SelectCoversheetWatermark(LONG value) {
  if (m_pServices) SetCoversheetWatermarkValue(nullptr, value);
}

void LanFaxVerticalFeature::SetCoversheetWatermarkType(ListOfFeaturesRef& settings, LONG value) {
  int const position = GetWatermarkPosition(value);
  LONG type = kTypeNone;
  if (position > 0) {
    XWMTYPE_ENUM const kind = xWmGetType(GetFaxWatermarkIniPath(), position);
    if (kind == 1) type = kTypeBitmap;
    else if (kind == 2) type = kTypeText;
  }
  settings.GetOptionFeature(CoverSheet(kWatermarkType)).SetValue(V(type), true, false);
}

void LanFaxVerticalFeature::UpdateCoversheetMediaDimensions(ListOfFeaturesRef& settings) {
  MediaHandler const* media = nullptr;
  if (m_pServices) media = &m_pServices->GetMediaHandlerRef();
  else if (m_pIntegratorInterfaces) media = &m_pIntegratorInterfaces->GetMediaHandler();
  if (!media) return;
  CoverSheetMediaSize const size = GetCoverSheetMediaSize(settings, *media);
  settings.GetIntegerFeature(CoverSheet(kMediaWidth)).SetValue(size.width);
  settings.GetIntegerFeature(CoverSheet(kMediaHeight)).SetValue(size.length);
}

// A watermark chosen in the dialog: its type follows it; one that is no longer in the fax
// watermark file (deleted in another dialog, say) gives way to no watermark.
void LanFaxVerticalFeature::CoversheetWatermarkChanged() {
  ListOfFeaturesRef current = m_pServices->GetFeatures();
  if (!current.GetListOfFeatures(FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(kFaxOut)))).IsSpecified())
    return;
  LONG const value = GetCoversheetWatermarkValue();
  if (CoversheetWatermarkExists(GetWatermarkPosition(value))) SetCoversheetWatermarkType(current, value);
  else SetCoversheetWatermarkValue(&current, GetNoWatermarkValue());
}

void LanFaxVerticalFeature::CoversheetMediaSizeChanged() {
  ListOfFeaturesRef current = m_pServices->GetFeatures();
  UpdateCoversheetMediaDimensions(current);
}

void LanFaxVerticalFeature::UpdateCoversheetWatermarkList(bool rebuild, void* parameter) {
  int const position = static_cast<int>(reinterpret_cast<std::uintptr_t>(parameter) & kPositionMask);
  if (position == 0) return;
  try {
    SelectCoversheetWatermark(RefreshCoversheetWatermarkValues(!rebuild, true, position));
  } catch (TalmoException const&) {
    // A list that cannot be changed keeps what it offered.
  }
}

void LanFaxVerticalFeature::DrawCoversheetWatermarkPreview(void* parameter) {
  auto const* preview = static_cast<CoversheetWatermarkPreview const*>(parameter);
  if (!preview || !m_pServices) return;
  try {
    OptionFeatureRef const size = m_pServices->GetOptionFeature(CoverSheet(kMediaSize));
    ValueId media;
    if (!size.GetValue(media, FeatureRef::UFAE_IGNORE_UNSUPPORTED) || media.GetValueEnum() == kUnspecifiedValue)
      media = size.GetDefaultValue();
    SIZE const page = media.GetValueEnum() == kLetter ? kLetterPage : kA4Page;
    CXString const ini = GetFaxWatermarkIniPath();
    xWmDrawPreview(preview->dc, m_printer, &preview->rect, page, nullptr,
                   GetWatermarkPosition(GetCoversheetWatermarkValue()), m_previewColourFlags, ini);
  } catch (TalmoException const&) {
    // Without the settings there is nothing to draw.
  }
}

// The job information for an XPS driver's rendering side: the job's watermark and fax settings
// read from its attribute list and turned into the tagged, escaped texts of items 37 to 39.
#include "JobInformationItems.h"

#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "WatermarkIni.h"
#include "WatermarkJobText.h"
#include "WatermarkVerticalFeature.h"

namespace {

// Features of the job and of its fax collections.
constexpr LONG kJobType = 36, kWatermark = 155;
constexpr LONG kFaxOut = 332, kRecipientInfo = 335, kSenderInfo = 336, kCoverSheetCol = 363, kCsText = 364,
               kCsWatermark = 365, kCsName = 366, kCsOrganization = 367, kCsVoice = 368, kCsFax = 369,
               kCsEmail = 370, kCsDrawMode = 372, kCsWidth = 375, kCsLength = 376;
/// The value the dictionaries give an option nobody set.
constexpr LONG kUnspecified = 5001;

AttributeBytesFeatureId A(LONG feature) { return AttributeBytesFeatureId(feature); }

/// The number of the watermark an option names: its keyword, or the name of its value.
int NumberOfOption(AttributeBytesIndexedList const& list, LONG feature, JobInformationItems::ValueName valueName) {
  bool specified = false;
  CXString keyword;
  LONG const value = list.GetOptionValueOrNewId(A(feature), keyword, &specified);
  if (!specified) return 0;
  if (keyword.IsEmpty() && value != kUnspecified && valueName) keyword = valueName(value);
  int const number = WatermarkVerticalFeature::WatermarkNumber(keyword);
  return number > 0 ? number : 0;
}

}  // namespace

JobInformationItems::Settings JobInformationItems::ReadSettings(AttributeBytesIndexedList const& list,
                                                                ValueName valueName) {
  Settings s;
  bool specified = false;
  s.jobType = list.GetOptionValue(A(kJobType), &specified);
  if (!specified) s.jobType = 0;
  s.watermarkNumber = NumberOfOption(list, kWatermark, valueName);

  AttributeBytesIndexedList faxOut;
  if (!list.GetCollection(A(kFaxOut), faxOut)) return s;
  s.fax.recipientOption = faxOut.GetOptionValue(A(kRecipientInfo), &specified);
  s.fax.senderOption = faxOut.GetOptionValue(A(kSenderInfo), &specified);
  AttributeBytesIndexedList cover;
  if (!faxOut.GetCollection(A(kCoverSheetCol), cover)) return s;
  s.fax.paperWidthMicrons = cover.GetIntegerValue(A(kCsWidth), &specified);
  s.fax.paperHeightMicrons = cover.GetIntegerValue(A(kCsLength), &specified);
  s.fax.name = cover.GetStringValue(A(kCsName), &specified);
  s.fax.email = cover.GetStringValue(A(kCsEmail), &specified);
  s.fax.organization = cover.GetStringValue(A(kCsOrganization), &specified);
  s.fax.faxNumber = cover.GetStringValue(A(kCsFax), &specified);
  s.fax.voiceNumber = cover.GetStringValue(A(kCsVoice), &specified);
  s.fax.recipientText = cover.GetStringValue(A(kCsText), &specified);
  s.coverSheetWatermarkNumber = NumberOfOption(cover, kCsWatermark, valueName);
  LONG const drawMode = cover.GetOptionValue(A(kCsDrawMode), &specified);
  s.coverSheetDrawMode = specified ? drawMode : kDefaultDrawMode;
  return s;
}

std::vector<std::pair<int, CXString>> JobInformationItems::Build(Settings const& settings, WatermarkIni const& watermarks,
                                                                 WatermarkIni const* faxWatermarks) {
  std::vector<std::pair<int, CXString>> items;
  if (settings.watermarkNumber > 0)
    items.emplace_back(kWatermarkItem,
                       WatermarkJobText::BuildWatermarkItem(watermarks, settings.watermarkNumber, kWatermarkItem, 0));
  if (settings.jobType != kFaxJobType) return items;
  if (settings.coverSheetWatermarkNumber > 0 && faxWatermarks)
    items.emplace_back(kCoverSheetWatermarkItem,
                       WatermarkJobText::BuildWatermarkItem(*faxWatermarks, settings.coverSheetWatermarkNumber,
                                                            kCoverSheetWatermarkItem, settings.coverSheetDrawMode));
  items.emplace_back(kFaxJobItem, LanFaxJobDescription::Build(settings.fax));
  return items;
}

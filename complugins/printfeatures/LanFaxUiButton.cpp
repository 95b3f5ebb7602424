// The LAN-fax feature's answers to the settings dialogs' buttons: OK writes the fax data file of
// a fax job; the cover-sheet watermark's remove button deletes the selected watermark after
// asking the user.
#include <exception>
#include <new>

#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "LanFaxVerticalFeature.h"
#include "ListOfFeaturesRef.h"
#include "OptionFeatureRef.h"
#include "TalmoException.h"
#include "TalmoUtilities.h"
#include "TextResourceLoader.h"
#include "ValueId.h"
#include "WatermarkStore.h"
#include "tlmwin/ui.h"

namespace {

using namespace DataModelIds;

constexpr char16_t kSourceFile[] = u"complugins\\lanfaxverticalfeature";
constexpr LONG kFax = 7894;
constexpr int kOkButton = 0, kRemoveWatermarkButton = 5;
/// The question before a deletion, its caption, and the two parts of the failure's caption.
constexpr ULONGLONG kDeleteQuestion = 708, kDeleteCaption = 709, kFailureCaption = 714, kFailureReason = 715;

FeatureIdWithContext CoversheetWatermark() {
  FeatureIdWithContext path(FeatureId(static_cast<tagFeatureEnum>(332)));
  path.PushSetting(FeatureId(static_cast<tagFeatureEnum>(363)));
  path.PushSetting(FeatureId(static_cast<tagFeatureEnum>(365)));
  return path;
}

}  // namespace

void LanFaxVerticalFeature::OnUiButton(int button) {
  try {
    if (button == kOkButton) {
      if (m_jobType == kFax) WriteDataFile();
    } else if (button == kRemoveWatermarkButton) {
      DeleteSelectedWatermark();
    }
  } catch (std::bad_alloc const& failure) {
    TalmoException::DisplayExceptionMessage(false, false, &failure, CXString(kSourceFile), __LINE__,
                                            CXString(u"LanFaxVerticalFeature::OnUiButton"), nullptr, m_ownerWindow,
                                            CXString(), CXString());
  } catch (std::exception const& failure) {
    TalmoException::DisplayExceptionMessage(false, false, &failure, CXString(kSourceFile), __LINE__,
                                            CXString(u"LanFaxVerticalFeature::OnUiButton"), nullptr, m_ownerWindow,
                                            CXString(), CXString());
  }
}

void LanFaxVerticalFeature::DeleteSelectedWatermark() {
  CXString const question = TextResourceLoader::LoadStringW(kDeleteQuestion);
  if (::MessageBoxW(m_ownerWindow, question, TextResourceLoader::LoadStringW(kDeleteCaption),
                    MB_ICONWARNING | MB_YESNO) != IDYES)
    return;
  LONG const value = GetCoversheetWatermarkValue();
  if (value == kUnspecifiedValue) return;
  int const position = GetWatermarkPosition(value);
  if (position <= 0) return;
  if (xWmDelete(GetFaxWatermarkIniPath(), position)) {
    RefreshCoversheetWatermarkValues(false, true, 0);
    SetCoversheetWatermarkValue(nullptr, m_noWatermarkValue);
    return;
  }
  CXString const caption = TalmoUtilities::SafeFormatString(
      u"%s\r%s", static_cast<LPCWSTR>(TextResourceLoader::LoadStringW(kFailureCaption)),
      static_cast<LPCWSTR>(TextResourceLoader::LoadStringW(kFailureReason)));
  ::MessageBoxW(m_ownerWindow, question, caption, MB_ICONERROR);
}

LONG LanFaxVerticalFeature::GetCoversheetWatermarkValue() {
  if (!m_pServices) return kUnspecifiedValue;
  ValueId value;
  if (!m_pServices->GetOptionFeature(CoversheetWatermark()).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED))
    return kUnspecifiedValue;
  return value.GetValueEnum();
}

void LanFaxVerticalFeature::SetCoversheetWatermarkValue(ListOfFeaturesRef* settings, LONG value) {
  if (!settings && !m_pServices) return;
  OptionFeatureRef feature = settings ? settings->GetOptionFeature(CoversheetWatermark())
                                      : m_pServices->GetOptionFeature(CoversheetWatermark());
  feature.SetIsSpecified(false);
  feature.SetValue(ValueId(static_cast<tagValueEnum>(value)), true, false);
}

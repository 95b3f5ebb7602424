// PasscodeSource: the limits of the two passcode features, from the data model's string
// capabilities or the workflow object's DEVMODE items, with the defaults that apply without them.
#include "PasscodeSource.h"

#include <memory>

#include "BytesFeatureRef.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "StringCapability.h"
#include "WorkflowBase.h"

namespace {

constexpr LONG kJobPassword = 638;        // the secure-print passcode, at the top
constexpr LONG kJobPasswordAlias = 2055;  // asked for as 638
constexpr LONG kSavePassword = 640;       // the saved-job passcode, in 202 / 203
constexpr LONG kSavePasswordAlias = 2318;  // asked for as 640
constexpr LONG kJobSaveDisposition = 202;
constexpr LONG kSaveInfo = 203;
constexpr int kMaxDevmodeText = 256;

enum class Kind { SecurePrint, SavedJob, Other };

Kind KindOf(LONG feature) {
  if (feature == kJobPassword || feature == kJobPasswordAlias) return Kind::SecurePrint;
  if (feature == kSavePassword || feature == kSavePasswordAlias) return Kind::SavedJob;
  return Kind::Other;
}

FeatureId F(LONG feature) { return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)); }

// The passcode feature at its place in the settings.
FeatureIdWithContext PathOf(Kind kind) {
  if (kind == Kind::SecurePrint) return FeatureIdWithContext(F(kJobPassword));
  FeatureIdWithContext path(F(kJobSaveDisposition));
  path.PushFeature(F(kSaveInfo), ListOfValuesItemId(0));
  path.PushFeature(F(kSavePassword));
  return path;
}

}  // namespace

bool PasscodeSource::Ask(LONG feature, Limit limit, int& number, CXString& text) const {
  Kind const kind = KindOf(feature);
  // Defaults: digits only, up to 12 (secure print) or 20 (saved job) characters.
  number = limit == Limit::Minimum ? 0 : (kind == Kind::SavedJob ? 20 : 12);
  text = kind == Kind::Other ? CXString() : CXString(u"0123456789");
  if (kind == Kind::Other) return false;

  if (m_pServices) {
    FeatureIdWithContext const path = PathOf(kind);
    if (!m_pServices->IsFeatureSupported(path, true)) return false;
    std::unique_ptr<StringCapability const> capability = m_pServices->GetBytesFeature(path).GetStringCapabilities();
    if (!capability) return false;
    if (limit == Limit::Minimum) number = capability->GetMinCharacters();
    if (limit == Limit::Maximum) number = capability->GetMaxCharacters();
    if (limit == Limit::Characters) text = capability->GetSupportedCharacters();
    return true;
  }
  if (!m_pWorkflow) return false;
  // The workflow's DEVMODE items: 2 to 4 for the secure-print passcode, 5 to 7 for the saved job.
  int const item = (kind == Kind::SecurePrint ? 2 : 5) + static_cast<int>(limit);
  if (limit == Limit::Characters) {
    WCHAR buffer[kMaxDevmodeText] = {};
    if (!m_pWorkflow->GetStringValueFromDevmode(nullptr, item, buffer, kMaxDevmodeText)) return false;
    buffer[kMaxDevmodeText - 1] = u'\0';
    text = CXString(buffer);
    return true;
  }
  LONG value = 0;
  if (!m_pWorkflow->GetIntegerValueFromDevmode(nullptr, item, value)) return false;
  number = static_cast<int>(value);
  return true;
}

int PasscodeSource::GetMinimumLength(LONG feature, bool& applies) const {
  int number = 0;
  CXString text;
  applies = Ask(feature, Limit::Minimum, number, text);
  return number;
}

int PasscodeSource::GetMaximumLength(LONG feature, bool& applies) const {
  int number = 0;
  CXString text;
  applies = Ask(feature, Limit::Maximum, number, text);
  return number;
}

CXString PasscodeSource::GetSupportedCharacters(LONG feature, bool& applies) const {
  int number = 0;
  CXString text;
  applies = Ask(feature, Limit::Characters, number, text);
  return text;
}

bool PasscodeSource::IsPasscodeValid(LONG feature, CXString const& text) const {
  bool applies = false;
  int const minimum = GetMinimumLength(feature, applies);
  if (applies && text.GetLength() < minimum) return false;
  int const maximum = GetMaximumLength(feature, applies);
  if (applies && text.GetLength() > maximum) return false;
  CXString const allowed = GetSupportedCharacters(feature, applies);
  if (!applies) return true;
  for (int i = 0; i < text.GetLength(); ++i)
    if (allowed.Find(text[i]) < 0) return false;
  return true;
}

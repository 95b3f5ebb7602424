// AdvSecurePrintVerticalFeature: the job's passcode at the start of a job, from the user's store
// or from the passcode dialog.
#include "AdvSecurePrintVerticalFeature.h"

#include <cstddef>

#include "AttributeBytesId.h"
#include "BooleanFeatureRef.h"
#include "ByteBuffer.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "OptionFeatureRef.h"
#include "PasscodeSource.h"
#include "PrintTimeDialogs.h"
#include "VirtualizedPDevJobDataMgr.h"
#include "WorkflowBase.h"
#include "XDevmode.h"

namespace {

constexpr LONG kJobType = 36, kSecurePrintOnly = 486, kAskEveryJob = 645;
/// "tlmd-device-secure-print-only" on.
constexpr LONG kSecurePrintOnlyOn = 8620;
/// The device context's item that marks a job the driver made itself.
constexpr std::int32_t kOwnJobItem = 11;
/// "job-password": the secure-print passcode.
constexpr LONG kJobPassword = 638;
/// The most characters a job's passcode may have on its way to the rendering side.
constexpr int kLongestPasscode = 256;

FeatureIdWithContext Path(LONG feature) {
  return FeatureIdWithContext(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)));
}

/// The job type the DEVMODE's attributes hold; 0 when none.
LONG JobTypeOf(DEVMODEW const* devmode) {
  if (!devmode || devmode->dmSize < offsetof(DEVMODEW, dmFormName) || devmode->dmSize > sizeof(DEVMODEW)) return 0;
  // A copy: attaching reads the private part in place.
  auto const* bytes = reinterpret_cast<BYTE const*>(devmode);
  ByteBuffer copy;
  copy.assign(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
  XDevmode part;
  if (!part.AttachDevmode(reinterpret_cast<DEVMODEW*>(copy.data())) || part.IsAttributeBytesListEmpty()) return 0;
  bool specified = false;
  LONG const type = part.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(kJobType), &specified);
  return specified ? type : 0;
}

/// Whether `characters` hold anything but digits: the passcode then takes letters as well.
bool TakesLetters(CXString const& characters) {
  for (int i = 0; i < characters.GetLength(); ++i)
    if (characters[i] < u'0' || characters[i] > u'9') return true;
  return false;
}

}  // namespace

void AdvSecurePrintVerticalFeature::FillPasscodeLimits(SecurePrintPasscodeValues& values) const {
  // The data model's settings while it lives; else the workflow object asked for the printer.
  PasscodeSource const source =
      m_pServices ? PasscodeSource(m_pServices) : PasscodeSource(static_cast<WorkflowBase*>(m_workflow), m_printer);
  bool applies = false;
  int const minimum = source.GetMinimumLength(kJobPassword, applies);
  int const maximum = source.GetMaximumLength(kJobPassword, applies);
  CXString const characters = source.GetSupportedCharacters(kJobPassword, applies);
  // Lengths the dialog can hold: never below none, never beyond what the job can carry, and a
  // maximum no shorter than the minimum.
  values.minimumLength = minimum < 0 ? 0 : (minimum > kLongestPasscode ? kLongestPasscode : minimum);
  values.maximumLength = maximum < values.minimumLength ? values.minimumLength
                                                        : (maximum > kLongestPasscode ? kLongestPasscode : maximum);
  values.allowedCharacters = applies ? characters : CXString();
  values.lettersAllowed = applies && TakesLetters(characters);
}

SecurePrintJobSettings AdvSecurePrintVerticalFeature::ReadJobSettings(DEVMODEW const* devmode) const {
  SecurePrintJobSettings settings;
  settings.jobType = JobTypeOf(devmode);
  if (!m_pServices) return settings;
  ValueId only;
  if (m_pServices->GetOptionFeature(Path(kSecurePrintOnly)).GetValue(only, FeatureRef::UFAE_IGNORE_UNSUPPORTED))
    settings.securePrintOnly = only.GetValueEnum() == kSecurePrintOnlyOn;
  bool ask = false;
  if (m_pServices->GetBooleanFeature(Path(kAskEveryJob)).GetValue(ask, FeatureRef::UFAE_IGNORE_UNSUPPORTED))
    settings.askEveryJob = ask;
  return settings;
}

bool AdvSecurePrintVerticalFeature::DoJobStartCheck(HDC dc, DEVMODEW const* devmode, CXString const& storedPasscode,
                                                    CXString const& userName) {
  m_jobPasscode.Empty();
  if (dc) {
    DWORD own = 0;
    if (VirtualizedPDevJobDataMgr(dc, m_printer).GetJobDataInt(kOwnJobItem, own) && own != 0) return true;
  }
  SecurePrintJobSettings const settings = ReadJobSettings(devmode);
  if (!IsPasscodeJob(settings)) return true;
  if (!settings.askEveryJob && !storedPasscode.IsEmpty()) {
    m_jobPasscode = storedPasscode;
    return true;
  }
  SecurePrintPasscodeValues values;
  values.passcode = storedPasscode;
  values.userName = userName;
  values.securePrintJob = settings.jobType == kSecurePrintJob;
  FillPasscodeLimits(values);
  if (!ShowPasscodeDialog(values)) return false;
  m_jobPasscode = values.passcode;
  return true;
}

bool AdvSecurePrintVerticalFeature::ShowPasscodeDialog(SecurePrintPasscodeValues& values) {
  return ShowSecurePrintPasscodeDialog(nullptr, values);
}

// The LAN-fax part of a job's start: the recipients dialog decided, a job without recipients
// refused with a warning, and the fax feature's job start, abort and notes for the job's
// description.
#include "LanFaxJobStart.h"

#include <cstdint>

#include "LanFaxVerticalFeature.h"
#include "TextResourceLoader.h"
#include "tlmwin/files.h"
#include "tlmwin/ui.h"

namespace {

/// The warning tone before the box: frequency and length.
constexpr DWORD kWarningToneHz = 800, kWarningToneMs = 200;

/// A printer device context; the XPS path's -1 stands for the printer and has none.
bool IsDeviceContext(HDC dc) { return dc && dc != reinterpret_cast<HDC>(static_cast<std::intptr_t>(-1)); }

}  // namespace

LanFaxJobStart::DialogKind LanFaxJobStart::DialogWanted(HDC dc, DEVMODEW const* devmode) {
  if (!IsDeviceContext(dc) || !devmode) return kNoDialog;
  bool hasRecipients = false;
  if (!fax_.IsFaxJob(dc, devmode, hasRecipients)) return kNoDialog;
  return hasRecipients ? kNoDialog : kDialog;
}

bool LanFaxJobStart::RecipientsReady(DialogKind wanted, bool interactive, HWND owner) {
  if (wanted == kNoDialog) return true;
  if (!interactive) return false;
  if (fax_.CheckForRecipients()) return true;
  // Without the printer's own texts the maker's English ones tell the user why.
  if (!TextResourceLoader::Initialize(fax_.GetPrinter(), false)) TextResourceLoader::InitializeEnglishFromCurrentModulePath();
  ::Beep(kWarningToneHz, kWarningToneMs);
  ::MessageBoxW(owner, TextResourceLoader::LoadStringW(kNoRecipientsText),
                TextResourceLoader::LoadStringW(kNoRecipientsCaption), MB_OK | MB_ICONWARNING | MB_TOPMOST);
  return false;
}

bool LanFaxJobStart::StartJob(HDC dc, DEVMODEW const* devmode, MsFeatureManager* mapping, WorkflowBase* features) {
  // The fax escapes need the job's device context; the XPS path's rendering side reads the
  // fax job's description instead.
  if (!IsDeviceContext(dc)) return true;
  fax_.FaxJob(dc, devmode, mapping, features);
  return !fax_.WasFaxJobRefused();
}

void LanFaxJobStart::AbortJob(DEVMODEW const* devmode, WorkflowBase* features) { fax_.AbortJob(devmode, features); }

void LanFaxJobStart::FillJobDescription(LanFaxJobDescription::Values& values) {
  CXString const& path = fax_.GetFaxDataFilePath();
  // The job's start deletes the file unless it is to stay; then what it read is what it sent.
  if (!path.IsEmpty() && ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) fax_.ImportDataFile(true, false);
  values.coverNotes = fax_.GetCoverSheetNote();
  values.recipientNames.clear();
  for (RecipientRecord const& record : fax_.GetImportedRecipients().Records())
    values.recipientNames.push_back(record.Get(RecipientRecord::kName));
}

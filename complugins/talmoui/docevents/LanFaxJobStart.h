// LanFaxJobStart: the LAN-fax part of a job's start on the application's side: whether the job
// needs its recipients dialog, the job refused when it still has no recipients, the fax job's
// start and abort, and the notes and recipients of the job's description.
#pragma once

#include "CXString.h"
#include "LanFaxJobDescription.h"
#include "tlmwin/types.h"

class LanFaxVerticalFeature;
class MsFeatureManager;
class WorkflowBase;
struct DEVMODEW;

class LanFaxJobStart {
 public:
  /// How the recipients are asked for: not at all, in a dialog, or in a property sheet.
  enum DialogKind : int { kNoDialog = 0, kDialog = 1, kPropertySheet = 2 };
  /// The texts of the warning shown when a fax job has no recipients.
  static constexpr ULONGLONG kNoRecipientsText = 1369, kNoRecipientsCaption = 1370;

  explicit LanFaxJobStart(LanFaxVerticalFeature& fax) : fax_(fax) {}

  /// A fax job whose data file names no recipients wants its recipients dialog; without a
  /// device context (null, or the XPS path's -1), or for any other job, nothing is asked.
  DialogKind DialogWanted(HDC dc, DEVMODEW const* devmode);
  /// Whether a job that wanted the dialog may go on: never in a process that may not show
  /// windows; else only when the recipients are there now. Refused, a warning tone and a
  /// top-most warning box tell the user why.
  bool RecipientsReady(DialogKind wanted, bool interactive, HWND owner);
  /// The fax job's start: its options, recipients and cover sheet handed to the rendering side
  /// through the device context; nothing without one. False when the fax job cannot be sent
  /// (the user was told why): the job is then to be cancelled, never printed.
  bool StartJob(HDC dc, DEVMODEW const* devmode, MsFeatureManager* mapping, WorkflowBase* features);
  /// The end of a cancelled fax job: its data file goes unless it is to stay.
  void AbortJob(DEVMODEW const* devmode, WorkflowBase* features);
  /// The cover sheet's notes and the recipients' names, read again from the fax data file when
  /// it is still there, else as the job's start read them.
  void FillJobDescription(LanFaxJobDescription::Values& values);

 private:
  LanFaxVerticalFeature& fax_;
};

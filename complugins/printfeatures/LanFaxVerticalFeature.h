// LanFaxVerticalFeature: the LAN-fax feature, a data source and observer of every data model the
// plug-in builds. It wakes up only when the device takes fax jobs: then it adds its private
// features and constraint sets, follows the fax settings, and handles the printer events and the
// job start of a fax job.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "AttributeBytesIndexedList.h"
#include "CXString.h"
#include "DataModelIds.h"
#include "DataSource.h"
#include "IObserver.h"
#include "LanFaxRecords.h"
#include "UtcTime.h"
#include "tlmwin/spooler.h"

class CExtEscape;
class FeatureChangeNotification;
class FeatureIdWithContext;
class ListOfFeaturesRef;
class ValueId;
class MsFeatureManager;
struct PDLMACRO;
class WorkflowBase;
class EventNotification;
class ProductData;
class SourceDataIntegratorInterfaces;
struct DeviceRowFacts;
namespace constraintrows {
struct EntryTable;
}

class LanFaxVerticalFeature : public IObserver, public DataSource {
 public:
  LanFaxVerticalFeature();
  ~LanFaxVerticalFeature() override;
  LanFaxVerticalFeature(LanFaxVerticalFeature const&) = delete;
  LanFaxVerticalFeature& operator=(LanFaxVerticalFeature const&) = delete;

  /// Prepares the feature for the printer: the product data, the advanced-printing flag (the
  /// metafile-spooling flag of the plug-in host), the printer's names, its fax preferences key,
  /// the driver's PDL flags and the fax data file's path.
  virtual void Initialize(HANDLE printer, ProductData* product, bool advancedPrinting);

  // ---- Data source -------------------------------------------------------------------------
  /// Asks for the one capability change that tells whether the device takes fax jobs.
  void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) override;
  /// Keeps the integrator interfaces; the work is done when the job types are known.
  void IntegrateSourceData(SourceDataIntegratorInterfaces& interfaces) override { m_pIntegratorInterfaces = &interfaces; }
  /// Drops the capability registration; a fax-capable device's fax settings are followed.
  void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) override;
  /// Keeps the feature services and asks for the driver events of a fax-capable device.
  void UpdateCurrentSettings(FeatureServices& services) override;
  void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces&) override {}
  void Dump() const override {}
  using IObserver::Dump;

  // ---- Observer ----------------------------------------------------------------------------
  void ProcessNotification(INotification const& notification, unsigned int priority) override;

  // ---- Printer events and the job ------------------------------------------------------------
  /// The printer-event work: a deleted connection or printer drops the fax data; an initialised,
  /// refreshed or (re)installed printer also gets the user's driver folder, the phonebook file
  /// type and the device's directory values. Other codes do nothing.
  void ProcessPrinterEvent(INT event);
  /// The job-start hook: nothing in the spooler; elsewhere the job's DEVMODE (per-job item 1)
  /// runs the fax job. Always 0.
  int StartFaxJob(void* arguments, HDC dc, DWORD job);

  // ---- The fax job ---------------------------------------------------------------------------
  /// Turns the job on `dc` into a fax job: the fax options, the recipients and the cover sheet go
  /// to the rendering side through the private escapes, the job paused meanwhile. A fax job whose
  /// fax options or recipients cannot be had is cancelled, so that it is neither sent nor printed
  /// on paper, and the user is shown why. Always 0.
  int FaxJob(HDC dc, DEVMODEW const* devmode, MsFeatureManager* devmodeMapping, WorkflowBase* printFeatures);
  /// Whether the last FaxJob refused its job as a fax that cannot be sent (it told the user
  /// why): the job is to be cancelled by its caller, never printed.
  bool WasFaxJobRefused() const { return m_faxJobRefused; }
  /// The end of a cancelled job: its data file is deleted unless it is to persist.
  void AbortJob(DEVMODEW const* devmode, WorkflowBase* printFeatures);
  /// Whether the job is a fax job; then `hasRecipients` tells whether the data file holds any.
  /// False without a DEVMODE, without its attributes, or on the cover-sheet job (item 11 set).
  bool IsFaxJob(HDC dc, DEVMODEW const* devmode, bool& hasRecipients);
  /// Reads the job's fax options (and with `withRecipients` its cover sheet) from the DEVMODE's
  /// attributes; false for a job that is not a fax job or whose fax options, or cover sheet when
  /// it is on, cannot be read.
  bool BuildFaxJobData(DEVMODEW const* devmode, bool withRecipients, WorkflowBase* printFeatures);
  /// Whether the data file exists and names recipients.
  bool CheckForRecipients();
  /// Writes the data file from the current settings; true when it was written.
  bool WriteDataFile();
  /// Reads the note and (with `withRecipients`) the recipients of the data file; a file that
  /// cannot be imported is deleted. The second flag is not read.
  bool ImportDataFile(bool withRecipients, bool unused);
  /// Puts the imported recipients back into the settings' recipient list.
  void ApplyImportedRecipients(FeatureServices& services);
  /// Sends the imported recipients on `dc`; false when there are none or the escape fails.
  bool SendRecipientList(HDC dc);
  /// Deletes the data file unless recipients or notes are to persist.
  void DeleteDataFile();
  /// The send time as the device reads it: "hh:mm" for the Olvarin family, else
  /// "yyyymmddhhmm00", in the current time zone.
  CXString FormatFaxSendTime(UtcTime const& time) const;
  /// Renders the job's cover sheet into the cover-sheet stream: a one-page job of its own on the
  /// printer, printed into a temporary file, cut and wrapped with the fax watermark. E_NOTIMPL
  /// without device context or DEVMODE or with the cover sheet off; E_FAIL for a cover-sheet
  /// size of 0 or a stream that cannot be made (then there is none); S_OK with the stream set.
  virtual HRESULT CreateCoverSheet(HDC dc, DEVMODEW const* devmode, MsFeatureManager* devmodeMapping,
                                   WorkflowBase* printFeatures);

  /// The job's records and the data file's content, as the last job or import left them.
  FaxOptionsRecord const* GetFaxOptionsRecord() const { return m_pFaxOptions.get(); }
  CoverSheetRecord const* GetCoverSheetRecord() const { return m_pCoverSheet.get(); }
  ImportedRecipientList const& GetImportedRecipients() const { return m_importedRecipients; }
  CXString const& GetCoverSheetNote() const { return m_coverSheetNote; }
  ByteBuffer const& GetCoverSheetStream() const { return m_coverSheetStream; }
  bool IsJobTicketFaxJob() const { return m_jobTicketFax; }
  bool IsCoverSheetWatermarkSpecified() const { return m_coverSheetWatermarkSpecified; }
  LONG GetGraphicsMode() const { return m_graphicsMode; }
  std::uint64_t GetPdlFlags() const { return m_pdlType; }
  CXString const& GetPrinterName() const { return m_printerName; }
  /// Replaces the PDL flags the driver answered (listings and tests).
  void SetPdlFlags(std::uint64_t flags) { m_pdlType = flags; }

  /// "<user application folder>\Talmo\TlmFaxWmV5.ini", computed on first use; empty (and asked
  /// again next time) while the user's folders cannot be had.
  CXString const& GetFaxWatermarkIniPath();
  /// The path of the printer's fax data file; empty before Initialize.
  CXString const& GetFaxDataFilePath() const { return m_faxDataFilePath; }
  /// Deletes the fax data file; a missing file is no failure.
  void DeleteFaxDataFile();

  // ---- State, for the plug-in and its tests --------------------------------------------------
  HANDLE GetPrinter() const { return m_printer; }
  bool IsFaxSupported() const { return m_faxSupported; }
  LONG GetJobType() const { return m_jobType; }
  HWND GetOwnerWindow() const { return m_ownerWindow; }
  CXString const& GetHelpPath() const { return m_helpPath; }
  CXString const& GetFaxPreferencesKey() const { return m_faxPreferencesKey; }
  CXString const& GetProductId() const { return m_productId; }
  int GetControllerFamily() const { return m_controllerFamily; }
  /// The keep-file flags of the fax data file (recipients, cover-sheet notes).
  bool KeepsRecipients() const { return m_keepFile[0] != 0; }
  bool KeepsCoverSheetNotes() const { return m_keepFile[1] != 0; }
  void SetKeepFileFlags(bool recipients, bool notes) {
    m_keepFile[0] = recipients ? 1 : 0;
    m_keepFile[1] = notes ? 1 : 0;
  }

  /// The feature's step once the device is known to take fax jobs: the fax features' links and
  /// supported values, the cover-sheet watermark list, the private features, the family's
  /// constraint set, the job-type rows and the fax defaults. Nothing without integrator interfaces.
  void AddPrivateFeatures();
  /// The two rows that tie the fax collection to the fax job type, for a device whose product
  /// data reads "ZVTK_SUPPORT" 0.9 or later.
  void AddJobTypeConstraints();
  /// The fax defaults of the default settings.
  void SetLanFaxDefaults();
  /// Rebuilds (or with `add` extends by the watermark at `position`) the cover-sheet watermark
  /// list, all of the fax watermark file when `enumerate`; the value of `position`, or the
  /// no-watermark value when none matches.
  LONG RefreshCoversheetWatermarkValues(bool add, bool enumerate, int position);
  /// The value of the watermark at `position` named `name`; 0 gives the no-watermark value.
  LONG GetOrCreateWatermarkValue(int position, CXString const& name);
  /// Whether the fax watermark file holds a watermark at `position` (0: none, which exists).
  bool CoversheetWatermarkExists(int position);
  /// The family's LAN-fax constraint set, chosen by the controller family: the common rows with
  /// the family's tables, then the family's own set. Nothing without integrator interfaces.
  void AddLanFaxConstraintSets();
  /// The rows every family gets; any table may be null.
  void AddCommonLanFaxConstraints(constraintrows::EntryTable const* sizes, constraintrows::EntryTable const* values,
                                  constraintrows::EntryTable const* numbers, constraintrows::EntryTable const* switches);
  void AddCavrelLanFaxConstraints();
  void AddSorvikLanFaxConstraints();
  void AddPendraLanFaxConstraints();
  void AddOlvarinLanFaxConstraints();

  /// The value of `tlmd-lanfax-coversheet-watermark` that means no watermark (made with keyword
  /// "0" on first need when the cover-sheet list has not made it).
  LONG GetNoWatermarkValue();
  /// Device facts that replace what the feature's printer answers, for listings and tests.
  void SetConstraintRowFacts(DeviceRowFacts const& facts);

  // ---- The cover sheet and its page-description output ---------------------------------------
  /// The fax watermark's macro for the cover-sheet job's device context, or null (no cover-sheet
  /// record, no watermark, no known PDL, or a failure). The caller frees it with
  /// Gen5xGenerateWmPDLCleanup.
  PDLMACRO* CreateWatermark(HDC dc, DEVMODEW const* devmode, WorkflowBase* printFeatures);
  /// The hand-made PostScript page of a PostScript driver, sent through the escape buffer.
  void WritePostScriptCoverSheet(HDC dc, DEVMODEW const* devmode, PDLMACRO const* macro);
  /// The page of a PCL or PCL XL driver, drawn through the device context.
  void DrawCoverSheetGdi(HDC dc, DEVMODEW const* devmode);
  /// Sends a text laid out in the rectangle as filled PostScript outlines, one character a path;
  /// with DT_CALCRECT only measures it into the rectangle. Answers the text's height.
  int DrawTextAsPostScriptPath(CExtEscape& escape, HDC dc, LPCWSTR text, int length, RECT* rect, UINT format);
  /// Cuts the page body out of the cover-sheet job's file and wraps it with the macro's pieces
  /// as the draw mode and the watermark type (text or bitmap) ask; the result becomes the
  /// cover-sheet stream. E_FAIL for a file that cannot be read or is empty, a driver of no known
  /// PDL, or a body whose start or end is not found.
  HRESULT AssembleCoverSheetStream(PDLMACRO const* macro, CXString const& temporaryFile, LONG drawMode,
                                   LONG watermarkType);
  /// The index of the first match at or after `start` (backwards: of the last match that ends
  /// at or before `start`); a 0 byte of the pattern matches any byte. -1 when there is none, for
  /// an empty pattern, or when `start` lies beyond the data.
  static std::ptrdiff_t FindPattern(std::string_view data, std::string_view pattern, std::size_t start,
                                    bool backwards);

  // ---- Fax preferences, directory settings and the dialog's buttons -------------------------
  /// Kinds of StorePreference.
  static constexpr int kPreferenceOption = 2, kPreferenceText = 5, kPreferenceBoolean = 6;
  /// Writes one preference after its feature (below its context) changed; registry failures
  /// are dropped.
  void StorePreference(FeatureIdWithContext const& feature, int kind);
  /// The stored preferences; a missing value gives the empty text, `unspecified` or `defaultValue`.
  CXString ReadPreferenceString(CXString const& name);
  ValueId ReadPreferenceOption(CXString const& name);
  bool ReadPreferenceBoolean(CXString const& name, bool defaultValue);
  /// Sets the directory status to `status` and copies the printer's directory settings and the
  /// number of recipients a fax may have into the current settings; a failure is shown.
  void UpdateLDAPSettings(LONG status);
  /// The buttons of the settings dialogs: 0 (OK) writes the fax data file of a fax job, 5 deletes
  /// the selected cover-sheet watermark after asking; others do nothing.
  void OnUiButton(int button);
  /// The cover-sheet watermark selected in the current settings (`unspecified` without them).
  LONG GetCoversheetWatermarkValue();
  /// Sets the cover-sheet watermark of `settings` (the current settings when null) to `value`.
  void SetCoversheetWatermarkValue(ListOfFeaturesRef* settings, LONG value);
  /// The position in the fax watermark file that a watermark value names (its keyword read as
  /// a decimal number); -1 for `unspecified` or a keyword that is no such number.
  static int GetWatermarkPosition(LONG value);
  /// Selects `value` as the cover-sheet watermark of the current settings, once they are known.
  void SelectCoversheetWatermark(LONG value);
  /// Sets the cover-sheet watermark type of `settings` from the kind of the watermark that
  /// `value` names: bitmap or text, else (no watermark, none at that position) none.
  void SetCoversheetWatermarkType(ListOfFeaturesRef& settings, LONG value);
  /// Writes the cover-sheet media width and height of `settings` from its cover-sheet size.
  void UpdateCoversheetMediaDimensions(ListOfFeaturesRef& settings);

  /// What the preview event's parameter points to: where to draw the cover-sheet watermark.
  struct CoversheetWatermarkPreview {
    HDC dc;
    RECT rect;
  };
  /// The flags the preview of the cover-sheet watermark is drawn with (0: in colour).
  void SetPreviewColourFlags(DWORD flags) { m_previewColourFlags = flags; }
  /// Replaces the controller family the product data answered (listings and tests).
  void SetControllerFamily(int family) { m_controllerFamily = family; }

 protected:
  /// The stream CreateCoverSheet made, sent with the cover-sheet escape.
  ByteBuffer m_coverSheetStream;

 private:
  /// The value `unspecified`.
  static constexpr LONG kUnspecifiedValue = 5001;

  void ProcessFeatureChange(FeatureChangeNotification const& change);
  void ProcessCapabilityChange();
  void ProcessSettingsChange(FeatureChangeNotification const& change);
  void ProcessDriverEvent(EventNotification const& event);
  void ReadJobType();
  void ComputeFaxWatermarkIniPath();
  void SetFaxDataFilePath(CXString const& printerName);

  // The fax preferences and directory settings.
  static constexpr LONG kLdapStatusDisabled = 20245, kLdapStatusEnabled = 20246;
  void LoadPreferences();
  void CopyLDAPSettings(ListOfFeaturesRef& current);
  int MaxRecipients() const;
  void ShowLDAPFailure(std::exception const* failure);
  void DeleteSelectedWatermark();
  void DrawCoversheetWatermarkPreview(void* parameter);
  void UpdateCoversheetWatermarkList(bool rebuild, void* parameter);
  void CoversheetWatermarkChanged();
  void CoversheetMediaSizeChanged();
  /// Cancels fax job `jobId`, which cannot be sent: the reason (text `reasonText`) becomes the
  /// job's status and is shown to the user.
  void CancelFaxJob(DWORD jobId, ULONGLONG reasonText);
  DWORD m_previewColourFlags = 0;
  long m_faxMemory = 0;

  bool m_faxSupported = false;
  HANDLE m_printer = nullptr;
  ProductData* m_product = nullptr;
  bool m_advancedPrinting = false;
  std::uint64_t m_pdlType = 0;
  int m_controllerFamily = kUnspecifiedValue;
  CXString m_printerName;
  CXString m_faxPreferencesKey;
  CXString m_driverName;
  CXString m_portName;
  CXString m_faxDataFilePath;
  CXString m_faxWatermarkIniPath;
  CXString m_helpPath;
  CXString m_productId;
  unsigned char m_keepFile[2] = {0, 0};
  bool m_jobTicketFax = false;
  bool m_jobDataBuilt = false;
  bool m_coverSheetWatermarkSpecified = false;
  LONG m_graphicsMode = kUnspecifiedValue;
  LONG m_coverSheetWatermarkType = kUnspecifiedValue;
  std::unique_ptr<FaxOptionsRecord> m_pFaxOptions;
  std::unique_ptr<CoverSheetRecord> m_pCoverSheet;
  std::unique_ptr<AttributeBytesIndexedList> m_pFaxOut;
  /// Why the job's data could not be built for a fax job (its fax options or its cover sheet
  /// unreadable): the text shown when the job is cancelled for it; 0 otherwise.
  ULONGLONG m_jobDataFailureText = 0;
  bool m_faxJobRefused = false;
  /// Why the last import failed or found no recipient to send to: the text shown when a fax job
  /// is cancelled for it; 0 after an import that found some.
  ULONGLONG m_importFailureText = 0;
  MsFeatureManager* m_graphicsModeMapping = nullptr;
  ImportedRecipientList m_importedRecipients;
  CXString m_coverSheetNote;
  LONG m_jobType = kUnspecifiedValue;
  HWND m_ownerWindow = nullptr;
  LONG m_noWatermarkValue = 0;
  SourceDataIntegratorInterfaces* m_pIntegratorInterfaces = nullptr;
  FeatureServices* m_pServices = nullptr;
  std::unique_ptr<DeviceRowFacts> m_pRowFacts;
};

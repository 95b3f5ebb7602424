// WatermarkVerticalFeature: the plug-in's data source for the user's watermarks: the watermark
// file's entries as the values of "tlmd-watermark", the private interface items and constraints
// that go with them, the user's choices and deletions in the driver's dialogs, and at the start of
// a job the watermark's macro sent to the rendering side (WatermarkVerticalFeatureJob.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "CXString.h"
#include "DataSource.h"
#include "IObserver.h"
#include "ValueId.h"
#include "WatermarkJobStart.h"
#include "tlmwin/spooler.h"

struct IPrintCoreHelper;
class EventNotification;
class FeatureChangeNotification;
class SourceDataIntegratorInterfaces;

class WatermarkVerticalFeature : public IObserver, public DataSource {
 public:
  WatermarkVerticalFeature();
  ~WatermarkVerticalFeature() override;
  WatermarkVerticalFeature(WatermarkVerticalFeature const&) = delete;
  WatermarkVerticalFeature& operator=(WatermarkVerticalFeature const&) = delete;

  /// Binds the feature to `printer`; with `fullModel` false only the interface rows are added.
  /// ExceptionInvalidPrinterHandle for a null or invalid handle. Forgets the feature services.
  virtual void Initialize(HANDLE printer, bool fullModel, int reserved);
  /// Whether the job may start; the watermark never stops one.
  virtual bool DoJobStartCheck(HDC /*dc*/, DEVMODEW const* /*devmode*/) { return true; }

  /// "<user application folder>\Talmo\TlmWmV5.ini", computed once; a new file gets the three
  /// predefined watermarks. Empty while the user's folders cannot be had.
  CXString const& GetWatermarkIniPath();
  CXString const& GetWatermarkIniFilePath() { return GetWatermarkIniPath(); }

  // ---- Data source -------------------------------------------------------------------------
  void IntegrateSourceData(SourceDataIntegratorInterfaces& interfaces) override;
  /// Follows "tlmd-watermark" and the output and application paper sizes.
  void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) override;
  /// Keeps the services and asks for the dialogs' events.
  void UpdateCurrentSettings(FeatureServices& services) override;
  void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces&) override {}
  void Dump() const override {}
  using IObserver::Dump;

  // ---- Observer ----------------------------------------------------------------------------
  void ProcessNotification(INotification const& notification, unsigned int priority) override;

  /// Button 5 deletes the selected watermark after asking; every other button does nothing.
  void OnUiButton(int button);
  /// Printer events 1, 3, 10500 and 10501 make the user's driver folder.
  void ProcessPrinterEvent(HANDLE printer, INT event);

  // ---- The job ------------------------------------------------------------------------------
  /// The job-start hook: nothing in the spooler; elsewhere the job's DEVMODE (per-job item 1)
  /// bound anew to `printer` and its watermark sent on `dc`. Always 0.
  int StartWatermarkJob(HANDLE printer, HDC dc, IPrintCoreHelper* helper);
  /// Sends the job's watermark macro on `dc` (one escape) when the job is marked for it and names
  /// a watermark of a language of ours. 0 also when nothing is to be sent; E_FAIL when no printer
  /// name, no workflow or no macro could be had. The DEVMODE's paper fields are as they came on
  /// every return.
  HRESULT CreateWatermark(HANDLE printer, HDC dc, DEVMODEW* devmode, IPrintCoreHelper* helper);
  /// Reads the job's watermark settings from the DEVMODE and its private part; a job laid out on
  /// a custom paper size gets that size in the DEVMODE.
  void LoadJobSettingsFromDevmode(HANDLE printer, DEVMODEW* devmode, IPrintCoreHelper* helper);
  /// The settings the last job read.
  WatermarkJobSettings const& GetJobSettings() const { return m_job; }

  // ---- State, for the plug-in and its tests --------------------------------------------------
  HANDLE GetPrinter() const { return m_printer; }
  bool IsFullModel() const { return m_fullModel; }
  int GetCurrentWatermarkNumber() const { return m_currentWatermark; }
  LONG GetSelectedValue() const { return m_selectedValue.GetValueEnum(); }
  LONG GetNoneValue() const { return m_noneValue.GetValueEnum(); }
  HWND GetOwnerWindow() const { return m_ownerWindow; }
  std::uint64_t GetPdlFlags() const { return m_pdlFlags; }
  /// Replaces the PDL flags the driver answered (models without a printer, tests).
  void SetPdlFlags(std::uint64_t flags) {
    m_pdlFlags = flags;
    m_pdlFlagsGiven = true;
  }

  /// The number a "tlmd-watermark" value stands for (its keyword in decimal); -1 for none.
  static int WatermarkNumber(ValueId const& value);
  /// The number a keyword stands for, read in decimal; -1 for none.
  static int WatermarkNumber(CXString const& keyword);

 private:
  void RebuildWatermarkList(bool onlyCurrent, bool enumerate, bool addConstraints);
  void AddWatermarkUiFeaturesAndConstraints();
  void AddBitmapConstraint(ValueId const& value);
  void ApplyInitialSelections();
  ValueId MakeWatermarkValue(int number, CXString const& name);
  void ProcessFeatureChange(FeatureChangeNotification const& change);
  void ProcessDriverEvent(EventNotification const& event);
  void FollowSelection();
  void WriteSelectionBack();
  void SetTypeFromFile();
  void DeleteSelectedWatermark();

  HANDLE m_printer;
  bool m_fullModel = true;
  std::uint64_t m_pdlFlags = 0;
  bool m_pdlFlagsGiven = false;
  int m_currentWatermark = 0;
  ValueId m_selectedValue;
  ValueId m_noneValue;
  /// The job's settings: draw and first-page modes, family, layout, orientation, application.
  WatermarkJobSettings m_job;
  CXString m_iniPath;
  bool m_iniPathComputed = false;
  HWND m_ownerWindow = nullptr;
  SourceDataIntegratorInterfaces* m_pIntegratorInterfaces = nullptr;
  FeatureServices* m_pServices = nullptr;
};

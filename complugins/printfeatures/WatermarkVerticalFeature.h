// WatermarkVerticalFeature: the plug-in's data source for the user's watermarks: the watermark
// file's entries as the values of "tlmd-watermark", the private interface items and constraints
// that go with them, the user's choices and deletions in the driver's dialogs.
#pragma once

#include <cstdint>
#include <vector>

#include "CXString.h"
#include "DataSource.h"
#include "IObserver.h"
#include "ValueId.h"
#include "tlmwin/spooler.h"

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
  LONG m_drawMode = 7172;       // "blended"
  LONG m_firstPageMode = 7481;  // "wm-first-page-only-off"
  LONG m_controllerFamily = 5001;
  CXString m_iniPath;
  bool m_iniPathComputed = false;
  HWND m_ownerWindow = nullptr;
  SourceDataIntegratorInterfaces* m_pIntegratorInterfaces = nullptr;
  FeatureServices* m_pServices = nullptr;
};

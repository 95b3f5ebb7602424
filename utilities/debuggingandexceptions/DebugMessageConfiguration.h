// DebugMessageConfiguration: every setting of the debug-message system, kept in the machine-wide
// registry key "SOFTWARE\Talmo\<name>", and the per-level bookkeeping of performance timing.
#pragma once

#include <deque>
#include <memory>
#include <mutex>

#include "CXString.h"
#include "DebugMessageCategories.h"
#include "tlmwin/types.h"

class RegistryKey;
class RegistryMultiValueOperations;

/// The settings of the debug messages. Construction completes the key with the defaults of every
/// missing value and reads it; without rights on the key the defaults stay in force. Values are
/// plain members without a lock; the timing bookkeeping changes only on the main thread (the
/// thread that made the object), under a lock of its own, because the end of a timing scope on
/// any thread reads it.
class DebugMessageConfiguration {
 public:
  /// Opens (creating when missing) "SOFTWARE\Talmo\" + `name` below HKEY_LOCAL_MACHINE, writes
  /// the missing values with their defaults and reads all of them. Never throws: a failure is
  /// shown through TalmoException::DisplayExceptionMessage and the object stays usable.
  explicit DebugMessageConfiguration(CXString const& name);
  ~DebugMessageConfiguration();
  DebugMessageConfiguration(DebugMessageConfiguration const&) = delete;
  DebugMessageConfiguration& operator=(DebugMessageConfiguration const&) = delete;

  /// Reads every value from the key (when it could be opened) and recomputes the allowed
  /// categories; raises ExceptionRegistryRequest when a value is missing from the key.
  void GetLatestConfigurationInformation();
  /// Writes every value to the key (when it could be opened for writing).
  void SaveConfigurationInformation();
  /// The included categories without the excluded ones; all bits before the first read.
  DebugMessageCategories GetAllowedMessageCategories() const { return m_allowedCategories; }

  /// Whether the calling thread is the main thread.
  bool IsMainThread() const;
  unsigned long GetMainThreadId() const { return m_mainThreadId; }
  void SetMainThreadId(unsigned long id) { m_mainThreadId = static_cast<DWORD>(id); }

  /// The last-operation tick of `level` (-1: the deepest entry), its already-warned flag in
  /// `alreadyWarned`; 0 and the flag untouched for a level that has no entry.
  unsigned long GetTickCountOfLastOperationAtLevel(bool& alreadyWarned, int level) const;
  /// On the main thread: marks `level` (-1: the deepest entry) as warned.
  void SetAlreadyWarnedForTickCountOfLastOperationAtLevel(int level);
  /// The time accounted for by the scopes below `level`, when there is an entry for them.
  bool GetMeasuredTimeAtLowerLevels(long level, unsigned long& accountedFor) const;
  /// On the main thread: keeps exactly level + 1 entries, sets the level's last-operation tick,
  /// adds `duration` to its accounted-for time and clears its already-warned flag.
  void SetLastOperationTimeAndAccountedForTime(unsigned long tickCount, unsigned long duration, long level);
  /// Changes nothing; answers false.
  bool ResetPerformanceSessionDataIfTimedOut(unsigned long tickCount, long level);
  /// Has no visible effect.
  void DebugDisplayMsgIfNewPerformanceSession() {}
  /// The number of per-level entries (at least one).
  std::size_t GetNumberOfPerformanceLevels() const;

  /// Does nothing.
  void Dump() const {}

  // The values of the key, as their accessors name them.
  unsigned long GetDriverSessionStartTime() const { return static_cast<DWORD>(m_perfSessionStartTime); }
  bool AreMessagesEnabled() const { return m_messagesEnabled; }
  void SetMessagesEnabled(bool value) { m_messagesEnabled = value; }
  bool AreXMsgMessagesEnabled() const { return m_xMsgMessagesEnabled; }
  void SetXMsgMessagesEnabled(bool value) { m_xMsgMessagesEnabled = value; }
  bool IsPerformanceMeasurementEnabled() const { return m_perfMeasureEnabled; }
  void SetPerformanceMeasurementEnabled(bool value) { m_perfMeasureEnabled = value; }
  bool IsShowPerformanceDurationsOfZero() const { return m_perfShowDurationOfZero; }
  void SetShowPerformanceDurationsOfZero(bool value) { m_perfShowDurationOfZero = value; }
  unsigned long GetPerfDriverSessionTimeout() const { return static_cast<DWORD>(m_perfSessionTimeOut); }
  void SetPerfDriverSessionTimeout(unsigned long value) { m_perfSessionTimeOut = static_cast<long>(value); }
  unsigned long GetPerfGapSinceLastOperationWithoutWarning() const { return static_cast<DWORD>(m_perfGapSinceLastOpWithoutWarning); }
  void SetPerfGapSinceLastOperationWithoutWarning(long value) { m_perfGapSinceLastOpWithoutWarning = value; }
  unsigned long GetPerfUnaccountedForTimeInSubLevelWithoutWarning() const { return static_cast<DWORD>(m_perfUnaccountedForTimeInSubLevelWithoutWarning); }
  void SetPerfUnaccountedForTimeInSubLevelWithoutWarning(long value) { m_perfUnaccountedForTimeInSubLevelWithoutWarning = value; }
  bool IsShowStartPerformanceScopeMsg() const { return m_perfShowStartScopeMsg; }
  void SetShowStartPerformanceScopeMsg(bool value) { m_perfShowStartScopeMsg = value; }
  bool IsIndentPerfMsgsByLevel() const { return m_perfIndentMsgsByLevel; }
  void SetIndentPerfMsgsByLevel(bool value) { m_perfIndentMsgsByLevel = value; }
  bool AreDataModelInitMessagesEnabled() const { return m_dataModelInitMessagesEnabled; }
  void SetDataModelInitMessagesEnabled(bool value) { m_dataModelInitMessagesEnabled = value; }
  bool IsTracingEnabled() const { return m_tracingEnabled; }
  void SetTracingEnabled(bool value) { m_tracingEnabled = value; }
  bool IsShowMessageBoxOnExceptionThrow() const { return m_showMsgBoxOnThrow; }
  void SetShowMessageBoxOnExceptionThrow(bool value) { m_showMsgBoxOnThrow = value; }
  bool IsMaintainSettingIdWithContextDisplayString() const { return m_maintainSIDWCDescription; }
  void SetMaintainSettingIdWithContextDisplayString(bool value) { m_maintainSIDWCDescription = value; }
  bool IsAlwaysReadConfig() const { return m_alwaysReadConfig; }
  void SetAlwaysReadConfig(bool value) { m_alwaysReadConfig = value; }
  long GetSeverityLevelFilter() const { return m_severityLevelFilter; }
  void SetSeverityLevelFilter(long value) { m_severityLevelFilter = value; }
  long GetWhichOutputOrder() const { return m_whichOutputOrder; }
  void SetWhichOutputOrder(long value) { m_whichOutputOrder = value; }
  long GetMaxMessageWidth() const { return m_maxMessageWidth; }
  void SetMaxMessageWidth(long value) { m_maxMessageWidth = value; }
  bool IsShowFileName() const { return m_showFileName; }
  void SetShowFileName(bool value) { m_showFileName = value; }
  long GetMinFilenameWidth() const { return m_minFilenameWidth; }
  void SetMinFilenameWidth(long value) { m_minFilenameWidth = value; }
  long GetMaxFilenameWidth() const { return m_maxFilenameWidth; }
  void SetMaxFilenameWidth(long value) { m_maxFilenameWidth = value; }
  bool IsShowLineNumber() const { return m_showLineNumber; }
  void SetShowLineNumber(bool value) { m_showLineNumber = value; }
  bool IsShowMethod() const { return m_showMethod; }
  void SetShowMethod(bool value) { m_showMethod = value; }
  long GetMinMethodWidth() const { return m_minMethodWidth; }
  void SetMinMethodWidth(long value) { m_minMethodWidth = value; }
  long GetMaxMethodWidth() const { return m_maxMethodWidth; }
  void SetMaxMethodWidth(long value) { m_maxMethodWidth = value; }
  bool IsShowDate() const { return m_showDate; }
  void SetShowDate(bool value) { m_showDate = value; }
  bool IsShowTime() const { return m_showTime; }
  void SetShowTime(bool value) { m_showTime = value; }
  bool IsShowTimeWithHundredthsOfSecond() const { return m_timeWithHundredthsOfSecond; }
  void SetShowTimeWithHuundredthsOfSecond(bool value) { m_timeWithHundredthsOfSecond = value; }
  bool IsShowProcessId() const { return m_showProcessId; }
  void SetShowProcessId(bool value) { m_showProcessId = value; }
  bool IsShowProcessName() const { return m_showProcessName; }
  void SetShowProcessName(bool value) { m_showProcessName = value; }
  bool IsShowModule() const { return m_showModule; }
  void SetShowModule(bool value) { m_showModule = value; }
  bool IsShowCategories() const { return m_showCategories; }
  void SetShowCategories(bool value) { m_showCategories = value; }
  bool IsBeepOnError() const { return m_beepOnError; }
  void SetBeepOnError(bool value) { m_beepOnError = value; }
  bool IsHighLightErrors() const { return m_highLightErrors; }
  void SetHighLightErrors(bool value) { m_highLightErrors = value; }
  bool IsUseOutputDebugString() const { return m_useOutputDebugString; }
  void SetUseOutputDebugString(bool value) { m_useOutputDebugString = value; }
  bool IsUseLogFile() const { return m_useLogFile; }
  void SetUseLogFile(bool value) { m_useLogFile = value; }
  CXString GetLogFileName() const { return m_logFileName; }
  void SetLogFileName(CXString const& value) { m_logFileName = value; }
  bool IsUseMessageBox() const { return m_useMessageBox; }
  void SetUseMessageBox(bool value) { m_useMessageBox = value; }
  bool IsUseXDebugPad() const { return m_useXDebugPad; }
  void SetUseXDebugPad(bool value) { m_useXDebugPad = value; }
  bool AllCategoriesRequired() const { return m_allCategoriesRequired; }
  void SetAllCategoriesRequired(bool value) { m_allCategoriesRequired = value; }
  bool IsShowContext() const { return m_showContext; }
  bool IsShowComputerName() const { return m_showComputerName; }
  bool IsEnableCapValidation() const { return m_capValEnableValidation; }
  void SetEnableCapValidation(bool value) { m_capValEnableValidation = value; }
  bool IsShowMessageBoxOnCapValidation() const { return m_capValShowMessageBox; }
  void SetShowMessageBoxOnCapValidation(bool value) { m_capValShowMessageBox = value; }
  bool IsIncludeCapValidationReportInMessageBox() const { return m_capValIncludeReportInMessageBox; }
  void SetIncludeCapValidationReportInMessageBox(bool value) { m_capValIncludeReportInMessageBox = value; }
  bool IsIncludePrinterNameInCapValidationReportFile() const { return m_capValPrinterInLogFileName; }
  void SetIncludePrinterNameInCapValidationReportFile(bool value) { m_capValPrinterInLogFileName = value; }
  bool IsOverwriteOfCapValidationReportFileAllowed() const { return m_capValAllowLogFileOverwrite; }
  void SetOverwriteOfCapValidationReportFileAllowed(bool value) { m_capValAllowLogFileOverwrite = value; }
  bool IsSendCapValidationReportToFile() const { return m_capValWriteReportToLogFile; }
  void SetSendCapValidationReportToFile(bool value) { m_capValWriteReportToLogFile = value; }
  CXString GetCapabilitiesValidationReportFileName() const { return m_capValReportLogFileName; }
  void SetCapabilitiesValidationReportFileName(CXString const& value) { m_capValReportLogFileName = value; }
  bool IsSendDefaultSettingsCapValidationReportToFile() const { return m_capValDefWriteReportToLogFile; }
  void SetSendDefaultSettingsCapValidationReportToFile(bool value) { m_capValDefWriteReportToLogFile = value; }
  CXString GetDefaultSettingsCapabilitiesValidationReportFileName() const { return m_capValDefReportLogFileName; }
  void SetDefaultSettingsCapabilitiesValidationReportFileName(CXString const& value) { m_capValDefReportLogFileName = value; }
  bool IsConstraintProblemAlertOn() const { return m_reportPossibleConstraintProblems; }
  void SetConstraintProblemSummaryLogging(bool value) { m_reportPossibleConstraintProblems = value; }

 private:
  DebugMessageCategories ParseCategoryString(CXString const& text);
  void RegisterValues(RegistryMultiValueOperations& values);
  void ComputeAllowedCategories();

  DWORD m_mainThreadId;
  DebugMessageCategories m_allowedCategories{DebugMessageCategories::kAll};
  std::unique_ptr<RegistryKey> m_readKey;
  std::unique_ptr<RegistryKey> m_writableKey;
  std::unique_ptr<RegistryMultiValueOperations> m_values;
  // Per timing level, 0 the outermost. A deque keeps the level-0 entries, which the registry
  // values are bound to, in place while the lists grow and shrink. The lock guards the three lists
  // (and the bound level-0 entries while the registry is read or written).
  mutable std::mutex m_levelsLock;
  std::deque<long> m_lastOperationTicks{0};
  std::deque<long> m_accountedForTimes{0};
  std::deque<bool> m_alreadyWarned{false};

  long m_perfSessionStartTime = 0;
  bool m_messagesEnabled = false;
  bool m_xMsgMessagesEnabled = false;
  bool m_perfMeasureEnabled = false;
  bool m_perfShowDurationOfZero = true;
  long m_perfSessionTimeOut = 2000;
  long m_perfGapSinceLastOpWithoutWarning = 50;
  long m_perfUnaccountedForTimeInSubLevelWithoutWarning = 200;
  bool m_perfShowStartScopeMsg = false;
  bool m_perfIndentMsgsByLevel = true;
  bool m_dataModelInitMessagesEnabled = true;
  bool m_tracingEnabled = true;
  bool m_showMsgBoxOnThrow = true;
  bool m_maintainSIDWCDescription = true;
  bool m_alwaysReadConfig = false;
  long m_severityLevelFilter = 4;
  long m_whichOutputOrder = 0;
  long m_maxMessageWidth = 0;
  bool m_showFileName = false;
  long m_minFilenameWidth = 24;
  long m_maxFilenameWidth = 24;
  bool m_showLineNumber = false;
  bool m_showMethod = false;
  long m_minMethodWidth = 40;
  long m_maxMethodWidth = 40;
  bool m_showDate = false;
  bool m_showTime = false;
  bool m_timeWithHundredthsOfSecond = false;
  bool m_showProcessId = false;
  bool m_showProcessName = false;
  bool m_showModule = false;
  bool m_showCategories = false;
  bool m_beepOnError = false;
  bool m_highLightErrors = false;
  bool m_useOutputDebugString = false;
  bool m_useLogFile = false;
  CXString m_logFileName;
  bool m_useMessageBox = false;
  bool m_useXDebugPad = false;
  bool m_allCategoriesRequired = false;
  CXString m_includedMsgCategories;
  CXString m_excludedMsgCategories;
  bool m_showContext = false;
  bool m_showComputerName = false;
  bool m_capValEnableValidation = true;
  bool m_capValShowMessageBox = false;
  bool m_capValIncludeReportInMessageBox = true;
  bool m_capValPrinterInLogFileName = true;
  bool m_capValAllowLogFileOverwrite = true;
  bool m_capValWriteReportToLogFile = false;
  CXString m_capValReportLogFileName;
  bool m_capValDefWriteReportToLogFile = false;
  CXString m_capValDefReportLogFileName;
  bool m_reportPossibleConstraintProblems = false;
};

// DebugMessageManager: turns debug messages into lines and writes them to the debug pad, a
// message box per line and a log file, as its configuration chooses.
#pragma once

#include <cstdint>

#include "CXString.h"
#include "CriticalResource.h"
#include "DebugLogFile.h"
#include "DebugMessageCategories.h"
#include "DebugMessageConfiguration.h"
#include "TalmoDebugMessage.h"
#include "XDebugPadManager.h"
#include "tlmwin/types.h"

/// One manager per component that wants debug output. The caller filters (IsEnabled, the
/// configuration's switch, AllowsMessageWithTheseCategories) and then adds the message. The
/// counters change only on the configuration's main thread. Nothing here throws.
class DebugMessageManager {
 public:
  /// The capacity, in UTF-16 characters and in converted bytes, of one line.
  static constexpr std::uint64_t kLineCapacity = 16384;

  /// Creates the configuration "OrlenthDebugConfig" (completing and reading its key).
  DebugMessageManager();
  /// Closes the log file.
  ~DebugMessageManager();
  DebugMessageManager(DebugMessageManager const&) = delete;
  DebugMessageManager& operator=(DebugMessageManager const&) = delete;

  /// True from the end of construction until destruction begins.
  bool IsInitialized() const;
  /// True while the disable count is 0.
  bool IsEnabled() const;
  /// Whether the calling thread is the configuration's main thread.
  bool IsMainThread() const;

  /// "MessagesEnabled".
  bool AreMessagesEnabledByConfiguration() const;
  /// "MessagesEnabled" or "XMsgMessagesEnabled".
  bool AreXMsgMessagesEnabledByConfiguration() const;
  /// "MessagesEnabled", "XMsgMessagesEnabled" or "PerfMeasureEnabled".
  bool IsPerformanceMeasurementEnabledByConfiguration() const;
  bool IsShowMethod() const;
  bool IsShowFileName() const;

  /// The counters: each change happens only on the main thread; none goes below 0.
  void IncrementDisableCount();
  void DecrementDisableCount();
  void IncrementIndentLevel();
  void DecrementIndentLevel();
  void IncrementTimingLevel();
  void DecrementTimingLevel();
  long GetTimingLevel() const;
  /// The indent level (the number of four-blank steps of a line on the main thread).
  long GetIndentLevel() const;

  /// Whether a message of `categories` passes: tracemsg is refused while tracing is disabled;
  /// errors (with msgbeep under "BeepOnError") pass when allowed; otherwise every category must
  /// be allowed, or any when "AllCategoriesRequired" is off. `unused` is not changed.
  bool AllowsMessageWithTheseCategories(DebugMessageCategories const& categories,
                                        DebugMessageCategories& unused) const;
  /// Beeps when `actions` hold msgbeep, builds the line and writes it to the outputs. No filter.
  void AddMessage(bool timing, DebugMessageCategories const& categories, DebugMessageCategories const& actions,
                  TalmoDebugMessage const& message);
  /// Closes the log file; the next line opens it again.
  void CloseDebugMessageOutput();

  /// Reports the start of a timing scope that began at tick `start`, with the gap warning, and
  /// raises the timing level on the main thread. `reportStart` asks for the "Starting" line.
  void NotifyTimingScopeStarted(unsigned long start, DebugMessageCategories const& categories,
                                DebugMessageCategories const& actions, CXString const& message, CXString const& file,
                                unsigned int line, CXString const& function, bool reportStart);
  /// Lowers the timing level, reports the scope's duration (and the warning on time its inner
  /// scopes do not cover) and records its end in the bookkeeping.
  void NotifyTimingScopeEnded(unsigned long start, unsigned long end, DebugMessageCategories const& categories,
                              DebugMessageCategories const& actions, CXString const& message, CXString const& file,
                              unsigned int line, CXString const& function);

  DebugMessageConfiguration& GetDebugMessageConfiguration();
  /// The lock "DbgMsgFacility": the debug pad's one-time search and the category maps.
  static CriticalResource& GetCriticalResourceRef();

 private:
  void BuildDebugMessageOutputString(bool timing, DebugMessageCategories const& categories,
                                     TalmoDebugMessage const& message, WCHAR* buffer, std::uint64_t capacity);
  void OutputDebugMessageString(bool timing, WCHAR const* line);
  void GetProcessInfoString(WCHAR* buffer, std::uint64_t capacity, bool ids, bool name);
  void WriteLineToLogFile(WCHAR const* line);
  void ReportOutputFailure(CXString const& text);
  void ReportTimingText(CXString const& text, DebugMessageCategories const& categories,
                        DebugMessageCategories const& actions, CXString const& file, unsigned int line,
                        CXString const& function);

  LONG volatile m_initialized = 0;
  LONG volatile m_disableCount = 0;
  LONG volatile m_indentLevel = 0;
  LONG volatile m_timingLevel = 0;
  DebugLogFile m_logFile;
  XDebugPadManager m_debugPad;
  DebugMessageConfiguration m_configuration;

  static CriticalResource m_scDebugMessageFacilityResource;
};

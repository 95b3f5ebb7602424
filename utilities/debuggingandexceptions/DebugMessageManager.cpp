// DebugMessageManager: the filter, the counters, the line builder, the outputs and the timing
// reports of debug messages.
#include "DebugMessageManager.h"

#include <memory>

#include "BoundedTextBuffer.h"
#include "DebugMessageCategoryHelper.h"
#include "DebuggerOutput.h"
#include "DriverLoadedContext.h"
#include "TalmoUtilities.h"
#include "User.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/text.h"
#include "tlmwin/ui.h"

namespace {

constexpr WCHAR kConfigurationName[] = u"OrlenthDebugConfig";
constexpr int kProcessNameLength = 8;
// Widths and precisions from the registry are cut to what a line can hold.
constexpr long kLargestField = static_cast<long>(DebugMessageManager::kLineCapacity);

int FieldWidth(long value) {
  if (value > kLargestField) return static_cast<int>(kLargestField);
  if (value < -kLargestField) return static_cast<int>(-kLargestField);
  return static_cast<int>(value);
}

int FieldPrecision(long value) { return value < 0 || value > kLargestField ? static_cast<int>(kLargestField) : static_cast<int>(value); }

void IncrementCounter(LONG volatile& counter) { InterlockedIncrement(&counter); }

void DecrementCounter(LONG volatile& counter) {
  LONG value = counter;
  while (value > 0) {
    LONG seen = InterlockedCompareExchange(&counter, value - 1, value);
    if (seen == value) return;
    value = seen;
  }
}

CXString SeparatorFor(CXString const& message) { return message.IsEmpty() ? CXString() : CXString(u": "); }

// The bytes of the first `units` characters of `line` in the ANSI code page.
int ConvertedSize(WCHAR const* line, int units) {
  return units > 0 ? WideCharToMultiByte(CP_ACP, 0, line, units, nullptr, 0, nullptr, nullptr) : 0;
}

// The number of characters of `line` whose converted form fits, with its zero, into one line's
// bytes: the whole line, or its longest prefix that fits, never ending inside a surrogate pair.
int FittingPrefixLength(WCHAR const* line) {
  constexpr int kLimit = static_cast<int>(DebugMessageManager::kLineCapacity) - 1;
  int units = lstrlenW(line);
  if (ConvertedSize(line, units) <= kLimit) return units;
  int fits = 0;
  int tooLong = units;
  while (tooLong - fits > 1) {
    int middle = fits + (tooLong - fits) / 2;
    if (ConvertedSize(line, middle) <= kLimit)
      fits = middle;
    else
      tooLong = middle;
  }
  if (fits > 0 && line[fits - 1] >= 0xD800 && line[fits - 1] <= 0xDBFF) --fits;
  return fits;
}

}  // namespace

CriticalResource DebugMessageManager::m_scDebugMessageFacilityResource(u"DbgMsgFacility");

DebugMessageManager::DebugMessageManager() : m_configuration(CXString(kConfigurationName)) {
  InterlockedExchange(&m_initialized, 1);
}

DebugMessageManager::~DebugMessageManager() {
  InterlockedExchange(&m_initialized, 0);
  CloseDebugMessageOutput();
}

CriticalResource& DebugMessageManager::GetCriticalResourceRef() { return m_scDebugMessageFacilityResource; }

DebugMessageConfiguration& DebugMessageManager::GetDebugMessageConfiguration() { return m_configuration; }

bool DebugMessageManager::IsInitialized() const { return m_initialized == 1; }

bool DebugMessageManager::IsEnabled() const { return m_disableCount == 0; }

bool DebugMessageManager::IsMainThread() const { return m_configuration.IsMainThread(); }

bool DebugMessageManager::AreMessagesEnabledByConfiguration() const { return m_configuration.AreMessagesEnabled(); }

bool DebugMessageManager::AreXMsgMessagesEnabledByConfiguration() const {
  return m_configuration.AreMessagesEnabled() || m_configuration.AreXMsgMessagesEnabled();
}

bool DebugMessageManager::IsPerformanceMeasurementEnabledByConfiguration() const {
  return AreXMsgMessagesEnabledByConfiguration() || m_configuration.IsPerformanceMeasurementEnabled();
}

bool DebugMessageManager::IsShowMethod() const { return m_configuration.IsShowMethod(); }

bool DebugMessageManager::IsShowFileName() const { return m_configuration.IsShowFileName(); }

void DebugMessageManager::IncrementDisableCount() {
  if (IsMainThread()) IncrementCounter(m_disableCount);
}

void DebugMessageManager::DecrementDisableCount() {
  if (IsMainThread()) DecrementCounter(m_disableCount);
}

void DebugMessageManager::IncrementIndentLevel() {
  if (IsMainThread()) IncrementCounter(m_indentLevel);
}

void DebugMessageManager::DecrementIndentLevel() {
  if (IsMainThread()) DecrementCounter(m_indentLevel);
}

void DebugMessageManager::IncrementTimingLevel() {
  if (IsMainThread()) IncrementCounter(m_timingLevel);
}

void DebugMessageManager::DecrementTimingLevel() {
  if (IsMainThread()) DecrementCounter(m_timingLevel);
}

long DebugMessageManager::GetTimingLevel() const { return m_timingLevel; }

long DebugMessageManager::GetIndentLevel() const { return m_indentLevel; }

bool DebugMessageManager::AllowsMessageWithTheseCategories(DebugMessageCategories const& categories,
                                                           DebugMessageCategories&) const {
  if (!m_configuration.IsTracingEnabled() && categories.Contains(DebugMessageCategories::kTraceMsg)) return false;
  DebugMessageCategories wanted = categories;
  if (categories.Contains(DebugMessageCategories::kErrors) && m_configuration.IsBeepOnError())
    wanted = wanted | DebugMessageCategories(DebugMessageCategories::kMsgBeep);
  DebugMessageCategories allowed = m_configuration.GetAllowedMessageCategories() & wanted;
  if (allowed.Contains(DebugMessageCategories::kErrors)) return true;
  if (allowed == wanted) return true;
  return !m_configuration.AllCategoriesRequired() && !allowed.IsEmpty();
}

void DebugMessageManager::AddMessage(bool timing, DebugMessageCategories const& categories,
                                     DebugMessageCategories const& actions, TalmoDebugMessage const& message) {
  try {
    if (actions.Contains(DebugMessageCategories::kMsgBeep)) DebuggerOutput::Beep();
    auto line = std::make_unique<WCHAR[]>(kLineCapacity);
    line[0] = 0;
    BuildDebugMessageOutputString(timing, categories, message, line.get(), kLineCapacity);
    OutputDebugMessageString(timing, line.get());
  } catch (...) {
    // Debug output must never break its caller; the line is lost.
  }
}

void DebugMessageManager::BuildDebugMessageOutputString(bool timing, DebugMessageCategories const& categories,
                                                        TalmoDebugMessage const& message, WCHAR* buffer,
                                                        std::uint64_t capacity) {
  using TalmoUtilities::SafeFormatString;
  DebugMessageConfiguration const& c = m_configuration;
  BoundedTextBuffer out(buffer, capacity);

  if (c.IsShowCategories()) {
    DebugMessageCategoryHelper::AddCategoryStringsToBuffer(categories, buffer, capacity);
    out = BoundedTextBuffer(buffer, capacity);
  }
  if (c.IsShowDate() || c.IsShowTime()) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    if (c.IsShowDate()) {
      out.Append(SafeFormatString(u"%02u/%02u/%02u", unsigned{now.wMonth}, unsigned{now.wDay},
                                  static_cast<unsigned>(now.wYear % 100)));
      out.Append(u" ");
    }
    if (c.IsShowTime()) {
      out.Append(SafeFormatString(u"%02u:%02u:%02u", unsigned{now.wHour}, unsigned{now.wMinute}, unsigned{now.wSecond}));
      if (c.IsShowTimeWithHundredthsOfSecond()) {
        DWORD tick = GetTickCount();
        if (c.IsPerformanceMeasurementEnabled())
          out.Append(SafeFormatString(u".%03lu ", static_cast<DWORD>(tick % 1000)));
        else
          out.Append(SafeFormatString(u".%02lu ", static_cast<DWORD>(((tick + 5) % 1000) / 10)));
      } else {
        out.Append(u" ");
      }
    }
  }
  if (c.IsShowComputerName()) {
    out.Append(SafeFormatString(u"%*.*s", 1, 16, static_cast<LPCWSTR>(User::GetFullComputerName())));
    out.Append(u" ");
  }
  if (c.IsShowContext()) {
    out.Append(SafeFormatString(u"%*.*s", 1, 32, DriverLoadedContext::GetContextNameForDebugSpew()));
    out.Append(u" ");
  }
  if (c.IsShowProcessId() || c.IsShowProcessName()) {
    GetProcessInfoString(buffer, capacity, c.IsShowProcessId(), c.IsShowProcessName());
    out = BoundedTextBuffer(buffer, capacity);
  }

  bool fileWritten = false;
  bool methodWritten = false;
  bool lineWritten = false;
  if (c.IsShowFileName()) {
    out.Append(SafeFormatString(u"%*.*s", FieldWidth(c.GetMinFilenameWidth()), FieldPrecision(c.GetMaxFilenameWidth()),
                                static_cast<LPCWSTR>(message.GetFileName())));
    fileWritten = true;
  }
  if (c.IsShowMethod()) {
    if (fileWritten) out.Append(u" ");
    out.Append(SafeFormatString(u"%*.*s()", FieldWidth(c.GetMinMethodWidth()), FieldPrecision(c.GetMaxMethodWidth()),
                                static_cast<LPCWSTR>(message.GetMethodName())));
    methodWritten = true;
  }
  if (c.IsShowLineNumber()) {
    unsigned int number = message.GetLineNumber();
    if (fileWritten || methodWritten) out.Append(number != 0 ? u"." : u" ");
    out.Append(number != 0 ? static_cast<LPCWSTR>(SafeFormatString(u"%4u", number)) : u"    ");
    lineWritten = true;
  }
  if (fileWritten || methodWritten || lineWritten) out.Append(u"> ");

  bool highlighted = categories.Contains(DebugMessageCategories::kErrors) && c.IsHighLightErrors();
  if (highlighted) {
    std::uint64_t prefix = out.GetLength();
    out.Append(u"*ERROR*\r\n\r\n");
    out.AppendRepeated(u' ', prefix);
  }

  if (IsMainThread()) {
    if (timing) {
      if (c.IsIndentPerfMsgsByLevel())
        for (long level = GetTimingLevel(); level > 0; --level) out.Append(u"   ");
    } else {
      for (long level = GetIndentLevel(); level > 0; --level) out.Append(u"    ");
    }
  } else {
    out.Append(u"[2nd Thrd] ");
  }

  out.Append(message.GetMessageText());
  out.Append(u"\r\n");
  if (highlighted) out.Append(u"\r\n");
}

void DebugMessageManager::GetProcessInfoString(WCHAR* buffer, std::uint64_t capacity, bool ids, bool name) {
  using TalmoUtilities::SafeFormatString;
  BoundedTextBuffer out(buffer, capacity);
  if (ids) {
    out.Append(SafeFormatString(u"%04lx:%04lx ", static_cast<DWORD>(GetCurrentProcessId()),
                                static_cast<DWORD>(GetCurrentThreadId())));
  }
  if (name) {
    // The command line carries Linux paths here, so a slash ends a folder as a backslash does.
    CXString commandLine(GetCommandLineW());
    int start = 0;
    for (int i = 0; i < commandLine.GetLength(); ++i)
      if (commandLine[i] == u'\\' || commandLine[i] == u'/') start = i + 1;
    int end = start;
    while (end < commandLine.GetLength() && end - start < kProcessNameLength && commandLine[end] != u'.' &&
           commandLine[end] != u' ' && commandLine[end] != u'"')
      ++end;
    CXString processName = commandLine.Mid(start, end - start);
    CXString format = SafeFormatString(u"(%%%d.%ds) ", kProcessNameLength, processName.GetLength());
    out.Append(SafeFormatString(static_cast<LPCWSTR>(format), static_cast<LPCWSTR>(processName)));
  }
}

void DebugMessageManager::OutputDebugMessageString(bool, WCHAR const* line) {
  if (m_configuration.IsUseXDebugPad()) m_debugPad.AppendDebugMsg(CXString(line));
  if (m_configuration.IsUseMessageBox())
    TalmoUtilities::NoHangDebugMessageBox(nullptr, line, u"Talmo Debug Message", MB_TASKMODAL | MB_ICONERROR);
  if (m_configuration.IsUseLogFile()) WriteLineToLogFile(line);
}

void DebugMessageManager::WriteLineToLogFile(WCHAR const* line) {
  using TalmoUtilities::FormatLastErrorDisplayString;
  using TalmoUtilities::SafeFormatString;
  auto bytes = std::make_unique<char[]>(kLineCapacity);
  int units = FittingPrefixLength(line);
  int converted = units > 0 ? WideCharToMultiByte(CP_ACP, 0, line, units, bytes.get(),
                                                  static_cast<int>(kLineCapacity - 1), nullptr, nullptr)
                            : 0;
  bytes[converted > 0 ? converted : 0] = 0;

  CXString name = m_configuration.GetLogFileName();
  DWORD error = m_logFile.EnsureOpen(name);
  if (error != ERROR_SUCCESS) {
    ReportOutputFailure(SafeFormatString(u"CreateFile(%s) failed in DebugMessageManager::OutputDebugMessageString(). %s",
                                         static_cast<LPCWSTR>(name),
                                         static_cast<LPCWSTR>(FormatLastErrorDisplayString(error))));
    return;
  }
  if (converted <= 0) return;
  std::size_t written = 0;
  error = m_logFile.Append(bytes.get(), static_cast<std::size_t>(converted), written);
  if (error == ERROR_SUCCESS) return;
  ReportOutputFailure(SafeFormatString(
      u"WriteFile() failed in DebugMessageManager::OutputDebugMessageString(). It returned %s and wrote %ld bytes "
      u"(wanted %ld). %s",
      written > 0 ? u"True" : u"False", static_cast<LONG>(written), static_cast<LONG>(converted),
      static_cast<LPCWSTR>(FormatLastErrorDisplayString(error))));
}

// A failure of the log file goes to the debugger and to a message box; "UseOutputDebugString" is
// only a stored setting and does not gate it.
void DebugMessageManager::ReportOutputFailure(CXString const& text) {
  DebuggerOutput::Write(text);
  TalmoUtilities::NoHangDebugMessageBox(nullptr, text, u"Debug Message Manager Error", MB_ICONERROR);
}

void DebugMessageManager::CloseDebugMessageOutput() { m_logFile.Close(); }

void DebugMessageManager::ReportTimingText(CXString const& text, DebugMessageCategories const& categories,
                                           DebugMessageCategories const& actions, CXString const& file,
                                           unsigned int line, CXString const& function) {
  AddMessage(true, categories, actions, TalmoDebugMessage(text, file, line, function));
}

void DebugMessageManager::NotifyTimingScopeStarted(unsigned long start, DebugMessageCategories const& categories,
                                                   DebugMessageCategories const& actions, CXString const& message,
                                                   CXString const& file, unsigned int line, CXString const& function,
                                                   bool reportStart) {
  using TalmoUtilities::SafeFormatString;
  try {
    long level = GetTimingLevel();
    DWORD startTick = static_cast<DWORD>(start);
    DWORD gap = 0;
    bool warned = false;
    if (IsMainThread() && !DebuggerOutput::IsDebuggerAttached()) {
      bool alreadyWarned = false;
      DWORD last = static_cast<DWORD>(m_configuration.GetTickCountOfLastOperationAtLevel(alreadyWarned, -1));
      gap = startTick - last;
      DWORD threshold = static_cast<DWORD>(m_configuration.GetPerfGapSinceLastOperationWithoutWarning());
      if (threshold != 0 && !alreadyWarned && gap > threshold) {
        ReportTimingText(CXString(u"\r\n\r\n"), categories, actions, file, line, function);
        ReportTimingText(
            SafeFormatString(u"**** There are %ldms of unmeasured time between the end of the last snapshot (%ldms) "
                             u"and the start of this snapshot (%ldms). This is larger than the threshhold, %ldms. "
                             u"There's significant unaccounted for time here.\r\n",
                             gap, last, startTick, threshold),
            categories, actions, file, line, function);
        m_configuration.SetAlreadyWarnedForTickCountOfLastOperationAtLevel(-1);
        warned = true;
      }
    }
    if (reportStart || warned) {
      ReportTimingText(SafeFormatString(u"*PERF L%d* Starting (%ldms since last snapshot) %s%s%s",
                                        static_cast<int>(level), gap, static_cast<LPCWSTR>(function),
                                        static_cast<LPCWSTR>(SeparatorFor(message)), static_cast<LPCWSTR>(message)),
                       categories, actions, file, line, function);
    }
  } catch (...) {
    // A lost report must not keep the level from following the scope.
  }
  IncrementTimingLevel();
}

void DebugMessageManager::NotifyTimingScopeEnded(unsigned long start, unsigned long end,
                                                 DebugMessageCategories const& categories,
                                                 DebugMessageCategories const& actions, CXString const& message,
                                                 CXString const& file, unsigned int line, CXString const& function) {
  using TalmoUtilities::SafeFormatString;
  DecrementTimingLevel();
  try {
    long level = GetTimingLevel();
    DWORD startTick = static_cast<DWORD>(start);
    DWORD endTick = static_cast<DWORD>(end);
    DWORD duration = endTick - startTick;
    DWORD session = endTick - static_cast<DWORD>(m_configuration.GetDriverSessionStartTime());
    double durationSeconds = duration / 1000.0;
    double sessionSeconds = session / 1000.0;
    bool alreadyWarned = false;
    DWORD last = static_cast<DWORD>(m_configuration.GetTickCountOfLastOperationAtLevel(alreadyWarned, -1));
    DWORD sinceLast = (last > startTick ? endTick : startTick) - last;
    CXString separator = SeparatorFor(message);

    CXString text;
    bool show = true;
    if (duration == 0) {
      text = SafeFormatString(u"*PERF L%d*               ~0ms (%ldms since last) (session %ldms, %.3fs) in %s%s%s",
                              static_cast<int>(level), sinceLast, session, sessionSeconds,
                              static_cast<LPCWSTR>(function), static_cast<LPCWSTR>(separator),
                              static_cast<LPCWSTR>(message));
      show = m_configuration.IsShowPerformanceDurationsOfZero();
    } else {
      text = SafeFormatString(u"*PERF L%d* %5ldms (%.3fsec) (%ldms since last) (session %ldms, %.3fs) in %s%s%s",
                              static_cast<int>(level), duration, durationSeconds, sinceLast, session, sessionSeconds,
                              static_cast<LPCWSTR>(function), static_cast<LPCWSTR>(separator),
                              static_cast<LPCWSTR>(message));
    }

    if (IsMainThread() && !DebuggerOutput::IsDebuggerAttached()) {
      unsigned long innerTime = 0;
      DWORD threshold = static_cast<DWORD>(m_configuration.GetPerfUnaccountedForTimeInSubLevelWithoutWarning());
      if (m_configuration.GetMeasuredTimeAtLowerLevels(level, innerTime) && innerTime != 0 && threshold != 0) {
        DWORD inner = static_cast<DWORD>(innerTime);
        DWORD unmeasured = duration - inner;
        if (unmeasured > threshold) {
          ReportTimingText(CXString(u"\r\n\r\n"), categories, actions, file, line, function);
          ReportTimingText(
              SafeFormatString(u"**** There are %ldms of unmeasured time as measured by scopes embedded within this "
                               u"one, %ldms, and total time spent in this scope, %ldms. This is larger than the "
                               u"threshhold, %ldms. There's significant unaccounted for time here.\r\n",
                               unmeasured, inner, duration, threshold),
              categories, actions, file, line, function);
          show = true;
        }
      }
    }
    m_configuration.SetLastOperationTimeAndAccountedForTime(endTick, duration, level);
    if (show) ReportTimingText(text, categories, actions, file, line, function);
  } catch (...) {
    // The report is lost; the level has already followed the scope.
  }
}

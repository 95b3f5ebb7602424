// DebugMessageConfiguration: registering, completing and reading the debug settings, the
// category lists, and the per-level bookkeeping of performance timing.
#include "DebugMessageConfiguration.h"

#include <exception>
#include <mutex>
#include <new>
#include <vector>

#include "DebugMessageCategoryHelper.h"
#include "RegistryKey.h"
#include "RegistryMultiValueOperations.h"
#include "TalmoException.h"
#include "UtilitiesDllPerThreadStorage.h"
#include "tlmwin/kernel.h"
#include "tlmwin/registry.h"

namespace {

// Members are bound to named registry values here, missing values are written with the members'
// defaults, and all are then read back. After each read the two comma-separated category lists are
// turned into the mask of allowed categories. The rest keeps three parallel lists with one entry
// per timing level, changed level by level on the main thread only. Two of their level-0 entries
// are registry values as well, so one mutex covers both the lists and the registry transfers.
constexpr WCHAR kConstructorName[] = u"DebugMessageConfiguration::DebugMessageConfiguration";

// `exception` is null when the thrown object is not a std::exception. `line` comes from the
// handler, so the report tells which of the three caught the failure.
void ReportConstructionFailure(std::exception const* exception, int line) {
  TalmoException::DisplayExceptionMessage(false, false, exception, CXString(u"" __FILE__), line,
                                          CXString(kConstructorName),
                                          &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr,
                                          CXString(), CXString());
}

}  // namespace

DebugMessageConfiguration::DebugMessageConfiguration(CXString const& name) : m_mainThreadId(GetCurrentThreadId()) {
  try {
    CXString keyName = CXString(u"SOFTWARE\\Talmo\\") + name;
    RegistryKey machine(HKEY_LOCAL_MACHINE, false);
    CXString error;
    // Reading and writing use separate keys, so an account that may only read still gets the
    // stored settings. A null key makes the later steps that need it do nothing.
    m_readKey = RegistryKey::CreateRegistryKey(machine, keyName, KEY_READ, error, false);
    m_writableKey = RegistryKey::CreateRegistryKey(machine, keyName, KEY_ALL_ACCESS, error, false);
    m_values = std::make_unique<RegistryMultiValueOperations>();
    RegisterValues(*m_values);
    // Has to come between registering and reading: it needs the bound names and defaults, and the
    // read raises an exception when a value is missing.
    if (m_writableKey) m_values->EnsureAllValuesExist(*m_writableKey);
    GetLatestConfigurationInformation();
  } catch (std::bad_alloc const&) {
    // This handler must stand before the one for std::exception, which would also match a
    // bad_alloc.
    std::bad_alloc failure;
    ReportConstructionFailure(&failure, __LINE__);
  } catch (std::exception const& failure) {
    ReportConstructionFailure(&failure, __LINE__);
  } catch (...) {
    ReportConstructionFailure(nullptr, __LINE__);
  }
}

// Defined here because destroying the unique_ptr members needs the complete registry classes,
// which the header only declares.
DebugMessageConfiguration::~DebugMessageConfiguration() = default;

// Each name is tied to the address of a member, and every later read or write goes through these
// addresses. The names are the stored value names: changing one leaves the setting saved under the
// old name unread. A new setting needs a line here, or it is neither loaded nor saved.
void DebugMessageConfiguration::RegisterValues(RegistryMultiValueOperations& values) {
  values.AddLongValueToOperateOn(CXString(u"PerfSessionStartTime"), &m_perfSessionStartTime);
  // Only the outermost level's tick and accounted-for time are kept in the registry; deeper levels
  // live in memory alone.
  values.AddLongValueToOperateOn(CXString(u"PerfLastOperationTime"), &m_lastOperationTicks[0]);
  values.AddLongValueToOperateOn(CXString(u"PerfAccountedForTime"), &m_accountedForTimes[0]);
  values.AddBooleanValueToOperateOn(CXString(u"MessagesEnabled"), &m_messagesEnabled);
  values.AddBooleanValueToOperateOn(CXString(u"XMsgMessagesEnabled"), &m_xMsgMessagesEnabled);
  values.AddBooleanValueToOperateOn(CXString(u"PerfMeasureEnabled"), &m_perfMeasureEnabled);
  values.AddBooleanValueToOperateOn(CXString(u"PerfShowDurationOfZero"), &m_perfShowDurationOfZero);
  values.AddLongValueToOperateOn(CXString(u"PerfSessionTimeOut"), &m_perfSessionTimeOut);
  values.AddLongValueToOperateOn(CXString(u"PerfGapSinceLastOpWithoutWarning"), &m_perfGapSinceLastOpWithoutWarning);
  values.AddLongValueToOperateOn(CXString(u"PerfUnaccountedForTimeInSubLevelWithoutWarning"), &m_perfUnaccountedForTimeInSubLevelWithoutWarning);
  values.AddBooleanValueToOperateOn(CXString(u"PerfShowStartScopeMsg"), &m_perfShowStartScopeMsg);
  values.AddBooleanValueToOperateOn(CXString(u"PerfIndentMsgsByLevel"), &m_perfIndentMsgsByLevel);
  values.AddBooleanValueToOperateOn(CXString(u"DataModelInitMessagesEnabled"), &m_dataModelInitMessagesEnabled);
  values.AddBooleanValueToOperateOn(CXString(u"TracingEnabled"), &m_tracingEnabled);
  values.AddBooleanValueToOperateOn(CXString(u"ShowMsgBoxOnThrow"), &m_showMsgBoxOnThrow);
  values.AddBooleanValueToOperateOn(CXString(u"MaintainSIDWCDescription"), &m_maintainSIDWCDescription);
  values.AddBooleanValueToOperateOn(CXString(u"AlwaysReadConfig"), &m_alwaysReadConfig);
  values.AddLongValueToOperateOn(CXString(u"SeverityLevelFilter"), &m_severityLevelFilter);
  values.AddLongValueToOperateOn(CXString(u"WhichOutputOrder"), &m_whichOutputOrder);
  values.AddLongValueToOperateOn(CXString(u"MaxMessageWidth"), &m_maxMessageWidth);
  values.AddBooleanValueToOperateOn(CXString(u"ShowFileName"), &m_showFileName);
  values.AddLongValueToOperateOn(CXString(u"MinFilenameWidth"), &m_minFilenameWidth);
  values.AddLongValueToOperateOn(CXString(u"MaxFilenameWidth"), &m_maxFilenameWidth);
  values.AddBooleanValueToOperateOn(CXString(u"ShowLineNumber"), &m_showLineNumber);
  values.AddBooleanValueToOperateOn(CXString(u"ShowMethod"), &m_showMethod);
  values.AddLongValueToOperateOn(CXString(u"MinMethodWidth"), &m_minMethodWidth);
  values.AddLongValueToOperateOn(CXString(u"MaxMethodWidth"), &m_maxMethodWidth);
  values.AddBooleanValueToOperateOn(CXString(u"ShowDate"), &m_showDate);
  values.AddBooleanValueToOperateOn(CXString(u"ShowTime"), &m_showTime);
  values.AddBooleanValueToOperateOn(CXString(u"TimeWithHundredthsOfSecond"), &m_timeWithHundredthsOfSecond);
  values.AddBooleanValueToOperateOn(CXString(u"ShowProcessId"), &m_showProcessId);
  values.AddBooleanValueToOperateOn(CXString(u"ShowProcessName"), &m_showProcessName);
  values.AddBooleanValueToOperateOn(CXString(u"ShowModule"), &m_showModule);
  values.AddBooleanValueToOperateOn(CXString(u"ShowCategories"), &m_showCategories);
  values.AddBooleanValueToOperateOn(CXString(u"BeepOnError"), &m_beepOnError);
  values.AddBooleanValueToOperateOn(CXString(u"HighLightErrors"), &m_highLightErrors);
  values.AddBooleanValueToOperateOn(CXString(u"UseOutputDebugString"), &m_useOutputDebugString);
  values.AddBooleanValueToOperateOn(CXString(u"UseLogFile"), &m_useLogFile);
  values.AddStringValueToOperateOn(CXString(u"LogFileName"), &m_logFileName);
  values.AddBooleanValueToOperateOn(CXString(u"UseMessageBox"), &m_useMessageBox);
  values.AddBooleanValueToOperateOn(CXString(u"UseXDebugPad"), &m_useXDebugPad);
  values.AddBooleanValueToOperateOn(CXString(u"AllCategoriesRequired"), &m_allCategoriesRequired);
  // The two category lists act only through ComputeAllowedCategories, which runs after each read.
  values.AddStringValueToOperateOn(CXString(u"IncludedMsgCategories"), &m_includedMsgCategories);
  values.AddStringValueToOperateOn(CXString(u"ExcludedMsgCategories"), &m_excludedMsgCategories);
  values.AddBooleanValueToOperateOn(CXString(u"ShowContext"), &m_showContext);
  values.AddBooleanValueToOperateOn(CXString(u"ShowComputerName"), &m_showComputerName);
  values.AddBooleanValueToOperateOn(CXString(u"CapValEnableValidation"), &m_capValEnableValidation);
  values.AddBooleanValueToOperateOn(CXString(u"CapValShowMessageBox"), &m_capValShowMessageBox);
  values.AddBooleanValueToOperateOn(CXString(u"CapValIncludeReportInMessageBox"), &m_capValIncludeReportInMessageBox);
  values.AddBooleanValueToOperateOn(CXString(u"CapValPrinterInLogFileName"), &m_capValPrinterInLogFileName);
  values.AddBooleanValueToOperateOn(CXString(u"CapValAllowLogFileOverwrite"), &m_capValAllowLogFileOverwrite);
  values.AddBooleanValueToOperateOn(CXString(u"CapValWriteReportToLogFile"), &m_capValWriteReportToLogFile);
  values.AddStringValueToOperateOn(CXString(u"CapValReportLogFileName"), &m_capValReportLogFileName);
  values.AddBooleanValueToOperateOn(CXString(u"CapValDefWriteReportToLogFile"), &m_capValDefWriteReportToLogFile);
  values.AddStringValueToOperateOn(CXString(u"CapValDefReportLogFileName"), &m_capValDefReportLogFileName);
  values.AddBooleanValueToOperateOn(CXString(u"ReportPossibleConstraintProblems"), &m_reportPossibleConstraintProblems);
}

void DebugMessageConfiguration::GetLatestConfigurationInformation() {
  try {
    // The read overwrites the bound level-0 entries, hence the lock. It is released before the
    // categories are computed, also on the exception path, so the category helper's lock is not
    // taken while this one is held.
    std::lock_guard<std::mutex> hold(m_levelsLock);
    if (m_readKey && m_values) m_values->ReadAllFromRegistry(*m_readKey);
  } catch (...) {
    // The values kept (defaults or the last read) decide the categories, never the initial
    // all-bits mask.
    ComputeAllowedCategories();
    // Passed on after the categories are settled, so the caller still learns of the failure;
    // during construction the constructor's handlers report it.
    throw;
  }
  ComputeAllowedCategories();
}

void DebugMessageConfiguration::SaveConfigurationInformation() {
  std::lock_guard<std::mutex> hold(m_levelsLock);
  // `m_values` is null when construction failed before the values were registered; saving then
  // does nothing.
  if (m_writableKey && m_values) m_values->WriteAllToRegistry(*m_writableKey);
}

// Exclusion wins over inclusion. With "errors,perf" included (0x11) and "perf" excluded (0x10),
// only "errors" (0x01) remains. An empty included list allows no category.
void DebugMessageConfiguration::ComputeAllowedCategories() {
  DebugMessageCategories included = ParseCategoryString(m_includedMsgCategories);
  DebugMessageCategories excluded = ParseCategoryString(m_excludedMsgCategories);
  m_allowedCategories = included & ~excluded;
}

// Joins the masks of the comma-separated names: "errors, perf" gives 0x1 | 0x10 = 0x11. An unknown
// name adds 0 and is thus passed over without a message.
DebugMessageCategories DebugMessageConfiguration::ParseCategoryString(CXString const& text) {
  DebugMessageCategories result;
  for (CXString piece : text.Tokenize(u',')) {
    // The name lookup is exact, so blanks around a comma would make a valid name unknown.
    piece.TrimLeft();
    piece.TrimRight();
    if (piece.IsEmpty()) continue;
    result = result | DebugMessageCategories(DebugMessageCategoryHelper::GetCategoryFromString(piece));
  }
  return result;
}

// Compares with the stored id, which SetMainThreadId can replace, so the answer follows the latest
// id set.
bool DebugMessageConfiguration::IsMainThread() const { return GetCurrentThreadId() == m_mainThreadId; }

std::size_t DebugMessageConfiguration::GetNumberOfPerformanceLevels() const {
  std::lock_guard<std::mutex> hold(m_levelsLock);
  return m_lastOperationTicks.size();
}

unsigned long DebugMessageConfiguration::GetTickCountOfLastOperationAtLevel(bool& alreadyWarned, int level) const {
  std::lock_guard<std::mutex> hold(m_levelsLock);
  std::size_t count = m_lastOperationTicks.size();
  std::size_t index;
  if (level == -1)
    index = count - 1;
  else if (level >= 0 && static_cast<std::size_t>(level) < count)
    index = static_cast<std::size_t>(level);
  else
    return 0;
  alreadyWarned = m_alreadyWarned[index];
  return static_cast<DWORD>(m_lastOperationTicks[index]);
}

// Calls from other threads and levels without an entry are ignored. back() is valid because the
// lists never shrink below one entry.
void DebugMessageConfiguration::SetAlreadyWarnedForTickCountOfLastOperationAtLevel(int level) {
  if (!IsMainThread()) return;
  std::lock_guard<std::mutex> hold(m_levelsLock);
  if (level == -1)
    m_alreadyWarned.back() = true;
  else if (level >= 0 && static_cast<std::size_t>(level) < m_alreadyWarned.size())
    m_alreadyWarned[static_cast<std::size_t>(level)] = true;
}

bool DebugMessageConfiguration::GetMeasuredTimeAtLowerLevels(long level, unsigned long& accountedFor) const {
  std::lock_guard<std::mutex> hold(m_levelsLock);
  // The sign test has to come first: -1 would wrap to index 0 and answer the outermost entry. With
  // three entries, level 1 reads index 2, while level 2 has nothing below it and answers false,
  // leaving `accountedFor` untouched.
  if (level < 0 || static_cast<std::size_t>(level) + 1 >= m_accountedForTimes.size()) return false;
  accountedFor = static_cast<DWORD>(m_accountedForTimes[static_cast<std::size_t>(level) + 1]);
  return true;
}

// Durations add up per level until an outer level is recorded. From an empty level 1, durations of
// 30 and 20 there make 50, which GetMeasuredTimeAtLowerLevels(0) answers. Recording level 0 then
// drops that entry, so the sum must be fetched before.
void DebugMessageConfiguration::SetLastOperationTimeAndAccountedForTime(unsigned long tickCount, unsigned long duration,
                                                                        long level) {
  if (!IsMainThread() || level < 0) return;
  std::lock_guard<std::mutex> hold(m_levelsLock);
  std::size_t count = static_cast<std::size_t>(level) + 1;
  // Cuts deeper levels off or fills skipped ones with 0. All three lists get the same size, since
  // the readers check one size and index another list with it. At least one entry remains, and
  // resizing a deque at its end leaves the bound level-0 entries where they are.
  m_lastOperationTicks.resize(count, 0);
  m_accountedForTimes.resize(count, 0);
  m_alreadyWarned.resize(count, false);
  std::size_t index = count - 1;
  m_lastOperationTicks[index] = static_cast<DWORD>(tickCount);
  // Added as DWORD, so the sum wraps at 32 bits: 4294967290 + 10 gives 4.
  m_accountedForTimes[index] = static_cast<DWORD>(static_cast<DWORD>(m_accountedForTimes[index]) + static_cast<DWORD>(duration));
  // The flag belongs to the previous tick; the new one may be warned about again.
  m_alreadyWarned[index] = false;
}

bool DebugMessageConfiguration::ResetPerformanceSessionDataIfTimedOut(unsigned long, long) { return false; }

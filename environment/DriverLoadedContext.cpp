// DriverLoadedContext: classification of the hosting process by the print-execution data of the
// spooler library, or by its executable's name.
#include "DriverLoadedContext.h"

#include <cstring>
#include <vector>

#include "OperatingSystem.h"
#include "tlmwin/files.h"
#include "tlmwin/kernel.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace {

// Long enough for any path the layer answers.
constexpr DWORD kModuleNameCapacity = 32768;

struct KnownHost {
  WCHAR const* executable;
  DriverLoadedContext::ContextType type;
};

constexpr KnownHost kKnownHosts[] = {
    {u"spoolsv.exe", DriverLoadedContext::ContextSpooler},
    {u"PrintIsolationHost.exe", DriverLoadedContext::ContextPrintIsolationHostAsSpooler},
    {u"splwow64.exe", DriverLoadedContext::ContextSplWow64},
    {u"printfilterpipelinesvc.exe", DriverLoadedContext::ContextFilterPipeline},
};

using GetPrintExecutionDataFunction = BOOL (*)(PRINT_EXECUTION_DATA*);

// The spooler library, loaded from the system folder for one question.
class SpoolerLibrary {
 public:
  SpoolerLibrary() {
    WCHAR folder[MAX_PATH + 1] = {};
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    std::u16string path(folder, length);
    path += u"\\winspool.drv";
    m_module = LoadLibraryW(path.c_str());
  }
  ~SpoolerLibrary() {
    if (m_module) FreeLibrary(m_module);
  }
  SpoolerLibrary(SpoolerLibrary const&) = delete;
  SpoolerLibrary& operator=(SpoolerLibrary const&) = delete;

  /// The export of the library in the system folder; where the platform keeps no such file, its
  /// spooler layer (linked into every process, and always serving the call) answers.
  GetPrintExecutionDataFunction Export() const {
    if (!m_module) return &GetPrintExecutionData;
    return reinterpret_cast<GetPrintExecutionDataFunction>(
        reinterpret_cast<void*>(GetProcAddress(m_module, "GetPrintExecutionData")));
  }

 private:
  HMODULE m_module = nullptr;
};

}  // namespace

DriverLoadedContext::DriverLoadedContext() : m_contextType(ContextUnknown), m_callingProcessId(0) {
  m_contextType = OperatingSystem::IsOsVersionGreaterThanOrEqual(6, 1) ? GetDriverLoadedContext()
                                                                       : GetDriverLoadedContextByReverseEngineering();
}

DriverLoadedContext::~DriverLoadedContext() = default;

DriverLoadedContext::ContextType DriverLoadedContext::GetDriverLoadedContext() {
  PRINT_EXECUTION_DATA data{};
  {
    SpoolerLibrary spooler;
    GetPrintExecutionDataFunction query = spooler.Export();
    if (!query) return GetDriverLoadedContextByReverseEngineering();
    query(&data);
  }
  m_callingProcessId = data.clientAppPID;
  // Read as a number: a context that a later system adds lies outside the enumeration.
  int context = 0;
  static_assert(sizeof context == sizeof data.context);
  std::memcpy(&context, &data.context, sizeof context);
  switch (context) {
    case PRINT_EXECUTION_CONTEXT_APPLICATION: return ContextApplication;
    case PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE: return ContextSpooler;
    case PRINT_EXECUTION_CONTEXT_SPOOLER_ISOLATION_HOST: return ContextPrintIsolationHostAsSpooler;
    case PRINT_EXECUTION_CONTEXT_FILTER_PIPELINE: return ContextFilterPipeline;
    case PRINT_EXECUTION_CONTEXT_WOW64: return ContextSplWow64;
    default: return ContextApplication;
  }
}

DriverLoadedContext::ContextType DriverLoadedContext::GetDriverLoadedContextByReverseEngineering() {
  try {
    std::vector<WCHAR> path(kModuleNameCapacity);
    DWORD length = GetModuleFileNameW(nullptr, path.data(), kModuleNameCapacity);
    if (length == 0 || length >= kModuleNameCapacity) return ContextUnknown;
    std::u16string_view name(path.data(), length);
    std::size_t separator = name.find_last_of(u"\\/");
    if (separator != std::u16string_view::npos) name.remove_prefix(separator + 1);
    for (const KnownHost& host : kKnownHosts)
      if (tlm::platform::EqualsNoCase(name, host.executable)) return host.type;
    return ContextApplication;
  } catch (...) {
    return ContextUnknown;
  }
}

WCHAR const* DriverLoadedContext::GetContextNameForDebugSpew() {
  DriverLoadedContext context;
  switch (context.m_contextType) {
    case ContextApplication: return u"APPLICATION";
    case ContextSpooler: return u"SPOOLER";
    case ContextSplWow64: return u"SPLWOW64";
    case ContextFilterPipeline: return u"FILTERPIPELINE";
    case ContextPrintIsolationHostAsSpooler: return u"PRINTISOLATIONHOST_AS_SPOOLER";
    default: return u"UNKNOWN";
  }
}

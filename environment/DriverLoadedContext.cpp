// DriverLoadedContext: classification of the hosting process by its executable's name.
#include "DriverLoadedContext.h"

#include <vector>

#include "tlmwin/kernel.h"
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

}  // namespace

DriverLoadedContext::DriverLoadedContext() : m_contextType(ContextUnknown), m_callingProcessId(0) {
  m_contextType = GetDriverLoadedContext();
}

DriverLoadedContext::~DriverLoadedContext() = default;

DriverLoadedContext::ContextType DriverLoadedContext::GetDriverLoadedContext() {
  // The spooler library's print-execution report is not part of the platform: classify by name,
  // as when that export is missing.
  return GetDriverLoadedContextByReverseEngineering();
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

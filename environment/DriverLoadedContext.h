// DriverLoadedContext: which kind of process the driver is loaded in (an application, the
// spooler, the 32-bit print host, the filter pipeline, a print-isolation host for the spooler).
#pragma once

#include "tlmwin/types.h"

/// Classifies the hosting process once, in its constructor, and answers questions on the kind.
class DriverLoadedContext {
 public:
  enum ContextType : int {
    ContextUnknown = 0,
    ContextApplication = 1,
    ContextSpooler = 2,
    ContextSplWow64 = 3,
    ContextFilterPipeline = 4,
    ContextPrintIsolationHostAsSpooler = 5,
  };

  /// Classifies the current process; never fails.
  DriverLoadedContext();
  virtual ~DriverLoadedContext();

  /// The kind the printing system reports for the process (GetPrintExecutionData of the spooler
  /// library), keeping the client application's process id; by the executable's name when the
  /// library or its export is missing.
  ContextType GetDriverLoadedContext();
  /// The kind from the executable's file name: "spoolsv.exe", "PrintIsolationHost.exe",
  /// "splwow64.exe", "printfilterpipelinesvc.exe" (without case), else an application; unknown
  /// when the name cannot be read.
  ContextType GetDriverLoadedContextByReverseEngineering();
  /// The client application's process id reported by the printing system; 0 when none.
  DWORD GetProcessIdOfCallingApplication() const { return m_callingProcessId; }

  bool IsApplicationOrSplWow64Context() const {
    return m_contextType == ContextApplication || m_contextType == ContextSplWow64;
  }
  bool IsSpoolerContext() const {
    return m_contextType == ContextSpooler || m_contextType == ContextPrintIsolationHostAsSpooler;
  }
  bool IsPrintIsolationHostContext() const { return m_contextType == ContextPrintIsolationHostAsSpooler; }
  bool IsFilterPipelineExeContext() const { return m_contextType == ContextFilterPipeline; }
  bool IsSpoolerOrFilterPipelineExeContext() const { return IsSpoolerContext() || IsFilterPipelineExeContext(); }
  bool IsSplWow64() const { return m_contextType == ContextSplWow64; }
  bool IsUnknownContext() const { return m_contextType == ContextUnknown; }

  /// The name of the current process's kind: "APPLICATION", "SPOOLER", "SPLWOW64",
  /// "FILTERPIPELINE", "PRINTISOLATIONHOST_AS_SPOOLER", or "UNKNOWN".
  static WCHAR const* GetContextNameForDebugSpew();

 private:
  int m_contextType;
  DWORD m_callingProcessId;
};

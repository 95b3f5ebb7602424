// Test hooks around a few spooler and registry calls of the platform layer: this program's own
// definitions take the calls that tlmbase makes, hand them on to the layer, and let a test change
// what comes back or act between two calls (another writer, a failing spooler).
#pragma once

#include <atomic>
#include <functional>

#include "CallShim.h"
#include "tlmwin/types.h"

namespace spoolershim {

/// A count of calls that several threads may make at once; copied as its value, so that fresh
/// hooks can replace the ones in force.
class CallCount {
 public:
  CallCount() = default;
  CallCount(CallCount const& other) : m_value(other.m_value.load()) {}
  CallCount& operator=(CallCount const& other) {
    m_value = other.m_value.load();
    return *this;
  }
  CallCount& operator=(int value) {
    m_value = value;
    return *this;
  }
  operator int() const { return m_value.load(); }
  /// The count with this call, from 1.
  int operator++() { return ++m_value; }

 private:
  std::atomic<int> m_value{0};
};

/// What the hooks do; empty members pass the calls through unchanged.
struct Hooks {
  /// Called after each GetPrinterW with the call's number (from 1), level, buffer, named size and
  /// result; may change the result, the named size and the last error.
  std::function<BOOL(int call, DWORD level, LPBYTE buffer, LPDWORD needed, BOOL result)> afterGetPrinter;
  /// Called after each GetPrinterDataExW with the call's number (from 1) and the status.
  std::function<void(int call, DWORD status)> afterGetPrinterDataEx;
  /// Called after each successful GetJobW that filled a buffer; may change the job information.
  std::function<void(DWORD level, LPBYTE buffer)> afterGetJob;
  /// Replaces SHDeleteKeyW's answer for the subkey when it returns a value other than -1.
  std::function<LSTATUS(LPCWSTR subkey)> deleteKeyAnswer;
  CallCount getPrinterCalls;
  CallCount getPrinterDataExCalls;
  CallCount xcvDataCalls;
};

/// The hooks in force; reset by Scope.
Hooks& Current();

/// Fresh hooks for one test, removed at its end.
using Scope = tlm::testing::HookScope<Hooks, Current>;

}  // namespace spoolershim

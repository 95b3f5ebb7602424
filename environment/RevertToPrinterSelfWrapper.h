// RevertToPrinterSelfWrapper: running a scope with the spooler's own identity instead of the
// client's, and returning to the client's identity at its end.
#pragma once

#include "tlmwin/types.h"

/// Drops the spooler client's impersonation (at most once until it is restored) and restores
/// it on request or at the end of the scope. A failed restore is never ignored: it raises
/// ExceptionSpoolerFailure, so no work goes on as the spooler by mistake.
class RevertToPrinterSelfWrapper {
 public:
  /// Nothing reverted yet.
  RevertToPrinterSelfWrapper();
  /// Restores a reverted impersonation. A failure raises, unless an exception is already
  /// leaving the scope.
  virtual ~RevertToPrinterSelfWrapper() noexcept(false);
  RevertToPrinterSelfWrapper(RevertToPrinterSelfWrapper const&) = delete;
  RevertToPrinterSelfWrapper& operator=(RevertToPrinterSelfWrapper const&) = delete;

  /// Does nothing.
  virtual void Dump() const;

  /// Reverts to the spooler's identity and keeps the client token; false when a token is
  /// already kept or none came back.
  bool RemoveImpersonationToken();
  /// RemoveImpersonationToken inside the spooler (or a print-isolation host acting as it);
  /// elsewhere false and nothing happens.
  bool RemoveImpersonationTokenOnlyIfInSpooler();
  /// Returns to the kept client token: true when it was restored, false when none is kept;
  /// raises ExceptionSpoolerFailure (the token stays kept) when the return fails.
  bool RestoreImpersonationToken();

  /// Whether a client token is kept.
  bool IsReverted() const { return m_hToken != nullptr; }

 private:
  HANDLE m_hToken;
  int m_uncaughtAtConstruction;
};

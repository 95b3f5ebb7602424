// WorkProgress: how far a long piece of work has got and whether the user asked it to stop,
// shared between the thread that runs the work and the window that shows it.
#pragma once

#include <atomic>
#include <chrono>
#include <utility>

#include "CXString.h"

class WorkProgress {
 public:
  /// `countText` shows the count (one %d); the window shows itself once the work has run for
  /// `showAfter`, so that a short piece of work never flashes one up.
  WorkProgress(CXString countText, std::chrono::milliseconds showAfter)
      : m_sCountText(std::move(countText)), m_oShowAfter(showAfter) {}
  WorkProgress(WorkProgress const&) = delete;
  WorkProgress& operator=(WorkProgress const&) = delete;

  /// From the work: `count` items done, `fraction` (0 to 1) of the whole.
  void Report(int count, double fraction) {
    m_nCount.store(count, std::memory_order_relaxed);
    m_fFraction.store(fraction < 0 ? 0 : fraction > 1 ? 1 : fraction, std::memory_order_relaxed);
  }
  /// From any thread: the work stops at its next item.
  void RequestCancel() { m_bCancel.store(true, std::memory_order_relaxed); }
  bool IsCancelRequested() const { return m_bCancel.load(std::memory_order_relaxed); }

  int Count() const { return m_nCount.load(std::memory_order_relaxed); }
  double Fraction() const { return m_fFraction.load(std::memory_order_relaxed); }
  /// The count as the window shows it.
  CXString CountText() const;
  std::chrono::milliseconds ShowAfter() const { return m_oShowAfter; }

 private:
  CXString const m_sCountText;
  std::chrono::milliseconds const m_oShowAfter;
  std::atomic<int> m_nCount{0};
  std::atomic<double> m_fFraction{0};
  std::atomic<bool> m_bCancel{false};
};

// StaticLibCriticalResource, a critical section that lives as long as the library, and its
// scope holder.
#pragma once

#include "tlmwin/kernel.h"

/// A critical section made while the library loads and deleted when it unloads; the lock of
/// process-wide state that other static objects use during their own construction and clean-up.
class StaticLibCriticalResource {
 public:
  StaticLibCriticalResource();
  ~StaticLibCriticalResource();
  StaticLibCriticalResource(StaticLibCriticalResource const&) = delete;
  StaticLibCriticalResource& operator=(StaticLibCriticalResource const&) = delete;
  void Enter();
  void Leave();

  /// Holds the lock from its construction to its destruction.
  class Hold {
   public:
    explicit Hold(StaticLibCriticalResource& lock) : m_lock(lock) { m_lock.Enter(); }
    ~Hold() { m_lock.Leave(); }
    Hold(Hold const&) = delete;
    Hold& operator=(Hold const&) = delete;

   private:
    StaticLibCriticalResource& m_lock;
  };

 private:
  CRITICAL_SECTION m_section;
};

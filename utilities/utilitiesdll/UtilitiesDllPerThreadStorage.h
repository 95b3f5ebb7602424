// UtilitiesDllPerThreadStorage: the base library's object per thread, reached through a
// thread-local slot, and the process-wide list that lets the library free every one at unload.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "ExecutionContextStack.h"
#include "StaticLibCriticalResource.h"

/// The per-thread record of the library. It owns the thread's execution-context stack; the four
/// per-thread caches (XDevmode property bag, XDevmode attribute-bytes indexed list, device-settings
/// manager, PCL halftones) join it as owning pointers filled on first request, destroyed before
/// the stack in that order, when the caches are part of the library. Objects are made only by the
/// static accessors, are used only by their own thread, and go when the thread ends or the
/// library unloads.
class UtilitiesDllPerThreadStorage {
 public:
  /// Destroys the owned objects.
  ~UtilitiesDllPerThreadStorage();

  UtilitiesDllPerThreadStorage(UtilitiesDllPerThreadStorage const&) = delete;
  UtilitiesDllPerThreadStorage& operator=(UtilitiesDllPerThreadStorage const&) = delete;

  /// Allocates the thread-local slot and makes the library ready. Runs once while the library loads.
  static void InitializeDueToProcessAttach();
  /// The calling thread's object, created on first request. Throws ExceptionOutOfMemory when its
  /// block cannot be had, ExceptionAccessPriorToInitialization when the library has no slot.
  static UtilitiesDllPerThreadStorage& GetUtilitiesDllPerThreadStorageObject();
  /// The calling thread's execution-context stack, created on first request. Before load or after
  /// unload the first request throws ExceptionAccessPriorToInitialization and later ones answer a
  /// fallback stack of the calling thread's own; the fallback also serves after a failure to make a
  /// stack (ExceptionAutoPtrNull) until a storage object is made again.
  static ExecutionContextStack& GetExecutionContextStack();
  /// Destroys the calling thread's object; the flag has no effect.
  static void CleanUpDueToThreadDetach(bool);
  /// Destroys every object and releases the slot (the library unloads).
  static void CleanUpDueToProcessDetach();
  /// Diagnostic hook; does nothing.
  static void Dump();
  /// The number of storage objects alive (diagnostics).
  static std::size_t GetAllocatedObjectCount();

 private:
  /// The lock over the list of objects.
  using StaticLibCriticalResource = ::StaticLibCriticalResource;

  UtilitiesDllPerThreadStorage() = default;
  static void DestroyObject(UtilitiesDllPerThreadStorage* object);

  std::unique_ptr<ExecutionContextStack> m_executionContextStack;

  static StaticLibCriticalResource m_soAllocatedObjectsVectorResource;
  static std::vector<UtilitiesDllPerThreadStorage*> m_vpoAllocatedObjects;
};

/// The thread-local slot index of the library (TLS_OUT_OF_INDEXES before load and after unload).
unsigned long GetUtilitiesDllTlsData();

// UtilitiesDllPerThreadStorage: the base library's object per thread, reached through a
// thread-local slot, and the process-wide list that lets the library free every one at unload.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "ExecutionContextStack.h"
#include "StaticLibCriticalResource.h"
#include "tlmwin/types.h"

/// The per-thread record of the library. It owns the thread's execution-context stack and its four
/// caches (XDevmode property bag, XDevmode attribute-bytes indexed list, device-settings manager,
/// PCL halftones), each filled on first request and destroyed before the stack in that order.
/// Objects are made only by the static accessors, are used only by their own thread, and go when
/// the thread ends or the library unloads.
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
  /// The calling thread's caches, created on first request (GlobalCaches knows their types).
  /// Before load or after unload they throw ExceptionAccessPriorToInitialization; a cache that
  /// cannot be made throws ExceptionAutoPtrNull with the thread's stack.
  static void* GetXDevmodePropertyBagCache();
  static void* GetXDevmodeAttributeBytesIndexedListCache();
  static void* GetDeviceSettingsManagerCache();
  static void* GetPCLHalftonesCache();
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

  /// A cache with the function that destroys it.
  using OwnedCache = std::unique_ptr<void, void (*)(void*)>;

  UtilitiesDllPerThreadStorage() = default;
  static void DestroyObject(UtilitiesDllPerThreadStorage* object);
  static void* GetCache(OwnedCache UtilitiesDllPerThreadStorage::*member, OwnedCache (*factory)(), WCHAR const* function);

  std::unique_ptr<ExecutionContextStack> m_executionContextStack;
  OwnedCache m_xdevmodePropertyBagCache{nullptr, nullptr};
  OwnedCache m_xdevmodeAttributeBytesIndexedListCache{nullptr, nullptr};
  OwnedCache m_deviceSettingsManagerCache{nullptr, nullptr};
  OwnedCache m_pclHalftonesCache{nullptr, nullptr};

  static StaticLibCriticalResource m_soAllocatedObjectsVectorResource;
  static std::vector<UtilitiesDllPerThreadStorage*> m_vpoAllocatedObjects;
};

/// The thread-local slot index of the library (TLS_OUT_OF_INDEXES before load and after unload).
unsigned long GetUtilitiesDllTlsData();

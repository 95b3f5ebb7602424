// UtilitiesDllPerThreadStorage: creation of each thread's object through the thread-local slot,
// the library's state word, the fallback stacks, and the clean-ups at thread end and unload.
#include "UtilitiesDllPerThreadStorage.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "ExceptionClasses.h"
#include "GlobalCaches.h"
#include "tlmwin/memory.h"

namespace {

// The library's state word.
constexpr int kStateNotInitialized = 0;
constexpr int kStateDegraded = 23456;
constexpr int kStateReady = 34567;

// Plain words in effect: atomics only so that the unlocked reads of other threads are defined.
std::atomic<int> g_state{kStateNotInitialized};
std::atomic<DWORD> g_slot{TLS_OUT_OF_INDEXES};

// The stack that serves while the library is degraded. Each thread has its own, so that threads
// never push on and pop from one shared stack; it goes with its thread.
ExecutionContextStack& FallbackStack() {
  thread_local ExecutionContextStack fallback;
  return fallback;
}

[[noreturn]] void ThrowAccessPriorToInitialization(WCHAR const* function, int line) {
  throw GetExceptionAccessPriorToInitialization(CXString(), CXString(u"" __FILE__), line, CXString(function), nullptr);
}

}  // namespace

// Made before, and destroyed after, the library's attach object (LibraryAttach.cpp): at unload the
// clean-up runs first, then the list's memory goes, then the critical section.
__attribute__((init_priority(101)))
UtilitiesDllPerThreadStorage::StaticLibCriticalResource UtilitiesDllPerThreadStorage::m_soAllocatedObjectsVectorResource;
__attribute__((init_priority(101)))
std::vector<UtilitiesDllPerThreadStorage*> UtilitiesDllPerThreadStorage::m_vpoAllocatedObjects;

UtilitiesDllPerThreadStorage::~UtilitiesDllPerThreadStorage() {
  m_xdevmodePropertyBagCache.reset();
  m_xdevmodeAttributeBytesIndexedListCache.reset();
  m_deviceSettingsManagerCache.reset();
  m_pclHalftonesCache.reset();
  m_executionContextStack.reset();
}

void UtilitiesDllPerThreadStorage::InitializeDueToProcessAttach() {
  DWORD slot = TlsAlloc();
  g_slot.store(slot, std::memory_order_relaxed);
  // Without a slot the library stays uninitialised: requests are refused and traced functions
  // use the fallback stacks.
  if (slot != TLS_OUT_OF_INDEXES) g_state.store(kStateReady, std::memory_order_relaxed);
}

UtilitiesDllPerThreadStorage& UtilitiesDllPerThreadStorage::GetUtilitiesDllPerThreadStorageObject() {
  DWORD slot = g_slot.load(std::memory_order_relaxed);
  if (slot != TLS_OUT_OF_INDEXES) {
    if (auto* object = static_cast<UtilitiesDllPerThreadStorage*>(TlsGetValue(slot))) return *object;
  }

  StaticLibCriticalResource::Hold guard(m_soAllocatedObjectsVectorResource);
  slot = g_slot.load(std::memory_order_relaxed);
  if (slot == TLS_OUT_OF_INDEXES)  // an object made now could never be found again
    ThrowAccessPriorToInitialization(u"UtilitiesDllPerThreadStorage::GetUtilitiesDllPerThreadStorageObject", __LINE__);
  int state = g_state.load(std::memory_order_relaxed);
  if (state == kStateDegraded) state = kStateReady;

  auto* object = static_cast<UtilitiesDllPerThreadStorage*>(TlsGetValue(slot));
  if (!object) {
    void* block = LocalAlloc(LPTR, sizeof(UtilitiesDllPerThreadStorage));
    if (!block) {
      g_state.store(kStateDegraded, std::memory_order_relaxed);
      throw GetExceptionOutOfMemory(CXString(), CXString(u"" __FILE__), __LINE__,
                                    CXString(u"UtilitiesDllPerThreadStorage::GetUtilitiesDllPerThreadStorageObject"),
                                    nullptr);
    }
    object = new (block) UtilitiesDllPerThreadStorage;
    bool listed = false;
    try {
      m_vpoAllocatedObjects.push_back(object);
      listed = true;
    } catch (...) {
    }
    // An object the list or the slot cannot hold would be lost: it is given back at once.
    if (!listed || !TlsSetValue(slot, object)) {
      if (listed) m_vpoAllocatedObjects.pop_back();
      DestroyObject(object);
      g_state.store(kStateDegraded, std::memory_order_relaxed);
      throw GetExceptionOutOfMemory(CXString(), CXString(u"" __FILE__), __LINE__,
                                    CXString(u"UtilitiesDllPerThreadStorage::GetUtilitiesDllPerThreadStorageObject"),
                                    nullptr);
    }
  }
  g_state.store(state, std::memory_order_relaxed);
  return *object;
}

ExecutionContextStack& UtilitiesDllPerThreadStorage::GetExecutionContextStack() {
  int state = g_state.load(std::memory_order_relaxed);
  if (state == kStateNotInitialized) {
    g_state.store(kStateDegraded, std::memory_order_relaxed);
    ThrowAccessPriorToInitialization(u"UtilitiesDllPerThreadStorage::GetExecutionContextStack", __LINE__);
  }
  if (state == kStateDegraded) return FallbackStack();

  UtilitiesDllPerThreadStorage& object = GetUtilitiesDllPerThreadStorageObject();
  if (!object.m_executionContextStack) {
    object.m_executionContextStack.reset(new (std::nothrow) ExecutionContextStack);
    if (!object.m_executionContextStack) {
      g_state.store(kStateDegraded, std::memory_order_relaxed);
      throw GetExceptionAutoPtrNull(CXString(), CXString(u"" __FILE__), __LINE__,
                                    CXString(u"UtilitiesDllPerThreadStorage::GetExecutionContextStack"), nullptr);
    }
  }
  return *object.m_executionContextStack;
}

void* UtilitiesDllPerThreadStorage::GetCache(OwnedCache UtilitiesDllPerThreadStorage::*member, OwnedCache (*factory)(),
                                             WCHAR const* function) {
  if (g_state.load(std::memory_order_relaxed) == kStateNotInitialized)
    ThrowAccessPriorToInitialization(function, __LINE__);
  UtilitiesDllPerThreadStorage& object = GetUtilitiesDllPerThreadStorageObject();
  OwnedCache& cache = object.*member;
  if (!cache) {
    cache = factory();
    if (!cache) {
      ExecutionContextStack& stack = GetExecutionContextStack();
      throw GetExceptionAutoPtrNull(CXString(), CXString(u"" __FILE__), __LINE__, CXString(function), &stack);
    }
  }
  return cache.get();
}

void* UtilitiesDllPerThreadStorage::GetXDevmodePropertyBagCache() {
  return GetCache(&UtilitiesDllPerThreadStorage::m_xdevmodePropertyBagCache, &GlobalCaches::CreateXDevmodePropertyBagCache,
                  u"UtilitiesDllPerThreadStorage::GetXDevmodePropertyBagCache");
}

void* UtilitiesDllPerThreadStorage::GetXDevmodeAttributeBytesIndexedListCache() {
  return GetCache(&UtilitiesDllPerThreadStorage::m_xdevmodeAttributeBytesIndexedListCache,
                  &GlobalCaches::CreateXDevmodeAttributeBytesIndexedListCache,
                  u"UtilitiesDllPerThreadStorage::GetXDevmodeAttributeBytesIndexedListCache");
}

void* UtilitiesDllPerThreadStorage::GetDeviceSettingsManagerCache() {
  return GetCache(&UtilitiesDllPerThreadStorage::m_deviceSettingsManagerCache,
                  &GlobalCaches::CreateDeviceSettingsManagerCache,
                  u"UtilitiesDllPerThreadStorage::GetDeviceSettingsManagerCache");
}

void* UtilitiesDllPerThreadStorage::GetPCLHalftonesCache() {
  return GetCache(&UtilitiesDllPerThreadStorage::m_pclHalftonesCache, &GlobalCaches::CreatePCLHalftonesCache,
                  u"UtilitiesDllPerThreadStorage::GetPCLHalftonesCache");
}

void UtilitiesDllPerThreadStorage::CleanUpDueToThreadDetach(bool) {
  DWORD slot = g_slot.load(std::memory_order_relaxed);
  if (slot == TLS_OUT_OF_INDEXES) return;
  StaticLibCriticalResource::Hold guard(m_soAllocatedObjectsVectorResource);
  auto* object = static_cast<UtilitiesDllPerThreadStorage*>(TlsGetValue(slot));
  if (!object) return;
  auto it = std::find(m_vpoAllocatedObjects.begin(), m_vpoAllocatedObjects.end(), object);
  if (it != m_vpoAllocatedObjects.end()) m_vpoAllocatedObjects.erase(it);
  // The slot is emptied first, so that nothing run by the destruction finds the object.
  TlsSetValue(slot, nullptr);
  DestroyObject(object);
}

void UtilitiesDllPerThreadStorage::CleanUpDueToProcessDetach() {
  DWORD slot = g_slot.load(std::memory_order_relaxed);
  if (slot == TLS_OUT_OF_INDEXES) return;
  StaticLibCriticalResource::Hold guard(m_soAllocatedObjectsVectorResource);
  auto* own = static_cast<UtilitiesDllPerThreadStorage*>(TlsGetValue(slot));
  if (!own && !m_vpoAllocatedObjects.empty()) {
    own = m_vpoAllocatedObjects.front();
    TlsSetValue(slot, own);
  }
  for (UtilitiesDllPerThreadStorage* object : m_vpoAllocatedObjects)
    if (object != own) DestroyObject(object);
  m_vpoAllocatedObjects.erase(std::remove_if(m_vpoAllocatedObjects.begin(), m_vpoAllocatedObjects.end(),
                                             [own](UtilitiesDllPerThreadStorage* object) { return object != own; }),
                              m_vpoAllocatedObjects.end());
  CleanUpDueToThreadDetach(false);

  g_state.store(kStateNotInitialized, std::memory_order_relaxed);
  m_vpoAllocatedObjects.clear();
  TlsFree(slot);
  g_slot.store(TLS_OUT_OF_INDEXES, std::memory_order_relaxed);
}

void UtilitiesDllPerThreadStorage::Dump() {}

std::size_t UtilitiesDllPerThreadStorage::GetAllocatedObjectCount() {
  StaticLibCriticalResource::Hold guard(m_soAllocatedObjectsVectorResource);
  return m_vpoAllocatedObjects.size();
}

void UtilitiesDllPerThreadStorage::DestroyObject(UtilitiesDllPerThreadStorage* object) {
  object->~UtilitiesDllPerThreadStorage();
  LocalFree(object);
}

unsigned long GetUtilitiesDllTlsData() { return g_slot.load(std::memory_order_relaxed); }

// CoreDllPerThreadStorage: creation of each thread's object through the thread-local slot, its
// constants made on first request, and the clean-ups at thread end and at unload.
#include "CoreDllPerThreadStorage.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <new>
#include <typeinfo>
#include <vector>

#include "CapabilityDictionary.h"
#include "CapabilityId.h"
#include "CapabilityIdWithContext.h"
#include "ContextSet.h"
#include "CriticalResource.h"
#include "ExceptionClasses.h"
#include "FeatureDictionary.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "ListOfValuesItemId.h"
#include "SharedAttributeIdCopy.h"
#include "TalmoThrow.h"
#include "ValueDictionary.h"
#include "tlmwin/kernel.h"
#include "tlmwin/memory.h"

namespace {

// The features, features with context and capabilities that have a constant, in slot order.
constexpr LONG kConstantFeatures[] = {1, 210, 567, 197, 198, 199, 188, 200, 189, 642, 638, 636, 827};
constexpr LONG kConstantFeaturesWithContext[] = {2, 286, 197, 198, 199, 188, 200, 189};
constexpr LONG kListFeatureWithItem = 188;  // its constant with context names item 0
struct ConstantCapability {
  LONG feature;
  DataModelIds::CapabilityTypeEnum type;
};
constexpr ConstantCapability kConstantCapabilities[] = {
    {2, DataModelIds::CAPTYPE_SUPPORTED_FEATURES}, {162, DataModelIds::CAPTYPE_SUPPORTED_VALUES},
    {153, DataModelIds::CAPTYPE_SUPPORTED_VALUES}, {635, DataModelIds::CAPTYPE_SUPPORTED_VALUES},
    {63, DataModelIds::CAPTYPE_SUPPORTED_VALUES}};

constexpr WCHAR kSourceFile[] = u"datamodel\\datamodeldll\\coredllperthreadstorage";

// The elements of a path cache the entries they read; the elements are shared with the path's copies.
void ForgetCachedEntries(SettingIdWithContext const& path) {
  SettingIdWithContextIterator elements = path.GetIterator();
  while (elements.MoreAttributeIds()) {
    AttributeId const& element = elements.GetNext();
    if (auto const* feature = dynamic_cast<FeatureId const*>(&element)) {
      feature->ForgetDictionaryEntry();
    } else if (auto const* capability = dynamic_cast<CapabilityId const*>(&element)) {
      capability->ForgetDictionaryEntry();
    }
  }
}

template <std::size_t N>
int SlotOf(LONG const (&list)[N], LONG value) {
  auto found = std::find(std::begin(list), std::end(list), value);
  return found == std::end(list) ? -1 : static_cast<int>(found - std::begin(list));
}

// The slot index; all ones while there is none. Atomic only so that unlocked reads are defined.
std::atomic<DWORD> g_slot{TLS_OUT_OF_INDEXES};

// The calling thread's object as last read from the slot, valid while no object has gone and no
// slot changed since (the generation): identifiers ask for the object tens of thousands of times
// in a population, and the slot's read (the slot table, the last-error value) costs several
// times this one. Every change that could make a mirror wrong moves the generation on.
struct MirroredObject {
  CoreDllPerThreadStorage* object = nullptr;
  std::uint64_t generation = 0;
};
// Reached from the thread's own block (no call to resolve it each time): the library is loaded
// with the program or beside it, and 16 bytes fit the room kept for such late loads.
thread_local MirroredObject t_mirror __attribute__((tls_model("initial-exec")));
std::atomic<std::uint64_t> g_generation{1};

void InvalidateMirrors() { g_generation.fetch_add(1, std::memory_order_acq_rel); }

// The lock and the registry of every object; made before, and destroyed after, the library's
// attach object (CoreDllLibraryEntry.cpp).
__attribute__((init_priority(101))) CriticalResource g_allocatedObjectsVectorResource(u"AllocatedObjectsVectorResource");
__attribute__((init_priority(101))) std::vector<CoreDllPerThreadStorage*> g_allocatedObjects;

}  // namespace

CoreDllPerThreadStorage::CoreDllPerThreadStorage()
    : m_pRootFeatureId(std::make_unique<FeatureId>(static_cast<DataModelIds::tagFeatureEnum>(FeatureId::kJobFeature))) {}

// Paths copy their elements by the thousand (a child's path is its parent's plus one feature):
// one shared object per generated feature and small item index spares each copy an allocation.
struct CoreDllPerThreadStorage::PathElementTable {
  static constexpr std::uint32_t kItems = 16;
  std::array<SharedPtr<AttributeId, AttributeIdCompare>, FeatureId::kLastGeneratedFeature + 1> features;
  std::array<SharedPtr<AttributeId, AttributeIdCompare>, kItems> items;
};

CoreDllPerThreadStorage::~CoreDllPerThreadStorage() {
  // The order of the fields' dependence: sets and ids before the dictionaries they read. Paths
  // that outlive the table keep the elements they share.
  m_pPathElements.reset();
  m_oContextSets.clear();
  m_pConstantCapabilityIdWithContext.reset();
  for (auto& id : m_pConstantCapabilityIds) id.reset();
  for (auto& id : m_pConstantFeatureIdsWithContext) id.reset();
  for (auto& id : m_pConstantFeatureIds) id.reset();
  m_pRootFeatureId.reset();
  m_pCapabilityDictionary.reset();
  m_pValueDictionary.reset();
  m_pFeatureDictionary.reset();
}

CoreDllPerThreadStorage& CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject() {
  MirroredObject& mirror = t_mirror;
  // Read before the slot: a change after this read leaves the mirror stale, never wrongly current.
  std::uint64_t const generation = g_generation.load(std::memory_order_acquire);
  if (mirror.object && mirror.generation == generation) return *mirror.object;
  DWORD slot = g_slot.load(std::memory_order_relaxed);
  if (slot != TLS_OUT_OF_INDEXES) {
    if (auto* object = static_cast<CoreDllPerThreadStorage*>(TlsGetValue(slot))) {
      mirror = MirroredObject{object, generation};
      return *object;
    }
  }
  return GetCoreDllPerThreadStorageObjectWorker();
}

CoreDllPerThreadStorage& CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObjectWorker() {
  OwnedCriticalResource hold(g_allocatedObjectsVectorResource, kSourceFile, __LINE__, false);
  DWORD slot = g_slot.load(std::memory_order_relaxed);
  auto* object = slot == TLS_OUT_OF_INDEXES ? nullptr : static_cast<CoreDllPerThreadStorage*>(TlsGetValue(slot));
  if (object) return *object;

  auto fail = [] {
    TalmoThrowSite::Throw(u"ExceptionOutOfMemory", &GetExceptionOutOfMemory, kSourceFile, __LINE__,
                          u"CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObjectWorker",
                          [] { return TalmoUtilities::SafeFormatString(u""); });
  };
  // Without a slot (before load, after unload) an object could never be found again.
  if (slot == TLS_OUT_OF_INDEXES) fail();
  void* block = LocalAlloc(LPTR, sizeof(CoreDllPerThreadStorage));
  if (!block) fail();
  try {
    object = new (block) CoreDllPerThreadStorage;
  } catch (...) {
    LocalFree(block);
    throw;
  }
  bool listed = false;
  try {
    g_allocatedObjects.push_back(object);
    listed = true;
  } catch (...) {
  }
  // An object the registry or the slot cannot hold would be lost: it is given back at once.
  if (!listed || !TlsSetValue(slot, object)) {
    if (listed) g_allocatedObjects.pop_back();
    DestroyObject(object);
    fail();
  }
  return *object;
}

void CoreDllPerThreadStorage::SetFeatureDictionary(std::unique_ptr<FeatureDictionary> dictionary) {
  // Only a dictionary that goes can leave cached entries behind; the first one, made on demand
  // while a constant is being read, must not disturb that constant.
  if (m_pFeatureDictionary) ForgetCachedEntriesOfConstants();
  // The order's paths cached the old dictionary's entries, and the new one may lack features.
  m_pFeatureOrder.reset();
  m_pFeatureDictionary = std::move(dictionary);
}

std::vector<FeatureIdWithContext> const* CoreDllPerThreadStorage::FindFeatureOrder(std::size_t runTimeFeatures) const {
  return m_pFeatureOrder && m_featureOrderRunTimeFeatures == runTimeFeatures ? m_pFeatureOrder.get() : nullptr;
}

std::vector<FeatureIdWithContext> const& CoreDllPerThreadStorage::StoreFeatureOrder(
    std::vector<FeatureIdWithContext> order, std::size_t runTimeFeatures) {
  m_pFeatureOrder = std::make_unique<std::vector<FeatureIdWithContext>>(std::move(order));
  m_featureOrderRunTimeFeatures = runTimeFeatures;
  return *m_pFeatureOrder;
}

void CoreDllPerThreadStorage::SetValueDictionary(std::unique_ptr<ValueDictionary> dictionary) {
  m_pValueDictionary = std::move(dictionary);
}

void CoreDllPerThreadStorage::SetCapabilityDictionary(std::unique_ptr<CapabilityDictionary> dictionary) {
  if (m_pCapabilityDictionary) ForgetCachedEntriesOfConstants();
  m_pCapabilityDictionary = std::move(dictionary);
}

SharedPtr<AttributeId, AttributeIdCompare> CoreDllPerThreadStorage::GetSharedPathElement(AttributeId const& id) {
  using Shared = SharedPtr<AttributeId, AttributeIdCompare>;
  // By the exact class, as SharedAttributeIdCopy copies: a derived class is copied whole.
  std::type_info const& type = typeid(id);
  Shared* slot = nullptr;
  if (type == typeid(FeatureId)) {
    LONG const feature = static_cast<FeatureId const&>(id).GetFeatureEnum();
    if (feature < 0 || feature > FeatureId::kLastGeneratedFeature) return SharedAttributeIdCopy(id);
    if (!m_pPathElements) m_pPathElements = std::make_unique<PathElementTable>();
    slot = &m_pPathElements->features[static_cast<std::size_t>(feature)];
    // Made from the number alone: it reads this thread's dictionary when first asked.
    if (!slot->Get()) *slot = Shared::Make<FeatureId>(static_cast<DataModelIds::tagFeatureEnum>(feature));
  } else if (type == typeid(ListOfValuesItemId)) {
    std::uint32_t const index = static_cast<ListOfValuesItemId const&>(id).GetItemIndex();
    if (index >= PathElementTable::kItems) return SharedAttributeIdCopy(id);
    if (!m_pPathElements) m_pPathElements = std::make_unique<PathElementTable>();
    slot = &m_pPathElements->items[index];
    if (!slot->Get()) *slot = Shared::Make<ListOfValuesItemId>(index);
  } else {
    return SharedAttributeIdCopy(id);
  }
  return *slot;
}

void CoreDllPerThreadStorage::ForgetCachedEntriesOfConstants() {
  // The shared path elements are held by live paths: they drop their entries in place too.
  if (m_pPathElements)
    for (auto const& element : m_pPathElements->features)
      if (element.Get()) static_cast<FeatureId const&>(*element.Get()).ForgetDictionaryEntry();
  m_pRootFeatureId->ForgetDictionaryEntry();
  for (auto const& id : m_pConstantFeatureIds)
    if (id) id->ForgetDictionaryEntry();
  for (auto const& id : m_pConstantFeatureIdsWithContext)
    if (id) ForgetCachedEntries(*id);
  for (auto const& id : m_pConstantCapabilityIds)
    if (id) id->ForgetDictionaryEntry();
  if (m_pConstantCapabilityIdWithContext) ForgetCachedEntries(*m_pConstantCapabilityIdWithContext);
  // The cached context sets' members are identifiers of the same kind, held as long as the thread.
  for (auto const& [key, set] : m_oContextSets) {
    if (!set.Get()) continue;
    for (ContextSetIterator members = set->GetIterator(); members.MoreContexts();)
      ForgetCachedEntries(members.GetItemThenIncrement());
  }
}

FeatureId const& CoreDllPerThreadStorage::GetConstantFeatureId(DataModelIds::tagFeatureEnum feature) {
  // The job level is asked for most (the setting of every empty path): it skips the search.
  if (feature == FeatureId::kJobFeature) return *m_pRootFeatureId;
  int slot = SlotOf(kConstantFeatures, feature);
  if (slot < 0) return *m_pRootFeatureId;
  auto& id = m_pConstantFeatureIds[slot];
  if (!id) id = std::make_unique<FeatureId>(feature);
  return *id;
}

FeatureIdWithContext const& CoreDllPerThreadStorage::GetConstantFeatureIdWithContext(
    DataModelIds::tagFeatureEnum feature) {
  int slot = SlotOf(kConstantFeaturesWithContext, feature);
  if (slot < 0) slot = 0;
  auto& id = m_pConstantFeatureIdsWithContext[slot];
  if (!id) {
    FeatureId constant(static_cast<DataModelIds::tagFeatureEnum>(kConstantFeaturesWithContext[slot]));
    id = kConstantFeaturesWithContext[slot] == kListFeatureWithItem
             ? std::make_unique<FeatureIdWithContext>(constant, ListOfValuesItemId(0))
             : std::make_unique<FeatureIdWithContext>(constant);
  }
  return *id;
}

CapabilityId const& CoreDllPerThreadStorage::GetConstantCapabilityId(DataModelIds::tagFeatureEnum feature,
                                                                     DataModelIds::CapabilityTypeEnum type) {
  std::size_t slot = 0;
  for (std::size_t i = 0; i < std::size(kConstantCapabilities); ++i)
    if (kConstantCapabilities[i].feature == feature && kConstantCapabilities[i].type == type) slot = i;
  auto& id = m_pConstantCapabilityIds[slot];
  if (!id)
    id = std::make_unique<CapabilityId>(static_cast<DataModelIds::tagFeatureEnum>(kConstantCapabilities[slot].feature),
                                        kConstantCapabilities[slot].type);
  return *id;
}

CapabilityIdWithContext const& CoreDllPerThreadStorage::GetConstantCapabilityIdWithContext(
    DataModelIds::tagFeatureEnum, DataModelIds::CapabilityTypeEnum) {
  if (!m_pConstantCapabilityIdWithContext)
    m_pConstantCapabilityIdWithContext = std::make_unique<CapabilityIdWithContext>(
        FeatureIdWithContext(), DataModelIds::CAPTYPE_SUPPORTED_FEATURES);
  return *m_pConstantCapabilityIdWithContext;
}

SharedPtr<ContextSet> CoreDllPerThreadStorage::FindContextSet(int id) const {
  auto found = m_oContextSets.find(id);
  return found == m_oContextSets.end() ? SharedPtr<ContextSet>() : found->second;
}

void CoreDllPerThreadStorage::AddContextSet(int id, SharedPtr<ContextSet> const& set) {
  m_oContextSets.emplace(id, set);
}

void CoreDllPerThreadStorage::InitializeDueToProcessAttach() {
  OwnedCriticalResource hold(g_allocatedObjectsVectorResource, kSourceFile, __LINE__, false);
  if (g_slot.load(std::memory_order_relaxed) == TLS_OUT_OF_INDEXES) g_slot.store(TlsAlloc(), std::memory_order_relaxed);
}

void CoreDllPerThreadStorage::CleanUpDueToThreadDetach() {
  DWORD slot = g_slot.load(std::memory_order_relaxed);
  if (slot == TLS_OUT_OF_INDEXES) return;
  OwnedCriticalResource hold(g_allocatedObjectsVectorResource, kSourceFile, __LINE__, false);
  auto* object = static_cast<CoreDllPerThreadStorage*>(TlsGetValue(slot));
  if (!object) return;
  auto it = std::find(g_allocatedObjects.begin(), g_allocatedObjects.end(), object);
  if (it != g_allocatedObjects.end()) g_allocatedObjects.erase(it);
  // The slot is emptied first, so that nothing run by the destruction finds the object.
  TlsSetValue(slot, nullptr);
  InvalidateMirrors();
  DestroyObject(object);
}

void CoreDllPerThreadStorage::CleanUpDueToProcessDetach() {
  DWORD slot = g_slot.load(std::memory_order_relaxed);
  if (slot == TLS_OUT_OF_INDEXES) return;
  OwnedCriticalResource hold(g_allocatedObjectsVectorResource, kSourceFile, __LINE__, false);
  auto* own = static_cast<CoreDllPerThreadStorage*>(TlsGetValue(slot));
  if (!own && !g_allocatedObjects.empty()) {
    own = g_allocatedObjects.front();
    TlsSetValue(slot, own);
    InvalidateMirrors();
  }
  // Objects of threads that never saw their detach go here.
  for (CoreDllPerThreadStorage* object : g_allocatedObjects)
    if (object != own) DestroyObject(object);
  g_allocatedObjects.erase(std::remove_if(g_allocatedObjects.begin(), g_allocatedObjects.end(),
                                          [own](CoreDllPerThreadStorage* object) { return object != own; }),
                           g_allocatedObjects.end());
  CleanUpDueToThreadDetach();
  g_allocatedObjects.clear();
  g_allocatedObjects.shrink_to_fit();
  TlsFree(slot);
  g_slot.store(TLS_OUT_OF_INDEXES, std::memory_order_relaxed);
  InvalidateMirrors();
}

std::size_t CoreDllPerThreadStorage::GetAllocatedObjectCount() {
  OwnedCriticalResource hold(g_allocatedObjectsVectorResource, kSourceFile, __LINE__, false);
  return g_allocatedObjects.size();
}

void CoreDllPerThreadStorage::DestroyObject(CoreDllPerThreadStorage* object) {
  InvalidateMirrors();  // before it goes: a thread that mirrors it reads the slot again
  object->~CoreDllPerThreadStorage();
  LocalFree(object);
}

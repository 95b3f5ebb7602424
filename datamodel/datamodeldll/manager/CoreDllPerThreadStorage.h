// CoreDllPerThreadStorage: the data-model library's object per thread: the thread's feature,
// value and capability dictionaries, its constant ids and its context sets, reached through a
// thread-local slot and freed when the thread ends or the library unloads.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "DataModelIds.h"
#include "SharedPtr.h"

class AttributeId;
struct AttributeIdCompare;
class CapabilityDictionary;
class CapabilityId;
class CapabilityIdWithContext;
class ContextSet;
class FeatureDictionary;
class FeatureId;
class FeatureIdWithContext;
class ValueDictionary;

/// One object per thread that uses the data model; nothing in it is handed to another thread.
/// Each dictionary and constant is made on first request and kept until the object goes.
class CoreDllPerThreadStorage {
 public:
  ~CoreDllPerThreadStorage();
  CoreDllPerThreadStorage(CoreDllPerThreadStorage const&) = delete;
  CoreDllPerThreadStorage& operator=(CoreDllPerThreadStorage const&) = delete;

  /// This thread's object: the thread-local slot's when set, else the worker's.
  static CoreDllPerThreadStorage& GetCoreDllPerThreadStorageObject();
  /// Creates this thread's object when it has none (under the library's lock); ExceptionOutOfMemory
  /// when it cannot be had, nothing registered then.
  static CoreDllPerThreadStorage& GetCoreDllPerThreadStorageObjectWorker();

  /// The thread's dictionaries; null until the identifier classes make them. Installing one in
  /// place of another keeps the constant ids, which then read the new one.
  FeatureDictionary* GetFeatureDictionary() const { return m_pFeatureDictionary.get(); }
  ValueDictionary* GetValueDictionary() const { return m_pValueDictionary.get(); }
  CapabilityDictionary* GetCapabilityDictionary() const { return m_pCapabilityDictionary.get(); }
  void SetFeatureDictionary(std::unique_ptr<FeatureDictionary> dictionary);
  void SetValueDictionary(std::unique_ptr<ValueDictionary> dictionary);
  void SetCapabilityDictionary(std::unique_ptr<CapabilityDictionary> dictionary);

  /// The constant id of one of the features 1, 188, 189, 197-200, 210, 567, 636, 638, 642 and
  /// 827; the job-level feature (2) for any other.
  FeatureId const& GetConstantFeatureId(DataModelIds::tagFeatureEnum feature);
  /// The constant id with context (none, or item 0 for 188) of the features 2, 286, 188, 189 and
  /// 197-200; the one of feature 2 for any other.
  FeatureIdWithContext const& GetConstantFeatureIdWithContext(DataModelIds::tagFeatureEnum feature);
  /// The constant capability id of (2, supported features) or of the supported values of 63, 153,
  /// 162 and 635; (2, supported features) for any other pair.
  CapabilityId const& GetConstantCapabilityId(DataModelIds::tagFeatureEnum feature,
                                              DataModelIds::CapabilityTypeEnum type);
  /// Always the one constant for (2, supported features).
  CapabilityIdWithContext const& GetConstantCapabilityIdWithContext(DataModelIds::tagFeatureEnum feature,
                                                                    DataModelIds::CapabilityTypeEnum type);

  /// The set stored under `id`, shared; an empty shared pointer when there is none.
  SharedPtr<ContextSet> FindContextSet(int id) const;
  /// Stores `set` under `id` unless a set is stored there already (which stays).
  void AddContextSet(int id, SharedPtr<ContextSet> const& set);

  /// The constraint engines' fixed feature order as last stored on this thread, when the thread's
  /// feature dictionary held `runTimeFeatures` run-time features then; null otherwise. A new
  /// dictionary drops it.
  std::vector<FeatureIdWithContext> const* FindFeatureOrder(std::size_t runTimeFeatures) const;
  /// Keeps `order`, built when the dictionary held `runTimeFeatures` run-time features.
  std::vector<FeatureIdWithContext> const& StoreFeatureOrder(std::vector<FeatureIdWithContext> order,
                                                              std::size_t runTimeFeatures);

  /// A shared copy of `id` for an element of a setting path. A generated feature (exactly a
  /// FeatureId) and an item index below 16 are shared from this thread's table, made once each;
  /// any other id is a new copy. The object is shared by every path that holds it: a path
  /// replaces such an element and never changes it in place.
  SharedPtr<AttributeId, AttributeIdCompare> GetSharedPathElement(AttributeId const& id);

  /// The library's load: allocates the thread-local slot.
  static void InitializeDueToProcessAttach();
  /// The calling thread ends: frees its object.
  static void CleanUpDueToThreadDetach();
  /// The library unloads: frees every object, of whatever thread, and the slot.
  static void CleanUpDueToProcessDetach();
  /// The number of objects alive (diagnostics and tests).
  static std::size_t GetAllocatedObjectCount();

 private:
  CoreDllPerThreadStorage();
  static void DestroyObject(CoreDllPerThreadStorage* object);
  /// The constant ids and the cached context sets' members drop the entries they cached, in
  /// place: a dictionary they read is going, and references that callers hold to them stay valid.
  void ForgetCachedEntriesOfConstants();

  std::unique_ptr<FeatureDictionary> m_pFeatureDictionary;
  std::unique_ptr<ValueDictionary> m_pValueDictionary;
  std::unique_ptr<CapabilityDictionary> m_pCapabilityDictionary;
  std::unique_ptr<FeatureId> m_pRootFeatureId;
  std::unique_ptr<FeatureId> m_pConstantFeatureIds[13];
  std::unique_ptr<FeatureIdWithContext> m_pConstantFeatureIdsWithContext[8];
  std::unique_ptr<CapabilityId> m_pConstantCapabilityIds[5];
  std::unique_ptr<CapabilityIdWithContext> m_pConstantCapabilityIdWithContext;
  std::map<int, SharedPtr<ContextSet>> m_oContextSets;
  std::unique_ptr<std::vector<FeatureIdWithContext>> m_pFeatureOrder;
  std::size_t m_featureOrderRunTimeFeatures = 0;
  /// The shared path elements (GetSharedPathElement); made on first use.
  struct PathElementTable;
  std::unique_ptr<PathElementTable> m_pPathElements;
};

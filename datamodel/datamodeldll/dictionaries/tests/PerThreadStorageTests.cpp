// CoreDllPerThreadStorage: one object per thread, its constants and context sets, and that every
// object goes when its thread ends or when the library unloads.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "CapabilityId.h"
#include "CapabilityIdWithContext.h"
#include "ContextSet.h"
#include "FeatureIdWithContext.h"
#include "ExceptionClasses.h"
#include "FixtureDictionaries.h"

namespace {

// A thread that takes its storage and fixture dictionaries, then waits until released.
class WaitingThread {
 public:
  WaitingThread() : m_thread([this] { Run(); }) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_ready; });
  }
  ~WaitingThread() {
    Release();
    m_thread.join();
  }
  void Release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
  }
  CoreDllPerThreadStorage* Storage() const { return m_storage; }

 private:
  void Run() {
    m_storage = &CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
    m_storage->SetFeatureDictionary(std::make_unique<FeatureDictionary>(FixtureFeatureTables()));
    m_storage->SetValueDictionary(std::make_unique<ValueDictionary>(FixtureValueTables()));
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ready = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_released; });
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_ready = false;
  bool m_released = false;
  CoreDllPerThreadStorage* m_storage = nullptr;
  std::thread m_thread;
};

}  // namespace

TEST(PerThreadStorage, EachThreadHasItsOwnObjectAndAnEndingThreadFreesOnlyItsOwn) {
  CoreDllPerThreadStorage& mine = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
  EXPECT_EQ(&CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject(), &mine);
  std::size_t before = CoreDllPerThreadStorage::GetAllocatedObjectCount();
  {
    WaitingThread other;
    EXPECT_NE(other.Storage(), &mine);
    EXPECT_EQ(CoreDllPerThreadStorage::GetAllocatedObjectCount(), before + 1);
  }
  // The thread's end freed its object with its dictionaries (ASan reports anything left).
  EXPECT_EQ(CoreDllPerThreadStorage::GetAllocatedObjectCount(), before);
  EXPECT_EQ(&CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject(), &mine);
}

TEST(PerThreadStorage, ConstantIdsAreMadeOnceAndOthersAnswerTheDefaultOne) {
  ThreadFixtureDictionaries fixture;
  CoreDllPerThreadStorage& storage = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
  for (long feature : {1L, 188L, 189L, 197L, 198L, 199L, 200L, 210L, 567L, 636L, 638L, 642L, 827L}) {
    FeatureId const& id = storage.GetConstantFeatureId(F(feature));
    EXPECT_EQ(id.GetFeatureEnum(), F(feature));
    EXPECT_EQ(&storage.GetConstantFeatureId(F(feature)), &id);
  }
  FeatureId const& root = storage.GetConstantFeatureId(F(162));
  EXPECT_EQ(root.GetFeatureEnum(), F(2));
  EXPECT_EQ(&storage.GetConstantFeatureId(F(5)), &root);

  EXPECT_EQ(storage.GetConstantCapabilityId(F(162), DataModelIds::CAPTYPE_SUPPORTED_VALUES).GetFeatureEnum(), F(162));
  CapabilityId const& defaultCapability = storage.GetConstantCapabilityId(F(162), DataModelIds::CAPTYPE_INT_RANGE);
  EXPECT_EQ(defaultCapability.GetFeatureEnum(), F(2));
  EXPECT_EQ(defaultCapability.GetCapabilityTypeEnum(), DataModelIds::CAPTYPE_SUPPORTED_FEATURES);
  EXPECT_EQ(&storage.GetConstantCapabilityId(F(2), DataModelIds::CAPTYPE_SUPPORTED_FEATURES), &defaultCapability);

  FeatureIdWithContext const& jobContext = storage.GetConstantFeatureIdWithContext(F(2));
  EXPECT_EQ(&storage.GetConstantFeatureIdWithContext(F(999)), &jobContext);
  EXPECT_NE(&storage.GetConstantFeatureIdWithContext(F(188)), &jobContext);
  EXPECT_EQ(&storage.GetConstantCapabilityIdWithContext(F(162), DataModelIds::CAPTYPE_SUPPORTED_VALUES),
            &storage.GetConstantCapabilityIdWithContext(F(2), DataModelIds::CAPTYPE_SUPPORTED_FEATURES));
}

TEST(PerThreadStorage, AContextSetIsStoredOnceAndAMissingOneIsEmpty) {
  CoreDllPerThreadStorage& storage = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
  EXPECT_EQ(storage.FindContextSet(41).Get(), nullptr);
  SharedPtr<ContextSet> first(new ContextSet);
  SharedPtr<ContextSet> second(new ContextSet);
  second->Add(FeatureIdWithContext());
  storage.AddContextSet(41, first);
  storage.AddContextSet(41, second);
  EXPECT_EQ(storage.FindContextSet(41).Get(), first.Get());
  EXPECT_EQ(storage.FindContextSet(41)->GetSize(), 0u);
  EXPECT_EQ(storage.FindContextSet(42).Get(), nullptr);
}

TEST(PerThreadStorage, UnloadFreesTheObjectsOfThreadsThatNeverEnded) {
  CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject()
      .SetFeatureDictionary(std::make_unique<FeatureDictionary>(FixtureFeatureTables()));
  {
    WaitingThread waiting;
    EXPECT_GE(CoreDllPerThreadStorage::GetAllocatedObjectCount(), 2u);
    // What the library's unload does: every object goes, the waiting thread's too.
    CoreDllPerThreadStorage::CleanUpDueToProcessDetach();
    EXPECT_EQ(CoreDllPerThreadStorage::GetAllocatedObjectCount(), 0u);
    // Without a slot no object can be made.
    EXPECT_THROW(CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject(), ExceptionOutOfMemory);
    waiting.Release();
  }
  // The library loads again for the tests that follow.
  CoreDllPerThreadStorage::InitializeDueToProcessAttach();
  EXPECT_EQ(CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().GetFeatureDictionary(), nullptr);
}

// A thread that ends its use of the library and comes back gets a new object, never the freed one
// it read last (the object is found without the slot while nothing has gone).
TEST(PerThreadStorage, AThreadThatDetachedGetsANewObject) {
  CoreDllPerThreadStorage& before = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
  before.SetFeatureDictionary(std::make_unique<FeatureDictionary>(FixtureFeatureTables()));
  EXPECT_EQ(&CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject(), &before);
  std::size_t const count = CoreDllPerThreadStorage::GetAllocatedObjectCount();
  CoreDllPerThreadStorage::CleanUpDueToThreadDetach();
  EXPECT_EQ(CoreDllPerThreadStorage::GetAllocatedObjectCount(), count - 1);
  // ASan reports a read of the freed object; a new one holds no dictionary yet.
  EXPECT_EQ(CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().GetFeatureDictionary(), nullptr);
  EXPECT_EQ(CoreDllPerThreadStorage::GetAllocatedObjectCount(), count);
  // Another thread's end leaves this thread's object where it is.
  CoreDllPerThreadStorage& now = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
  { WaitingThread other; }
  EXPECT_EQ(&CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject(), &now);
}

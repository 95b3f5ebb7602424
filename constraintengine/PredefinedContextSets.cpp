// PredefinedContextSets: building a predefined set from its table rows and caching it in the
// calling thread's storage of the data-model library.
#include "PredefinedContextSets.h"

#include "CoreDllPerThreadStorage.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"

namespace {

PredefinedContextSets::Entry const& EntryOf(PredefinedContextSets::Table const& table, int key) {
  for (std::size_t i = 0; i < table.entryCount; ++i)
    if (table.entries[i].key == key) return table.entries[i];
  // Only the generated functions call with a key, each with its own row's.
  return table.entries[0];
}

/// The member's context: the empty path for the job, else its features pushed in path order.
FeatureIdWithContext BuildContext(PredefinedContextSets::PathRow const& path) {
  if (path[0] == 0) return FeatureIdWithContext();
  FeatureIdWithContext context{FeatureId(static_cast<DataModelIds::tagFeatureEnum>(path[0]))};
  for (int depth = 1; depth < 4 && path[depth] != 0; ++depth)
    context.PushSetting(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(path[depth])));
  return context;
}

}  // namespace

ContextSet const& PredefinedContextSets::Get(int key) {
  CoreDllPerThreadStorage& storage = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObjectWorker();
  if (SharedPtr<ContextSet> cached = storage.FindContextSet(key); cached.Get()) return *cached.Get();
  Table const table = Generated();
  Entry const& entry = EntryOf(table, key);
  // The set is stored only once it is whole: after a failure nothing is cached under the key.
  auto set = std::make_unique<ContextSet>();
  for (std::size_t i = 0; i < entry.pathCount; ++i) set->Add(BuildContext(table.paths[entry.firstPath + i]));
  storage.AddContextSet(key, SharedPtr<ContextSet>(set.release()));
  return *storage.FindContextSet(key).Get();
}

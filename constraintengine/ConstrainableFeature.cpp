// ConstrainableFeature: construction, membership of instances and contexts, the records of all
// instances, and the order in which the engine's host interns equal features.
#include "ConstrainableFeature.h"

#include <memory>

#include "ConstraintEngineMkII.h"
#include "FeatureInfo.h"
#include "IConstraintEngineMkIIHost.h"

namespace {

// Builds a new set holding the given context, or no context at all for null. Null gives an empty
// set and not an empty holder, so members can dereference m_contexts without a check.
SharedPtr<ContextSet> SetOf(FeatureIdWithContext const* context) {
  auto set = std::make_unique<ContextSet>();
  if (context) set->Add(*context);
  return SharedPtr<ContextSet>(set.release());
}

}  // namespace

// No context is listed here, and the mode stays at its default, include. IsRepresented and
// IsContextInvolved therefore answer false for everything until another feature is assigned.
ConstrainableFeature::ConstrainableFeature()
    : m_feature(static_cast<DataModelIds::tagFeatureEnum>(FeatureId::kJobFeature)), m_contexts(SetOf(nullptr)) {}

// Lists one default-constructed context, so the count is 1 where the constructor without arguments
// has 0. The temporary lives until the end of the full expression, which covers the call to SetOf.
ConstrainableFeature::ConstrainableFeature(DataModelIds::tagFeatureEnum feature)
    : m_feature(feature), m_contexts(SetOf(std::make_unique<FeatureIdWithContext>().get())) {}

ConstrainableFeature::ConstrainableFeature(FeatureId const& feature) : m_feature(feature), m_contexts(SetOf(std::make_unique<FeatureIdWithContext>().get())) {}

// The address is split in two: its own feature, and the context around it as the single listed
// one. An address whose context pointer is null gets an empty set.
ConstrainableFeature::ConstrainableFeature(FeatureIdWithContext const& address)
    : m_feature(address.GetFeatureId()), m_contexts(SetOf(address.GetContext().get())) {}

ConstrainableFeature::ConstrainableFeature(FeatureId const& feature, FeatureIdWithContext const& context)
    : m_feature(feature), m_contexts(SetOf(&context)) {}

// Makes a set of its own from the caller's, while the next constructor takes a share of the set it
// is given.
ConstrainableFeature::ConstrainableFeature(FeatureId const& feature, ContextSet const& contexts,
                                           DataModelIds::tagSetIncludeOrExcludeEnum includeOrExclude)
    : m_feature(feature), m_contexts(new ContextSet(contexts)), m_eIncludeOrExclude(includeOrExclude) {}

ConstrainableFeature::ConstrainableFeature(FeatureId const& feature, SharedPtr<ContextSet> const& contexts,
                                           DataModelIds::tagSetIncludeOrExcludeEnum includeOrExclude)
    : m_feature(feature),
      m_contexts(contexts.Get() ? contexts : SetOf(nullptr)),  // never empty
      m_eIncludeOrExclude(includeOrExclude) {}

// The set is shared with the other feature, not duplicated. The engine pointer comes along too, so
// a copy of a registered feature counts as registered.
ConstrainableFeature& ConstrainableFeature::operator=(ConstrainableFeature const& other) {
  if (this == &other) return *this;
  m_feature = other.m_feature;
  m_contexts = other.m_contexts;
  m_eIncludeOrExclude = other.m_eIncludeOrExclude;
  m_pEngine = other.m_pEngine;
  return *this;
}

// With contexts {A} included, an instance in A is represented and one in B is not; with {A}
// excluded, the answers swap. A mode that is neither of the two represents nothing.
bool ConstrainableFeature::IsRepresented(FeatureIdWithContext const& instance) const {
  if (instance.GetFeatureId().GetFeatureEnum() != m_feature.GetFeatureEnum()) return false;
  bool const listed = m_contexts->Contains(*instance.GetContext());
  if (m_eIncludeOrExclude == DataModelIds::SET_INCLUDE) return listed;
  if (m_eIncludeOrExclude == DataModelIds::SET_EXCLUDE) return !listed;
  return false;
}

bool ConstrainableFeature::IsContextInvolved(FeatureIdWithContext const& context) const {
  // An exclusion list leaves every unlisted context open, so no context can be ruled out here.
  if (m_eIncludeOrExclude == DataModelIds::SET_EXCLUDE) return true;
  for (ContextSetIterator it = m_contexts->GetIterator(); it.MoreContexts();) {
    // The test runs one way: a listed a/b concerns the context a, but a listed a does not concern
    // a/b.
    if (it.GetItemThenIncrement().StartsWith(context)) return true;
  }
  return false;
}

void ConstrainableFeature::GetAllRepresentedFeatures(std::vector<SharedPtr<FeatureInfo>>& records) const {
  if (!m_pEngine) return;  // not registered with an engine: no records to give
  // Only interned features have an engine: within a walk, equal features are one object.
  ConstraintEngineMkII::RepresentedRecords* const walk = m_pEngine->GetRepresentedRecordsOfWalk();
  if (walk) {
    // The key is the object's address, not its value, so a lookup costs no comparison of context
    // sets.
    auto gathered = walk->find(this);
    if (gathered != walk->end()) {
      records.insert(records.end(), gathered->second.begin(), gathered->second.end());
      return;
    }
  }
  // The caller's vector may already hold records of other features. With 3 present and 2 gathered,
  // only positions 3 and 4 are kept for the walk.
  std::size_t const first = records.size();
  GatherRepresentedFeatures(records);
  if (walk) walk->emplace(this, std::vector<SharedPtr<FeatureInfo>>(records.begin() + first, records.end()));
}

void ConstrainableFeature::GatherRepresentedFeatures(std::vector<SharedPtr<FeatureInfo>>& records) const {
  IConstraintEngineMkIIHost& host = m_pEngine->GetHost();
  auto append = [&](FeatureIdWithContext const& address) {
    SharedPtr<FeatureInfo> record = host.GetOrCreateFeatureInfo(address, true);
    // The host may hand back an empty holder; it is left out, so callers get only usable records.
    if (record.Get()) records.push_back(record);
  };
  std::unique_ptr<std::vector<FeatureIdWithContext>> occurrences;  // fetched once per call
  for (ContextSetIterator it = m_contexts->GetIterator(); it.MoreContexts();) {
    FeatureIdWithContext const& context = it.GetItemThenIncrement();
    FeatureIdWithContext instance(context, m_feature);
    if (!context.ContainsListOfValuesOfListOfAttributes()) {
      append(instance);
      continue;
    }
    // A context with list items stands for many instances: the one whose parents have just been
    // given item ids, then one for each matching occurrence the host knows.
    instance.EnsureParentListOfValuesHaveItemIds();
    append(instance);
    // Asked for only when the first context with list items turns up; later contexts of the same
    // call reuse the answer.
    if (!occurrences) {
      occurrences = std::make_unique<std::vector<FeatureIdWithContext>>();
      host.GetAllContextsForFeature(m_feature, *occurrences);
    }
    bool matched = false;
    for (FeatureIdWithContext const& entry : *occurrences) {
      bool const matches = entry.ContainsNonZeroListOfValuesItemId() && entry.IsEqualIgnoringListOfValuesItemIds(context);
      if (!matches) {
        // For entries X, M1, M2, Y with M1 and M2 matching, X is skipped, both matches are
        // appended and Y ends the scan. This relies on the host's order: a match after a gap would
        // be missed.
        if (matched) break;  // the matches of one context stand together
        continue;
      }
      matched = true;
      FeatureIdWithContext item(entry);
      // The occurrence is only the surrounding context, so the feature goes on its end to form the
      // instance's full address.
      item.PushFeature(m_feature);
      append(item);
    }
  }
}

// The engine pointer takes no part, so a feature not yet registered can equal an interned one. The
// sets are compared by content, even when they are not shared.
bool ConstrainableFeature::operator==(ConstrainableFeature const& other) const {
  if (this == &other) return true;
  return m_feature.GetFeatureEnum() == other.m_feature.GetFeatureEnum() &&
         m_eIncludeOrExclude == other.m_eIncludeOrExclude && *m_contexts.Get() == *other.m_contexts.Get();
}

// Looks at the same three parts as operator==. The sets are compared in both directions because
// only when neither is less may the include or exclude mode decide.
bool ConstrainableFeature::operator<(ConstrainableFeature const& other) const {
  if (this == &other) return false;
  LONG const a = m_feature.GetFeatureEnum();
  LONG const b = other.m_feature.GetFeatureEnum();
  if (a != b) return a < b;
  if (*m_contexts.Get() < *other.m_contexts.Get()) return true;
  if (*other.m_contexts.Get() < *m_contexts.Get()) return false;
  return m_eIncludeOrExclude < other.m_eIncludeOrExclude;
}

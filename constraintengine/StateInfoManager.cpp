// StateInfoManager: filing, indexing and dropping restriction records, the interpreted states
// built from them, option aliases and the roll-back of settings.
#include "StateInfoManager.h"

#include <algorithm>

#include "Constraint.h"
#include "ConstraintEngine.h"
#include "IConstraintEngineHost.h"
#include "IConstraintMsgGenerator.h"
#include "OptionValue.h"

namespace {

// Keeps restriction records in two structures that must stay in step: m_records, by key and then
// setting, tells what restricts a feature or option, and m_recordIndex, by constraint, finds the
// entries to reconsider after a change. Records enter through RecordFeatureState or
// RecordValueState and end in FileRecord, which notifies the host and indexes them.
// UpdateForConstraint takes entries whose reasons no longer hold out of the index and hands them
// to RemoveRecord, which may bring back a noted value through RollBack. The state queries compare
// the records' ranks with the setting's rank and collect the message texts.
constexpr LONG kUnspecifiedValue = 5001;

ValueId Unspecified() { return ValueId(static_cast<DataModelIds::tagValueEnum>(kUnspecifiedValue)); }

/// Appends the text unless the message holds it already; texts are set apart by an empty line.
void AppendOnce(CXString& message, CXString const& text) {
  // The search is for a substring, so a text that is part of a longer one already present is
  // dropped too: adding "A" to "A B" changes nothing.
  if (text.IsEmpty() || message.Find(static_cast<LPCWSTR>(text)) >= 0) return;
  if (!message.IsEmpty()) message += u"\n\n";
  message += text;
}

}  // namespace

StateInfoManager::StateInfoManager(ConstraintEngine* engine, bool showFullMessages)
    : m_pEngine(engine), m_bShowFullMessages(showFullMessages) {}

// Defers the choice to the callback, which is not called until a message text is first needed.
StateInfoManager::StateInfoManager(ConstraintEngine* engine, std::function<bool()> showFullMessages)
    : m_pEngine(engine), m_readShowFullMessages(std::move(showFullMessages)) {}

bool StateInfoManager::ShowFullMessages() const {
  // The answer is read once and kept for the manager's life; an empty callback counts as false.
  if (!m_bShowFullMessages) m_bShowFullMessages = m_readShowFullMessages && m_readShowFullMessages();
  return *m_bShowFullMessages;
}

StateInfoManager::~StateInfoManager() = default;

// ---- Lookups ----

std::vector<StateInfoManager::SharedRecord> StateInfoManager::Gather(StateInfoKey const& key,
                                                                     SettingIdWithContext const& setting) const {
  // A probe that does not own the key on the stack.
  SharedPtr<StateInfoKey> probe(const_cast<StateInfoKey*>(&key), false);
  // The lookup compares keys by content, so a probe on the stack finds the entry filed under a
  // separately allocated key.
  auto found = m_records.find(probe);
  if (found == m_records.end()) return {};
  std::vector<SharedRecord> records;
  for (auto const& [stored, set] : found->second) {
    // One key can hold several settings of the same feature in different contexts, so the records
    // of each matching setting are joined. The result holds shared references and stays valid if
    // the maps change afterwards.
    if (stored.IsEqualWithWildcards(setting)) records.insert(records.end(), set.begin(), set.end());
  }
  return records;
}

std::vector<StateInfoManager::SharedRecord> StateInfoManager::GetFeatureRecords(
    SettingIdWithContext const& setting) const {
  return Gather(FeatureStateInfoKey(ToFeatureSetting(setting).GetFeatureId()), setting);
}

std::vector<StateInfoManager::SharedRecord> StateInfoManager::GetValueRecords(SettingIdWithContext const& setting,
                                                                              ValueId const& value) const {
  return Gather(OptionStateInfoKey(ToFeatureSetting(setting).GetFeatureId(), value), setting);
}

// ---- Interpreted states ----

void StateInfoManager::AddGeneratedTexts(RequestsByType const& requests, CXString& message,
                                         CXString& cbrMessage) const {
  // Requests of one type go to their generator together and yield one text, so several constraints
  // of a type can share a message. A type without a generator adds nothing.
  for (auto const& [type, typed] : requests) {
    auto const msgType = static_cast<IConstraintMsgGenerator::ConstraintMsgTypeEnum>(type);
    SharedPtr<IConstraintMsgGenerator> generator = m_pEngine->GetConstraintMsgGenerator(msgType);
    if (!generator.Get()) continue;
    CXString const text = generator.Get()->GenerateMessage(typed);
    if (type == IConstraintMsgGenerator::CMTE_CBR_MESSAGE) {
      // The CBR text is kept apart from the general message, so that callers can show it
      // separately.
      cbrMessage = text;
    } else {
      AppendOnce(message, text);
    }
  }
}

// A record disables the setting when its maximum rank is below the setting's own rank, or when its
// constraint disables regardless of priority. With a setting rank of 5, records of rank 3 and 7
// give disabled by the first alone and a strongest rank of 3. Without records the state is
// unrestricted, with empty messages.
SharedPtr<InterpretedState> StateInfoManager::GetInterpretedState(SettingIdWithContext const& setting) const {
  std::vector<SharedRecord> const records = GetFeatureRecords(setting);
  bool disabled = false;
  bool cleared = false;
  bool hidden = false;
  LONG strongest = InterpretedState::kNoConstrainingPriority;
  CXString message;
  CXString cbrMessage;
  RequestsByType requests;
  if (!records.empty()) {
    LONG const rank = m_pEngine->GetChangeProcessingRank(setting);
    for (SharedRecord const& shared : records) {
      ConstraintRecord const& record = *shared.Get();
      Constraint const& constraint = *record.constraint;
      // Clearing, hiding and message requests are gathered before the rank test, so they count
      // even for a record that ends up disabling nothing.
      cleared = cleared || constraint.ClearsSetting();
      hidden = hidden || constraint.HidesSetting();
      SharedPtr<IConstraintMsgRequest> request = constraint.GetMsgRequest();
      if (request.Get()) requests[request.Get()->GetConstraintMsgTypeEnum()].push_back(request);
      if (constraint.disablesNothing) continue;
      LONG const maximum = record.GetMaximumRank();
      if (maximum >= rank && !constraint.disablesRegardlessOfPriority) continue;
      disabled = true;
      // Lower ranks are stronger, hence the minimum; the start value kNoConstrainingPriority
      // remains when nothing disables.
      strongest = std::min(strongest, maximum);
      AppendOnce(message, ShowFullMessages() ? record.GetFullMessage() : record.GetConstraintMessage());
    }
    AddGeneratedTexts(requests, message, cbrMessage);
  }
  return SharedPtr<InterpretedState>(new InterpretedState(disabled, cleared, hidden, message, cbrMessage, strongest));
}

SharedPtr<InterpretedState> StateInfoManager::GetUnspecifiedInterpretedState(FeatureIdWithContext const& feature) const {
  std::vector<InterpretedState> states;
  GetValueStates(feature, {Unspecified()}, states, true, nullptr, nullptr);
  // One candidate gives exactly one state, so front() is valid here.
  return SharedPtr<InterpretedState>(new InterpretedState(states.front()));
}

// Fills one state per candidate, in the candidates' order, and answers the weakest of their
// strongest ranks: two candidates disabled at ranks 3 and 8 give 8. With no candidates the answer
// is 0. The combined messages may be null and are appended to, not cleared, by the information
// texts.
std::int32_t StateInfoManager::GetValueStates(SettingIdWithContext const& setting,
                                              std::vector<ValueId> const& candidates,
                                              std::vector<InterpretedState>& states, bool withMessages,
                                              CXString* combinedInformationMessage,
                                              CXString* combinedCbrMessage) const {
  states.clear();
  std::int32_t result = 0;
  RequestsByType callRequests;
  for (ValueId const& candidate : candidates) {
    std::vector<SharedRecord> const records = GetValueRecords(setting, candidate);
    bool disabled = false;
    CXString text;
    CXString cbrText;
    LONG strongest = InterpretedState::kNoConstrainingPriority;
    RequestsByType requests;
    if (records.empty()) {
      // One value without records leaves a free choice, so the answer for the whole list becomes
      // unconstrained.
      result = InterpretedState::kNoConstrainingPriority;
    } else {
      LONG const rank = m_pEngine->GetChangeProcessingRank(setting);
      for (SharedRecord const& shared : records) {
        ConstraintRecord const& record = *shared.Get();
        Constraint const& constraint = *record.constraint;
        LONG const maximum = record.GetMaximumRank();
        if (!constraint.disablesNothing && (maximum < rank || constraint.disablesRegardlessOfPriority)) {
          disabled = true;
          strongest = std::min(strongest, maximum);
          if (withMessages) {
            CXString const recordText = ShowFullMessages() ? record.GetFullMessage() : record.GetConstraintMessage();
            AppendOnce(text, recordText);
            if (combinedInformationMessage != nullptr) AppendOnce(*combinedInformationMessage, recordText);
          }
        }
        SharedPtr<IConstraintMsgRequest> request = constraint.GetMsgRequest();
        // Requests are collected from records that do not disable as well. They are noted twice:
        // for this candidate's own text and for the text over the whole call.
        if (withMessages && request.Get()) {
          requests[request.Get()->GetConstraintMsgTypeEnum()].push_back(request);
          callRequests[request.Get()->GetConstraintMsgTypeEnum()].push_back(request);
        }
      }
      result = std::max<std::int32_t>(result, strongest);
    }
    if (withMessages) AddGeneratedTexts(requests, text, cbrText);
    // Cleared and hidden are reported as false here, since this query looks only at whether the
    // values are disabled.
    states.emplace_back(disabled, false, false, text, cbrText, strongest);
  }
  if (withMessages) {
    // Generates the combined texts anew from the requests of the whole call instead of joining the
    // per-candidate texts, so a generator sees the affected values together.
    for (auto const& [type, typed] : callRequests) {
      auto const msgType = static_cast<IConstraintMsgGenerator::ConstraintMsgTypeEnum>(type);
      SharedPtr<IConstraintMsgGenerator> generator = m_pEngine->GetConstraintMsgGenerator(msgType);
      if (!generator.Get()) continue;
      CXString const generated = generator.Get()->GenerateMessage(typed);
      if (type == IConstraintMsgGenerator::CMTE_CBR_MESSAGE && combinedCbrMessage != nullptr) {
        *combinedCbrMessage = generated;
      } else if (combinedInformationMessage != nullptr) {
        AppendOnce(*combinedInformationMessage, generated);
      }
    }
  }
  return result;
}

// ---- Aliases ----

void StateInfoManager::AddOptionConstrAlias(FeatureIdWithContext const& feature, ValueId const& value,
                                            SettingIdWithContext const& aliasSetting, ValueId const& aliasValue) {
  FeatureIdWithContext const alias = ToFeatureSetting(aliasSetting);
  for (auto const& [key, entry] : m_optionAliases) {
    // The test looks at the alias setting alone, across the aliases of every option: once a
    // setting serves as an alias, later calls naming it are ignored, even with other values.
    if (entry.aliasSetting.IsEqual(alias)) return;  // the first pair stays
  }
  SharedPtr<StateInfoKey> key(new OptionStateInfoKey(feature.GetFeatureId(), value));
  m_optionAliases.emplace(key, AliasEntry{feature, alias, aliasValue});
}

// ---- Filing and dropping records ----

void StateInfoManager::RecordFeatureState(SettingIdWithContext const& setting, SharedRecord record) {
  FeatureIdWithContext const feature = ToFeatureSetting(setting);
  FileRecord(SharedPtr<StateInfoKey>(new FeatureStateInfoKey(feature.GetFeatureId())), feature, record);
}

// Files the record under the option itself and under each alias of it, so that a restriction on
// one value also shows on its alias. Aliases are translated into the context of the given setting;
// those the host cannot find or wants skipped are passed over.
void StateInfoManager::RecordValueState(SettingIdWithContext const& setting, ValueId const& value,
                                        SharedRecord record) {
  FeatureIdWithContext const feature = ToFeatureSetting(setting);
  SharedPtr<StateInfoKey> key(new OptionStateInfoKey(feature.GetFeatureId(), value));
  auto const [first, last] = m_optionAliases.equal_range(key);
  std::vector<AliasEntry> aliases;
  for (auto it = first; it != last; ++it) {
    // Matching aliases are copied first, so no iterator into m_optionAliases is held while the
    // host is called and records are filed.
    if (it->second.setting.IsEqualWithWildcards(feature)) aliases.push_back(it->second);
  }
  for (AliasEntry const& alias : aliases) {
    bool skip = false;
    std::unique_ptr<FeatureIdWithContext> translated =
        m_pEngine->GetConstraintEngineHost()->FindFeatureInEnclosingContext(feature, alias.aliasSetting, skip, false);
    if (!translated || skip) continue;
    FileRecord(SharedPtr<StateInfoKey>(new OptionStateInfoKey(translated->GetFeatureId(), alias.aliasValue)),
               *translated, record);
  }
  FileRecord(key, feature, record);
}

// Chooses the host's notification by the kind of key: feature, unspecified value or ordinary
// option. The static cast relies on a key that is not a feature key being an OptionStateInfoKey.
void StateInfoManager::NotifyStateChanged(StateInfoKey const& key, FeatureIdWithContext const& setting) {
  IConstraintEngineHost& host = *m_pEngine->GetConstraintEngineHost();
  if (key.IsFeatureKey()) {
    host.NotifyFeatureStateChanged(setting);
  } else if (static_cast<OptionStateInfoKey const&>(key).GetValueId() == Unspecified()) {
    host.NotifyUnspecifiedStateChanged(setting);
  } else {
    host.NotifyOptionStateChanged(setting);
  }
}

void StateInfoManager::FileRecord(SharedPtr<StateInfoKey> const& key, FeatureIdWithContext const& setting,
                                  SharedRecord const& record) {
  RecordSet& set = m_records[key][setting];
  auto old = set.find(record);
  // Two tests are needed: the set finds a record of the same place in its order, IsEqual tells
  // whether its content is the same too. An identical record stops here, without a notification or
  // a new index entry.
  if (old != set.end() && old->Get()->IsEqual(*record.Get())) {
    return;
  }
  // The old record has to be erased first, because inserting into a set that already holds an
  // equivalent element leaves the old one in place.
  if (old != set.end()) set.erase(old);
  set.insert(record);
  NotifyStateChanged(*key.Get(), setting);
  IndexRecord(record, key, setting);
}

void StateInfoManager::IndexRecord(SharedRecord const& record, SharedPtr<StateInfoKey> const& key,
                                   FeatureIdWithContext const& setting) {
  Constraint const* constraint = record.Get()->constraint;
  // Keeps one index entry per constraint, key and setting: the entry of a replaced record is
  // dropped before the new one is added. Otherwise UpdateForConstraint would still meet the old
  // record.
  auto const [first, last] = m_recordIndex.equal_range(constraint);
  for (auto it = first; it != last; ++it) {
    if (it->second.setting.IsEqual(setting) && it->second.key.Get()->IsEqual(*key.Get())) {
      // The erase invalidates the iterator, so the loop must end at once.
      m_recordIndex.erase(it);
      break;
    }
  }
  m_recordIndex.emplace(constraint, IndexEntry{record, key, setting});
}

// Takes the record out of m_records only; the caller removes the index entry beforehand. Emptied
// inner maps are erased as well, so lookups never meet a key without records.
void StateInfoManager::RemoveRecord(SharedPtr<StateInfoKey> const& key, FeatureIdWithContext const& setting,
                                    SharedRecord const& record) {
  bool erased = false;
  // Stays true when the key or setting is not found, so a roll-back is still tried in that case.
  bool empty = true;
  auto keyFound = m_records.find(key);
  if (keyFound != m_records.end()) {
    auto settingFound = keyFound->second.find(setting);
    if (settingFound != keyFound->second.end()) {
      erased = settingFound->second.erase(record) > 0;
      empty = settingFound->second.empty();
      if (empty) keyFound->second.erase(settingFound);
    }
    if (keyFound->second.empty()) m_records.erase(keyFound);
  }
  if (erased && m_pEngine->ForgetOptionValueChange(setting)) m_pEngine->NoteFeatureChange(setting, false);
  // Runs after the erasure, because RollBack looks up the remaining records to decide whether the
  // value may return. While other records remain under this key and setting, nothing is rolled
  // back.
  if (!record.Get()->constraint->preventsRollback && empty) RollBack(*key.Get(), setting);
  NotifyStateChanged(*key.Get(), setting);
}

// Drops the constraint's records that the changed setting has made obsolete. A null rectifiable
// means no limit; otherwise entries for settings outside the set stay. ruleApplied is only ever
// set to true, so a caller can collect it over several calls.
void StateInfoManager::UpdateForConstraint(Constraint const& constraint, SettingIdWithContext const& changed,
                                           std::set<FeatureIdWithContext> const* rectifiable, bool& ruleApplied) {
  // The entries are walked from a copy: evaluating a reason asks the host, which may file records.
  for (bool restart = true; restart;) {
    restart = false;
    std::vector<IndexEntry> entries;
    auto const [first, last] = m_recordIndex.equal_range(&constraint);
    for (auto it = first; it != last; ++it) entries.push_back(it->second);
    for (IndexEntry const& entry : entries) {
      if (!IsObsolete(*entry.record.Get(), changed)) continue;
      if (rectifiable != nullptr && rectifiable->count(entry.setting) == 0) continue;
      ruleApplied = true;
      // The entry is looked up again in the live index, as the copy has no iterator and the
      // evaluation may have altered the index. Comparing the pointers of record and key hits
      // exactly the copied entry.
      auto const [from, to] = m_recordIndex.equal_range(&constraint);
      for (auto it = from; it != to; ++it) {
        if (it->second.record.Get() == entry.record.Get() && it->second.key.Get() == entry.key.Get() &&
            it->second.setting.IsEqual(entry.setting)) {
          m_recordIndex.erase(it);
          break;
        }
      }
      RemoveRecord(entry.key, entry.setting, entry.record);
      // A removal can roll back a value and so change further records, which makes the rest of the
      // copy stale; the walk starts again with a fresh one.
      restart = true;
      break;
    }
  }
}

// A record is obsolete as soon as one reason that involves the changed setting is contradicted:
// one that must hold now evaluates to false, or one that must not hold evaluates to true. Any
// other state, and reasons without a result, keep the record.
bool StateInfoManager::IsObsolete(ConstraintRecord const& record, SettingIdWithContext const& changed) const {
  for (auto const& [rank, reason] : record.reasons) {
    auto const involved = std::find_if(reason.settings.begin(), reason.settings.end(),
                                       [&](FeatureIdWithContext const& s) { return s.IsEqual(changed); });
    if (involved == reason.settings.end() || reason.GetResult() == nullptr) continue;
    LONG const state = reason.GetResult()->EvaluateCurrentState(*m_pEngine, changed);
    if ((state == driver_state::kFalse && reason.mustHold) || (state == driver_state::kTrue && !reason.mustHold)) {
      return true;
    }
  }
  return false;
}

// Applies the value the engine has noted for the setting, provided that no record restricts that
// value any more. Without a noted value there is nothing to restore.
void StateInfoManager::RollBack(StateInfoKey const& key, FeatureIdWithContext const& setting) {
  SharedPtr<AttributeValue> noted = m_pEngine->GetRecordedValue(setting);
  if (!noted.Get()) return;
  auto const* option = dynamic_cast<OptionValue const*>(noted.Get());
  // A noted value that is not an option also gets the unspecified id, so the tests below check
  // option as well before they trust valueId.
  ValueId const valueId = option != nullptr ? option->GetValueIdValueIncludeUnspecified() : Unspecified();
  bool restore = false;
  if (key.IsFeatureKey()) {
    switch (setting.GetFeatureId().GetSyntax()) {
      case AttributeValue::AVTE_OPTION:
        // The feature's own records are gone at this point, but the noted option may still be
        // restricted by itself, so its value records decide.
        restore = option != nullptr && GetValueRecords(setting, valueId).empty();
        break;
      case AttributeValue::AVTE_INTEGER:
      case AttributeValue::AVTE_DIMENSION:
      case AttributeValue::AVTE_STRING:
      case AttributeValue::AVTE_BYTES:
      case AttributeValue::AVTE_DATETIME:
        // A noted unspecified value is checked against the records of the unspecified option; a
        // typed value such as a number or text has no option key and depends on the feature's
        // records.
        restore = option != nullptr && valueId == Unspecified() ? GetValueRecords(setting, valueId).empty()
                                                                : GetFeatureRecords(setting).empty();
        break;
      case AttributeValue::AVTE_BOOLEAN:
        restore = GetFeatureRecords(setting).empty();
        break;
      default:
        break;
    }
  } else {
    // The freed option must be the noted one, and the feature as a whole must be unrestricted:
    // freeing option A does not bring back a noted option B.
    restore = option != nullptr && valueId == static_cast<OptionStateInfoKey const&>(key).GetValueId() &&
              GetFeatureRecords(setting).empty();
  }
  if (restore) m_pEngine->ApplyFeatureValue(setting, noted.Get(), IDriverStateResult::OPERATOR_EQUAL, nullptr);
}

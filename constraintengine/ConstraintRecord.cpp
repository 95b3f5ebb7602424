// ConstraintRecord: rank, messages and equality of a record.
#include "ConstraintRecord.h"

#include "Constraint.h"

// The reasons are ordered by rank, so the last key is the largest. An empty map has no last entry
// to read, hence the separate case.
LONG ConstraintRecord::GetMaximumRank() const { return reasons.empty() ? kNoRank : reasons.rbegin()->first; }

CXString ConstraintRecord::GetFullMessage() const {
  CXString message = GetConstraintMessage();
  // The constraint's own text wins. The reasons are joined only when it is empty, which includes a
  // record whose constraint is null.
  if (!message.IsEmpty()) return message;
  for (auto const& [rank, reason] : reasons) {
    message += reason.GetMessageText();
    message += u"\n";
  }
  return message;
}

CXString ConstraintRecord::GetConstraintMessage() const {
  return constraint != nullptr ? constraint->GetMessageText() : CXString();
}

bool ConstraintRecord::IsEqual(ConstraintRecord const& other) const {
  auto mine = reasons.begin();
  auto theirs = other.reasons.begin();
  for (; mine != reasons.end() && theirs != other.reasons.end(); ++mine, ++theirs) {
    RectificationReason const& a = mine->second;
    RectificationReason const& b = theirs->second;
    // sharedResult is compared by pointer, so two objects with the same content differ. The size
    // test must come before the loop, which indexes both settings vectors with one counter.
    if (mine->first != theirs->first || a.result != b.result || a.mustHold != b.mustHold ||
        a.sharedResult.Get() != b.sharedResult.Get() || a.settings.size() != b.settings.size()) {
      return false;
    }
    for (std::size_t i = 0; i < a.settings.size(); ++i) {
      if (!a.settings[i].IsEqual(b.settings[i])) return false;
    }
  }
  return true;
}

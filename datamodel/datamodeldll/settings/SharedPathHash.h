// SharedPathHash: the hash and equality of shared setting paths in unordered containers, open to
// lookups by a plain path so that a query need not share its path first.
#pragma once

#include <cstddef>

#include "SettingIdWithContext.h"
#include "SharedPtr.h"

/// The path's checksum, of a shared path or of a plain one.
struct SharedPathHash {
  using SharedPath = SharedPtr<SettingIdWithContext, SharedPtrCompare<SettingIdWithContext>>;
  using is_transparent = void;
  std::size_t operator()(SharedPath const& path) const { return (*this)(*path.Get()); }
  std::size_t operator()(SettingIdWithContext const& path) const { return path.GetSettingIdWithContextChecksum(); }
};

/// IsEqual of the paths, shared or plain.
struct SharedPathEqual {
  using SharedPath = SharedPathHash::SharedPath;
  using is_transparent = void;
  bool operator()(SharedPath const& left, SharedPath const& right) const { return left.Get()->IsEqual(*right.Get()); }
  bool operator()(SharedPath const& left, SettingIdWithContext const& right) const { return left.Get()->IsEqual(right); }
  bool operator()(SettingIdWithContext const& left, SharedPath const& right) const { return left.IsEqual(*right.Get()); }
};

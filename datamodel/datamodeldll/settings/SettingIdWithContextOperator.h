// SettingIdWithContextOperator: a function object applied to the shared paths of a set of
// setting ids; each operation does nothing (answers false) unless a subclass gives it a meaning.
#pragma once

#include "SettingIdWithContext.h"
#include "SharedPtr.h"

/// The base of the operators over shared paths.
class SettingIdWithContextOperator {
 public:
  using SharedPath = SharedPtr<SettingIdWithContext, SharedPtrCompare<SettingIdWithContext>>;

  virtual ~SettingIdWithContextOperator();
  virtual bool operator()(SharedPath& first, SharedPath& second) const;
  virtual bool operator()(SharedPath& path) const;
  virtual void operator()(SharedPath const& path) const;
};

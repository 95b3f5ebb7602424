// CapabilitiesHelper: the evaluator of one kind of capability value that the capability search
// calls: it reads a candidate capability into its caller's result, names the capability type it
// stands for, and copies a found capability into the asked context.
#pragma once

#include <memory>

#include "DataModelIds.h"

class FeatureIdWithContext;
class SettingIdWithContext;
class Settings;

/// A short-lived object made for one query; the results it writes belong to its caller.
class CapabilitiesHelper {
 public:
  CapabilitiesHelper() = default;
  CapabilitiesHelper(CapabilitiesHelper const&) = delete;
  CapabilitiesHelper& operator=(CapabilitiesHelper const&) = delete;
  virtual ~CapabilitiesHelper();

  virtual DataModelIds::CapabilityTypeEnum GetCapabilityType() const = 0;
  /// Reads the capability into the result: 1 specified, 2 it or a containing list unspecified,
  /// 3 absent.
  virtual int Evaluate(Settings& capabilitySettings, SettingIdWithContext const& capability) = 0;
  /// The capability one context further out: the path without its first parent setting.
  virtual std::unique_ptr<SettingIdWithContext> GetParentCapability(SettingIdWithContext const& capability) const;
  /// Copies the capability found at `from` onto `to`.
  virtual void CopyFound(Settings& capabilitySettings, SettingIdWithContext const& from, SettingIdWithContext const& to,
                         FeatureIdWithContext const& askedFeature);
};

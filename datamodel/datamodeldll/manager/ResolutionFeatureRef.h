// ResolutionFeatureRef: the reference to one resolution setting of a data model.
#pragma once

#include <memory>

#include "FeatureRef.h"
#include "Resolution.h"

class ResolutionCapability;

class ResolutionFeatureRef : public FeatureRef {
 public:
  /// ExceptionFeatureIsOfADifferentType unless the feature is a resolution (or its list's items are).
  ResolutionFeatureRef(FeatureRefComponents const& components, FeatureIdWithContext const& path);
  ResolutionFeatureRef(ResolutionFeatureRef const& other) = default;
  ResolutionFeatureRef& operator=(ResolutionFeatureRef const& other) {
    FeatureRef::operator=(other);
    return *this;
  }

  FeatureRefEnum GetFeatureRefType() const override { return FEATURE_REF_RESOLUTION_FEATURE; }
  std::unique_ptr<CapabilitiesNode const> GetCapabilities() const override;
  std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;
  std::unique_ptr<FeatureRef> Clone() const override;

  /// True when the stored resolution is specified and no list above it is unspecified; a stored
  /// value of another class counts as absent and gives the default.
  bool GetValue(Resolution& value, UnsupportedFeatureAssertEnum assert) const;
  bool GetValue(int& crossFeed, int& feed, int& units, UnsupportedFeatureAssertEnum assert) const;
  /// The default's flag. Without any default, a supported feature gives its first capability
  /// resolution; otherwise, and for a default of another class, 0 by 0 in units 0.
  bool GetDefaultValue(Resolution& value, UnsupportedFeatureAssertEnum assert) const;
  bool GetDefaultValue(int& crossFeed, int& feed, int& units, UnsupportedFeatureAssertEnum assert) const;
  void SetValue(Resolution const& value);
  void SetValue(int crossFeed, int feed, int units);
  std::unique_ptr<ResolutionCapability const> GetResolutionCapabilities() const;
};

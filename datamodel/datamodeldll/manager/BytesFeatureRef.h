// BytesFeatureRef: the reference to one bytes setting of a data model.
#pragma once

#include <memory>

#include "ByteBuffer.h"
#include "FeatureRef.h"

class StringCapability;

class BytesFeatureRef : public FeatureRef {
 public:
  /// ExceptionFeatureIsOfADifferentType unless the feature holds bytes.
  BytesFeatureRef(FeatureRefComponents const& components, FeatureIdWithContext const& path);
  BytesFeatureRef(BytesFeatureRef const& other) = default;
  BytesFeatureRef& operator=(BytesFeatureRef const& other) {
    FeatureRef::operator=(other);
    return *this;
  }

  FeatureRefEnum GetFeatureRefType() const override { return FEATURE_REF_BYTES_FEATURE; }
  std::unique_ptr<CapabilitiesNode const> GetCapabilities() const override;
  std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;
  std::unique_ptr<FeatureRef> Clone() const override;

  /// True when the stored bytes are specified and no list above them is unspecified; a stored
  /// value of another class counts as absent and gives the default.
  bool GetValue(ByteBuffer& value, UnsupportedFeatureAssertEnum assert) const;
  /// The default's flag; false without a bytes default (the value is then empty).
  bool GetDefaultValue(ByteBuffer& value, UnsupportedFeatureAssertEnum assert) const;
  void SetValue(ByteBuffer const& value);
  std::unique_ptr<StringCapability const> GetStringCapabilities() const;
};

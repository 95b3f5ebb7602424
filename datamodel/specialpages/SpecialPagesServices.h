// SpecialPagesServices: the special pages (covers, inserts, exception pages) of one settings
// instance, reached through typed feature references. Only its construction is here yet.
#pragma once

#include "FeatureRefComponents.h"

class SpecialPagesServices {
 public:
  /// Over the components whose settings instance the services read and change.
  explicit SpecialPagesServices(FeatureRefComponents const& components) : m_components(components) {}
  SpecialPagesServices(SpecialPagesServices const&) = delete;
  SpecialPagesServices& operator=(SpecialPagesServices const&) = delete;
  virtual ~SpecialPagesServices();

  /// The settings instance the services work on.
  Settings& GetSettings() { return m_components.GetSettings(); }

 private:
  FeatureRefComponents m_components;
};

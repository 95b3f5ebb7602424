// FeatureRefComponents: the five collaborators every feature reference works through: the
// feature services, the settings tree it reads and writes, the feature policies, the
// capabilities and the default settings. The bundle names them and owns none of them.
#pragma once

class CapabilitiesManager;
class DataModelFeatureServices;
class DefaultSettings;
class FeaturePolicies;
class Settings;

/// Valid only while the data-model manager that owns the five objects exists.
class FeatureRefComponents {
 public:
  FeatureRefComponents(DataModelFeatureServices& services, Settings& settings, FeaturePolicies const& policies,
                       CapabilitiesManager const& capabilities, DefaultSettings const& defaults)
      : m_services(services),
        m_settings(settings),
        m_policies(policies),
        m_capabilities(capabilities),
        m_defaults(defaults) {}
  FeatureRefComponents(FeatureRefComponents const& other) = default;
  FeatureRefComponents& operator=(FeatureRefComponents const&) = delete;

  DataModelFeatureServices& GetDataModelFeatureServices() { return m_services; }
  DataModelFeatureServices const& GetDataModelFeatureServices() const { return m_services; }
  Settings& GetSettings() { return m_settings; }
  Settings const& GetSettings() const { return m_settings; }
  FeaturePolicies const& GetFeaturePolicies() const { return m_policies; }
  CapabilitiesManager const& GetCapabilitiesManager() const { return m_capabilities; }
  DefaultSettings const& GetDefaultSettings() const { return m_defaults; }

 private:
  DataModelFeatureServices& m_services;
  Settings& m_settings;
  FeaturePolicies const& m_policies;
  CapabilitiesManager const& m_capabilities;
  DefaultSettings const& m_defaults;
};

// Test helper: the integrator interfaces of a real data model that hand out the recording
// constraints integrator in place of the model's engines.
#pragma once

#include <memory>
#include <stdexcept>

#include "../../../../constraintengine/tests/RecordingConstraintsIntegrator.h"
#include "AttributeBytesListTranslator.h"
#include "ListOfFeaturesRef.h"
#include "SourceDataIntegratorInterfaces.h"
#include "SpecialPagesServices.h"

/// The integrator interfaces of a real data model (or of any that forward to one), with the recording constraints integrator; the
/// defaults can be made to fail.
class RecordingIntegrator : public SourceDataIntegratorInterfaces {
 public:
  explicit RecordingIntegrator(SourceDataIntegratorInterfaces& model) : m_model(model) {}
  bool failDefaults = false;
  recording_integrator::RecordingConstraintsIntegrator constraints;

  void ImportQnmfDocument(ByteBuffer const& d, std::vector<CXString> const& n, ValueId const& o,
                          AttributeTranslator::SourceOfTranslatorDataEnum s,
                          AttributeTranslator::ImportListOfValuesActionEnum a) override {
    m_model.ImportQnmfDocument(d, n, o, s, a);
  }
  std::unique_ptr<VcdlTranslator> GetVcdlTranslator(VcdlTranslator::VcdlContentsOfInterestEnum c) override {
    return m_model.GetVcdlTranslator(c);
  }
  void ImportCBRs(ByteBuffer const& d, int t) override { m_model.ImportCBRs(d, t); }
  ICapabilitiesIntegrator& GetCapabilitiesIntegrator() override { return m_model.GetCapabilitiesIntegrator(); }
  IConstraintsIntegratorMkII& GetConstraintsIntegrator() override { return constraints; }
  ListOfFeaturesRef GetDefaultSettings() override {
    if (failDefaults) throw std::runtime_error("the defaults cannot be written");
    return m_model.GetDefaultSettings();
  }
  ListOfFeaturesRef GetSupplementalDefaultSettings() override { return m_model.GetSupplementalDefaultSettings(); }
  IDefaultSettings& GetAdvancedDefaultSettingsInterface() override {
    return m_model.GetAdvancedDefaultSettingsInterface();
  }
  MediaHandler& GetMediaHandler() override { return m_model.GetMediaHandler(); }
  UpgradeServices& GetUpgradeServices() override { return m_model.GetUpgradeServices(); }
  std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForCapabilities(
      DataModelIds::FeaturesParticipatingInFormatEnum f) override {
    return m_model.GetAttributeBytesListTranslatorForCapabilities(f);
  }
  std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForActiveDefaults(
      DataModelIds::FeaturesParticipatingInFormatEnum f) override {
    return m_model.GetAttributeBytesListTranslatorForActiveDefaults(f);
  }
  std::unique_ptr<SpecialPagesServices> GetTemporarySpecialPagesServicesForDefaultSettings(
      SettingsInstanceId const& d) override {
    return m_model.GetTemporarySpecialPagesServicesForDefaultSettings(d);
  }

 private:
  SourceDataIntegratorInterfaces& m_model;
};

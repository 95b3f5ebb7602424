// Test helpers: the shared recording constraints integrator, which here also writes every
// definition added as a short text, and the integrator interfaces of a real data model that hand
// it out in place of the model's engines.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../../../constraintengine/tests/RecordingConstraintsIntegrator.h"
#include "BooleanValue.h"
#include "ComplexCondition.h"
#include "ConstraintMkIIDefinition.h"
#include "ConstraintMkIIOptions.h"
#include "DataModelManager.h"
#include "ListOfFeaturesRef.h"
#include "OptionValue.h"
#include "SingleValueCondition.h"
#include "SourceDataIntegratorInterfaces.h"
#include "SpecialPagesServices.h"

/// Every definition added, as "trigger -> target" texts of single-value conditions ("286=true",
/// "827!=5001", the parts of a complex condition joined by " & "), with the disable behaviour of each.
class RecordingConstraints : public recording_integrator::RecordingConstraintsIntegrator {
 public:
  void AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition> definition) override {
    RecordingConstraintsIntegrator::AddConstraintDefinition(definition);
    if (!definition.Get()) return;
    lines.push_back(Text(*definition.Get()));
    behaviors.push_back(definition.Get()->HasConditions()
                            ? definition.Get()->GetConstraintOptions().GetDisableBehaviorEnum()
                            : ConstraintMkIIOptions().GetDisableBehaviorEnum());
  }
  using RecordingConstraintsIntegrator::Text;
  static std::string Text(ConstraintMkIIDefinition const& definition) {
    if (!definition.HasConditions()) return "(no conditions)";
    return Text(definition.GetTriggerCondition()) + " -> " + Text(definition.GetTargetCondition());
  }
  static std::string Text(IConditionMkII const& condition) {
    if (auto const* all = dynamic_cast<ComplexCondition const*>(&condition)) {
      std::string text;
      for (auto const& part : all->GetParts()) text += (text.empty() ? "" : " & ") + Text(*part.Get());
      return text;
    }
    auto const* single = dynamic_cast<SingleValueCondition const*>(&condition);
    if (!single) return "?";
    std::string value;
    if (auto const* flag = dynamic_cast<BooleanValue const*>(&single->GetValue()))
      value = flag->GetBoolean() ? "true" : "false";
    else if (auto const* option = dynamic_cast<OptionValue const*>(&single->GetValue()))
      value = std::to_string(option->GetValueIdValue().GetValueEnum());
    return std::to_string(single->GetConstrainableFeature().GetFeatureId().GetFeatureEnum()) +
           (single->GetComparison() == DataModelIds::EQUAL_TO ? "=" : "!=") + value;
  }

  std::vector<std::string> lines;
  std::vector<ConstraintMkIIOptions::DisableBehaviorEnum> behaviors;
};

/// The integrator interfaces of a real data model, with the recording constraints; the defaults
/// can be made to fail.
class RecordingIntegrator : public SourceDataIntegratorInterfaces {
 public:
  explicit RecordingIntegrator(DataModelManager& model) : m_model(model) {}
  bool failDefaults = false;
  RecordingConstraints constraints;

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
  DataModelManager& m_model;
};

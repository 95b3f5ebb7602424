// ForwardingIntegratorInterfaces: a data model's integrator interfaces handed on as they are, but
// for the constraints integrator, which is one of the caller's (a list, a recorder) instead of the
// model's engines.
#pragma once

#include <memory>
#include <vector>

#include "AttributeBytesListTranslator.h"
#include "IConstraintsIntegratorMkII.h"
#include "ListOfFeaturesRef.h"
#include "SourceDataIntegratorInterfaces.h"
#include "SpecialPagesServices.h"

// Wraps a data model so that code written against the integrator interfaces can run with a
// different receiver for constraints. Every call goes straight to the wrapped model with its
// arguments and result unchanged, except the request for the constraints integrator, which is
// answered from the second reference. The object keeps no other state and owns neither
// collaborator, so both must outlive every call made through it.
class ForwardingIntegratorInterfaces : public SourceDataIntegratorInterfaces {
 public:
  /// `constraints` is only kept here, so it may be a member of a derived class not yet made.
  ForwardingIntegratorInterfaces(SourceDataIntegratorInterfaces& model, IConstraintsIntegratorMkII& constraints)
      : m_model(model), m_constraints(constraints) {}

  // The arguments carry no reference to this object, so the model does not learn of the
  // substituted constraints integrator through this call.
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
  // The one answer not taken from the model: constraints added through this result go to the
  // caller's object.
  IConstraintsIntegratorMkII& GetConstraintsIntegrator() override { return m_constraints; }
  ListOfFeaturesRef GetDefaultSettings() override { return m_model.GetDefaultSettings(); }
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
  // The model makes the services and ownership passes through to the caller; nothing is kept here.
  std::unique_ptr<SpecialPagesServices> GetTemporarySpecialPagesServicesForDefaultSettings(
      SettingsInstanceId const& d) override {
    return m_model.GetTemporarySpecialPagesServicesForDefaultSettings(d);
  }

 private:
  SourceDataIntegratorInterfaces& m_model;
  // When this refers to a derived class's member, that member is made after this base and
  // destroyed before it, so this class's constructor and destructor must not call through it.
  IConstraintsIntegratorMkII& m_constraints;
};

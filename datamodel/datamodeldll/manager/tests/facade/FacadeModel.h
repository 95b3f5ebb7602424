// A small data model for the facade tests: the feature-reference vocabulary (a feature of every
// syntax, lists of values, contexts), fake services whose facade operations are the real ones,
// capabilities answered per context, default settings and a feature-context tracker.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "../featurerefs/FeatureRefModel.h"
#include "AttributeBytesListTranslator.h"
#include "BooleanFeatureRef.h"
#include "EventObserverManager.h"
#include "FeatureContextTracker.h"
#include "FeatureRef.h"
#include "SourceDataIntegratorInterfaces.h"
#include "SupportedFeatureNotificationManager.h"

namespace facade_fixture {

using namespace refs_fixture;

/// The reference fixture's services, with the facade's own operations instead of the fake's.
class FacadeServices : public RefServices {
 public:
  // Both pointers are borrowed and stay null until the constructor of FacadeModel sets them. The
  // getters below dereference them unchecked, so nothing may ask for capabilities or defaults
  // before that point.
  CapabilitiesManager* capabilities = nullptr;
  DefaultSettings* defaults = nullptr;
  // The initializer calls a getter of the base class, which works because RefServices is fully
  // constructed before the members of this class.
  FeatureContextTracker tracker{GetFeatureChangeObserverManagerRef()};
  // Created later than the other members, because it takes the capabilities, and FacadeModel can
  // build those only once these services exist.
  std::unique_ptr<SupportedFeatureNotificationManager> supported;

  CapabilitiesManager& GetCapabilitiesRef() override { return *capabilities; }
  CapabilitiesManager const& GetCapabilitiesRef() const override { return *capabilities; }
  DefaultSettings& GetDefaultSettingsRef() override { return *defaults; }
  DefaultSettings const& GetDefaultSettingsRef() const override { return *defaults; }
  FeatureContextTracker& GetFeatureContextTrackerRef() override { return tracker; }
  SupportedFeatureNotificationManager& GetSupportedFeatureNotificationManager() override { return *supported; }

  using D = DataModelFeatureServices;
  // The forwarding overrides from here on name D in the call. A qualified call is bound statically
  // and runs the facade's own body; an unqualified one would dispatch back to the override and
  // recurse without end.
  void RegisterObserver(IObserver& o, SettingsInstanceId s, SettingIdWithContext const& p, FeatureChangeId c,
                        unsigned int priority) override {
    D::RegisterObserver(o, s, p, c, priority);
  }
  void RegisterObserver(IObserver& o, SettingsInstanceId s, SettingIdWithContext const& p,
                        unsigned int priority) override {
    D::RegisterObserver(o, s, p, priority);
  }
  void UnregisterObserver(IObserver& o, SettingsInstanceId s, SettingIdWithContext const& p, FeatureChangeId c,
                          unsigned int priority) override {
    D::UnregisterObserver(o, s, p, c, priority);
  }
  void UnregisterObserver(IObserver& o, SettingsInstanceId s, SettingIdWithContext const& p,
                          unsigned int priority) override {
    D::UnregisterObserver(o, s, p, priority);
  }
  void BeginMassSet() override { D::BeginMassSet(); }
  void EndMassSet() override { D::EndMassSet(); }
  ListOfFeaturesRef GetFeatures() override { return D::GetFeatures(); }
  ListOfFeaturesRef GetFeatures(FeatureId const& f) override { return D::GetFeatures(f); }
  std::unique_ptr<FeatureRef> GetFeature(FeatureIdWithContext const& p) override { return D::GetFeature(p); }
  ListOfFeaturesRef GetListOfFeatures(FeatureIdWithContext const& p) override { return D::GetListOfFeatures(p); }
  ListOfValuesRef GetListOfValues(FeatureIdWithContext const& p) override { return D::GetListOfValues(p); }
  BooleanFeatureRef GetBooleanFeature(FeatureIdWithContext const& p) override { return D::GetBooleanFeature(p); }
  IntegerFeatureRef GetIntegerFeature(FeatureIdWithContext const& p) override { return D::GetIntegerFeature(p); }
  StringFeatureRef GetStringFeature(FeatureIdWithContext const& p) override { return D::GetStringFeature(p); }
  OptionFeatureRef GetOptionFeature(FeatureIdWithContext const& p) override { return D::GetOptionFeature(p); }
  RangeFeatureRef GetRangeFeature(FeatureIdWithContext const& p) override { return D::GetRangeFeature(p); }
  std::unique_ptr<FeatureIdWithContext> GetAppropriateFeatureForDefaults(FeatureIdWithContext const& p) const override {
    return D::GetAppropriateFeatureForDefaults(p);
  }
  // The filter is owned by the caller until this call and is moved on, so the caller's pointer is
  // empty afterwards.
  std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslator(
      std::unique_ptr<AttributeFilter> filter) override {
    return D::GetAttributeBytesListTranslator(std::move(filter));
  }
  std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslator(
      FeaturesParticipatingInFormatEnum f, IncludeOrExcludeContextsEnum c, IncludeOrExcludeFeaturesEnum m) override {
    return D::GetAttributeBytesListTranslator(f, c, m);
  }
  std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForDefaults(
      FeaturesParticipatingInFormatEnum f) override {
    return D::GetAttributeBytesListTranslatorForDefaults(f);
  }
  std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForDefaultSettings(
      FeaturesParticipatingInFormatEnum f, DefaultSettingsEnum kind) override {
    return D::GetAttributeBytesListTranslatorForDefaultSettings(f, kind);
  }
  void GetAllContextsForFeature(FeatureId f, std::vector<FeatureIdWithContext>& out) override {
    D::GetAllContextsForFeature(f, out);
  }
};

/// Capabilities that support, per context (named by its leaf feature), a fixed set of features;
/// counts the per-feature questions.
class ContextCapabilities : public FakeRefCapabilities {
 public:
  explicit ContextCapabilities(RefServices& services) : FakeRefCapabilities(services) {}

  // The key is the leaf feature alone, with kJob standing for the root. Contexts that end in the
  // same feature therefore share one entry whatever their parents are, and a context without an
  // entry supports nothing. Tests may change the map at any time, as each answer is computed
  // afresh from it.
  std::map<LONG, std::vector<LONG>> byContext;
  // Mutable because the counting happens in a const question. Asking for whole sets does not
  // count, so a test can tell a per-feature question from the handling of an announcement.
  mutable int questions = 0;

  // Puts the members of the context into the one set with index 0. An unknown context never
  // touches that set and returns the collection as it was constructed.
  SharedFeatureIdIndexedSets GetSupportedFeatureSets(SettingIdWithContext const& context) const override {
    SharedFeatureIdIndexedSets sets;
    for (LONG feature : Members(context)) {
      sets.GetSharedFeatureIdSetRef(0).GetSetRef().insert(SharedFeatureIdSet::SharedFeatureId(new FeatureId(F(feature))));
    }
    return sets;
  }
  // Compares feature numbers and ignores both flags. The counter goes up before the search, so a
  // negative answer counts as a question too.
  bool IsFeatureSupportedInContext(FeatureIdWithContext const& context, FeatureId const& feature, bool,
                                   bool) const override {
    ++questions;
    for (LONG member : Members(context)) {
      if (member == feature.GetFeatureEnum()) return true;
    }
    return false;
  }

 private:
  // The job test has to come first: the conditional operator evaluates just the chosen branch, so
  // the downcast to FeatureIdWithContext is applied to contexts that are not the job. The list is
  // returned by value, which keeps a caller's loop independent of later changes to byContext.
  std::vector<LONG> Members(SettingIdWithContext const& context) const {
    auto found = byContext.find(context.IsFeatJob() ? kJob : static_cast<LONG>(
                                                                 static_cast<FeatureIdWithContext const&>(context)
                                                                     .GetFeatureId()
                                                                     .GetFeatureEnum()));
    return found == byContext.end() ? std::vector<LONG>() : found->second;
  }
};

/// Hands the tracker its capabilities integrator; nothing else is asked in these tests.
class CapabilitiesOnlyIntegrator : public SourceDataIntegratorInterfaces {
 public:
  // Keeps a reference and owns nothing, so the capabilities must outlive this object.
  explicit CapabilitiesOnlyIntegrator(ICapabilitiesIntegrator& capabilities) : m_capabilities(capabilities) {}
  ICapabilitiesIntegrator& GetCapabilitiesIntegrator() override { return m_capabilities; }
  void ImportQnmfDocument(ByteBuffer const&, std::vector<CXString> const&, ValueId const&,
                          AttributeTranslator::SourceOfTranslatorDataEnum,
                          AttributeTranslator::ImportListOfValuesActionEnum) override {
    Refuse();
  }
  // Needs no return statement although it has a return type, because Refuse is declared noreturn.
  // The same holds for the other refusing functions that return a value or a reference.
  std::unique_ptr<VcdlTranslator> GetVcdlTranslator(VcdlTranslator::VcdlContentsOfInterestEnum) override { Refuse(); }
  void ImportCBRs(ByteBuffer const&, int) override { Refuse(); }
  IConstraintsIntegratorMkII& GetConstraintsIntegrator() override { Refuse(); }
  ListOfFeaturesRef GetDefaultSettings() override { Refuse(); }
  ListOfFeaturesRef GetSupplementalDefaultSettings() override { Refuse(); }
  IDefaultSettings& GetAdvancedDefaultSettingsInterface() override { Refuse(); }
  MediaHandler& GetMediaHandler() override { Refuse(); }
  UpgradeServices& GetUpgradeServices() override { Refuse(); }
  std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForCapabilities(
      FeaturesParticipatingInFormatEnum) override {
    Refuse();
  }
  std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForActiveDefaults(
      FeaturesParticipatingInFormatEnum) override {
    Refuse();
  }
  std::unique_ptr<SpecialPagesServices> GetTemporarySpecialPagesServicesForDefaultSettings(
      SettingsInstanceId const&) override {
    Refuse();
  }

 private:
  // Throwing makes an unexpected question fail the test at once, where an invented answer could
  // let it pass for the wrong reason.
  [[noreturn]] static void Refuse() { throw std::logic_error("not part of these tests"); }
  ICapabilitiesIntegrator& m_capabilities;
};

/// One model: dictionaries, the facade over real current and default settings, the
/// capabilities and undo.
class FacadeModel {
 public:
  // The steps in the body close the circle between the services and the objects built on them: the
  // members get m_services first, and then m_services learns their addresses.
  FacadeModel()
      : m_capabilities(m_services),
        m_defaults(&m_services, &m_services.GetFeaturePoliciesRef(), &m_services.GetFeatureChangeObserverManagerRef(),
                   &m_services.GetEventObserverManagerRef()),
        m_root(new Transactor(&m_services.GetTransactionManagerRef(), &m_services.GetFeaturePoliciesRef(), &m_rootPath)) {
    m_services.capabilities = &m_capabilities;
    m_services.defaults = &m_defaults;
    // Comes after both pointers are set, so that the services can already answer for capabilities
    // and defaults when the manager receives them.
    m_services.supported = std::make_unique<SupportedFeatureNotificationManager>(m_services, m_capabilities);
    // The transaction manager gets the root transactor before the root attribute of the current
    // settings is told of it, so both work with the same object when recording is switched on
    // below.
    m_services.GetTransactionManagerRef().SetRootTransactor(m_root);
    Current().GetRootAttribute().ProcessParentTransactorChange(m_root.Get());
    m_services.RecordTransactions();
  }
  // The members hold each other's addresses, for instance m_services.capabilities. A copied model
  // would still point into the one it was copied from.
  FacadeModel(FacadeModel const&) = delete;
  FacadeModel& operator=(FacadeModel const&) = delete;

  Settings& Current() { return m_services.GetCurrentSettingsRef(); }
  FeatureChangeObserverManager& Changes() { return m_services.GetFeatureChangeObserverManagerRef(); }

  // The declaration order is the construction order, whatever the initializer list says. The
  // capabilities and the defaults need m_services, and m_root takes the address of m_rootPath, so
  // moving a member up past one it uses would hand out an object that is not yet built.
  RefDictionaries m_dictionaries;
  FacadeServices m_services;
  ContextCapabilities m_capabilities;
  DefaultSettings m_defaults;
  FeatureIdWithContext m_rootPath;
  SharedPtr<Transactor> m_root;
};

}  // namespace facade_fixture

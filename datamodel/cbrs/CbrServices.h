// CbrServices: owns the CBR settings and the current restriction list, imports the device's
// restrictions document, adds its constraints, and writes the texts that explain restrictions.
#pragma once

#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include "CXString.h"
#include "FeatureId.h"
#include "IConstraintMsgGenerator.h"
#include "SharedPtr.h"

class ByteBuffer;
class CbrConstraintServices;
class CbrDataSource;
class CbrList;
class CbrTranslator;
class DataModelObserverInterfaces;
class EventObserverManager;
class FeatureChangeObserverManager;
class FeaturePolicies;
class IAttributeFilterCreator;
class IConstraintsIntegratorMkII;
class ProductStringLoader;
class Settings;
class TranslatorUpgradeServices;

/// The message generator of the restriction messages (type 0).
class CbrServices : public IConstraintMsgGenerator {
 public:
  CbrServices(CbrDataSource& source, IConstraintsIntegratorMkII& constraints, EventObserverManager& events,
              IAttributeFilterCreator& filterCreator, FeaturePolicies const& policies,
              DataModelObserverInterfaces& observers, TranslatorUpgradeServices& upgrades,
              ProductStringLoader& strings);
  CbrServices(CbrServices const&) = delete;
  CbrServices& operator=(CbrServices const&) = delete;
  ~CbrServices() override;

  /// Imports the device's restrictions document into the CBR settings, reads them into a new list
  /// for the current application at the time of construction, with the device clock's difference
  /// `deviceTimeDelta` (seconds added to the computer's time), and adds its constraints. The
  /// constraints of earlier imports stay with the engine, which keeps their restrictions alive.
  virtual void ImportCbrXmlData(ByteBuffer const& document, int deviceTimeDelta);
  /// The difference rounded to whole hours when it is within 210 s of one.
  static int GetRoundedDeviceTimeDelta(int deltaSeconds);

  CXString GenerateMessage(std::vector<SharedPtr<IConstraintMsgRequest>> const& requests) override;
  bool IsEqual(IConstraintMsgGenerator const& other) const override;
  bool LessThan(IConstraintMsgGenerator const& other) const override;

  /// One (feature name, description) pair per group of restrictions on features of one name.
  void GetCbrReportForUi(std::vector<std::pair<CXString, CXString>>& report) const;
  /// The current list; empty before the first import.
  CbrList const& GetCbrList() const { return *m_list.Get(); }
  Settings& GetCbrSettings() { return *m_settings; }
  CbrConstraintServices& GetCbrConstraintServices();
  std::tm const& GetNow() const { return m_now; }
  /// A restrictions-document translator over `settings` (the CBR settings for the device's document).
  std::unique_ptr<CbrTranslator> CreateCbrTranslator(Settings& settings);

 private:
  CXString GetCbrDescriptionForSingleFeature(FeatureId const& feature, CbrList const& list, bool forMessage) const;
  CXString GetRestrictedValuesDescription(CbrList const& list) const;
  CXString GetApplicationContextDescription(CbrList const& list) const;
  CXString GetDateTimeContextDescription(CbrList const& list) const;

  CbrDataSource& m_source;
  IConstraintsIntegratorMkII& m_constraints;
  EventObserverManager& m_events;
  IAttributeFilterCreator& m_filterCreator;
  FeaturePolicies const& m_policies;
  DataModelObserverInterfaces& m_observers;
  TranslatorUpgradeServices& m_upgrades;
  ProductStringLoader& m_strings;
  std::unique_ptr<FeatureChangeObserverManager> m_featureChanges;
  std::tm m_now;
  std::unique_ptr<Settings> m_settings;
  SharedPtr<CbrList> m_list;
  std::unique_ptr<CbrConstraintServices> m_constraintServices;
};

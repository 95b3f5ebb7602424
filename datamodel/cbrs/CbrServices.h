// CbrServices: the context-based restrictions the device sends, turned into constraints of the
// data model. Only its construction and the import entry are here yet; the import keeps nothing.
#pragma once

class ByteBuffer;
class CbrDataSource;
class DataModelObserverInterfaces;
class EventObserverManager;
class FeaturePolicies;
class IAttributeFilterCreator;
class IConstraintsIntegratorMkII;
class ProductStringLoader;
class UpgradeServices;

class CbrServices {
 public:
  CbrServices(CbrDataSource& source, IConstraintsIntegratorMkII& constraints, EventObserverManager& events,
              IAttributeFilterCreator& filterCreator, FeaturePolicies const& policies,
              DataModelObserverInterfaces& observers, UpgradeServices& upgrades, ProductStringLoader& strings);
  CbrServices(CbrServices const&) = delete;
  CbrServices& operator=(CbrServices const&) = delete;
  virtual ~CbrServices();

  /// Takes the device's restrictions document; `source` tells where it came from.
  virtual void ImportCbrXmlData(ByteBuffer const& document, int source);

 private:
  CbrDataSource* m_pSource;
  IConstraintsIntegratorMkII* m_pConstraints;
  EventObserverManager* m_pEvents;
  IAttributeFilterCreator* m_pFilterCreator;
  FeaturePolicies const* m_pPolicies;
  DataModelObserverInterfaces* m_pObservers;
  UpgradeServices* m_pUpgrades;
  ProductStringLoader* m_pStrings;
};

// CbrServices: construction and the import entry.
#include "CbrServices.h"

CbrServices::CbrServices(CbrDataSource& source, IConstraintsIntegratorMkII& constraints, EventObserverManager& events,
                         IAttributeFilterCreator& filterCreator, FeaturePolicies const& policies,
                         DataModelObserverInterfaces& observers, UpgradeServices& upgrades,
                         ProductStringLoader& strings)
    : m_pSource(&source),
      m_pConstraints(&constraints),
      m_pEvents(&events),
      m_pFilterCreator(&filterCreator),
      m_pPolicies(&policies),
      m_pObservers(&observers),
      m_pUpgrades(&upgrades),
      m_pStrings(&strings) {}

CbrServices::~CbrServices() = default;

void CbrServices::ImportCbrXmlData(ByteBuffer const&, int) {}

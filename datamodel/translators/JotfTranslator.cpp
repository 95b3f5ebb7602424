// JotfTranslator: construction only.
#include "JotfTranslator.h"

#include <utility>

#include "AttributeFilter.h"

JotfTranslator::JotfTranslator(ICapabilitiesIntegrator& capabilities, IAttributeFilterCreator& filterCreator,
                               FeaturePolicies const& policies, TranslatorUpgradeServices& upgradeServices,
                               SpecialPagesServices& specialPages, CXString dataFilesRoot,
                               std::unique_ptr<AttributeFilter> filter, Settings& settings)
    : m_capabilities(capabilities),
      m_filterCreator(filterCreator),
      m_policies(policies),
      m_upgradeServices(upgradeServices),
      m_specialPages(specialPages),
      m_dataFilesRoot(std::move(dataFilesRoot)),
      m_pFilter(std::move(filter)),
      m_settings(settings) {}

JotfTranslator::~JotfTranslator() = default;

// JotfTranslator: the translator between the current settings and the maker's job-ticket file.
// So far only its construction: it keeps what it is made from and translates nothing yet.
#pragma once

#include <memory>

#include "CXString.h"

class AttributeFilter;
class FeaturePolicies;
class IAttributeFilterCreator;
class ICapabilitiesIntegrator;
class Settings;
class SpecialPagesServices;
class TranslatorUpgradeServices;

class JotfTranslator {
 public:
  /// Names the collaborators (not owned) and takes the filter over.
  JotfTranslator(ICapabilitiesIntegrator& capabilities, IAttributeFilterCreator& filterCreator,
                 FeaturePolicies const& policies, TranslatorUpgradeServices& upgradeServices,
                 SpecialPagesServices& specialPages, CXString dataFilesRoot, std::unique_ptr<AttributeFilter> filter,
                 Settings& settings);
  JotfTranslator(JotfTranslator const&) = delete;
  JotfTranslator& operator=(JotfTranslator const&) = delete;
  virtual ~JotfTranslator();

  AttributeFilter const& GetFilter() const { return *m_pFilter; }
  Settings& GetSettings() const { return m_settings; }
  CXString const& GetDataFilesRoot() const { return m_dataFilesRoot; }

 private:
  ICapabilitiesIntegrator& m_capabilities;
  IAttributeFilterCreator& m_filterCreator;
  FeaturePolicies const& m_policies;
  TranslatorUpgradeServices& m_upgradeServices;
  SpecialPagesServices& m_specialPages;
  CXString m_dataFilesRoot;
  std::unique_ptr<AttributeFilter> m_pFilter;
  Settings& m_settings;
};

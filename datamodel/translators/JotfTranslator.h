// JotfTranslator: the translator between a settings tree (normally a job's current settings) and
// the maker's XML job ticket: the job-ticket template, its two attribute groups and the nested
// group of client defaults, on the generic attribute XML.
#pragma once

#include <memory>

#include "AttributeTranslatorForXml.h"
#include "CXString.h"
#include "SharedFeatureIdIndexedSets.h"

class AttributeFilter;
class FeaturePolicies;
class IAttributeFilterCreator;
class ICapabilitiesIntegrator;
class Settings;
class SpecialPagesServices;
class TranslatorUpgradeServices;

class JotfTranslator : public AttributeTranslatorForXml {
 public:
  /// Where a top-level attribute goes in a job ticket.
  enum eJotfCategory : LONG {
    E_JOTF_NOT_A_JOB_TICKET_ATTRIBUTE = 1,
    E_JOTF_JOB_TEMPLATE_ATTRIBUTE = 2,
    E_JOTF_OPERATION_ATTRIBUTE = 3,
  };

  /// Names the collaborators (not owned) and takes the filter over; asks the capabilities once
  /// whether client defaults are supported and which features are their members.
  JotfTranslator(ICapabilitiesIntegrator const& capabilities, IAttributeFilterCreator& filterCreator,
                 FeaturePolicies const& policies, TranslatorUpgradeServices& upgradeServices,
                 SpecialPagesServices& specialPages, CXString const& dataRoot, std::unique_ptr<AttributeFilter> filter,
                 Settings& settings);
  JotfTranslator(JotfTranslator const&) = delete;
  JotfTranslator& operator=(JotfTranslator const&) = delete;
  ~JotfTranslator() override;

  Settings& GetSettings() { return m_settings; }
  Settings const& GetSettings() const { return m_settings; }
  AttributeFilter const& GetFilter() const { return GetAttributeFilter(); }
  /// The category of a feature's unique name (compared exactly).
  static eJotfCategory GetJOTFCategory(CXString const& name);

  std::unique_ptr<ImportState> CreateImportState(std::unique_ptr<AttributeFilter> filter) override;
  std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(SettingIdWithContext const& parent,
                                                                      AttributeId const& id, bool flag,
                                                                      bool resolveContext) const override;
  void ExportToDomDocument(TalmoDomDocument& layout, XmlDomElement& root) const override;
  void GetXmlValidationDetails(bool& validate, CXString& dtdPath) const override;
  void GetXmlTemplate(ByteBuffer& bytes) const override;
  DriverVersionAttributes::KindOfDriverDataEnum GetKindOfDriverData() const override;
  bool IsDocumentCategory(XmlDomNode& node) const override;
  bool AllowEmptyListsToBeExported() const override { return false; }
  bool AllowEmptyStringValuesToBeExported() const override { return false; }
  std::unique_ptr<TalmoDomDocument> CreateTalmoDomDocument(std::unique_ptr<XmlDomDocument> document,
                                                           bool formatted) const override;
  XmlDomElement& GetParentNode(TalmoDomDocument& layout, XmlDomElement& parent, bool topLevel,
                               AttributeId const& id) const override;

 private:
  CXString const& GetDtdPath() const { return m_dtdFolder; }

  ICapabilitiesIntegrator const& m_capabilities;
  CXString m_dtdFolder;
  Settings& m_settings;
  bool m_bClientDefaultsSupported = false;
  SharedFeatureIdIndexedSets m_clientDefaultMembers;
};

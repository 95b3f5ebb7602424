// CbrTranslator: the translator between the settings tree of the context-based restrictions and
// the device's restrictions document, whose root holds the generic attribute XML directly.
#pragma once

#include <memory>

#include "AttributeTranslatorForXml.h"

class AttributeFilter;
class FeaturePolicies;
class IAttributeFilterCreator;
class Settings;
class TranslatorUpgradeServices;

class CbrTranslator : public AttributeTranslatorForXml {
 public:
  /// Over `settings` (not owned); takes the filter over.
  CbrTranslator(std::unique_ptr<AttributeFilter> filter, IAttributeFilterCreator& filterCreator,
                FeaturePolicies const& policies, TranslatorUpgradeServices& upgradeServices, Settings& settings);
  CbrTranslator(CbrTranslator const&) = delete;
  CbrTranslator& operator=(CbrTranslator const&) = delete;
  ~CbrTranslator() override;

  std::unique_ptr<ImportState> CreateImportState(std::unique_ptr<AttributeFilter> filter) override;
  std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(SettingIdWithContext const& parent,
                                                                      AttributeId const& id, bool flag,
                                                                      bool resolveContext) const override;
  void ExportToDomDocument(TalmoDomDocument& layout, XmlDomElement& root) const override;
  void GetXmlValidationDetails(bool& validate, CXString& dtdPath) const override;
  void GetXmlTemplate(ByteBuffer& bytes) const override;
  DriverVersionAttributes::KindOfDriverDataEnum GetKindOfDriverData() const override;
  bool IsDocumentCategory(XmlDomNode&) const override { return false; }
  bool AllowEmptyStringValuesToBeExported() const override { return false; }
  std::unique_ptr<TalmoDomDocument> CreateTalmoDomDocument(std::unique_ptr<XmlDomDocument> document,
                                                           bool formatted) const override;

 private:
  Settings& m_settings;
};

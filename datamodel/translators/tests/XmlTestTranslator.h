// A translator of the generic attribute XML for tests, benchmarks and fuzz targets: its own
// template and root element, optionally one grouping element for the top level, the job
// ticket's layout, and imports into one settings tree.
#pragma once

#include <memory>
#include <string>

#include "AttributeTranslatorForXml.h"
#include "FeatureIdWithContext.h"
#include "JotfDomDocument.h"
#include "ListOfAttributes.h"
#include "Settings.h"
#include "SingleSettingsImportState.h"
#include "XmlDomNode.h"

namespace xml_test {

// The bare root element with no children. It is the starting text of xmlTemplate, which a test may
// replace without touching this constant.
inline constexpr char kTemplate[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<tlm-test version=\"1\"/>";

// Export() and Import() pass whole byte buffers to the inherited ExportToBuffer and
// ImportFromBuffer, and the overrides supply what this format decides: template, document class,
// grouping, filter state and target tree. The translator keeps only a reference to the settings,
// so the tree must outlive it.
class XmlTestTranslator : public AttributeTranslatorForXml {
 public:
  /// Over `settings` (not owned); `grouped` puts the top level into one "group" element.
  XmlTestTranslator(std::unique_ptr<AttributeFilter> filter, IAttributeFilterCreator& creator,
                    FeaturePolicies const& policies, TranslatorUpgradeServices& upgrades, Settings& settings,
                    SpecialPagesServices* specialPages = nullptr, bool grouped = false, bool featureNamesFirst = true)
      : AttributeTranslatorForXml(std::move(filter), creator, policies, upgrades, specialPages, featureNamesFirst),
        m_settings(settings),
        m_bGrouped(grouped) {}

  // This and the three fields below are read on each call, so a test can change them between two
  // exports of one translator.
  ExpandInsertsAndExceptionsEnum expand = E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION;
  bool allowEmptyLists = true;
  bool allowEmptyStrings = true;
  std::string xmlTemplate = kTemplate;

  // The state receives a raw pointer to this translator and references into the settings, so it
  // must not outlive either. The same root list is passed twice.
  std::unique_ptr<ImportState> CreateImportState(std::unique_ptr<AttributeFilter> filter) override {
    ListOfAttributes* root = m_settings.GetRootList();
    return std::make_unique<SingleSettingsImportState>(this, std::move(filter), m_settings, *root, *root);
  }
  std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(SettingIdWithContext const& parent,
                                                                      AttributeId const& id, bool flag,
                                                                      bool resolveContext) const override {
    return m_settings.GetSettingIdWithContextForCapability(parent, id, flag, resolveContext);
  }
  // The walk starts at the root list with an empty context path, so the whole tree is offered and
  // the translator's own filter is passed along to narrow it.
  void ExportToDomDocument(TalmoDomDocument& layout, XmlDomElement& root) const override {
    ExportAttributeList(m_settings, *m_settings.GetRootList(), GetAttributeFilter(), FeatureIdWithContext(), layout,
                        root, expand, true, true);
  }
  void GetXmlValidationDetails(bool& validate, CXString& dtdPath) const override {
    validate = false;
    dtdPath = CXString();
  }
  void GetXmlTemplate(ByteBuffer& bytes) const override { bytes.assign(xmlTemplate.begin(), xmlTemplate.end()); }
  DriverVersionAttributes::KindOfDriverDataEnum GetKindOfDriverData() const override {
    return DriverVersionAttributes::E_JOTF_DRIVER_DATA;
  }
  // The name must stay the same as the one GetParentNode() creates. The test ignores m_bGrouped,
  // so a "group" element counts as a category for an ungrouped translator too.
  bool IsDocumentCategory(XmlDomNode& node) const override { return node.getNodeName().Compare(u"group") == 0; }
  bool AllowEmptyListsToBeExported() const override { return allowEmptyLists; }
  bool AllowEmptyStringValuesToBeExported() const override { return allowEmptyStrings; }
  std::unique_ptr<TalmoDomDocument> CreateTalmoDomDocument(std::unique_ptr<XmlDomDocument> document,
                                                           bool formatted) const override {
    return std::make_unique<JotfDomDocument>(std::move(document), formatted ? 1 : 0);
  }
  // Only top-level attributes of a grouped translator go into the "group" element. Nested ones,
  // and everything when ungrouped, keep the base class's placement.
  XmlDomElement& GetParentNode(TalmoDomDocument& layout, XmlDomElement& parent, bool topLevel,
                               AttributeId const& id) const override {
    if (!m_bGrouped || !topLevel) return AttributeTranslatorForXml::GetParentNode(layout, parent, topLevel, id);
    return layout.GetGroupElement(parent, CXString(u"group"), 1);
  }

  /// The export as text.
  std::string Export(XmlEncodingEnum encoding = E_RAW_XML_OUTPUT, bool formatted = false) const {
    // The bytes are copied unchanged into the string, so what the text holds depends on the
    // encoding asked for.
    ByteBuffer out;
    ExportToBuffer(out, encoding, formatted);
    return std::string(out.begin(), out.end());
  }
  // The text is taken as raw bytes with no conversion, so it must already be in the encoding its
  // XML declaration names.
  void Import(std::string const& text, SourceOfTranslatorDataEnum source = E_INTERNAL_DATA_CURRENT_VERSION,
              ImportListOfValuesActionEnum action = E_ACTION_REPLACE) {
    ByteBuffer bytes;
    bytes.assign(text.begin(), text.end());
    ImportFromBuffer(bytes, source, action);
  }

 private:
  Settings& m_settings;
  bool m_bGrouped;
};

}  // namespace xml_test

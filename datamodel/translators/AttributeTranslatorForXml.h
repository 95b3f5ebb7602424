// AttributeTranslatorForXml: the base of the XML translators. It writes a settings tree as the
// generic attribute XML (one element per attribute, named after its feature, with its CPSS
// syntax) on a template its subclass supplies, raw or as PJL comment lines, and reads such a
// document back into a settings tree.
#pragma once

#include <memory>

#include "AttributeTranslator.h"
#include "ByteBuffer.h"
#include "CXString.h"
#include "DriverVersionAttributes.h"

class Attribute;
class AttributeId;
class CpssSyntax;
class FeaturePolicies;
class IAttributeFilterCreator;
class ListValue;
class SettingId;
class SettingIdWithContext;
class Settings;
class SingleSettingsImportState;
class SpecialPagesServices;
class TalmoDomDocument;
class TalmoXmlParser;
class TranslatorUpgradeServices;
class XmlDomDocument;
class XmlDomElement;
class XmlDomNode;

class AttributeTranslatorForXml : public AttributeTranslator {
 public:
  enum XmlEncodingEnum : LONG {
    E_RAW_XML_OUTPUT = 1,                          // the bytes as the serializer writes them
    E_EACH_LINE_STARTS_WITH_ZVTK_PJL_COMMENT = 2,  // every line a "@PJL ZVTK " comment
  };
  enum ExpandInsertsAndExceptionsEnum : LONG {
    E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION = 9,
    E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS = 10,
  };
  /// How a document is parsed: exports without validation, imports as the subclass says.
  enum ValidationEnum : LONG {
    E_NO_VALIDATION = 1,
    E_SUBCLASS_VALIDATION = 2,
  };
  static CXString GetDebugDisplayString(XmlEncodingEnum encoding);
  static CXString GetDebugDisplayString(ExpandInsertsAndExceptionsEnum expand);

  /// Values one import may create from option texts naming no value, and the longest such name;
  /// elements past either bound are skipped.
  static constexpr unsigned kMaxNewValuesPerImport = 256;
  static constexpr int kMaxNewValueNameLength = 255;
  /// Elements nested deeper than this end an import (JotfParseException code 5).
  static constexpr unsigned kMaxNesting = 64;
  /// The longest text an element's value may have, in UTF-16 code units: a longer one ends an
  /// import (JotfParseException code 5, naming the element and its line).
  static constexpr int kMaxValueTextLength = 64 * 1024;

  AttributeTranslatorForXml(std::unique_ptr<AttributeFilter> filter, IAttributeFilterCreator& filterCreator,
                            FeaturePolicies const& policies, TranslatorUpgradeServices& upgradeServices,
                            SpecialPagesServices* specialPages, bool featureNamesFirst);
  ~AttributeTranslatorForXml() override;

  /// Appends the document to `out` (nothing is cleared first). Failures raise JotfParseException.
  void ExportToBuffer(ByteBuffer& out, XmlEncodingEnum encoding, bool formatted) const;
  /// Exports into a new file, replacing an existing one only once the new one is complete; the
  /// file is readable by its owner only.
  void ExportFile(CXString const& path, XmlEncodingEnum encoding, bool formatted) const;
  /// Parses the document and imports it; failures raise JotfParseException, after the target's
  /// observers have learnt of what the import wrote.
  void ImportFromBuffer(ByteBuffer const& bytes, SourceOfTranslatorDataEnum source,
                        ImportListOfValuesActionEnum action);
  void ImportFile(CXString const& path, SourceOfTranslatorDataEnum source, ImportListOfValuesActionEnum action);

  /// Writes the settings below the root.
  virtual void ExportToDomDocument(TalmoDomDocument& layout, XmlDomElement& root) const = 0;
  /// How an imported document is parsed.
  virtual void GetXmlValidationDetails(bool& validate, CXString& dtdPath) const = 0;
  /// The bytes of the empty document.
  virtual void GetXmlTemplate(ByteBuffer& bytes) const = 0;
  virtual DriverVersionAttributes::KindOfDriverDataEnum GetKindOfDriverData() const = 0;
  /// True for grouping elements that the import looks through.
  virtual bool IsDocumentCategory(XmlDomNode& node) const = 0;
  virtual bool AllowEmptyListsToBeExported() const { return true; }
  virtual bool AllowEmptyStringValuesToBeExported() const { return true; }
  /// The layout object of one export; takes the document over.
  virtual std::unique_ptr<TalmoDomDocument> CreateTalmoDomDocument(std::unique_ptr<XmlDomDocument> document,
                                                                   bool formatted) const = 0;
  /// The element below which an attribute of `parent` goes; `parent` itself here.
  virtual XmlDomElement& GetParentNode(TalmoDomDocument& layout, XmlDomElement& parent, bool topLevel,
                                       AttributeId const& id) const;
  virtual void PrescanDomTreeToTailorImport(XmlDomDocument& document, XmlDomNode& root,
                                            DriverVersionAttributes const& version, ImportState& state);
  virtual void ImportDomTreeIntoDestinations(XmlDomDocument& document, XmlDomNode& root,
                                             DriverVersionAttributes const& version,
                                             SourceOfTranslatorDataEnum source, ImportListOfValuesActionEnum action,
                                             ImportState& state);

 protected:
  /// Writes the attributes of `list` below `parent`, in element order, one level deeper.
  void ExportAttributeList(Settings const& settings, ListValue const& list, AttributeFilter const& filter,
                           SettingIdWithContext const& listId, TalmoDomDocument& layout, XmlDomElement& parent,
                           ExpandInsertsAndExceptionsEnum expand, bool topLevel, bool finishGroups) const;
  /// The element of one attribute with its "syntax", "xml:space" and "type" attributes.
  std::unique_ptr<XmlDomElement> CreateElementNodeForAttribute(XmlDomDocument& document, AttributeId const& id,
                                                               SettingId const& setting, AttributeValue const& value,
                                                               CpssSyntax& syntaxOut) const;
  /// Reads the element children of `element` into `destination`. `depth` is how deeply
  /// `element` nests below the document's root.
  void ImportDomTree(AttributeFilter const& filter, SourceOfTranslatorDataEnum source,
                     ImportListOfValuesActionEnum action, SingleSettingsImportState& state,
                     SettingIdWithContext const& listId, XmlDomDocument& document, XmlDomNode& element,
                     bool parentWasUnspecified, bool parentNowUnspecified, bool collectFeatures,
                     ListValue& destination, unsigned depth = 0);

  /// After an import failed part-way: tells the observers of every tree the state imported into
  /// what it changed so far. Never throws.
  virtual void ReportChangesOfFailedImportState(ImportState& state) noexcept;

  IAttributeFilterCreator& GetFilterCreator() const { return m_filterCreator; }
  SpecialPagesServices* GetSpecialPagesServices() const { return m_pSpecialPages; }

 private:
  void ExportAttributeInstance(Settings const& settings, Attribute const& attribute, AttributeFilter const& filter,
                               SettingIdWithContext const& parentId, TalmoDomDocument& layout, XmlDomElement& parent,
                               ExpandInsertsAndExceptionsEnum expand, bool topLevel) const;
  void ExportExceptionsOrInserts(Settings const& settings, ListValue const& list, AttributeFilter const& filter,
                                 SettingIdWithContext const& listId, int order, TalmoDomDocument& layout,
                                 XmlDomElement& parent, bool topLevel, bool finishGroups) const;
  std::unique_ptr<XmlDomElement> ConvertToElementNode(XmlDomDocument& document, AttributeId const& id,
                                                      CXString& typeText) const;
  static CpssSyntax ConvertToCpssSyntax(SettingId const& setting, AttributeValue const& value);
  void CreateAndAddRangeElements(TalmoDomDocument& layout, XmlDomElement& element, CXString const& lower,
                                 CXString const& upper) const;
  void CreateAndAddResolutionElements(TalmoDomDocument& layout, XmlDomElement& element,
                                      AttributeValue const& value) const;
  void CreateAndAddSimpleElement(TalmoDomDocument& layout, XmlDomElement& parent, CXString const& name,
                                 CpssSyntax const& syntax, CXString const& text) const;
  std::unique_ptr<TalmoXmlParser> CreateParser(ValidationEnum validation) const;
  std::unique_ptr<XmlDomDocument> CreateInitialDomDocument(TalmoXmlParser& parser) const;

  void ImportDomNodeInstance(AttributeFilter const& filter, SourceOfTranslatorDataEnum source,
                             ImportListOfValuesActionEnum action, SingleSettingsImportState& state,
                             SettingIdWithContext const& parentId, XmlDomDocument& document, XmlDomNode& element,
                             CXString const& syntaxAttribute, bool parentWasUnspecified, bool parentNowUnspecified,
                             bool collectFeatures, unsigned childNodes, unsigned count, ListValue& destination,
                             unsigned depth);
  std::unique_ptr<DriverVersionAttributes> CollectVersionInformationFromDomTree(SourceOfTranslatorDataEnum source,
                                                                               XmlDomDocument& document,
                                                                               XmlDomNode& root);
  std::unique_ptr<AttributeId> ConvertToAttributeId(ListValue const& destination, XmlDomNode& element,
                                                    CXString const& name) const;
  std::unique_ptr<AttributeId> ConvertToOptionAttributeId(SettingId const& setting, CXString const& text);
  std::unique_ptr<AttributeValue> ConvertToAttributeValue(SettingIdWithContext const& childId,
                                                          CpssSyntax const& syntax, AttributeValue::AttributeValueEnum kind,
                                                          CXString const& text);
  static AttributeValue::AttributeValueEnum ConvertToAttributeValueSyntax(SettingId const& setting,
                                                                           CXString const& syntaxText);

  IAttributeFilterCreator& m_filterCreator;
  FeaturePolicies const& m_policies;
  TranslatorUpgradeServices& m_upgradeServices;
  SpecialPagesServices* m_pSpecialPages;
  bool m_bFeatureNamesFirst;
  /// Run-time values the running import created so far.
  unsigned m_uiNewValuesThisImport = 0;
};

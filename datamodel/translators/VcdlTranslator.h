// VcdlTranslator: the translator between a data model's settings trees and the maker's
// capabilities document ("vcdl"): per contents of interest, the sections of the capabilities,
// the default, supplemental default, printer default and current settings, on the generic
// attribute XML; a query answer (QNMF) is narrowed to what the query asked.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "AttributeTranslatorForXml.h"
#include "ByteBuffer.h"
#include "CXString.h"
#include "ValueId.h"
#include "tlmwin/types.h"

class AttributeFilter;
class FeaturePolicies;
class IAttributeFilterCreator;
class Settings;
class SpecialPagesServices;
class TranslatorUpgradeServices;

class VcdlTranslator : public AttributeTranslatorForXml {
 public:
  /// What a document is for, and so which settings trees it carries.
  enum VcdlContentsOfInterestEnum : LONG {
    EVCDL_DRIVER = 1,          // the driver's capabilities, default and supplemental default settings
    EVCDL_PRINTER = 2,         // a printer's capabilities and its defaults
    EVCDL_PRINTER_STOCKS = 3,  // the printer's stock library
    EVCDL_USER_STOCKS = 4,     // the user's stock library
    EVCDL_QNMF = 5,            // the answer to a job or printer query
  };
  /// Whether an import completes the capabilities afterwards.
  enum VcdlFullyPopulateOnImportEnum : LONG {
    EVCDL_FULLY_POPULATE_ON_IMPORT = 20,
    EVCDL_DO_NOT_FULLY_POPULATE_ON_IMPORT = 21,
  };
  /// The destinations, in the order they are written and read.
  enum Destination : std::size_t { kCapabilities, kDefaults, kSupplemental, kPrinterDefaults, kCurrent, kDestinations };

  static CXString GetDebugDisplayString(VcdlContentsOfInterestEnum contents);
  static CXString GetDebugDisplayStringForFullyPopulatePolicy(VcdlFullyPopulateOnImportEnum policy);
  /// The section element of a destination.
  static WCHAR const* GetSectionName(Destination destination);

  /// Over the data model's trees; none is owned and all must outlive the translator. `names`
  /// and `operation` narrow the import of a query answer; they are copied.
  VcdlTranslator(VcdlContentsOfInterestEnum contents, std::vector<CXString> names, ValueId const& operation,
                 VcdlFullyPopulateOnImportEnum populate, TranslatorUpgradeServices& upgradeServices,
                 SpecialPagesServices* specialPages, IAttributeFilterCreator& filterCreator,
                 FeaturePolicies const& policies, Settings& capabilities, Settings& defaults, Settings& supplemental,
                 Settings& printerDefaults, Settings& current);
  VcdlTranslator(VcdlTranslator const&) = delete;
  VcdlTranslator& operator=(VcdlTranslator const&) = delete;
  ~VcdlTranslator() override;

  VcdlContentsOfInterestEnum GetContents() const { return m_eContents; }
  std::vector<CXString> const& GetNames() const { return m_names; }
  ValueId const& GetValue() const { return m_operation; }
  VcdlFullyPopulateOnImportEnum GetFullyPopulate() const { return m_ePopulate; }
  Settings& GetDefaultSettings() const { return *m_settings[kDefaults]; }

  /// Completes the capabilities settings context by context and reports the changes.
  void FullyPopulateCapabilities();

  void ReportImportChanges(ImportState& state) override;
  std::unique_ptr<ImportState> CreateImportState(std::unique_ptr<AttributeFilter> filter) override;
  std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(SettingIdWithContext const& parent,
                                                                      AttributeId const& id, bool flag,
                                                                      bool resolveContext) const override;
  void PrepareDestinationForImport(SourceOfTranslatorDataEnum source, ImportListOfValuesActionEnum action,
                                   ImportState& state) override;
  void ExportToDomDocument(TalmoDomDocument& layout, XmlDomElement& root) const override;
  void GetXmlValidationDetails(bool& validate, CXString& dtdPath) const override;
  void GetXmlTemplate(ByteBuffer& bytes) const override;
  DriverVersionAttributes::KindOfDriverDataEnum GetKindOfDriverData() const override;
  bool IsDocumentCategory(XmlDomNode& node) const override;
  std::unique_ptr<TalmoDomDocument> CreateTalmoDomDocument(std::unique_ptr<XmlDomDocument> document,
                                                           bool formatted) const override;
  XmlDomElement& GetParentNode(TalmoDomDocument& layout, XmlDomElement& parent, bool topLevel,
                               AttributeId const& id) const override;
  void PrescanDomTreeToTailorImport(XmlDomDocument& document, XmlDomNode& root, DriverVersionAttributes const& version,
                                    ImportState& state) override;
  void ImportDomTreeIntoDestinations(XmlDomDocument& document, XmlDomNode& root,
                                     DriverVersionAttributes const& version, SourceOfTranslatorDataEnum source,
                                     ImportListOfValuesActionEnum action, ImportState& state) override;
  void ReportChangesOfFailedImportState(ImportState& state) noexcept override;

 private:
  void TryToImportDomTreeIntoAnAttributeList(CXString const& sectionName, XmlDomDocument& document, XmlDomNode& root,
                                             DriverVersionAttributes const& version,
                                             SourceOfTranslatorDataEnum source, ImportListOfValuesActionEnum action,
                                             SingleSettingsImportState& state, bool unspecifyParents);
  /// A custom filter passing only `ids`, for the narrowed import of a query answer.
  std::unique_ptr<AttributeFilter> CreateQueryFilter(std::vector<DriverVersionAttributes::SharedAttributeId> const& ids,
                                                     int matchMode, int depth) const;

  VcdlContentsOfInterestEnum m_eContents;
  std::vector<CXString> m_names;
  ValueId m_operation;
  VcdlFullyPopulateOnImportEnum m_ePopulate;
  IAttributeFilterCreator& m_filterCreator;
  FeaturePolicies const& m_policies;
  std::array<std::unique_ptr<AttributeFilter>, kDestinations> m_filters;
  std::array<Settings*, kDestinations> m_settings;
};

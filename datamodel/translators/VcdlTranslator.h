// VcdlTranslator: the translator between a data model's settings trees and the maker's
// capabilities XML document ("vcdl"). So far the choices and the trees a translator is made
// with; its reading and writing do nothing yet.
#pragma once

#include <vector>

#include "AttributeTranslator.h"
#include "ByteBuffer.h"
#include "CXString.h"
#include "ValueId.h"
#include "tlmwin/types.h"

class FeaturePolicies;
class IAttributeFilterCreator;
class Settings;
class SpecialPagesServices;
class TranslatorUpgradeServices;

class VcdlTranslator {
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

  /// Over the data model's trees; none is owned and all must outlive the translator. `names`
  /// narrows a query answer to those names, `value` is the query's operation.
  VcdlTranslator(VcdlContentsOfInterestEnum contents, std::vector<CXString> names, ValueId const& value,
                 VcdlFullyPopulateOnImportEnum populate, TranslatorUpgradeServices const& upgradeServices,
                 SpecialPagesServices* specialPages, IAttributeFilterCreator& filterCreator,
                 FeaturePolicies const& policies, Settings& capabilities, Settings& defaults, Settings& supplemental,
                 Settings& printerDefaults, Settings& current)
      : m_eContents(contents),
        m_names(std::move(names)),
        m_value(value),
        m_ePopulate(populate),
        m_upgradeServices(upgradeServices),
        m_pSpecialPages(specialPages),
        m_filterCreator(filterCreator),
        m_policies(policies),
        m_capabilities(capabilities),
        m_defaults(defaults),
        m_supplemental(supplemental),
        m_printerDefaults(printerDefaults),
        m_current(current) {}
  virtual ~VcdlTranslator() = default;
  VcdlTranslator(VcdlTranslator const&) = delete;
  VcdlTranslator& operator=(VcdlTranslator const&) = delete;

  VcdlContentsOfInterestEnum GetContents() const { return m_eContents; }
  std::vector<CXString> const& GetNames() const { return m_names; }
  ValueId const& GetValue() const { return m_value; }
  VcdlFullyPopulateOnImportEnum GetFullyPopulate() const { return m_ePopulate; }
  Settings& GetDefaultSettings() const { return m_defaults; }

  // The document's reading and writing; they do nothing yet, and a written document is empty.
  virtual void ExportFile(CXString const& /*path*/, bool /*capabilities*/, bool /*settings*/) {}
  virtual void ImportFile(CXString const& /*path*/, AttributeTranslator::SourceOfTranslatorDataEnum /*source*/,
                          AttributeTranslator::ImportListOfValuesActionEnum /*action*/) {}
  virtual ByteBuffer ExportToBuffer(bool /*capabilities*/, bool /*settings*/) { return ByteBuffer(); }
  virtual void ImportFromBuffer(ByteBuffer const& /*document*/,
                                AttributeTranslator::SourceOfTranslatorDataEnum /*source*/,
                                AttributeTranslator::ImportListOfValuesActionEnum /*action*/) {}

 private:
  VcdlContentsOfInterestEnum m_eContents;
  std::vector<CXString> m_names;
  ValueId m_value;
  VcdlFullyPopulateOnImportEnum m_ePopulate;
  [[maybe_unused]] TranslatorUpgradeServices const& m_upgradeServices;
  [[maybe_unused]] SpecialPagesServices* m_pSpecialPages;
  [[maybe_unused]] IAttributeFilterCreator& m_filterCreator;
  [[maybe_unused]] FeaturePolicies const& m_policies;
  [[maybe_unused]] Settings& m_capabilities;
  Settings& m_defaults;
  [[maybe_unused]] Settings& m_supplemental;
  [[maybe_unused]] Settings& m_printerDefaults;
  [[maybe_unused]] Settings& m_current;
};

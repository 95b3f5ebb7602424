// CbrTranslator: the restrictions document's frame; its body is the whole restrictions tree.
#include "CbrTranslator.h"

#include <utility>

#include "AttributeFilter.h"
#include "FeatureIdWithContext.h"
#include "JotfDomDocument.h"
#include "ListOfAttributes.h"
#include "Settings.h"
#include "SingleSettingsImportState.h"
#include "XmlTranslatorSupport.h"

namespace {

// The blank inside the root is whitespace only: parsing drops it, so the root holds exactly the
// attribute elements.
constexpr char kTemplate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<GetPrintContextBasedRestrictionsResponse cpss-version=\"2.06\" version=\"2.0\" xml:lang=\"en-US\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"> </GetPrintContextBasedRestrictionsResponse>";

}  // namespace

// The filter passes to the base class, while the settings are held by reference and must outlive
// the translator: import, export and path lookup all work on them.
CbrTranslator::CbrTranslator(std::unique_ptr<AttributeFilter> filter, IAttributeFilterCreator& filterCreator,
                             FeaturePolicies const& policies, TranslatorUpgradeServices& upgradeServices,
                             Settings& settings)
    : AttributeTranslatorForXml(std::move(filter), filterCreator, policies, upgradeServices, nullptr, true),
      m_settings(settings) {}

CbrTranslator::~CbrTranslator() = default;

// The restrictions tree's root list is given for both list arguments, so the import starts at the
// top of the tree and reads into the live settings rather than into a copy.
std::unique_ptr<ImportState> CbrTranslator::CreateImportState(std::unique_ptr<AttributeFilter> filter) {
  ListOfAttributes* root = m_settings.GetRootList();
  return std::make_unique<SingleSettingsImportState>(this, std::move(filter), m_settings, *root, *root);
}

// Paths are resolved by the settings themselves, with both flags handed on unchanged, so import
// uses the same capability paths as the tree.
std::unique_ptr<SettingIdWithContext> CbrTranslator::GetUpdatedContextForAttribute(SettingIdWithContext const& parent,
                                                                                   AttributeId const& id, bool flag,
                                                                                   bool resolveContext) const {
  return m_settings.GetSettingIdWithContextForCapability(parent, id, flag, resolveContext);
}

void CbrTranslator::ExportToDomDocument(TalmoDomDocument& layout, XmlDomElement& root) const {
  auto trace = xml_translator::Trace(u"CbrTranslator::ExportToDomDocument", __LINE__);
  // The export begins at the root list with an empty context, so the attributes go straight below
  // the document's root element. The translator's own filter decides what takes part.
  ExportAttributeList(m_settings, *m_settings.GetRootList(), GetAttributeFilter(), FeatureIdWithContext(), layout,
                      root, E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION, true, true);
}

void CbrTranslator::GetXmlValidationDetails(bool& validate, CXString& dtdPath) const {
  // Both outputs are written, so no validation request or DTD path from an earlier call survives
  // in the caller's variables.
  validate = false;
  dtdPath = CXString();
}

// The size of the literal includes its terminating zero, which must not end up in the XML bytes.
// For a literal "ab" the size is 3 and 2 bytes are copied.
void CbrTranslator::GetXmlTemplate(ByteBuffer& bytes) const { bytes.assign(kTemplate, kTemplate + sizeof kTemplate - 1); }

DriverVersionAttributes::KindOfDriverDataEnum CbrTranslator::GetKindOfDriverData() const {
  return DriverVersionAttributes::E_CBR_DRIVER_DATA;
}

std::unique_ptr<TalmoDomDocument> CbrTranslator::CreateTalmoDomDocument(std::unique_ptr<XmlDomDocument> document,
                                                                        bool formatted) const {
  // The parsed document moves into the wrapper, which the caller owns; the formatting choice is
  // passed on as 1 or 0.
  return std::make_unique<JotfDomDocument>(std::move(document), formatted ? 1 : 0);
}

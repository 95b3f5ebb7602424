// JotfTranslator: the job-ticket document (template, DTD, root), the category table that sorts
// every top-level attribute into its group, and the client-defaults group.
#include "JotfTranslator.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "AttributeFilter.h"
#include "CpssSyntax.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "JotfDomDocument.h"
#include "ListOfAttributes.h"
#include "Settings.h"
#include "SingleSettingsImportState.h"
#include "XmlDomNode.h"
#include "XmlTranslatorSupport.h"

using namespace DataModelIds;

namespace {

constexpr LONG kClientDefaults = 753;  // "client-default-attributes-col"

constexpr char16_t kOperationGroup[] = u"jotf-operation-attributes";
constexpr char16_t kJobTemplateGroup[] = u"job-template-attributes";
constexpr char16_t kClientDefaultsGroup[] = u"client-default-attributes-col";

// The DTD named here has to stay the same as the file name in GetXmlValidationDetails. The root
// element is empty; the attribute groups are added below it during an export.
constexpr char kTemplate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<!DOCTYPE jotf SYSTEM \"jotf-v02072.dtd\">\r\n"
    "<jotf version=\"1.0\" cpss-version=\"2.07\" xml:lang=\"en-US\"></jotf>";

// Operation attributes.
constexpr std::u16string_view kOperationNames[] = {
    u"job-name", u"document-name", u"document-format", u"document-uri", u"compression", u"job-k-octets",
    u"job-impressions", u"requesting-user-name", u"job-media-sheets", u"job-password", u"job-password-encryption",
    u"printer-uri", u"document-color", u"creator-name-attributes", u"creator-name-pdl", u"creator-version-attributes",
    u"creator-version-pdl", u"job-pages", u"file-name", u"job-id-from-client", u"job-originating-user-name",
    u"job-originating-user-domain", u"job-originating-user-encryption", u"host-address-col",
};

// Job template attributes. "ouput-device" is spelt as devices expect it; "color-effects-type"
// stands twice, as in the table devices were built against.
constexpr std::u16string_view kJobTemplateNames[] = {
    u"job-priority", u"job-hold-until", u"job-sheets", u"multiple-document-handling", u"copies", u"finishings",
    u"page-ranges", u"sides", u"number-up", u"document-reading-orientation", u"orientation-requested", u"media",
    u"printer-resolution", u"print-quality", u"output-bin", u"cover-back", u"cover-front", u"imposition-template",
    u"insert-sheet", u"job-account-id", u"job-accounting-sheets", u"job-error-sheet", u"job-message-to-operator",
    u"job-recipient-name", u"job-save-disposition", u"job-sheets-col", u"job-sheet-message", u"media-col",
    u"page-delivery", u"page-order-received", u"separator-sheets", u"sheet-collate", u"x-image-auto-center",
    u"x-image-shift", u"x-side1-image-shift", u"x-side2-image-shift", u"y-image-auto-center", u"y-image-shift",
    u"y-side1-image-shift", u"y-side2-image-shift", u"document-overrides", u"page-overrides", u"pages-per-subset",
    u"black-overprint", u"adjust-cyan-red", u"adjust-magenta-green", u"adjust-yellow-blue", u"adjust-contrast",
    u"adjust-lightness", u"adjust-saturation", u"color-destination-profile-back", u"color-destination-profile-front",
    u"color-effects-type", u"color-effects-type", u"color-emulation", u"force-front-side",
    u"print-from-saved-attributes", u"trapping", u"rendering-intent-graphics", u"rendering-intent-images",
    u"rendering-intent-text", u"source-cmy-graphics", u"undefined-source-cmy-graphics", u"source-cmy-images",
    u"undefined-source-cmy-images", u"source-cmy-text", u"undefined-source-cmy-text", u"source-cmyk-graphics",
    u"undefined-source-cmyk-graphics", u"source-cmyk-images", u"undefined-source-cmyk-images", u"source-cmyk-text",
    u"undefined-source-cmyk-text", u"source-gray-graphics", u"undefined-source-gray-graphics", u"source-gray-images",
    u"undefined-source-gray-images", u"source-gray-text", u"undefined-source-gray-text", u"source-rgb-graphics",
    u"undefined-source-rgb-graphics", u"source-rgb-images", u"undefined-source-rgb-images", u"source-rgb-text",
    u"undefined-source-rgb-text", u"trc", u"trc-type", u"trc-name", u"trc-cyan-data", u"trc-magenta-data",
    u"trc-yellow-data", u"trc-black-data", u"bleed-edge-printing", u"finishings-col", u"finishing-template",
    u"stitching", u"stitching-reference-edge", u"stitching-offset", u"stitching-locations", u"anti-aliasing",
    u"opi-image-insertion", u"opi-image-pre-scan", u"resource-pre-scan", u"lead-edge-conditioning",
    u"print-document-uri", u"resource-cleanup", u"font-name-requested", u"font-size-requested",
    u"job-accounting-user-id", u"proof-print", u"color-depth-yyy", u"job-hold-until-time", u"feed-orientation",
    u"media-input-tray-check", u"presentation-direction", u"x-image-position", u"y-image-position", u"page-rotation",
    u"highlight-colorant", u"highlight-map-color", u"highlight-map", u"highlight-colorant-mismatch",
    u"job-phone-number", u"halftone-text", u"halftone-graphics", u"halftone-images", u"trap-width-slow",
    u"trap-width-fast", u"pdl-init-file", u"lcds-tape-characteristics", u"resample-method", u"sample-set",
    u"sample-sheet", u"toner-saver", u"job-retention-period", u"job-history-period", u"job-accounting-data",
    u"adjust-bw-darkness-mode", u"adjust-bw-darkness-value", u"job-offset", u"forms-col", u"form-save",
    u"imposition-gutter-creep-x", u"imposition-gutter-creep-y", u"imposition-creep-policy",
    u"imposition-gutter-dimension-x", u"imposition-gutter-dimension-y", u"imposition-mark-front",
    u"imposition-number-up-x", u"imposition-number-up-y", u"imposition-rotate-policy",
    u"imposition-rotate-policy-order", u"imposition-scale", u"imposition-size-policy",
    u"imposition-source-orientation", u"imposition-source-page-dimension-col", u"pcl-paper-source-col",
    u"highlight-map-color-custom-col", u"job-copies", u"job-cover-back", u"job-cover-front", u"job-finishings",
    u"job-finishings-col", u"ouput-device", u"print-content-optimize", u"pantone-path-activation",
    u"edge-enhancement-disable", u"interleaved-sheets-col", u"pad-printing", u"aie-color-balance", u"aie-contrast",
    u"aie-exposure", u"aie-noise-reduction", u"aie-red-eye", u"aie-saturation", u"aie-shadow-detail",
    u"aie-sharpness", u"aie-type", u"optimized-object-data-caching", u"parallel-rip", u"spot-color-mapping",
    u"color-separated-file-behavior", u"job-print-with-saved-jobs", u"media-mismatch-size-policy",
    u"media-mismatch-property-policy", u"undefined-spot-color-images", u"undefined-spot-color-graphics",
    u"undefined-spot-color-text", u"print-settings", u"color-adjustment-set", u"adjust-custom-color-col",
    u"natural-language-adjustment-col", u"embedded-profiles", u"rgb-monochrome-grayline-mapping",
    u"client-default-attributes-col", u"print-quality-level", u"print-optimization-mixed-color-bw",
    u"booklet-square-fold-type", u"booklet-trim-type", u"booklet-trim-width", u"line-thickening", u"fax-out-col",
    u"spot-color-trc-control", u"output-gloss", u"output-gloss-col", u"job-account-info", u"job-account-general-id",
    u"job-account-group-id", u"job-account-id-source", u"imposition-col", u"subset-delimiter-source",
    u"line-thickening-threshold", u"job-accounting-user-passcode", u"job-accounting-user-passcode-encryption",
    u"job-billing-id", u"job-billing-passcode", u"job-billing-passcode-encryption", u"edge-enhancement-col",
    u"black-enhancement-col",
};

// Holds a view, not a copy, of the name. That works because the names are string literals, which
// live as long as the program.
struct NamedCategory {
  std::u16string_view name;
  JotfTranslator::eJotfCategory category;
  // Orders by name alone, so a search key can carry a category that plays no part in the
  // comparison.
  bool operator<(NamedCategory const& other) const { return name < other.name; }
};

// The table sorted once by name, for lookups by binary search.
std::vector<NamedCategory> const& SortedCategories() {
  // A function-local static is built on the first call, and the language guarantees that this
  // happens once even when several threads arrive together. Later calls only read it.
  static const std::vector<NamedCategory> table = [] {
    std::vector<NamedCategory> rows;
    for (std::u16string_view name : kOperationNames) rows.push_back({name, JotfTranslator::E_JOTF_OPERATION_ATTRIBUTE});
    for (std::u16string_view name : kJobTemplateNames)
      rows.push_back({name, JotfTranslator::E_JOTF_JOB_TEMPLATE_ATTRIBUTE});
    // Operation names are pushed first and a stable sort keeps equal names in that order, so a
    // name entered in both tables would be found as an operation attribute. The doubled
    // "color-effects-type" gives two neighbouring rows of the same category, so the answer is the
    // same whichever is found.
    std::stable_sort(rows.begin(), rows.end());
    return rows;
  }();
  return table;
}

FeatureIdWithContext ClientDefaultsPath() { return FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(kClientDefaults))); }

// The folder of the job-ticket DTD below the data root.
CXString DtdFolder(CXString const& dataRoot) {
  // Adds the separator only when it is absent: "C:\data" and "C:\data\" both give "C:\data\DTDs\".
  // An empty root gives the relative "DTDs\". The length is tested first because the last
  // character of an empty string must not be read. The result ends in a backslash, which
  // GetXmlValidationDetails relies on when it appends the file name.
  CXString folder(dataRoot);
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != u'\\') folder += u"\\";
  folder += u"DTDs\\";
  return folder;
}

}  // namespace

// The filter moves into the base class, while the capabilities and the settings are kept as
// references and have to outlive the translator.
JotfTranslator::JotfTranslator(ICapabilitiesIntegrator const& capabilities, IAttributeFilterCreator& filterCreator,
                               FeaturePolicies const& policies, TranslatorUpgradeServices& upgradeServices,
                               SpecialPagesServices& specialPages, CXString const& dataRoot,
                               std::unique_ptr<AttributeFilter> filter, Settings& settings)
    : AttributeTranslatorForXml(std::move(filter), filterCreator, policies, upgradeServices, &specialPages, true),
      m_capabilities(capabilities),
      m_dtdFolder(DtdFolder(dataRoot)),
      m_settings(settings) {
  const FeatureIdWithContext clientDefaults = ClientDefaultsPath();
  // The answer is taken once and kept. CreateTalmoDomDocument and GetParentNode both read it, so
  // they agree on whether the client-defaults group exists, and a later change in the capabilities
  // does not reach this translator. Without support the flag stays false and the member sets stay
  // as constructed.
  if (m_capabilities.IsFeatureSupported(clientDefaults, true, true)) {
    m_bClientDefaultsSupported = true;
    m_clientDefaultMembers = m_capabilities.GetSupportedFeatureSets(clientDefaults);
  }
}

JotfTranslator::~JotfTranslator() = default;

// Finds the first row whose name is not less than the key, then checks that it is really the same
// name. For "copies" it stops at that row and returns the job-template category. For "copy" it
// stops at "cover-back", the names differ, and the result is E_JOTF_NOT_A_JOB_TICKET_ATTRIBUTE.
JotfTranslator::eJotfCategory JotfTranslator::GetJOTFCategory(CXString const& name) {
  std::vector<NamedCategory> const& table = SortedCategories();
  // The category in the key is a filler, as the order looks at the name only.
  const NamedCategory key{std::u16string_view(name, name.GetLength()), E_JOTF_NOT_A_JOB_TICKET_ATTRIBUTE};
  auto found = std::lower_bound(table.begin(), table.end(), key);
  // The end test must come first: a name that sorts after every row, such as "z", leaves nothing
  // to dereference.
  if (found == table.end() || found->name != key.name) return E_JOTF_NOT_A_JOB_TICKET_ATTRIBUTE;
  return found->category;
}

// The import works on the translator's own settings, with their root list given for both list
// arguments. The filter passed in goes to the state and is separate from the one the translator
// uses for its export.
std::unique_ptr<ImportState> JotfTranslator::CreateImportState(std::unique_ptr<AttributeFilter> filter) {
  ListOfAttributes* root = m_settings.GetRootList();
  return std::make_unique<SingleSettingsImportState>(this, std::move(filter), m_settings, *root, *root);
}

// The settings work out the context, so the path returned belongs to the same tree that is
// exported and imported here.
std::unique_ptr<SettingIdWithContext> JotfTranslator::GetUpdatedContextForAttribute(SettingIdWithContext const& parent,
                                                                                    AttributeId const& id, bool flag,
                                                                                    bool resolveContext) const {
  return m_settings.GetSettingIdWithContextForCapability(parent, id, flag, resolveContext);
}

// Starts at the root list with an empty path, so the features met first are the top-level ones
// that GetParentNode sorts into groups. Inserts and exceptions are expanded on the way, and the
// translator's own filter decides what takes part.
void JotfTranslator::ExportToDomDocument(TalmoDomDocument& layout, XmlDomElement& root) const {
  auto trace = xml_translator::Trace(u"JotfTranslator::ExportToDomDocument", __LINE__);
  ExportAttributeList(m_settings, *m_settings.GetRootList(), GetAttributeFilter(), FeatureIdWithContext(), layout,
                      root, E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS, true, true);
}

// Validation is switched off, yet the path is filled in all the same, so a caller must look at the
// flag and not take a path as a request to validate.
void JotfTranslator::GetXmlValidationDetails(bool& validate, CXString& dtdPath) const {
  validate = false;
  dtdPath = GetDtdPath();
  dtdPath += u"jotf-v02072.dtd";
}

void JotfTranslator::GetXmlTemplate(ByteBuffer& bytes) const {
  // The array's size counts the terminating zero, which is left off here: a zero byte after the
  // closing tag would not be well-formed XML.
  bytes.assign(kTemplate, kTemplate + sizeof kTemplate - 1);
}

DriverVersionAttributes::KindOfDriverDataEnum JotfTranslator::GetKindOfDriverData() const {
  return DriverVersionAttributes::E_JOTF_DRIVER_DATA;
}

// Recognises the three grouping elements, as opposed to elements that stand for attributes. White
// space around the name is trimmed first, so it does not prevent a match. A new group in
// GetParentNode needs its name here too.
bool JotfTranslator::IsDocumentCategory(XmlDomNode& node) const {
  CXString name = node.getNodeName();
  name.TrimLeft();
  name.TrimRight();
  return name.Compare(kOperationGroup) == 0 || name.Compare(kJobTemplateGroup) == 0 ||
         name.Compare(kClientDefaultsGroup) == 0;
}

// Takes the document over and wraps it in the job ticket's layout. When client defaults are
// supported, their group element is made in advance, because a plain group element would lack the
// syntax that a collection attribute carries.
std::unique_ptr<TalmoDomDocument> JotfTranslator::CreateTalmoDomDocument(std::unique_ptr<XmlDomDocument> document,
                                                                         bool formatted) const {
  const int prettyPrint = formatted ? 1 : 0;
  if (!m_bClientDefaultsSupported) return std::make_unique<JotfDomDocument>(std::move(document), prettyPrint);
  // The client-defaults group is itself a collection attribute: it carries its syntax.
  const FeatureId clientDefaults(static_cast<tagFeatureEnum>(kClientDefaults));
  // A collection's element is wanted here without content, hence the empty list; its members are
  // placed below it later through GetParentNode.
  ListOfAttributes empty;
  CpssSyntax syntax(CpssSyntax::ECPSS_INVALID);
  TalmoDomDocument::PreparedElements prepared;
  // The key is the same name that GetParentNode asks the layout for. The element has to be created
  // before the document is moved in the return statement, since afterwards the pointer is null and
  // there is no document left to create it from.
  prepared.emplace(CXString(kClientDefaultsGroup),
                   CreateElementNodeForAttribute(*document, clientDefaults, clientDefaults, empty, syntax));
  return std::make_unique<JotfDomDocument>(std::move(document), prettyPrint, std::move(prepared));
}

// Chooses the element below which an attribute is written, and has the layout supply the group.
// For "copies" at the top level that is job-template-attributes directly, or
// client-default-attributes-col inside it when the capabilities list "copies" as a client default.
XmlDomElement& JotfTranslator::GetParentNode(TalmoDomDocument& layout, XmlDomElement& parent, bool topLevel,
                                             AttributeId const& id) const {
  // Grouping concerns top-level features only. Members of a collection, and identifiers of another
  // kind, stay with the parent they came with. The type test also makes the cast below valid.
  if (!topLevel || id.GetAttributeIdType() != AttributeId::AIE_FEATUREID) return parent;
  auto const& feature = static_cast<FeatureId const&>(id);
  // This comes before the category look-up, so membership wins over the tables, and a
  // client-default member needs no entry in them.
  if (m_bClientDefaultsSupported && m_clientDefaultMembers.IsFeatureIdInAnySet(feature)) {
    // The outer group is fetched first because the client-defaults group is nested in it; the last
    // argument is 1 for a group directly below the parent and 2 for the nested one.
    XmlDomElement& jobTemplate = layout.GetGroupElement(parent, CXString(kJobTemplateGroup), 1);
    return layout.GetGroupElement(jobTemplate, CXString(kClientDefaultsGroup), 2);
  }
  // The switch names each category and has no default, so a compiler that warns about unhandled
  // enumerators can point here when a category is added.
  switch (GetJOTFCategory(feature.GetUniqueName())) {
    case E_JOTF_JOB_TEMPLATE_ATTRIBUTE: return layout.GetGroupElement(parent, CXString(kJobTemplateGroup), 1);
    case E_JOTF_OPERATION_ATTRIBUTE: return layout.GetGroupElement(parent, CXString(kOperationGroup), 1);
    case E_JOTF_NOT_A_JOB_TICKET_ATTRIBUTE: break;
  }
  // A top-level feature in neither table ends in an exception and is not silently dropped. Whoever
  // introduces a feature that can reach a job ticket must therefore enter its unique name in
  // kOperationNames or kJobTemplateNames. No return follows, so this call must not come back.
  xml_translator::ThrowJotf(JotfParseException::NO_CATEGORY_FOR_JOTF_ATTRIBUTE, u"JotfTranslator::GetParentNode",
                            __LINE__);
}

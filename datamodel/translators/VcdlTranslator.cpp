// VcdlTranslator: the capabilities document's sections per contents of interest, its template,
// the narrowing of a query answer and the completion of the capabilities after an import.
#include "VcdlTranslator.h"

#include <utility>

#include "AttributeFilter.h"
#include "CapabilitiesTransformer.h"
#include "CustomAttributeFilter.h"
#include "FeatureIdWithContext.h"
#include "IAttributeFilterCreator.h"
#include "IListOfFeaturesNotifier.h"
#include "ListOfAttributes.h"
#include "Settings.h"
#include "SingleSettingsImportState.h"
#include "TranslatorUpgradeServices.h"
#include "VcdlDomDocument.h"
#include "VcdlImportState.h"
#include "XmlDomDocument.h"
#include "XmlDomNode.h"
#include "XmlTranslatorSupport.h"

using namespace DataModelIds;

namespace {

// The template of every document: 103 bytes. The blank inside the root is whitespace only, so a
// parsed document's root holds exactly its section elements.
constexpr char kTemplate[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><vcdl cpss-version=\"2.05\" version=\"2.0\" xml:lang=\"en-US\"> </vcdl>";
// The literal's terminating zero is counted by sizeof, hence the minus one.
static_assert(sizeof kTemplate - 1 == 103, "the document template is 103 bytes");

// The order must match the Destination values and the order of m_settings, because one index is
// used for the names, the filters, the settings and the import states.
constexpr WCHAR const* kSectionNames[] = {u"capabilities-attributes", u"default-settings-attributes",
                                          u"supplemental-defaults", u"printer-defaults", u"current-settings"};
/// The section number a layout holds while a destination is written (the capabilities are 2).
constexpr int kFirstSection = 2;

// The query operations a QNMF document answers ("operation-id" values).
constexpr WCHAR kGetJobs[] = u"10";
// Compared as text, not as a number; see IsOperation.
constexpr WCHAR kGetPrinterAttributes[] = u"11";
constexpr LONG kJobObjectAttributes = 866;  // "job-object-attributes"
// A translator constructed with this operation takes the operation from the imported document
// instead.
constexpr LONG kUnspecifiedOperation = 5001;

using Ids = std::vector<DriverVersionAttributes::SharedAttributeId>;

/// Which destinations an import of the contents reads.
std::array<bool, VcdlTranslator::kDestinations> DestinationsRead(VcdlTranslator::VcdlContentsOfInterestEnum contents) {
  // The slots follow the Destination order: capabilities, defaults, supplemental defaults, printer
  // defaults, current settings. A driver document thus fills the first three. EVCDL_QNMF has no
  // case of its own and takes the default, capabilities and current settings.
  switch (contents) {
    case VcdlTranslator::EVCDL_DRIVER: return {true, true, true, false, false};
    case VcdlTranslator::EVCDL_PRINTER: return {true, false, false, true, false};
    case VcdlTranslator::EVCDL_PRINTER_STOCKS:
    case VcdlTranslator::EVCDL_USER_STOCKS: return {false, false, false, false, true};
    default: return {true, false, false, false, true};
  }
}

// Builds the complete value id of the operation feature with this name, so a value of another
// feature with the same text is not meant.
bool IsOperation(ValueId const& operation, WCHAR const* name) {
  return operation == ValueId(FeatureId(static_cast<tagFeatureEnum>(FE_OPERATION_ID)), CXString(name));
}

/// The ids of `ids` of one kind, in order.
Ids IdsOfKind(Ids const& ids, AttributeId::AttributeIdEnum kind) {
  // Null entries are dropped and duplicates are kept. The result is empty when no id has the kind,
  // which callers use to switch a destination off.
  Ids out;
  for (auto const& id : ids)
    if (id.Get() && id.Get()->GetAttributeIdType() == kind) out.push_back(id);
  return out;
}

}  // namespace

CXString VcdlTranslator::GetDebugDisplayString(VcdlContentsOfInterestEnum contents) {
  switch (contents) {
    case EVCDL_DRIVER: return CXString(u"EVCDL_DRIVER");
    case EVCDL_PRINTER: return CXString(u"EVCDL_PRINTER");
    case EVCDL_PRINTER_STOCKS: return CXString(u"EVCDL_PRINTER_STOCKS");
    case EVCDL_USER_STOCKS: return CXString(u"EVCDL_USER_STOCKS");
    case EVCDL_QNMF: return CXString(u"EVCDL_QNMF");
  }
  // Reached only for a number outside the enumeration.
  return CXString(u"UNKNOWN!");
}

CXString VcdlTranslator::GetDebugDisplayStringForFullyPopulatePolicy(VcdlFullyPopulateOnImportEnum policy) {
  switch (policy) {
    case EVCDL_FULLY_POPULATE_ON_IMPORT: return CXString(u"EVCDL_FULLY_POPULATE_ON_IMPORT");
    case EVCDL_DO_NOT_FULLY_POPULATE_ON_IMPORT: return CXString(u"EVCDL_DO_NOT_FULLY_POPULATE_ON_IMPORT");
  }
  return CXString(u"UNKNOWN!");
}

// The destination indexes the table unchecked.
WCHAR const* VcdlTranslator::GetSectionName(Destination destination) { return kSectionNames[destination]; }

// The five settings are kept as pointers and the filter creator and policies are used again by
// later calls, so the caller must keep them all alive as long as the translator. The base class
// gets an all-features filter of its own, separate from the five made below.
VcdlTranslator::VcdlTranslator(VcdlContentsOfInterestEnum contents, std::vector<CXString> names,
                               ValueId const& operation, VcdlFullyPopulateOnImportEnum populate,
                               TranslatorUpgradeServices& upgradeServices, SpecialPagesServices* specialPages,
                               IAttributeFilterCreator& filterCreator, FeaturePolicies const& policies,
                               Settings& capabilities, Settings& defaults, Settings& supplemental,
                               Settings& printerDefaults, Settings& current)
    : AttributeTranslatorForXml(filterCreator.CreateAttributeFilter(FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE,
                                                                    IOEFE_INCLUSIVE),
                                filterCreator, policies, upgradeServices, specialPages, false),
      m_eContents(contents),
      m_names(std::move(names)),
      m_operation(operation),
      m_ePopulate(populate),
      m_filterCreator(filterCreator),
      m_policies(policies),
      m_settings{&capabilities, &defaults, &supplemental, &printerDefaults, &current} {
  for (std::size_t i = 0; i < kDestinations; ++i) {
    FeaturesParticipatingInFormatEnum kind = FPE_ALL_FEATURES;
    IncludeOrExcludeContextsEnum contexts = IOECONTEXT_INCLUSIVE;
    // Only the current settings use the exclusive context mode, and only they can be narrowed to a
    // stock list. For the other contents they keep all features.
    if (i == kCurrent) {
      contexts = IOECONTEXT_EXCLUSIVE;
      if (contents == EVCDL_PRINTER_STOCKS) kind = FPE_PRINTER_STOCK_LIST_FEATURES;
      if (contents == EVCDL_USER_STOCKS) kind = FPE_USER_STOCK_LIST_FEATURES;
    }
    m_filters[i] = filterCreator.CreateAttributeFilter(kind, contexts, IOEFE_INCLUSIVE);
    // CreateQueryFilter sets the same kind of data, so a filter that replaces one of these during
    // an import matches it in this respect.
    m_filters[i]->SetKindOfData(1);
  }
}

VcdlTranslator::~VcdlTranslator() = default;

// ---- Export ------------------------------------------------------------------------------------

void VcdlTranslator::ExportToDomDocument(TalmoDomDocument& talmoLayout, XmlDomElement& root) const {
  static constexpr WCHAR kFunction[] = u"VcdlTranslator::ExportToDomDocument";
  auto trace = xml_translator::Trace(kFunction, __LINE__);
  // Relies on the layout coming from CreateTalmoDomDocument; the cast itself checks nothing.
  auto& layout = static_cast<VcdlDomDocument&>(talmoLayout);
  struct Step {
    Destination destination;
    ExpandInsertsAndExceptionsEnum expand;
  };
  std::vector<Step> steps;
  // The order of the steps is the order of the sections in the document. Default values are
  // exported with inserts and exceptions expanded, capabilities and current settings without. The
  // destinations chosen here are the same ones DestinationsRead names for the import.
  switch (m_eContents) {
    case EVCDL_DRIVER:
      steps = {{kCapabilities, E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION},
               {kDefaults, E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS},
               {kSupplemental, E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS}};
      break;
    case EVCDL_PRINTER:
      steps = {{kCapabilities, E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION},
               {kPrinterDefaults, E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS}};
      break;
    case EVCDL_PRINTER_STOCKS:
    case EVCDL_USER_STOCKS: steps = {{kCurrent, E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION}}; break;
    case EVCDL_QNMF:
      steps = {{kCapabilities, E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION},
               {kCurrent, E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION}};
      break;
  }
  for (std::size_t i = 0; i < steps.size(); ++i) {
    auto sectionTrace = xml_translator::Trace(kFunction, __LINE__);
    Step const& step = steps[i];
    Settings const& settings = *m_settings[step.destination];
    // Has to be set before the export of the list, because GetParentNode derives the section
    // element from it. The supplemental defaults, index 2, are stored as 4, for example, and
    // GetParentNode subtracts 2 again.
    layout.SetCurrentSection(kFirstSection + static_cast<int>(step.destination));
    // The section elements get their closing line breaks once, after the last section.
    const bool finishGroups = i + 1 == steps.size();
    // Starts at the root list with an empty context, so the settings written first are top-level
    // ones.
    ExportAttributeList(settings, *settings.GetRootList(), *m_filters[step.destination], FeatureIdWithContext(), layout,
                        root, step.expand, true, finishGroups);
  }
}

XmlDomElement& VcdlTranslator::GetParentNode(TalmoDomDocument& talmoLayout, XmlDomElement& parent, bool topLevel,
                                             AttributeId const&) const {
  // Only top-level settings move into a section element; nested ones stay below the parent they
  // were given.
  if (!topLevel) return parent;
  auto& layout = static_cast<VcdlDomDocument&>(talmoLayout);
  const int section = layout.GetCurrentSection() - kFirstSection;
  // With a section number outside 2 to 6 there is no name to look up, so the setting goes directly
  // below the given parent.
  if (section < 0 || section >= static_cast<int>(kDestinations)) return parent;
  // The section element is created on the first request and reused afterwards. Depth 1 means its
  // children need no further shift when the groups are closed.
  return layout.GetGroupElement(parent, CXString(kSectionNames[section]), 1);
}

// Contexts are resolved against the current settings, whichever destination is being handled.
std::unique_ptr<SettingIdWithContext> VcdlTranslator::GetUpdatedContextForAttribute(SettingIdWithContext const& parent,
                                                                                    AttributeId const& id, bool flag,
                                                                                    bool resolveContext) const {
  return m_settings[kCurrent]->GetSettingIdWithContextForCapability(parent, id, flag, resolveContext);
}

void VcdlTranslator::GetXmlValidationDetails(bool& validate, CXString& dtdPath) const {
  // Turns validation off and clears the path, so a value the caller left in it cannot linger.
  validate = false;
  dtdPath = CXString();
}

// Copies 103 bytes and leaves out the terminating zero, which must not end up in the XML.
void VcdlTranslator::GetXmlTemplate(ByteBuffer& bytes) const { bytes.assign(kTemplate, kTemplate + sizeof kTemplate - 1); }

// Also selects the slot under which an import records the version of the document it read.
DriverVersionAttributes::KindOfDriverDataEnum VcdlTranslator::GetKindOfDriverData() const {
  return DriverVersionAttributes::E_QNMF_DRIVER_DATA;
}

// Blanks around the node name are ignored, but the rest must match a section name exactly. All
// five names are accepted, whatever contents this translator was made for.
bool VcdlTranslator::IsDocumentCategory(XmlDomNode& node) const {
  CXString name = node.getNodeName();
  name.TrimLeft();
  name.TrimRight();
  for (WCHAR const* section : kSectionNames)
    if (name.Compare(section) == 0) return true;
  return false;
}

// ExportToDomDocument and GetParentNode cast the layout to VcdlDomDocument without a check, so no
// other class may be returned here.
std::unique_ptr<TalmoDomDocument> VcdlTranslator::CreateTalmoDomDocument(std::unique_ptr<XmlDomDocument> document,
                                                                         bool formatted) const {
  return std::make_unique<VcdlDomDocument>(std::move(document), formatted ? 1 : 0);
}

// ---- Import ------------------------------------------------------------------------------------

std::unique_ptr<ImportState> VcdlTranslator::CreateImportState(std::unique_ptr<AttributeFilter> /*unused*/) {
  // The filter passed in is not used, because each destination needs its own. The filters are
  // cloned, so a prescan can replace them in the import state while the translator's own remain
  // unchanged for the next import.
  std::array<VcdlImportState::Destination, kDestinations> destinations;
  for (std::size_t i = 0; i < kDestinations; ++i) {
    ListOfAttributes* root = m_settings[i]->GetRootList();
    destinations[i] = VcdlImportState::Destination{m_filters[i]->Clone(), m_settings[i], root};
  }
  auto state = std::make_unique<VcdlImportState>(this, m_operation, m_names, std::move(destinations));
  const std::array<bool, kDestinations> read = DestinationsRead(m_eContents);
  // Replaces the state's initial setting, where all destinations are filled. The prescan may
  // change these flags again.
  for (std::size_t i = 0; i < kDestinations; ++i) state->SetFilled(i, read[i]);
  return state;
}

std::unique_ptr<AttributeFilter> VcdlTranslator::CreateQueryFilter(Ids const& ids, int matchMode, int depth) const {
  std::unique_ptr<AttributeFilter> filter =
      m_filterCreator.CreateAttributeFilter(FPE_CUSTOM_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
  filter->SetKindOfData(1);
  // If the creator returns some other filter class, the ids are not applied and the filter is
  // returned as created.
  if (auto* custom = dynamic_cast<CustomAttributeFilter*>(filter.get())) {
    custom->SetExportAttributes(ids, matchMode, depth);
    custom->SetImportAttributes(ids, matchMode, depth);
  }
  return filter;
}

// Adapts the filters and fill flags of one import to the query that the document answers. It must
// run before PrepareDestinationForImport, which already goes by both. For operations other than
// the two handled here, the state stays as CreateImportState left it.
void VcdlTranslator::PrescanDomTreeToTailorImport(XmlDomDocument&, XmlDomNode&, DriverVersionAttributes const& version,
                                                  ImportState& importState) {
  // A state of another class is left alone; the later import steps do the same.
  auto* state = dynamic_cast<VcdlImportState*>(&importState);
  if (!state) return;
  ValueId operation = m_operation;
  // The document's operation counts only when the translator was given none; m_operation itself is
  // not changed.
  if (operation == ValueId(static_cast<tagValueEnum>(kUnspecifiedOperation))) operation = version.GetOperationId();
  // The names the translator was given win; the document's own narrow only this import.
  std::vector<CXString> names = m_names.empty() ? version.GetRequestedAttributesAsStrings() : m_names;
  const Ids ids = DriverVersionAttributes::ProcessRequestedAttributeStringsToGetIds(names);

  if (IsOperation(operation, kGetJobs)) {
    Ids list = IdsOfKind(ids, AttributeId::AIE_FEATUREID);
    // The job container is added to the requested features, so the list is never empty. Without
    // requested features it holds one entry and is matched with MATCH_FIRST at depth 1; with two
    // requested features it holds three and is matched with MATCH_DEPTH at depth 2.
    list.push_back(DriverVersionAttributes::SharedAttributeId(
        new FeatureId(static_cast<tagFeatureEnum>(kJobObjectAttributes))));
    const bool members = list.size() > 1;
    state->GetState(kCurrent).filter = CreateQueryFilter(list, members ? CustomAttributeFilter::MATCH_DEPTH
                                                                       : CustomAttributeFilter::MATCH_FIRST,
                                                         members ? 2 : 1);
    // Jobs are imported into the current settings only, even if the contents would have read more.
    for (std::size_t i = 0; i < kDestinations; ++i) state->SetFilled(i, i == kCurrent);
    return;
  }
  if (IsOperation(operation, kGetPrinterAttributes)) {
    // Requested features go to the current settings and requested capabilities to the
    // capabilities. A query naming only features therefore switches the capabilities off, and the
    // reverse.
    const Ids features = IdsOfKind(ids, AttributeId::AIE_FEATUREID);
    const Ids capabilities = IdsOfKind(ids, AttributeId::AIE_CAPABILITYID);
    if (!features.empty())
      state->GetState(kCurrent).filter = CreateQueryFilter(features, CustomAttributeFilter::MATCH_FIRST, 1);
    // A destination without ids keeps its old filter, which no longer matters because it is not
    // filled.
    state->SetFilled(kCurrent, !features.empty());
    if (!capabilities.empty())
      state->GetState(kCapabilities).filter = CreateQueryFilter(capabilities, CustomAttributeFilter::MATCH_FIRST, 1);
    state->SetFilled(kCapabilities, !capabilities.empty());
    state->SetFilled(kDefaults, false);
    state->SetFilled(kSupplemental, false);
    state->SetFilled(kPrinterDefaults, false);
  }
}

void VcdlTranslator::PrepareDestinationForImport(SourceOfTranslatorDataEnum source, ImportListOfValuesActionEnum action,
                                                 ImportState& importState) {
  auto* state = dynamic_cast<VcdlImportState*>(&importState);
  if (!state) return;
  for (std::size_t i = 0; i < kDestinations; ++i) {
    // Destinations that the import does not read are not prepared either, so they keep their
    // contents.
    if (!state->IsFilled(i)) continue;
    SingleSettingsImportState& destination = state->GetState(i);
    if (i == kCapabilities && m_ePopulate == EVCDL_FULLY_POPULATE_ON_IMPORT) {
      // Cached support answers would be out of date once the capabilities are replaced, so they
      // are dropped before the preparation. Settings may have no notifier.
      if (IListOfFeaturesNotifier* notifier = m_settings[kCapabilities]->GetListOfFeaturesNotifier())
        notifier->ClearSupportCache();
    }
    PrepareAttributeListForImport(*destination.filter, source, action, destination, FeatureIdWithContext(),
                                  *destination.destinationList, false, false);
  }
}

void VcdlTranslator::ImportDomTreeIntoDestinations(XmlDomDocument& document, XmlDomNode& root,
                                                   DriverVersionAttributes const& version,
                                                   SourceOfTranslatorDataEnum source,
                                                   ImportListOfValuesActionEnum action, ImportState& importState) {
  static constexpr WCHAR kFunction[] = u"VcdlTranslator::ImportDomTreeIntoDestinations";
  auto trace = xml_translator::Trace(kFunction, __LINE__);
  auto* state = dynamic_cast<VcdlImportState*>(&importState);
  if (!state) return;
  // Runs in Destination order, so the capabilities, if filled, are complete before any other
  // destination is imported.
  for (std::size_t i = 0; i < kDestinations; ++i) {
    if (!state->IsFilled(i)) continue;
    auto destinationTrace = xml_translator::Trace(kFunction, __LINE__);
    // In a QNMF document the empty name makes each destination read from the root itself, and its
    // filter picks out its part. Other documents have one named section per destination.
    const CXString section = m_eContents == EVCDL_QNMF ? CXString() : CXString(kSectionNames[i]);
    TryToImportDomTreeIntoAnAttributeList(section, document, root, version, source, action, state->GetState(i),
                                          i != kCapabilities);
    // Happens even if the capabilities section was missing, since the call above does not report
    // that.
    if (i == kCapabilities && m_ePopulate == EVCDL_FULLY_POPULATE_ON_IMPORT) FullyPopulateCapabilities();
  }
}

void VcdlTranslator::TryToImportDomTreeIntoAnAttributeList(CXString const& sectionName, XmlDomDocument& document,
                                                           XmlDomNode& root, DriverVersionAttributes const& version,
                                                           SourceOfTranslatorDataEnum source,
                                                           ImportListOfValuesActionEnum action,
                                                           SingleSettingsImportState& state, bool unspecifyParents) {
  // Keeps the section node alive while element points to it; without a section name, element stays
  // the root.
  std::unique_ptr<XmlDomNode> section;
  XmlDomNode* element = &root;
  if (!sectionName.IsEmpty()) {
    section = root.FindNamedChildElementNode(sectionName);
    // A missing section is no error: the destination stays as prepared.
    if (!section || !*section) return;
    element = section.get();
  }
  Settings& settings = *state.targetSettings;
  // The version is recorded before the tree is imported, so it is already in place during the
  // import. Settings without upgrade services skip this.
  if (TranslatorUpgradeServices* upgrades = settings.GetTranslatorUpgradeServices())
    upgrades->SetImportedDriverVersion(GetKindOfDriverData()) = version;
  ImportDomTree(*state.filter, source, action, state, FeatureIdWithContext(), document, *element,
                state.parentUnspecified, state.parentUnspecified, false, *state.destinationList);
  // Comes after the import, which was handed state.parentUnspecified. The caller leaves this step
  // out for the capabilities.
  if (unspecifyParents) UnspecifyTheseParents(state);
  if (HasSupportedFeatureNotificationManager(settings)) {
    UseSupportedFeatureNotificationManagerToAddNotifications(*state.filter, state);
  } else {
    // Without a notification manager, the settings that the preparation unspecified are added to
    // the changed ones here, so that ReportImportChanges covers them too.
    state.valueChangedSettings->InsertSettings(*state.unspecifiedByPreparationSettings.Get());
  }
}

void VcdlTranslator::ReportImportChanges(ImportState& importState) {
  auto* state = dynamic_cast<VcdlImportState*>(&importState);
  if (!state) return;
  // Destinations that are not filled had no import and have nothing to report.
  for (std::size_t i = 0; i < kDestinations; ++i)
    if (state->IsFilled(i)) AttributeTransformer::ReportImportChanges(state->GetState(i));
}

// Reports what a failed import had already changed. An exception leaving this function would end
// the program, so all work that can fail stays inside the try block.
void VcdlTranslator::ReportChangesOfFailedImportState(ImportState& importState) noexcept {
  auto* state = dynamic_cast<VcdlImportState*>(&importState);
  if (!state) return;
  for (std::size_t i = 0; i < kDestinations; ++i) {
    if (!state->IsFilled(i)) continue;
    SingleSettingsImportState& destination = state->GetState(i);
    // The block is inside the loop, so a failure in one destination does not keep the others from
    // being reported.
    try {
      // The import may have stopped before it merged these settings itself, so they are merged
      // here before reporting.
      if (!HasSupportedFeatureNotificationManager(*destination.targetSettings))
        destination.valueChangedSettings->InsertSettings(*destination.unspecifiedByPreparationSettings.Get());
      AttributeTransformer::ReportImportChanges(destination);
    } catch (...) {
      // The import's own error is the one the caller hears of.
    }
  }
}

void VcdlTranslator::FullyPopulateCapabilities() {
  auto trace = xml_translator::Trace(u"VcdlTranslator::FullyPopulateCapabilities", __LINE__);
  // Works directly on the capabilities settings, not on the import state, so it belongs after
  // their import.
  CapabilitiesTransformer(m_policies, *m_settings[kCapabilities]).FullyPopulateCapabilities();
}

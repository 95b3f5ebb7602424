// ApplicationFeatureServices: page sizes from the dictionary, the choice among several sizes of
// the same sides, and the resolution and bin checks a DEVMODE goes through.
#include "ApplicationFeatureServices.h"

#include <algorithm>

#include "FeatureIdWithContext.h"
#include "FeatureRef.h"
#include "FeatureServices.h"
#include "ICapabilitiesIntegrator.h"
#include "OptionFeatureRef.h"
#include "PageSizeDictionary.h"
#include "Resolution.h"
#include "ResolutionCapability.h"
#include "ResolutionFeatureRef.h"
#include "TrayHandler.h"

namespace {

using namespace DataModelIds;

/// The data model's printer resolution, at the root as its handler keeps it.
constexpr LONG kPrinterResolution = 94;
/// The DEVMODE's bin that lets the form choose the source.
constexpr unsigned int kFormSourceBin = 15;
constexpr LONG kMediaCol = 210, kSizeOption = 168, kSizeUnits = 238, kEffectiveCol = 477;
constexpr LONG kMillimetres = 7491, kEnvelope = 6806, kLetter = 6430, kA4 = 6436, kCustomSizeEntry = 6730;

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<tagValueEnum>(value)); }

// media-col/feature, in the job's media collection.
FeatureIdWithContext MediaColPath(LONG feature) {
  return FeatureIdWithContext(FeatureIdWithContext(F(kMediaCol)), F(feature));
}

std::vector<PageSize> Handles(PageSizeDictionary& dictionary, PageSizeDictionary::EntryRefs const& entries) {
  std::vector<PageSize> sizes;
  sizes.reserve(entries.size());
  for (PageSizeDictionaryEntry const* entry : entries) sizes.emplace_back(dictionary, *entry);
  return sizes;
}

}  // namespace

ApplicationFeatureServices::ApplicationFeatureServices(ProductStringLoader* strings, bool loadCustomSizes)
    : m_pDictionary(std::make_unique<PageSizeDictionary>(strings, loadCustomSizes)),
      m_pStrings(strings),
      m_loadCustomSizes(loadCustomSizes) {}

ApplicationFeatureServices::ApplicationFeatureServices(ProductStringLoader* strings, DEVMODEW const* devmode,
                                                       HANDLE printer, MSDeviceCapabilities* capabilities)
    : m_pDictionary(std::make_unique<PageSizeDictionary>(strings, true)),
      m_pStrings(strings),
      m_pDevmode(devmode),
      m_hPrinter(printer),
      m_pDeviceCapabilities(capabilities) {}

void ApplicationFeatureServices::SetSources(ProductStringLoader* strings, DEVMODEW const* devmode, HANDLE printer) {
  if (printer != m_hPrinter) m_pTrayHandler.reset();  // the trays are another printer's
  m_pStrings = strings;
  m_pDevmode = devmode;
  m_hPrinter = printer;
  m_changed = true;
}

// A data model attached to the services holds page sizes of the dictionary: it is rebuilt only
// while none is.
void ApplicationFeatureServices::Refresh() {
  if (m_pServices == nullptr) m_pDictionary = std::make_unique<PageSizeDictionary>(m_pStrings, m_loadCustomSizes);
  m_changed = false;
}

ApplicationFeatureServices::~ApplicationFeatureServices() = default;

void ApplicationFeatureServices::Attach(FeatureServices* services, Settings*, MediaHandler*, ProductStringLoader*) {
  m_pServices = services;
  if (services == nullptr) m_pCapabilities = nullptr;
  if (m_pTrayHandler) m_pTrayHandler->SetDataModelInterfaces(m_pServices, m_pCapabilities);
}

void ApplicationFeatureServices::Reset() {
  m_pServices = nullptr;
  m_pCapabilities = nullptr;
  if (m_pTrayHandler) m_pTrayHandler->SetDataModelInterfaces(nullptr, nullptr);
}

void ApplicationFeatureServices::SetDataModelInterfaces(FeatureServices* services, ICapabilitiesIntegrator* capabilities,
                                                        SourceDataIntegratorInterfaces*, DataModelFeatureServices*) {
  m_pServices = services;
  m_pCapabilities = capabilities;
  if (m_pTrayHandler) m_pTrayHandler->SetDataModelInterfaces(services, capabilities);
}

bool ApplicationFeatureServices::AnyExist(Dimension const& width, Dimension const& length) {
  return m_pDictionary->AnyExist(width, length);
}

bool ApplicationFeatureServices::Exists(ValueId const& value) { return m_pDictionary->Exists(value); }

std::vector<PageSize> ApplicationFeatureServices::GetPageSizes(Dimension const& width, Dimension const& length,
                                                               bool supportedOnly, bool addWhenNone) {
  std::vector<PageSize> sizes;
  for (PageSizeDictionaryEntry const* entry : m_pDictionary->GetPageSizeEntryRefs(width, length)) {
    if (entry->IsFlaggedForDeletion()) continue;
    PageSize size(*m_pDictionary, *entry);
    if (supportedOnly && !IsSupportedSize(size)) continue;
    sizes.push_back(size);
  }
  if (sizes.empty() && addWhenNone) {
    ValueId const units = m_pDictionary->GetPageSizeEntryRef(V(kCustomSizeEntry)).GetDisplayUnits();
    PageSizeDictionaryEntry const& added =
        m_pDictionary->AddNewEntry(width, length, units, PSTE_STANDARD_TURNED_CUSTOM, CXString(), 0, CXString());
    sizes.emplace_back(*m_pDictionary, added);
  }
  return sizes;
}

std::vector<PageSize> ApplicationFeatureServices::GetPageSizes(PageSizeTypeEnum type) {
  return Handles(*m_pDictionary, m_pDictionary->GetPageSizeEntryRefs(type));
}

std::vector<PageSize> ApplicationFeatureServices::GetPageSizes(int msId) {
  return Handles(*m_pDictionary, m_pDictionary->GetPageSizeEntryRefs(static_cast<LONG>(msId)));
}

std::vector<PageSize> ApplicationFeatureServices::GetPageSizes(CXString const& name) {
  return Handles(*m_pDictionary, m_pDictionary->GetPageSizeEntryRefs(name));
}

PageSize ApplicationFeatureServices::GetPageSize(ValueId const& value) {
  PageSizeDictionaryEntry const* entry = &m_pDictionary->GetPageSizeEntryRef(value);
  if (entry->IsFlaggedForDeletion()) {
    // A size asked for again is no longer on its way out; it lives on as a turned custom size.
    PageSizeDictionaryEntry revived(*entry);
    revived.SetFlagForDeletion(false);
    revived.SetType(PSTE_STANDARD_TURNED_CUSTOM);
    entry = &m_pDictionary->ReplaceEntry(*entry, revived);
  }
  return PageSize(*m_pDictionary, *entry);
}

PageSize ApplicationFeatureServices::GetBestMatchPageSize(Dimension const& width, Dimension const& length,
                                                          ValueId const& mediaType, bool preferStandardOfUnits,
                                                          std::vector<PageSize> const* candidates) {
  std::vector<PageSize> own;
  if (candidates == nullptr || candidates->empty()) {
    own = GetPageSizes(width, length, true, true);
    candidates = &own;
  }
  std::vector<PageSize> const& list = *candidates;
  if (list.empty()) return PageSize();
  if (list.size() == 1) return list.front();
  if (preferStandardOfUnits) return GetPageSize(V(DefaultUnitsAreMillimetres() ? kA4 : kLetter));
  if (mediaType.GetValueEnum() == kEnvelope) {
    auto envelope = std::find_if(list.begin(), list.end(),
                                 [](PageSize const& size) { return size.GetType() == PSTE_ENVELOPE; });
    if (envelope != list.end()) return *envelope;
  }
  ValueId const current = CurrentEffectiveSize();
  for (PageSize const& size : list)
    if (size.GetValueId().GetValueEnum() == current.GetValueEnum()) return size;
  PageSize const* chosen = nullptr;
  for (PageSize const& size : list) {
    PageSizeTypeEnum const type = size.GetType();
    if (type == PSTE_ENVELOPE || type == PSTE_CUSTOM_SIZE_ENTRY) continue;
    chosen = &size;
    if (type == PSTE_STANDARD) break;
  }
  return chosen != nullptr ? *chosen : list.front();
}

void ApplicationFeatureServices::GetDefaultMargins(Dimension& margin1, Dimension& margin2, Dimension& margin3,
                                                   Dimension& margin4) {
  m_pDictionary->GetDefaultMargins(margin1, margin2, margin3, margin4);
}

void ApplicationFeatureServices::SetDefaultMargins(Dimension const& margin1, Dimension const& margin2,
                                                   Dimension const& margin3, Dimension const& margin4) {
  m_pDictionary->SetDefaultMargins(margin1, margin2, margin3, margin4);
}

PageSize ApplicationFeatureServices::AddNewMsForm(Dimension const& width, Dimension const& length,
                                                  ValueId const& units, bool custom, int msId, CXString& formName) {
  PageSizeDictionaryEntry const& stored = m_pDictionary->AddNewEntry(
      width, length, units, custom ? PSTE_OTHER_CUSTOM : PSTE_STANDARD, CXString(), static_cast<LONG>(msId), formName);
  formName = stored.GetMsFormName();
  return PageSize(*m_pDictionary, stored);
}

bool ApplicationFeatureServices::IsSupportedSize(PageSize const& size) const {
  if (size.GetMsId() != 0) return true;
  if (m_pCapabilities == nullptr) return false;
  std::vector<ValueId> supported;
  m_pCapabilities->GetSupportedValues(MediaColPath(kSizeOption), supported);
  LONG const value = size.GetValueId().GetValueEnum();
  return std::any_of(supported.begin(), supported.end(),
                     [value](ValueId const& v) { return v.GetValueEnum() == value; });
}

ValueId ApplicationFeatureServices::GetCurrentSizeUnits() const {
  ValueId units;
  if (m_pServices == nullptr) return units;
  m_pServices->GetOptionFeature(MediaColPath(kSizeUnits)).GetValue(units, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  return units;
}

bool ApplicationFeatureServices::DefaultUnitsAreMillimetres() const {
  if (m_pServices == nullptr) return false;
  ValueId units;
  m_pServices->GetOptionFeature(MediaColPath(kSizeUnits)).GetDefaultValue(units, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  return units.GetValueEnum() == kMillimetres;
}

ValueId ApplicationFeatureServices::CurrentEffectiveSize() const {
  if (m_pServices == nullptr) return ValueId();
  FeatureIdWithContext path(F(kEffectiveCol));
  path.PushFeature(F(kMediaCol));
  path.PushFeature(F(kSizeOption));
  ValueId value;
  if (!m_pServices->GetOptionFeature(path).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED)) return ValueId();
  return value;
}

bool ApplicationFeatureServices::IsResolutionSupported(int crossFeed, int feed) {
  if (m_pServices == nullptr) return true;
  std::unique_ptr<ResolutionCapability const> capabilities =
      m_pServices->GetResolutionFeature(FeatureIdWithContext(F(kPrinterResolution))).GetResolutionCapabilities();
  if (!capabilities || capabilities->GetNumberOfValues() == 0) return true;
  std::vector<Resolution> resolutions;
  capabilities->GetResolutions(resolutions);
  return std::any_of(resolutions.begin(), resolutions.end(), [&](Resolution const& resolution) {
    return resolution.GetCrossFeedValue() == crossFeed && resolution.GetFeedValue() == feed;
  });
}

bool ApplicationFeatureServices::GetDefaultResolution(int& crossFeed, int& feed) {
  if (m_pServices == nullptr) return false;
  Resolution resolution;
  m_pServices->GetResolutionFeature(FeatureIdWithContext(F(kPrinterResolution)))
      .GetDefaultValue(resolution, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  if (resolution.GetCrossFeedValue() <= 0 || resolution.GetFeedValue() <= 0) return false;
  crossFeed = resolution.GetCrossFeedValue();
  feed = resolution.GetFeedValue();
  return true;
}

bool ApplicationFeatureServices::IsBinValid(unsigned int msBin) {
  return msBin == kFormSourceBin || IsTraySupported(msBin);
}

// ---- Trays: the tray handler's, or the answers of a printer without trays -----------------------

TrayHandler* ApplicationFeatureServices::GetTrayHandler(bool recreate) {
  if (!m_hPrinter) return nullptr;
  if (!m_pTrayHandler || recreate) {
    m_pTrayHandler = std::make_unique<TrayHandler>(m_pStrings, m_pBinSource, m_hPrinter, m_pDeviceCapabilities);
    m_pTrayHandler->SetDataModelInterfaces(m_pServices, m_pCapabilities);
  }
  return m_pTrayHandler.get();
}

void ApplicationFeatureServices::ClearTrayMappings(bool) {
  if (TrayHandler* trays = GetTrayHandler()) trays->ClearTrayTable();
}

CXString ApplicationFeatureServices::GetTrayName(ValueId const& tray, bool skipMapped) {
  TrayHandler* trays = GetTrayHandler();
  return trays ? trays->GetTrayName(tray, skipMapped) : CXString();
}

CXString ApplicationFeatureServices::GetTrayName(unsigned int msBin) {
  TrayHandler* trays = GetTrayHandler();
  return trays ? trays->GetTrayName(msBin) : CXString();
}

bool ApplicationFeatureServices::IsTraySupported(ValueId const& tray) {
  TrayHandler* trays = GetTrayHandler();
  return trays && trays->IsTraySupported(tray);
}

bool ApplicationFeatureServices::IsTraySupported(unsigned int msBin) {
  TrayHandler* trays = GetTrayHandler();
  return trays && trays->IsTraySupported(msBin);
}

unsigned int ApplicationFeatureServices::GetMsTrayId(ValueId const& tray, bool skipMapped) {
  TrayHandler* trays = GetTrayHandler();
  return trays ? trays->GetMsTrayId(tray, skipMapped) : 0;
}

ValueId ApplicationFeatureServices::GetTrayValueId(unsigned int msBin) {
  TrayHandler* trays = GetTrayHandler();
  return trays ? trays->GetTrayValueId(msBin) : ValueId(DataModelIds::tagValueEnum(5001));
}

void ApplicationFeatureServices::SetMsTrayId(ValueId const& tray, unsigned int msBin, CXString const& name) {
  if (TrayHandler* trays = GetTrayHandler()) trays->SetMsTrayId(tray, msBin, name);
}

void ApplicationFeatureServices::SetMsTrayId(ValueId const& tray, unsigned int msBin) {
  SetMsTrayId(tray, msBin, tray.GetDisplayString());
}

DataModelIds::tagValueEnum ApplicationFeatureServices::GetTrayMediaType(ValueId const& tray) {
  TrayHandler* trays = GetTrayHandler();
  return trays ? trays->GetTrayMediaType(tray) : DataModelIds::tagValueEnum(5001);
}

bool ApplicationFeatureServices::IsTrayMediaType(ValueId const& value) {
  TrayHandler* trays = GetTrayHandler();
  return trays && trays->IsTrayMediaType(value);
}

bool ApplicationFeatureServices::IsTrayMappingEnabled() {
  TrayHandler* trays = GetTrayHandler();
  return trays && trays->IsTrayMappingEnabled();
}

CXString ApplicationFeatureServices::GetMappingDriverEmulation() {
  TrayHandler* trays = GetTrayHandler();
  return trays ? trays->GetMappingDriverEmulation() : CXString();
}

CXString ApplicationFeatureServices::GetMappingEntriesDebug(unsigned int msBin) {
  TrayHandler* trays = GetTrayHandler();
  return trays ? trays->GetMappingEntriesDebug(msBin) : CXString(u"No mapping debug entries");
}

void ApplicationFeatureServices::GetMappedTrays(std::vector<_tag_InputBinRec>& mapped) {
  if (TrayHandler* trays = GetTrayHandler()) trays->GetMappedTrays(mapped);
}

bool ApplicationFeatureServices::PersistMappedTrayInformation(CXString& name) {
  TrayHandler* trays = GetTrayHandler();
  return trays && trays->PersistMappedTrayInformation(name);
}

bool ApplicationFeatureServices::PersistMappedTrayInformation(CXString& name, std::vector<_tag_InputBinRec>& mapped) {
  TrayHandler* trays = GetTrayHandler();
  return trays && trays->PersistMappedTrayInformation(name, mapped);
}

DataModelIds::tagValueEnum ApplicationFeatureServices::GetTrayEnum(unsigned int msBin) {
  TrayHandler* trays = GetTrayHandler();
  return trays ? trays->GetTrayEnum(msBin) : DataModelIds::tagValueEnum(5001);
}

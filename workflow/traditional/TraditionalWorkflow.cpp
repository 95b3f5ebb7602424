// TraditionalWorkflow: the data model of a printer built from the plug-in's data sources and
// the device interface, populated and written into the DEVMODE through the feature manager.
#include "TraditionalWorkflow.h"

#include <exception>
#include <string_view>

#include "BytesFeatureRef.h"
#include "DataModelManager.h"
#include "DataSourceProvider.h"
#include "DeviceInterface.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "ProductSettingsSource.h"
#include "MsFeatureManager.h"
#include "Printer.h"
#include "PrinterNameSource.h"
#include "ProductData.h"
#include "ProductStringLoader.h"
#include "StoredDeviceSettings.h"
#include "TalmoException.h"
#include "StringCapability.h"
#include "WorkflowDeviceInterface.h"

namespace {
/// Answer of a property-sheet call that added no page.
constexpr LONG kNoPageAdded = 1;

/// The passcodes' DEVMODE items the print features ask for: from 2 the secure-print passcode's
/// shortest length, longest length and characters; from 5 the saved job's, in the same order.
constexpr INT kSecurePrintItems = 2, kSavedJobItems = 5, kItemsPerPasscode = 3;
enum PasscodeLimit : INT { kShortest = 0, kLongest = 1, kCharacters = 2 };
/// "job-password" at the top; "save-password" in "job-save-disposition" / "save-info".
constexpr LONG kJobPassword = 638, kJobSaveDisposition = 202, kSaveInfo = 203, kSavePassword = 640;

/// Whether `item` is one of the passcodes' items of the limit `limit`; `savedJob` says whose.
bool IsPasscodeItem(INT item, INT limit, bool& savedJob) {
  savedJob = item >= kSavedJobItems;
  INT const first = savedJob ? kSavedJobItems : kSecurePrintItems;
  return item >= kSecurePrintItems && item < kSavedJobItems + kItemsPerPasscode && item - first == limit;
}

FeatureId Feature(LONG feature) { return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)); }

FeatureIdWithContext PasscodePath(bool savedJob) {
  if (!savedJob) return FeatureIdWithContext(Feature(kJobPassword));
  FeatureIdWithContext path(Feature(kJobSaveDisposition));
  path.PushFeature(Feature(kSaveInfo), ListOfValuesItemId(0));
  path.PushFeature(Feature(kSavePassword));
  return path;
}

// The product's settings table; a table that cannot be read is none, as a model without one.
std::vector<ProductSettingRow> SettingsTableOf(ProductData& product) {
  try {
    return ReadProductSettingsTable(product);
  } catch (std::exception const&) {
    return {};
  }
}
}  // namespace

TraditionalWorkflow::TraditionalWorkflow(DataSourceProvider* provider) { m_pDataSourceProvider = provider; }

// The model goes before the device interface and strings it points to (member order).
TraditionalWorkflow::~TraditionalWorkflow() = default;

LONG TraditionalWorkflow::DocumentPropertySheets(PPROPSHEETUI_INFO, LPARAM) { return kNoPageAdded; }
LONG TraditionalWorkflow::DevicePropertySheets(PPROPSHEETUI_INFO, LPARAM) { return kNoPageAdded; }

void TraditionalWorkflow::SetPrinterHandle(HANDLE printer) {
  m_printer = printer;
  Printer reader(printer);
  if (!reader.GetPrinterName(printer, m_printerName)) m_printerName = CXString();
}

ProductData* TraditionalWorkflow::GetProductDataObj() {
  if (!m_product)
    m_product = std::make_unique<ProductData>(m_printer, CXString(), ProductData::MODEL_TYPE_PRINTER_MODEL_ID, CXString());
  return m_product.get();
}

ProductStringLoader* TraditionalWorkflow::GetProductStringLoader() {
  if (!m_loader) m_loader = std::make_unique<ProductStringLoader>(*GetProductDataObj());
  return m_loader.get();
}

void TraditionalWorkflow::InstantiateDatamodel(INT, INT type) {
  if (m_manager) return;
  m_type = type;
  std::vector<DataSourceListEntry> entries;
  if (m_pDataSourceProvider) m_pDataSourceProvider->GetDataSources(entries);
  ProductData* product = GetProductDataObj();
  if (product->IsValidated() && !product->HasProductCabBeenExtracted()) product->UnpackProductCabFile(0);
  // The device interface integrates first: what its capabilities document names is replaced
  // before the other sources add theirs.
  m_device = MakeWorkflowDeviceInterface(m_printer, m_printerName, product);
  m_sources.clear();
  m_sources.push_back(m_device.get());
  // The printer's own name, under which the model's per-printer data is kept.
  m_printerNameSource = std::make_unique<PrinterNameSource>(m_printerName);
  m_sources.push_back(m_printerNameSource.get());
  // The printer's own settings that the user stored, under what the provider's sources set.
  m_storedSettings = std::make_unique<StoredDeviceSettingsSource>(m_printer);
  m_sources.push_back(m_storedSettings.get());
  for (DataSourceListEntry const& entry : entries)
    if (entry.source) m_sources.push_back(entry.source);
  // Last the settings table of the product data: the capabilities and defaults no other source
  // gives, so that what the DEVMODE keeps of them is in the model and written back.
  m_settingsTable = std::make_unique<ProductSettingsSource>(SettingsTableOf(*product));
  m_sources.push_back(m_settingsTable.get());
  m_manager = std::make_unique<DataModelManager>(DataModelIds::DM_MODE_DOC_AND_DEVICE,
                                                 product->GetPrinterModelProductDataFolder(), *GetProductStringLoader(),
                                                 m_pApplicationFeatureServices, m_bNoPermission, false);
  m_populated = false;
}

void TraditionalWorkflow::LoadSettingsInitializeDataModelAndWriteDevmode(MsFeatureManager* manager, INT mode, INT) {
  m_pMsFeatureManager = manager;
  if (!m_manager) InstantiateDatamodel(1, mode == 3 ? 3 : 1);
  if (!m_populated) {
    std::vector<DataSource*> sources = m_sources;
    m_manager->PopulateFromSourceData(sources, true);
    m_populated = true;
  }
  UpdatePublicAndPrivateDevmodeWithDataModelData();
}

BOOL TraditionalWorkflow::UpdateRegistryWithDataModelData(PVOID, PVOID, PVOID) {
  // Nothing is written for a user without the right to change the printer.
  if (m_bNoPermission || !m_manager || !m_populated) return TRUE;
  AttributeBytesIndexedList* const baseline = m_storedSettings ? &m_storedSettings->Baseline() : nullptr;
  try {
    return StoredDeviceSettings::Save(m_manager->GetFeatureServices(), m_printer, baseline) ? TRUE : FALSE;
  } catch (TalmoException const&) {
    return FALSE;  // a model whose settings cannot be exported stores nothing
  }
}

std::unique_ptr<StringCapability const> TraditionalWorkflow::PasscodeCapability(bool savedJob) {
  try {
    if (!m_manager) InstantiateDatamodel(1, 1);
    if (!m_populated) {
      std::vector<DataSource*> sources = m_sources;
      m_manager->PopulateFromSourceData(sources, true);
      m_populated = true;
    }
    FeatureServices& services = m_manager->GetFeatureServices();
    FeatureIdWithContext const path = PasscodePath(savedJob);
    if (!services.IsFeatureSupported(path, true)) return nullptr;
    return services.GetBytesFeature(path).GetStringCapabilities();
  } catch (std::exception const&) {
    // A printer whose model cannot be made gives no limits: the passcode's defaults apply.
    return nullptr;
  }
}

BOOL TraditionalWorkflow::GetIntegerValueFromDevmode(DEVMODEW const*, INT item, LONG& value) {
  bool savedJob = false;
  bool const shortest = IsPasscodeItem(item, kShortest, savedJob);
  if (!shortest && !IsPasscodeItem(item, kLongest, savedJob)) return FALSE;
  std::unique_ptr<StringCapability const> const capability = PasscodeCapability(savedJob);
  if (!capability) return FALSE;
  value = shortest ? capability->GetMinCharacters() : capability->GetMaxCharacters();
  return TRUE;
}

BOOL TraditionalWorkflow::GetStringValueFromDevmode(DEVMODEW const*, INT item, LPWSTR text, DWORD count) {
  bool savedJob = false;
  if (!text || count == 0 || !IsPasscodeItem(item, kCharacters, savedJob)) return FALSE;
  std::unique_ptr<StringCapability const> const capability = PasscodeCapability(savedJob);
  if (!capability) return FALSE;
  CXString const characters = capability->GetSupportedCharacters();
  auto const length = static_cast<DWORD>(characters.GetLength());
  if (length >= count) return FALSE;
  std::u16string_view const units(characters, length);
  units.copy(text, length);
  text[length] = u'\0';
  return TRUE;
}

BOOL TraditionalWorkflow::UpdatePublicAndPrivateDevmodeWithDataModelData() {
  if (!m_manager || !m_pMsFeatureManager) return FALSE;
  m_pMsFeatureManager->WriteDevmode(m_manager->GetFeatureServices());
  return TRUE;
}

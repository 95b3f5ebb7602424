// NamedPaperServices: construction and notifications, the current list, importing and exporting
// the stock files, the refresh from the device and the editor's operations.
#include "NamedPaperServices.h"

#include <algorithm>

#include "BasicExecutionContext.h"
#include "DataModelFeatureServices.h"
#include "DisableSettingsNotifications.h"
#include "ExceptionClasses.h"
#include "EventNotification.h"
#include "ExecutionContextLifetime.h"
#include "JotfParseException.h"
#include "FeatureChangeNotification.h"
#include "ListOfFeaturesRef.h"
#include "MassSetScope.h"
#include "NamedPaperFeatures.h"
#include "NamedPaperItemList.h"
#include "NamedPaperStockFiles.h"
#include "NotificationBundle.h"
#include "RegistrationSuspension.h"
#include "OperatingSystem.h"
#include "SelectedNamedPaperItems.h"
#include "Settings.h"
#include "TalmoException.h"
#include "TransactionRef.h"

using namespace named_paper;
using namespace DataModelIds;

namespace {

/// What went wrong in a stock file's import, for the user: a parse error's code and message,
/// else the exception's message or, without one, its name.
CXString FaultText(TalmoException const& failure) {
  CXString const message = failure.GetExceptionMesage();
  if (auto const* parse = dynamic_cast<JotfParseException const*>(&failure)) {
    CXString text = parse->GetCodeString();
    if (!message.IsEmpty()) text += CXString(u": ") + message;
    return text;
  }
  return message.IsEmpty() ? failure.GetExceptionIdentifierForUserDisplay() : message;
}

constexpr WCHAR kSourceFile[] = u"datamodel\\namedpaper\\NamedPaperServices.cpp";
constexpr unsigned int kUiEventPriority = 26022;
constexpr unsigned int kRefreshEventPriority = 26021;
constexpr unsigned int kPaperReferencePriority = 26017;
constexpr auto kStockSource = AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION;
constexpr auto kStockAction = AttributeTranslator::E_ACTION_REPLACE;

ExecutionContextLifetime Trace(WCHAR const* function, int line) {
  return ExecutionContextLifetime(std::make_unique<BasicExecutionContext>(
      ECIE_NOT_SPECIFIED, CXString(kSourceFile), CXString(function), line, false, CXString()));
}

/// The feature-change registrations of construction, in their order.
struct ChangeRegistration {
  SettingsEnum settings;
  LONG feature;
  FeatureChangeEnum change;
};
constexpr ChangeRegistration kChangeRegistrations[] = {
    {SETTINGS_CAPABILITIES, kJob, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED},
    {SETTINGS_CURRENT, kMedia, FEAT_CHANGE_VALUE_CHANGED},
    {SETTINGS_CURRENT, kActiveNamedPaperList, FEAT_CHANGE_VALUE_CHANGED},
};
constexpr EventEnum kUiEvents[] = {EVENT_DRIVER_UI_MAIN_OK, EVENT_DRIVER_UI_MAIN_CANCEL, EVENT_DRIVER_UI_MAIN_APPLY};

FeatureIdWithContext PaperReferencePath() { return Below(PathOf(kWildcard), {kMediaOrMediaKeyName}); }

bool IsActiveUser(Settings const& settings) {
  ValueId active = Value(kUnspecifiedValue);
  return settings.GetOptionValue(PathOf(kActiveNamedPaperList), active) == Settings::SETTING_SPECIFIED &&
         active.GetValueEnum() == kNamedPaperUser;
}

}  // namespace

NamedPaperServices::NamedPaperServices(FeatureRefComponents const& components,
                                       std::unique_ptr<VcdlTranslator> printerStocks,
                                       std::unique_ptr<VcdlTranslator> userStocks)
    : m_components(components), m_printerStocks(std::move(printerStocks)), m_userStocks(std::move(userStocks)) {
  m_activeIsUser = IsActiveUser(GetSettings());
  FeatureServices& services = Services();
  for (ChangeRegistration const& registration : kChangeRegistrations)
    services.RegisterObserver(*this, SettingsInstanceId(registration.settings), PathOf(registration.feature),
                              FeatureChangeId(registration.change), OBSERVER_PRIORITY_FEATURE_SYNC);
  for (EventEnum event : kUiEvents) services.RegisterObserver(*this, EventId(event), kUiEventPriority);
  services.RegisterObserver(*this, EventId(EVENT_DRIVER_UI_NAMED_PAPER_REFRESH), kRefreshEventPriority);
  UpdateNamedPaperCapabilities();
}

NamedPaperServices::~NamedPaperServices() {
  // Scratch papers that outlive the services keep their entries: the settings go with the model.
  for (NamedPaperItem* item : m_scratch) item->SetScratchOwner(nullptr);
  try {
    FeatureServices& services = Services();
    UnregisterForChangeNotifications();
    for (ChangeRegistration const& registration : kChangeRegistrations)
      services.UnregisterObserver(*this, SettingsInstanceId(registration.settings), PathOf(registration.feature),
                                  FeatureChangeId(registration.change), OBSERVER_PRIORITY_FEATURE_SYNC);
    for (EventEnum event : kUiEvents) services.UnregisterObserver(*this, EventId(event), kUiEventPriority);
    services.UnregisterObserver(*this, EventId(EVENT_DRIVER_UI_NAMED_PAPER_REFRESH), kRefreshEventPriority);
  } catch (...) {
    // The model is going away with its observer managers.
  }
}

FeatureServices& NamedPaperServices::Services() { return m_components.GetDataModelFeatureServices(); }

void NamedPaperServices::ProcessNotification(INotification const& notification, unsigned int) {
  if (auto const* event = dynamic_cast<EventNotification const*>(&notification)) {
    switch (event->GetEventId().GetEventEnum()) {
      case EVENT_DRIVER_UI_MAIN_OK:
      case EVENT_DRIVER_UI_MAIN_CANCEL:
      case EVENT_DRIVER_UI_MAIN_APPLY: ExportUserPaperChanges(); break;
      case EVENT_DRIVER_UI_NAMED_PAPER_REFRESH: RefreshPrinterPapers(); break;
      default: break;
    }
    return;
  }
  auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification);
  if (bundle == nullptr) return;
  for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&it.GetNext());
    if (change == nullptr) continue;
    SettingsEnum const instance = change->GetSettingsInstanceId().GetSettingsEnum();
    if (instance == SETTINGS_CAPABILITIES) {
      UpdateNamedPaperCapabilities();
    } else if (instance == SETTINGS_CURRENT && change->GetSettingIdWithContext().IsEqual(PathOf(kActiveNamedPaperList))) {
      m_activeIsUser = IsActiveUser(GetSettings());
      m_current = nullptr;
      GetOrCreateNamedPaperItemList();
    }
  }
}

NamedPaperItemList& NamedPaperServices::GetNamedPaperItemList() {
  ValidateNamedPapersImported();
  return GetOrCreateNamedPaperItemList();
}

NamedPaperItemList& NamedPaperServices::GetOrCreateNamedPaperItemList() {
  if (m_current == nullptr) {
    std::unique_ptr<NamedPaperItemList>& owned = m_activeIsUser ? m_userList : m_printerList;
    owned = std::make_unique<NamedPaperItemList>(Services(), GetSettings(), m_activeIsUser);
    m_current = owned.get();
    m_refresh = true;
  }
  if (m_refresh) {
    m_current->ReinitializeFromSettings();
    UpdateFlagForNamedPapersCurrentlyUsedInJob();
    if (m_current == m_userList.get()) ValidateUserPapersAgainstCurrentDevice();
    m_refresh = false;
  }
  return *m_current;
}

void NamedPaperServices::BuildUserListBesidePrinterList() {
  m_current = nullptr;
  m_activeIsUser = true;
  GetOrCreateNamedPaperItemList();
  m_userList = std::make_unique<NamedPaperItemList>(*m_userList);
  // The printer's list stays current, unless the setting makes the user's list the active one:
  // then the new user list is the current one, so that the list shown follows the setting.
  m_activeIsUser = IsActiveUser(GetSettings());
  m_current = m_activeIsUser ? m_userList.get() : m_printerList.get();
}

NamedPaperItem* NamedPaperServices::FindUserDefinedPaper(ValueId const& name) {
  ValidateNamedPapersImported();
  if (!m_userList) BuildUserListBesidePrinterList();
  for (std::size_t i = 0; i < m_userList->GetSize(); ++i) {
    NamedPaperItem& item = m_userList->GetItem(i);
    if (item.GetName() == name) return &item;
  }
  return nullptr;
}

ListOfFeaturesRef NamedPaperServices::GetNamedPaperFeatureRef(NamedPaperItem const& item) {
  return Services().GetListOfFeatures(item.GetFeatureIdWithContext());
}

// ---- Stock files -------------------------------------------------------------------------------

void NamedPaperServices::InitializeNamedPaperVcdlPaths() {
  CXString folder;
  try {
    folder = StockFolder();
  } catch (ExceptionUserFailure const&) {
    m_userStockPath = CXString();
    m_printerStockPath = CXString();
    return;
  }
  OperatingSystem::CreateDirectoryW(folder);
  CXString address;
  GetSettings().GetStringValue(PathOf(kDeviceAddress), address);
  m_printerStockPath = PrinterStockFilePath(folder, address);
  m_userStockPath = UserStockFilePath(folder);
}

void NamedPaperServices::ImportStockFile(VcdlTranslator& translator, CXString const& path, WCHAR const* context,
                                         LONG event) {
  // The file is outside input: only a regular file of bounded size inside the user's folder.
  if (!IsInsideStockFolder(path) || !IsReadableStockFile(path))
    throw GetExceptionOperatingSystemFailure(CXString(u"the stock file is no regular file of a readable size"),
                                             CXString(kSourceFile), __LINE__, CXString(context), nullptr);
  {
    std::unique_ptr<DisableSettingsNotifications> quiet =
        m_components.GetDataModelFeatureServices().GetDisableSettingsNotificationsAutoPtr(SETTINGS_CURRENT);
    auto trace = Trace(context, __LINE__);
    translator.ImportFile(path, kStockSource, kStockAction);
  }
  Services().ProcessEvent(EventNotification(EventId(static_cast<EventEnum>(event))));
  NotifyNamedPaperChanges();
}

CXString NamedPaperServices::ImportStockFileNotingFault(VcdlTranslator& translator, CXString const& path,
                                                       WCHAR const* context, LONG event) {
  try {
    ImportStockFile(translator, path, context, event);
  } catch (TalmoException const& failure) {
    return FaultText(failure);
  }
  return CXString();
}

void NamedPaperServices::ValidateNamedPapersImported() {
  if (!m_mediaSupported || m_imported) return;
  std::unique_ptr<TransactionRef> transaction = Services().GetOpenTransactionRef();
  InitializeNamedPaperVcdlPaths();
  static constexpr WCHAR kContext[] = u"NamedPaperServices::ValidateNamedPapersImported";
  // A damaged stock file must not lock the user out of the papers: its fault is kept for the
  // caller to show and the list stays as the settings hold it; an OK after a change writes a
  // readable user file over a damaged one, a refresh fetches the printer's file again.
  if (!m_userStockPath.IsEmpty() && OperatingSystem().FileExists(m_userStockPath))
    m_userStockFault = ImportStockFileNotingFault(*m_userStocks, m_userStockPath, kContext, EVENT_USER_PAPER_IMPORT);
  if (!m_printerStockPath.IsEmpty()) {
    if (OperatingSystem().FileExists(m_printerStockPath))
      m_printerStockFault =
          ImportStockFileNotingFault(*m_printerStocks, m_printerStockPath, kContext, EVENT_PRINTER_PAPER_IMPORT);
    else
      m_deviceQuery = true;
  }
  m_imported = true;
  transaction->Close(true);
  m_refresh = true;
}

void NamedPaperServices::KeepPapersOfSettings() {
  if (!m_mediaSupported || m_imported) return;
  // The paths are those the import would have built: OK writes the user file there.
  InitializeNamedPaperVcdlPaths();
  m_imported = true;
  m_refresh = true;
}

void NamedPaperServices::ExportUserPaperChanges() {
  if (!m_userChanged || m_userStockPath.IsEmpty()) return;
  try {
    if (!IsInsideStockFolder(m_userStockPath)) return;
    auto trace = Trace(u"NamedPaperServices::ExportUserPaperChanges", __LINE__);
    m_userStocks->ExportFile(m_userStockPath, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
    m_userChanged = false;
    m_userStockFault = CXString();  // a readable file replaced the damaged one
  } catch (...) {
    // The flag stays set: the next OK, Cancel or Apply tries again.
  }
}

void NamedPaperServices::RefreshPrinterPapers() {
  if (!m_printerStockPath.IsEmpty() && IsInsideStockFolder(m_printerStockPath)) {
    std::unique_ptr<TransactionRef> transaction = Services().GetOpenTransactionRef();
    CXString path(m_printerStockPath);
    Services().ProcessEvent(EventNotification(EventId(EVENT_LOAD_NAMED_PAPER_FROM_DEVICE), &path));
    if (OperatingSystem().FileExists(m_printerStockPath)) {
      m_printerStockFault = ImportStockFileNotingFault(*m_printerStocks, m_printerStockPath,
                                                       u"NamedPaperServices::RefreshPrinterPapers",
                                                       EVENT_PRINTER_PAPER_IMPORT);
    }
    NotifyNamedPaperChanges();
    transaction->Close(true);
    m_refresh = true;
  }
  m_deviceQuery = false;
}

void NamedPaperServices::ReinitializeFromSettings() {
  ValidateNamedPapersImported();
  UnregisterForChangeNotifications();
  if (m_current != nullptr) {
    m_current->ReinitializeFromSettings();
    UpdateFlagForNamedPapersCurrentlyUsedInJob();
    if (m_current == m_userList.get()) ValidateUserPapersAgainstCurrentDevice();
  }
  RegisterForChangeNotifications();
  NotifyNamedPaperChanges();
}

// ---- Registrations -----------------------------------------------------------------------------

void NamedPaperServices::RegisterForChangeNotifications() {
  if (m_registered) return;
  Services().RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), PaperReferencePath(),
                              FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), kPaperReferencePriority);
  m_registered = true;
}

void NamedPaperServices::UnregisterForChangeNotifications() {
  if (!m_registered) return;
  Services().UnregisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), PaperReferencePath(),
                                FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), kPaperReferencePriority);
  m_registered = false;
}

void NamedPaperServices::NotifyNamedPaperChanges() { m_components.GetDataModelFeatureServices().NotifyObservers(); }

// ---- Editing -----------------------------------------------------------------------------------

RegistrationSuspension NamedPaperServices::PausePaperReferences() {
  return RegistrationSuspension(true, [this](bool registering) {
    if (registering)
      RegisterForChangeNotifications();
    else
      UnregisterForChangeNotifications();
  });
}

std::unique_ptr<NamedPaperItem> NamedPaperServices::CreateTemporaryNamedPaperItem(
    SelectedNamedPaperItems const& selection) {
  RegistrationSuspension const pause = PausePaperReferences();
  ValueId const unspecified = Value(kUnspecifiedValue);
  SharedPtr<NamedPaperItem> made = selection.AreAnySelected()
                                       ? NamedPaperItem::CreateCopyButWithDifferentName(selection.GetFirstSelectedItem(),
                                                                                        unspecified)
                                       : NamedPaperItem::CreateNewItem(GetSettings(), unspecified);
  auto item = std::make_unique<NamedPaperItem>(*made.Get());
  GetSettings().SetBooleanValue(Below(item->GetFeatureIdWithContext(), {kUseMediaByName}), false);
  // The caller owns only the object; the entry is this services' until the paper is saved.
  item->SetScratchOwner(this);
  m_scratch.insert(item.get());
  m_refresh = true;
  NotifyNamedPaperChanges();
  return item;
}

void NamedPaperServices::KeepScratchEntry(NamedPaperItem& item) {
  if (m_scratch.erase(&item) > 0) item.SetScratchOwner(nullptr);
}

void NamedPaperServices::DropScratchEntry(NamedPaperItem& item) noexcept {
  m_scratch.erase(&item);
  item.SetScratchOwner(nullptr);
  try {
    FeatureIdWithContext const path = item.GetFeatureIdWithContext();
    std::uint32_t const index = ItemIndexOf(path);
    if (index >= GetSettings().GetListValueCount(ListPath(true))) return;
    GetSettings().DeleteListItem(path);
    // Entries above the removed one moved down: the lists and the other scratch papers follow.
    for (NamedPaperItemList* list : {m_userList.get()})
      if (list != nullptr) list->FixItemMappingsDueToDelete(index);
    for (NamedPaperItem* other : m_scratch) {
      std::uint32_t const at = ItemIndexOf(other->GetFeatureIdWithContext());
      if (at > index) other->SetFeatureIdWithContext(EntryPath(true, at - 1));
    }
    m_refresh = true;
    NotifyNamedPaperChanges();
  } catch (...) {
    // Dropping never fails; an entry that cannot be removed stays unnamed in the settings.
  }
}

void NamedPaperServices::AddNamedPaper(std::unique_ptr<NamedPaperItem> item) {
  if (!item) return;
  if (!m_userList) return;  // the item is dropped, and a scratch paper's entry with it
  RegistrationSuspension const pause = PausePaperReferences();
  KeepScratchEntry(*item);
  m_userList->AddNamedPaper(*item);
  m_userChanged = true;
  m_refresh = true;
  NotifyNamedPaperChanges();
}

void NamedPaperServices::EditAndCreateNamedPaper(SelectedNamedPaperItems const& selection, ValueId const& name,
                                                 std::unique_ptr<NamedPaperItem> item) {
  if (!item || !m_userList) return;
  RegistrationSuspension const pause = PausePaperReferences();
  // Only an edit that takes the item keeps its entry; any other drops it with the item.
  if (selection.GetNumberSelected() == 1 && m_userList->ContainsItem(&selection.GetFirstSelectedItem())) {
    KeepScratchEntry(*item);
    // The removed entry shifts the scratch papers above it as it shifts the list's items.
    std::uint32_t const removed = ItemIndexOf(selection.GetFirstSelectedItem().GetFeatureIdWithContext());
    for (NamedPaperItem* other : m_scratch) {
      std::uint32_t const at = ItemIndexOf(other->GetFeatureIdWithContext());
      if (at > removed) other->SetFeatureIdWithContext(EntryPath(true, at - 1));
    }
  }
  m_userList->EditAndCreateNamedPaper(selection, name, std::move(item));
  m_userChanged = true;
  m_refresh = true;
  NotifyNamedPaperChanges();
}

void NamedPaperServices::DeleteItem(NamedPaperItem* item) {
  SelectedNamedPaperItems selection;
  selection.AddSelectedItem(item);
  DeleteItems(selection);
}

void NamedPaperServices::DeleteItems(SelectedNamedPaperItems const& selection) {
  if (!m_userList) return;
  RegistrationSuspension const pause = PausePaperReferences();
  bool deleted = false;
  for (NamedPaperItem* item : selection.GetItems()) {
    if (!m_userList->ContainsItem(item)) continue;
    std::uint32_t const removed = ItemIndexOf(item->GetFeatureIdWithContext());
    m_userList->DeleteItem(item);
    for (NamedPaperItem* other : m_scratch) {
      std::uint32_t const at = ItemIndexOf(other->GetFeatureIdWithContext());
      if (at > removed) other->SetFeatureIdWithContext(EntryPath(true, at - 1));
    }
    deleted = true;
  }
  if (!deleted) return;
  m_refresh = true;
  m_userChanged = true;
  NotifyNamedPaperChanges();
}

void NamedPaperServices::DeleteAllItems() {
  RegistrationSuspension const pause = PausePaperReferences();
  GetOrCreateNamedPaperItemList().DeleteAllItems();
  m_refresh = true;
  m_userChanged = true;
  NotifyNamedPaperChanges();
}

void NamedPaperServices::CopyPrinterPapersToUserList(SelectedNamedPaperItems const& selection) {
  {
    std::unique_ptr<TransactionRef> transaction = Services().GetOpenTransactionRef();
    MassSetScope mass(Services());
    unsigned int const count = GetSettings().GetListValueCount(ListPath(true));
    std::uint32_t k = 0;
    for (NamedPaperItem* paper : selection.GetItems())
      GetSettings().CopySettingValue(paper->GetFeatureIdWithContext(), EntryPath(true, count + k++));
    m_userChanged = true;
    mass.End();
    transaction->Close(true);
  }
  BuildUserListBesidePrinterList();
}

void NamedPaperServices::InitializeNewEditNamedPaper(NamedPaperItem const* paper) {
  MassSetScope mass(Services());
  if (paper != nullptr)
    CopyNamedPaperSettings(paper->GetFeatureIdWithContext(), PathOf(kNewEditCol));
  else
    Services().GetListOfFeatures(PathOf(kNewEditCol)).RestoreToDefaultValue();
  Services().GetListOfFeatures(PathOf(kNewEditCol)).SetIsSpecified(true);
  mass.End();
}

void NamedPaperServices::SaveNewEditNamedPaper(NamedPaperItem const* paper) {
  if (paper != nullptr) {
    CopyNamedPaperSettings(PathOf(kNewEditCol), paper->GetFeatureIdWithContext());
  } else if (m_userList) {
    // A new entry after every entry of the settings list, so that no other entry (a scratch
    // paper's among them) is written over.
    FeatureIdWithContext const entry = EntryPath(true, GetSettings().GetListValueCount(ListPath(true)));
    CopyNamedPaperSettings(PathOf(kNewEditCol), entry);
    NamedPaperItem const made(GetSettings(), entry);
    m_userList->AddNamedPaper(made);
  }
  Services().GetListOfFeatures(PathOf(kNewEditCol)).SetIsSpecified(false);
  NotifyNamedPaperChanges();
  m_userChanged = true;
}

void NamedPaperServices::UseInJob(NamedPaperItem const& paper, FeatureIdWithContext const& target) {
  std::unique_ptr<TransactionRef> transaction = Services().GetOpenTransactionRef();
  CopyNamedPaperSettings(paper.GetFeatureIdWithContext(), target);
  NotifyNamedPaperChanges();
  transaction->Close(true);
}

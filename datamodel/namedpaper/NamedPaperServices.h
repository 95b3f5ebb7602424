// NamedPaperServices: the single owner of a data model's named papers: the printer's and the
// user's paper lists and which is current, the stock files imported once and the user's written
// back on OK, Cancel and Apply, the refresh from the device, the editor's operations, copying a
// paper into settings, the papers' capabilities, the device check and the used-in-job marks.
#pragma once

#include <memory>
#include <set>

#include "CXString.h"
#include "FeatureIdWithContext.h"
#include "FeatureRefComponents.h"
#include "IObserver.h"
#include "RegistrationSuspension.h"
#include "NamedPaperItem.h"
#include "VcdlTranslator.h"

class FeatureServices;
class ListOfFeaturesRef;
class NamedPaperItemList;
class OptionCapability;
class SelectedNamedPaperItems;
class Settings;

class NamedPaperServices : public IObserver, private NamedPaperScratchOwner {
 public:
  /// Takes both translators; registers for the changes and events it follows and declares the
  /// papers' capabilities when "media" is supported.
  NamedPaperServices(FeatureRefComponents const& components, std::unique_ptr<VcdlTranslator> printerStocks,
                     std::unique_ptr<VcdlTranslator> userStocks);
  NamedPaperServices(NamedPaperServices const&) = delete;
  NamedPaperServices& operator=(NamedPaperServices const&) = delete;
  ~NamedPaperServices() override;

  void ProcessNotification(INotification const& notification, unsigned int priority) override;
  void Dump(bool) const override {}

  /// The current list, the stock files imported first and the list rebuilt when due.
  NamedPaperItemList& GetNamedPaperItemList();
  /// The user paper whose name is `name` (the same value), or null.
  NamedPaperItem* FindUserDefinedPaper(ValueId const& name);
  /// A reference onto the paper's entry.
  ListOfFeaturesRef GetNamedPaperFeatureRef(NamedPaperItem const& item);
  /// Whether the printer stock file was missing at import.
  bool DeviceNeedsToBeQueried() const { return m_deviceQuery; }
  /// Copies the paper onto `target` (a job, a cover, an insert).
  void UseInJob(NamedPaperItem const& paper, FeatureIdWithContext const& target);
  /// Fills the editor's scratch collection from `paper`, or with its defaults for null.
  void InitializeNewEditNamedPaper(NamedPaperItem const* paper);
  /// Copies the editor's scratch collection onto `paper`, or onto a new user paper for null.
  void SaveNewEditNamedPaper(NamedPaperItem const* paper);
  void CopyPrinterPapersToUserList(SelectedNamedPaperItems const& selection);
  /// A scratch paper in a new user entry (a copy of the first selected paper, or empty), named
  /// "unspecified". Its entry goes again when the item is dropped without being added or used
  /// for an edit.
  std::unique_ptr<NamedPaperItem> CreateTemporaryNamedPaperItem(SelectedNamedPaperItems const& selection);
  void AddNamedPaper(std::unique_ptr<NamedPaperItem> item);
  void EditAndCreateNamedPaper(SelectedNamedPaperItems const& selection, ValueId const& name,
                               std::unique_ptr<NamedPaperItem> item);
  void DeleteItem(NamedPaperItem* item);
  void DeleteItems(SelectedNamedPaperItems const& selection);
  void DeleteAllItems();

  void ReinitializeFromSettings();
  /// The settings already hold what the stock files brought, and the user's changes since (a
  /// model restored from a saved state of a session that had loaded its papers): the files are
  /// not read again, so unsaved changes stay. Nothing happens before "media" is supported or
  /// once the files were read.
  void KeepPapersOfSettings();
  /// Has the device interface fetch the device's stock library into the printer file, then
  /// imports it.
  void RefreshPrinterPapers();
  /// Writes the user stock file when the user's papers changed since the last write.
  void ExportUserPaperChanges();
  void UpdateFlagForNamedPapersCurrentlyUsedInJob();

  /// The stock files' paths, built on the first import (empty without a profile or address).
  CXString const& GetUserStockPath() const { return m_userStockPath; }
  /// Why the user stock file could not be read when the papers were loaded; empty when it was
  /// read or there was none.
  CXString const& GetUserStockFault() const { return m_userStockFault; }
  /// The same for the printer stock file, at the import or the last refresh.
  CXString const& GetPrinterStockFault() const { return m_printerStockFault; }
  CXString const& GetPrinterStockPath() const { return m_printerStockPath; }
  bool IsActiveListUser() const { return m_activeIsUser; }

 private:
  void CopyNamedPaperSettings(FeatureIdWithContext const& source, FeatureIdWithContext const& destination);
  void UpdateNamedPaperCapabilities();
  void ValidateUserPapersAgainstCurrentDevice();
  void ValidateUserPaperOptionFeature(NamedPaperItem& paper, FeatureIdWithContext const& path,
                                      OptionCapability const* capability);
  void ValidateNamedPapersImported();
  void InitializeNamedPaperVcdlPaths();
  NamedPaperItemList& GetOrCreateNamedPaperItemList();
  void RegisterForChangeNotifications();
  void UnregisterForChangeNotifications();
  void NotifyNamedPaperChanges();
  /// Revokes the paper-reference registration for a scope and renews it at its end.
  RegistrationSuspension PausePaperReferences();
  Settings& GetSettings() { return m_components.GetSettings(); }
  FeatureServices& Services();
  /// Imports a stock file with the current settings' notifications off.
  void ImportStockFile(VcdlTranslator& translator, CXString const& path, WCHAR const* context, LONG event);
  /// ImportStockFile, answering why the file could not be read instead of failing; empty when it was.
  CXString ImportStockFileNotingFault(VcdlTranslator& translator, CXString const& path, WCHAR const* context,
                                      LONG event);
  /// Builds the user list while the printer list stays current.
  void BuildUserListBesidePrinterList();
  /// The item no longer drops its entry: it was saved into the list.
  void KeepScratchEntry(NamedPaperItem& item);
  void DropScratchEntry(NamedPaperItem& item) noexcept override;

  FeatureRefComponents m_components;
  std::unique_ptr<VcdlTranslator> m_printerStocks;
  std::unique_ptr<VcdlTranslator> m_userStocks;
  std::unique_ptr<NamedPaperItemList> m_printerList;
  std::unique_ptr<NamedPaperItemList> m_userList;
  CXString m_printerStockPath;
  CXString m_userStockPath;
  CXString m_userStockFault;
  CXString m_printerStockFault;
  bool m_activeIsUser = false;
  NamedPaperItemList* m_current = nullptr;
  bool m_mediaSupported = false;
  bool m_userChanged = false;
  bool m_imported = false;
  bool m_refresh = true;
  bool m_deviceQuery = false;
  bool m_registered = false;
  std::set<NamedPaperItem*> m_scratch;
};

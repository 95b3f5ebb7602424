// DeviceStatus: the background helper that keeps the device's status in the data model: whether
// it answers, its alerts, its colorant levels, its input trays with their media and the free space
// for saved jobs. Subclasses fetch the status (over SNMP or the maker's status web service).
#pragma once

#include <cstdint>
#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "DataModelIds.h"
#include "DataSource.h"
#include "ThreadedBidi.h"

class SourceDataIntegratorInterfaces;

class DeviceStatus : public DataSource, public ThreadedBidi {
 public:
  /// One alert of the device.
  struct _AlertInfo {
    DataModelIds::tagValueEnum alertValue = DataModelIds::tagValueEnum(5001);  ///< its severity value
    CXString detailedText;
    CXString uri;
  };

  /// One input tray and the media loaded in it.
  struct _TrayState {
    CXString name;  ///< the device's media-type text (empty for "Unknown")
    DataModelIds::tagValueEnum trayId = DataModelIds::tagValueEnum(5001);
    std::int32_t status = 5001;     ///< a tray-status value
    std::int32_t mediaSize = 6430;  ///< na-letter; 5001 when the dimensions are unknown
    std::int32_t mediaType = 5001;
    std::int32_t color = 5001;
    std::int32_t xDimension = 0;  ///< across the feed, in the device's unit
    std::int32_t yDimension = 0;  ///< along the feed
    std::int32_t unitFlag = 0;    ///< 1: ten-thousandths of an inch; 0: micrometres
    std::int32_t level = 0;
    std::int32_t weight = 0;  ///< media-weight-metric; 0: not known

    friend bool operator==(_TrayState const&, _TrayState const&) = default;
  };

  /// The device's directory-server (LDAP) settings for the LAN-fax phonebook.
  struct _LDAPServerData {
    std::int32_t lanFaxMemory = 0;
    std::int32_t primaryPort = 0;
    std::int32_t backupPort = 0;
    std::int32_t serverFlags = 0;  ///< 1 primary address, 2 backup address, 4 primary host, 8 backup host
    std::int32_t serverKind = 0;   ///< 0 ads, 1 netscape, 2 domino, 3 netware/nds, 4 exchange, 5 other
    CXString loginNameAttribute;
    CXString nameAttribute;
    CXString emailAttribute;
    CXString phoneAttribute;
    CXString addressAttribute;
    CXString officeAttribute;
    CXString cityAttribute;
    CXString stateAttribute;
    CXString postalCodeAttribute;
    CXString countryAttribute;
    CXString faxNumberAttribute;
    CXString primaryHost;
    CXString backupHost;
    CXString primaryAddress;
    CXString backupAddress;
    CXString searchRoot;
  };

  /// The severities of alert-severity-level.
  static constexpr std::int32_t kCritical = 9940, kWarning = 9941, kInfo = 9942;
  /// The colorant values, by the order of the levels (black, yellow, cyan, magenta).
  static constexpr std::int32_t kBlack = 9960, kYellow = 9975, kCyan = 9966, kMagenta = 9968;
  /// The controller families.
  static constexpr int kPendra = 8430, kCavrel = 8431, kMorvane = 8432, kOlvarin = 8433, kSorvik = 8434;

  /// The owner's argument is kept for the subclasses (bit 1: read alerts, levels and trays).
  explicit DeviceStatus(std::uint64_t ownerArgument);
  ~DeviceStatus() override;

  // ---- Data source ----
  /// Keeps the integrator: the status document is imported through it.
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  /// Does nothing: the status reaches the model through the helper's event.
  void UpdateCurrentSettings(FeatureServices& services) override;
  void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) override;

  // ---- Bidi ----
  /// Answers true: the helper never downloads in Initialize and always starts its worker.
  bool ProceedWithBidi() override;

  /// One download of the status (download thread); false when the device did not answer.
  virtual bool Update() = 0;
  /// Fills the directory-server record once; false when the device has none to give.
  virtual bool GetLDAPServerData() = 0;

  /// The first tray whose tray id is `trayId`, or null (model's thread, under the lock).
  _TrayState const* GetTrayById(DataModelIds::tagValueEnum trayId) const;

  // Copies of the records, taken under the helper's lock (any thread).
  std::vector<_AlertInfo> GetAlerts();
  /// Black, yellow, cyan, magenta; -1 unknown.
  std::vector<std::int32_t> GetColorantLevels();
  std::vector<_TrayState> GetTrays();
  DataModelIds::tagValueEnum GetSavedJobDiskValue();
  _LDAPServerData GetLDAPServerRecord();
  bool IsDirectoryDataFetched();
  /// Whether the last update succeeded (the device answered).
  bool GetUpdateSucceeded();

 protected:
  HANDLE RunDownloadThread() override;
  bool UpdateDataModelWithBidiInfo() override;
  bool UpdateDataModelWithCachedBidiInfo() override { return false; }
  bool ProvideCacheDataBytes(ByteBuffer&) override { return false; }
  bool UnpackCachedDataBytes(ByteBuffer&) override { return false; }

  // What the readings ask of the product data; tests and the host's command give their own.
  virtual CXString GetProductInfo(CXString const& key);
  virtual int GetProductControllerFamily();
  virtual CXString GetProductUniqueId();
  virtual double GetProductPlatformVersion();

  std::uint64_t GetOwnerArgument() const { return m_ownerArgument; }

  // The records; the download thread writes them under m_criticalResource, the model's thread
  // reads them under it.
  std::vector<_AlertInfo> m_alerts;
  DataModelIds::tagValueEnum m_savedJobDiskValue = DataModelIds::tagValueEnum(5001);
  std::int32_t m_alertRowKind = 0;  ///< the kind (0, 1, 2) of the alert row being read
  std::int32_t m_black = -1, m_yellow = -1, m_cyan = -1, m_magenta = -1;
  std::vector<_TrayState> m_trays;
  _LDAPServerData m_ldap;
  bool m_directoryDataFetched = false;
  std::int32_t m_statusFamily = 5001;
  bool m_updatePending = true;
  bool m_updateSucceeded = false;
  ByteBuffer m_statusDocument;
  std::int32_t m_languageIndex = -1;  ///< the device's language index for alert texts; -1 not known

 private:
  /// Writes the records into the data model (step 4 of the update): one mass change.
  void WriteRecords(FeatureServices& services);
  void WriteTrays(FeatureServices& services);

  std::uint64_t m_ownerArgument;
  SourceDataIntegratorInterfaces* m_pSourceIntegrator = nullptr;
};

// DeviceDiscovery: finding printers on USB, by SNMP broadcast, by an address sweep, on the
// networks behind the standard TCP/IP ports, and by walk-up datagrams, each search on its own
// thread, every device reported once through a callback.
#pragma once

#include <vector>

#include "CXString.h"
#include "CriticalResource.h"
#include "ModelsToDiscover.h"
#include "NetworkInterfaces.h"
#include "PrintingDevice.h"
#include "tlmwin/types.h"

class CSimpleSNMP;

class DeviceDiscovery {
 public:
  enum DiscoveryCallbackType { DEVICE_FOUND = 0, DISCOVERY_COMPLETE = 1, WALKUP_REQUEST = 2 };
  /// Receives a heap copy of the device (given back with ReleaseObject), null for the completion.
  using Callback = void (*)(DiscoveryCallbackType type, PrintingDevice* device, void* userData);

  DeviceDiscovery();
  /// Stops every search and waits for its thread.
  virtual ~DeviceDiscovery();
  DeviceDiscovery(DeviceDiscovery const&) = delete;
  DeviceDiscovery& operator=(DeviceDiscovery const&) = delete;

  void Initialize(void* userData, Callback callback, std::vector<PrintingDevice::DiscoveryTypes> types,
                  ModelsToDiscover models, CXString const& community, PrintingDevice::PDLs wantedPdl);
  /// Starts one thread per discovery type (USB, broadcast, sweep).
  void DiscoverLocalDevices();
  /// Sweeps the networks of the devices behind the standard TCP/IP ports; false when none was found.
  bool ExtendSearchAutomatically();
  /// Sweeps the one network of `address` and `subnetMask`.
  void ExtendSearchToNetwork(CXString subnetMask, CXString address);
  void StartListeningForWalkup();
  /// Ends the walk-up listener and silences every notification from then on.
  void StopListeningForWalkup();
  /// Stops every search and silences every notification; cannot be undone.
  void ShutDown();
  static void ReleaseObject(PrintingDevice* device);

 private:
  enum ThreadKind { THREAD_USB, THREAD_BROADCAST, THREAD_SWEEP, THREAD_WALKUP };
  struct ThreadRecord {
    DeviceDiscovery* owner;
    std::vector<_NetworkAttributes> networks;
    HANDLE handle;
    ThreadKind kind;
  };
  struct SweepSlot;

  static DWORD WINAPI ThreadProc(LPVOID record);
  void StartThread(ThreadKind kind, std::vector<_NetworkAttributes> networks);
  void DiscoverUsb(std::vector<_NetworkAttributes> const& networks);
  void DiscoverSNMPBroadcast(std::vector<_NetworkAttributes> const& networks);
  void DiscoverUsingNetworkSweep(std::vector<_NetworkAttributes> const& networks);
  /// One network of the sweep; false when the stop event ended it.
  bool SweepNetwork(_NetworkAttributes const& network);
  /// Reads the datagrams waiting on `slot`'s socket; true once one is the answer of its device.
  static bool TakeSweepAnswer(SweepSlot& slot, CSimpleSNMP& parser);
  void ListenForWalkup();
  void DiscoverThumbDriveContent();
  bool ValidateNetworkPrinter(PrintingDevice& device);
  void ReconcileDiscoveredPrinters(std::vector<PrintingDevice>& devices);
  /// Reconciles, validates and reports; false when the stop event ended it.
  bool ReportNetworkDevices(std::vector<PrintingDevice>& devices);
  void SendNotificationsToCallback(PrintingDevice const& device, DiscoveryCallbackType type);
  void SendCompletionNotification(HANDLE thread);
  bool Stopped() const;
  bool Silenced() const;
  /// The community to send: the given one, else "public".
  std::vector<char> Community() const;

  CXString m_Community;
  ModelsToDiscover m_Models;
  std::vector<PrintingDevice::DiscoveryTypes> m_DiscoveryTypes;
  PrintingDevice::PDLs m_WantedPDL;
  std::vector<PrintingDevice> m_KnownDevices;
  Callback m_Callback;
  HANDLE m_hStopEvent;
  HANDLE m_hWalkupStopEvent;
  void* m_pUserData;
  std::vector<ThreadRecord*> m_Threads;
  mutable CriticalResource m_Resource;  ///< guards the settings of Initialize, which threads read
  int m_RunningSearches;
  bool m_CompletionSent;
};

// CWSDFunctionDiscovery: the network address of a printer on a Web Services for Devices port,
// found through Function Discovery from the device id that the port reports.
#pragma once

#include <atomic>

#include "CXString.h"
#include "tlmwin/functiondiscovery.h"

/// The notification sink of a query; its callbacks do nothing.
class CFunctionDiscoveryNotificationWrapper : public IFunctionDiscoveryNotification {
 public:
  HRESULT STDMETHODCALLTYPE OnUpdate(int, ULONGLONG, IUnknown*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnError(HRESULT, ULONGLONG, const WCHAR*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnEvent(DWORD, ULONGLONG, const WCHAR*) override { return S_OK; }

 protected:
  virtual ~CFunctionDiscoveryNotificationWrapper() = default;
};

/// Made for one lookup with a count of 1 (on the caller's stack or the heap); COM joined by the
/// lookup is left by the destructor or the final Release.
class CWSDFunctionDiscovery : public CFunctionDiscoveryNotificationWrapper {
 public:
  CWSDFunctionDiscovery() = default;
  ~CWSDFunctionDiscovery() override;
  CWSDFunctionDiscovery(CWSDFunctionDiscovery const&) = delete;
  CWSDFunctionDiscovery& operator=(CWSDFunctionDiscovery const&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  /// The device's IP address or host name for `deviceId`; false when none can be had.
  bool GetIPOrHostName(CXString const& deviceId, CXString& address);
  /// Queries the plug-and-play device of `deviceId` and reads its address.
  bool FindDeviceAddress(CXString const& deviceId, CXString& address);
  /// The host part of a service address ("http://host:port/path"); empty when it has none.
  static CXString GetHostFromXAddr(CXString const& serviceAddress);

 private:
  void ReleaseDiscovery();

  std::atomic<LONG> m_refCount{1};
  IFunctionDiscovery* m_discovery = nullptr;
  bool m_comInitialized = false;
};

// DeviceDiscovery: the searches (USB, broadcast, sweep, walk-up) on their threads, the
// reconciling of what they find, and the notifications to the caller's callback.
#include "DeviceDiscovery.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "CIPAddress.h"
#include "CSNMPMediator.h"
#include "CSNMPWrapper.h"
#include "CSimpleSNMP.h"
#include "CXSocket.h"
#include "TCPMonPort.h"
#include "USBDiscovery.h"
#include "WalkupDatagram.h"
#include "tlmwin/files.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/security.h"
#include "tlmwin/spooler.h"
#include "tlmwin/winsock.h"
#include "tlmwin/winsockoverlapped.h"

namespace {

constexpr char kSysObjectIdA[] = "1.3.6.1.2.1.1.2.0";
constexpr WCHAR kSysObjectId[] = u"1.3.6.1.2.1.1.2.0";
constexpr USHORT kSnmpPort = 161;
constexpr USHORT kWalkupPort = 1204;
constexpr int kBatchSize = 128;
constexpr DWORD kBatchAnswerMs = 1500;
// The longest single wait on a batch's sockets: the stop event is looked at between waits.
constexpr DWORD kStopCheckMs = 50;
constexpr int kReceiveBufferSize = 100;
constexpr long kBroadcastWaitSeconds = 2;
constexpr int kBroadcastPasses = 3;
constexpr long kWalkupWaitMicroseconds = 100;
constexpr DWORD kThreadPollMs = 20;
constexpr DWORD kUserNameRoom = 514;
constexpr WCHAR kWalkupDefaultUser[] = u"WalkupInstall";
constexpr WCHAR kTcpMonitorDll[] = u"TCPMON.DLL";
constexpr WCHAR kTcpMonitorName[] = u"Standard TCP/IP Port";
constexpr WCHAR const* kThumbDriveFiles[] = {u"F:\\talmo_discovery_data.txt", u"E:\\talmo_discovery_data.txt"};

// A dotted text of an IPv4 number in host byte order.
CXString DottedOf(ULONG host) {
  CXString text;
  text.Format(u"%d.%d.%d.%d", static_cast<int>(host >> 24 & 0xFF), static_cast<int>(host >> 16 & 0xFF),
              static_cast<int>(host >> 8 & 0xFF), static_cast<int>(host & 0xFF));
  return text;
}

// The next address of the sweep: the last octet counts 1 to 255, then the octet before it
// increases, so addresses ending in 0 are never probed.
ULONG NextSweepAddress(ULONG host) { return (host & 0xFF) == 0xFF ? host + 2 : host + 1; }

bool IsSignalled(HANDLE event) { return event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

/// A community's bytes, wiped when they go: the community is a secret.
struct SecretText {
  std::vector<char> bytes;
  ~SecretText() {
    volatile char* p = bytes.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) p[i] = 0;
  }
  char const* data() const { return bytes.data(); }
};

// A read set with room for every socket of a batch, laid out as Winsock's set (a program that
// defines a larger FD_SETSIZE passes the same).
struct BatchReadSet {
  UINT fd_count = 0;
  SOCKET fd_array[kBatchSize] = {};
};

}  // namespace

/// One request in flight of a sweep batch; owns its socket and event.
struct DeviceDiscovery::SweepSlot {
  SOCKET socket = INVALID_SOCKET;
  WSAOVERLAPPED overlapped{};
  WSABUF buffer{kReceiveBufferSize, nullptr};
  char data[kReceiveBufferSize] = {};
  bool active = false;
  SOCKADDR_IN destination{};
  SOCKADDR_IN sender{};
  int senderLength = sizeof(SOCKADDR_IN);
  std::int32_t requestId = 0;

  SweepSlot() { buffer.buf = data; }
  ~SweepSlot() {
    if (socket != INVALID_SOCKET) closesocket(socket);
    if (overlapped.hEvent) WSACloseEvent(overlapped.hEvent);
  }
  SweepSlot(SweepSlot const&) = delete;
  SweepSlot& operator=(SweepSlot const&) = delete;
};

DeviceDiscovery::DeviceDiscovery()
    : m_WantedPDL(PrintingDevice::PDL_ANY),
      m_Callback(nullptr),
      m_hStopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_hWalkupStopEvent(nullptr),
      m_pUserData(nullptr),
      m_Resource(u"DeviceDiscovery"),
      m_RunningSearches(0),
      m_CompletionSent(false) {}

DeviceDiscovery::~DeviceDiscovery() {
  if (m_hStopEvent) SetEvent(m_hStopEvent);
  if (m_hWalkupStopEvent) SetEvent(m_hWalkupStopEvent);
  for (ThreadRecord* record : m_Threads) {
    DWORD code = STILL_ACTIVE;
    while (GetExitCodeThread(record->handle, &code) && code == STILL_ACTIVE) Sleep(kThreadPollMs);
    CloseHandle(record->handle);
    delete record;
  }
  if (m_hStopEvent) CloseHandle(m_hStopEvent);
  if (m_hWalkupStopEvent) CloseHandle(m_hWalkupStopEvent);
}

void DeviceDiscovery::Initialize(void* userData, Callback callback, std::vector<PrintingDevice::DiscoveryTypes> types,
                                 ModelsToDiscover models, CXString const& community, PrintingDevice::PDLs wantedPdl) {
  OwnedCriticalResource hold(m_Resource, __FILE__, __LINE__);
  m_pUserData = userData;
  m_Callback = callback;
  m_DiscoveryTypes = std::move(types);
  m_Models = std::move(models);
  m_Community = community;
  m_WantedPDL = wantedPdl;
}

void DeviceDiscovery::ReleaseObject(PrintingDevice* device) { delete device; }

bool DeviceDiscovery::Stopped() const { return IsSignalled(m_hStopEvent); }

bool DeviceDiscovery::Silenced() const { return Stopped() || IsSignalled(m_hWalkupStopEvent); }

std::vector<char> DeviceDiscovery::Community() const {
  CXString community;
  {
    // A later Initialize may change the settings while the searches run.
    OwnedCriticalResource hold(m_Resource, __FILE__, __LINE__);
    community = m_Community;
  }
  if (community.IsEmpty()) return {'p', 'u', 'b', 'l', 'i', 'c', '\0'};
  return community.GetAsMultiByte();
}

DWORD WINAPI DeviceDiscovery::ThreadProc(LPVOID parameter) {
  auto* record = static_cast<ThreadRecord*>(parameter);
  DeviceDiscovery& self = *record->owner;
  switch (record->kind) {
    case THREAD_USB: self.DiscoverUsb(record->networks); break;
    case THREAD_BROADCAST: self.DiscoverSNMPBroadcast(record->networks); break;
    case THREAD_SWEEP: self.DiscoverUsingNetworkSweep(record->networks); break;
    case THREAD_WALKUP: self.ListenForWalkup(); break;
  }
  if (record->kind == THREAD_WALKUP) {
    OwnedCriticalResource hold(self.m_Resource, __FILE__, __LINE__);
    --self.m_RunningSearches;
  } else {
    self.SendCompletionNotification(record->handle);
  }
  return 0;
}

void DeviceDiscovery::StartThread(ThreadKind kind, std::vector<_NetworkAttributes> networks) {
  auto* record = new ThreadRecord{this, std::move(networks), nullptr, kind};
  {
    OwnedCriticalResource hold(m_Resource, __FILE__, __LINE__);
    ++m_RunningSearches;
  }
  // Started suspended, so the record holds its handle before the thread can look at it.
  record->handle = CreateThread(nullptr, 0, ThreadProc, record, CREATE_SUSPENDED, nullptr);
  if (!record->handle) {
    OwnedCriticalResource hold(m_Resource, __FILE__, __LINE__);
    --m_RunningSearches;
    delete record;
    return;
  }
  m_Threads.push_back(record);
  ResumeThread(record->handle);
}

void DeviceDiscovery::DiscoverLocalDevices() {
  for (auto type : m_DiscoveryTypes) {
    if (type == PrintingDevice::DISCOVERY_USB)
      StartThread(THREAD_USB, {});
    else if (type == PrintingDevice::DISCOVERY_SNMP_BROADCAST)
      StartThread(THREAD_BROADCAST, NetworkInterfaces::GetInterfaces());
    else if (type == PrintingDevice::DISCOVERY_NETWORK_SWEEP)
      StartThread(THREAD_SWEEP, NetworkInterfaces::GetInterfaces());
  }
}

void DeviceDiscovery::ExtendSearchToNetwork(CXString subnetMask, CXString address) {
  for (auto type : m_DiscoveryTypes)
    if (type == PrintingDevice::DISCOVERY_NETWORK_SWEEP) StartThread(THREAD_SWEEP, {{address, subnetMask}});
}

bool DeviceDiscovery::ExtendSearchAutomatically() {
  DWORD needed = 0, count = 0;
  EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count);
  if (needed == 0) return false;
  std::vector<BYTE> storage(needed);
  if (!EnumPortsW(nullptr, 2, storage.data(), needed, &needed, &count)) return false;
  auto* ports = reinterpret_cast<PORT_INFO_2W*>(storage.data());
  std::vector<_NetworkAttributes> networks;
  std::set<std::u16string> broadcasts;
  for (DWORD i = 0; i < count; ++i) {
    CXString monitor(ports[i].pMonitorName ? ports[i].pMonitorName : u"");
    if (monitor.CompareNoCase(kTcpMonitorDll) != 0 && monitor.CompareNoCase(kTcpMonitorName) != 0) continue;
    TCPMonPort port;
    if (!port.OpenPort(CXString(ports[i].pPortName))) continue;
    PrintingDevice device;
    if (!device.GetIdentification(port.GetPortAddress(), true, true, false, m_Community) ||
        device.m_SubnetMask.IsEmpty())
      continue;
    CXString broadcast = CIPAddress::CreateBroadcastOrMulticast(device.m_IPAddress, device.m_SubnetMask);
    if (!broadcasts.insert(std::u16string(static_cast<WCHAR const*>(broadcast))).second) continue;
    networks.push_back({device.m_IPAddress, device.m_SubnetMask});
  }
  if (networks.empty()) return false;
  for (auto type : m_DiscoveryTypes)
    if (type == PrintingDevice::DISCOVERY_NETWORK_SWEEP) StartThread(THREAD_SWEEP, networks);
  return true;
}

void DeviceDiscovery::StartListeningForWalkup() {
  if (m_hWalkupStopEvent) CloseHandle(m_hWalkupStopEvent);
  m_hWalkupStopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  StartThread(THREAD_WALKUP, {});
}

void DeviceDiscovery::StopListeningForWalkup() {
  OwnedCriticalResource hold(m_Resource, __FILE__, __LINE__);
  if (m_hWalkupStopEvent) SetEvent(m_hWalkupStopEvent);
}

void DeviceDiscovery::ShutDown() {
  OwnedCriticalResource hold(m_Resource, __FILE__, __LINE__);
  SetEvent(m_hStopEvent);
}

void DeviceDiscovery::DiscoverUsb(std::vector<_NetworkAttributes> const&) {
  std::vector<PrintingDevice> devices;
  USBDiscovery().DiscoverDevices(devices);
  ReconcileDiscoveredPrinters(devices);
  for (auto const& device : devices) SendNotificationsToCallback(device, DEVICE_FOUND);
}

void DeviceDiscovery::DiscoverUsingNetworkSweep(std::vector<_NetworkAttributes> const& networks) {
  for (auto const& network : networks) {
    if (Stopped() || !SweepNetwork(network)) return;
  }
}

bool DeviceDiscovery::SweepNetwork(_NetworkAttributes const& network) {
  ULONG first = 0, last = 0;
  if (!CIPAddress::GetBroadcastSweepRange(network.Address, network.SubnetMask, first, last)) return true;
  SecretText community{Community()};
  CSimpleOIDList list(1);
  list.AddOID(kSysObjectId);
  CSimpleSNMP parser(&list, community.data(), community.data());
  unsigned char request[CSNMPWrapper::kMaxMessageLength];
  bool sendFailed = false;
  ULONG next = ntohl(first);
  ULONG end = ntohl(last);
  while (next <= end && !sendFailed) {
    std::vector<std::unique_ptr<SweepSlot>> batch;
    for (int i = 0; i < kBatchSize && next <= end; ++i, next = NextSweepAddress(next)) {
      auto slot = std::make_unique<SweepSlot>();
      slot->destination.sin_family = AF_INET;
      slot->destination.sin_port = htons(kSnmpPort);
      slot->destination.sin_addr.S_un.S_addr = htonl(next);
      // The request id is the address as the socket address holds it, read little-endian.
      std::uint32_t raw = slot->destination.sin_addr.S_un.S_addr;
      slot->requestId = static_cast<std::int32_t>(raw);
      slot->socket = WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_OVERLAPPED);
      slot->overlapped.hEvent = WSACreateEvent();
      if (slot->socket == INVALID_SOCKET || !slot->overlapped.hEvent) {
        sendFailed = true;
        break;
      }
      int length = CSNMPWrapper::BuildGetRequest(request, community.data(), kSysObjectIdA, slot->requestId);
      if (length <= 0) {
        sendFailed = true;
        break;
      }
      WSABUF out{static_cast<ULONG>(length), reinterpret_cast<CHAR*>(request)};
      DWORD sent = 0;
      WSAOVERLAPPED sendOverlapped{};
      sendOverlapped.hEvent = slot->overlapped.hEvent;
      if (WSASendTo(slot->socket, &out, 1, &sent, 0, reinterpret_cast<SOCKADDR*>(&slot->destination),
                    sizeof slot->destination, &sendOverlapped, nullptr) != 0 &&
          WSAGetLastError() != WSA_IO_PENDING) {
        sendFailed = true;
      }
      WSAResetEvent(slot->overlapped.hEvent);
      slot->active = !sendFailed;
      batch.push_back(std::move(slot));
      Sleep(0);
    }
    DWORD lastSend = GetTickCount();

    // The whole batch is waited on at once until every slot has its answer or the batch's time
    // has run out; nothing wakes the thread but a datagram, the end of a slice or the stop event.
    std::vector<PrintingDevice> found;
    while (!Stopped()) {
      BatchReadSet set;
      for (auto& slot : batch)
        if (slot->active) set.fd_array[set.fd_count++] = slot->socket;
      DWORD elapsed = GetTickCount() - lastSend;
      if (set.fd_count == 0 || elapsed > kBatchAnswerMs) break;
      DWORD wait = std::min<DWORD>(kBatchAnswerMs - elapsed + 1, kStopCheckMs);
      TIMEVAL timeout{static_cast<long>(wait / 1000), static_cast<long>(wait % 1000 * 1000)};
      int ready = select(0, reinterpret_cast<WINSOCK_FD_SET*>(&set), nullptr, nullptr, &timeout);
      if (ready == SOCKET_ERROR) break;
      for (UINT i = 0; i < set.fd_count; ++i) {
        auto it = std::find_if(batch.begin(), batch.end(),
                               [&](std::unique_ptr<SweepSlot> const& slot) { return slot->socket == set.fd_array[i]; });
        if (it == batch.end()) continue;
        SweepSlot& slot = **it;
        if (!TakeSweepAnswer(slot, parser)) continue;
        PrintingDevice device;
        device.m_IPAddress = DottedOf(ntohl(slot.destination.sin_addr.S_un.S_addr));
        device.m_SubnetMask = network.SubnetMask;
        device.m_SysObjectId = list.GetItem(0)->szValue;
        device.m_DiscoveryType = PrintingDevice::DISCOVERY_NETWORK_SWEEP;
        found.push_back(device);
      }
    }
    if (Stopped() || !ReportNetworkDevices(found)) return false;
  }
  return true;
}

bool DeviceDiscovery::TakeSweepAnswer(SweepSlot& slot, CSimpleSNMP& parser) {
  // Every datagram waiting is read: a stray or forged one before the answer does not hide it.
  for (;;) {
    slot.senderLength = sizeof slot.sender;
    int got = recvfrom(slot.socket, slot.data, kReceiveBufferSize, 0, reinterpret_cast<SOCKADDR*>(&slot.sender),
                       &slot.senderLength);
    if (got == SOCKET_ERROR) {
      int error = WSAGetLastError();
      if (error == WSAEWOULDBLOCK) return false;
      if (error == WSAEMSGSIZE || error == WSAECONNRESET) continue;  // longer than any answer; a refusal
      slot.active = false;
      return false;
    }
    // Only the probed device's own answer, from the port asked, to this slot's request counts.
    if (slot.sender.sin_addr.S_un.S_addr != slot.destination.sin_addr.S_un.S_addr ||
        slot.sender.sin_port != slot.destination.sin_port)
      continue;
    RecvFromInfo datagram(reinterpret_cast<unsigned char const*>(slot.data), CIPAddress(), got);
    datagram.SetData(reinterpret_cast<unsigned char const*>(slot.data), got);
    std::int32_t id = 0;
    if (parser.ParseResponse(datagram, &id) <= 0 || id != slot.requestId) continue;
    slot.active = false;
    return true;
  }
}

bool DeviceDiscovery::ReportNetworkDevices(std::vector<PrintingDevice>& devices) {
  ReconcileDiscoveredPrinters(devices);
  for (auto& device : devices) {
    if (Stopped()) return false;
    if (ValidateNetworkPrinter(device)) SendNotificationsToCallback(device, DEVICE_FOUND);
  }
  return !Stopped();
}

void DeviceDiscovery::DiscoverSNMPBroadcast(std::vector<_NetworkAttributes> const& networks) {
  SecretText community{Community()};
  for (auto const& network : networks) {
    if (Stopped()) return;
    CXString broadcast = CIPAddress::CreateBroadcastOrMulticast(network.Address, network.SubnetMask);
    if (broadcast.IsEmpty()) continue;
    std::set<std::u16string> responders;
    for (int pass = 0; pass < kBroadcastPasses && !Stopped(); ++pass) {
      CSNMPMediator mediator;
      if (mediator.Initialize(u"0.0.0.0", kSnmpPort) < 0) break;
      CSimpleOIDList list(1);
      list.AddOID(kSysObjectId);
      CSimpleSNMP request(&list, community.data(), community.data());
      if (mediator.SendRequest(broadcast, request) <= 0) break;
      TIMEVAL wait{kBroadcastWaitSeconds, 0};
      if (mediator.Socket().SelectForRead(wait) != 1) break;
      std::vector<PrintingDevice> found;
      do {
        RecvFromInfo datagram;
        if (mediator.Socket().RecvFrom(datagram) <= 0) continue;
        std::int32_t id = 0;
        if (request.ParseResponse(datagram, &id) <= 0 || id != request.RequestId()) continue;
        CXString sender = datagram.m_Address.GetAddrStr(nullptr, NI_NUMERICHOST);
        std::u16string key(static_cast<WCHAR const*>(sender));
        if (sender.IsEmpty() || sender.Compare(broadcast) == 0 || !responders.insert(key).second) continue;
        PrintingDevice device;
        device.m_IPAddress = sender;
        device.m_SubnetMask = network.SubnetMask;
        device.m_SysObjectId = list.GetItem(0)->szValue;
        device.m_DiscoveryType = PrintingDevice::DISCOVERY_SNMP_BROADCAST;
        found.push_back(device);
      } while (!Stopped() && mediator.Socket().SelectForRead(wait) == 1);
      if (!ReportNetworkDevices(found)) return;
    }
  }
}

void DeviceDiscovery::ListenForWalkup() {
  if (IsSignalled(m_hWalkupStopEvent)) return;
  CXSocket socket;
  if (!socket.Initialize(AF_INET, SOCK_DGRAM, IPPROTO_UDP) || socket.Bind(u"0.0.0.0", kWalkupPort) < 0) return;
  while (!IsSignalled(m_hWalkupStopEvent)) {
    TIMEVAL wait{0, kWalkupWaitMicroseconds};
    int ready = socket.SelectForRead(wait);
    if (ready < 0) return;
    if (ready == 0) continue;
    ULONG waiting = 0;
    if (socket.Ioctlsocket(FIONREAD, &waiting) != 0) return;
    ULONG consumed = 0;
    do {
      RecvFromInfo datagram;
      int length = socket.RecvFrom(datagram);
      if (length <= 0) break;
      consumed += static_cast<ULONG>(length);
      int type = -1;
      if (!walkup::ReadDatagram(datagram.Data(), static_cast<std::size_t>(length), type)) continue;
      PrintingDevice device;
      device.m_IPAddress = datagram.m_Address.GetAddrStr(nullptr, NI_NUMERICHOST);
      device.m_DiscoveryType = PrintingDevice::DISCOVERY_WALKUP;
      if (device.m_IPAddress.IsEmpty()) continue;
      CXString name;
      if (CIPAddress::ConvertIPAddressToDNS(device.m_IPAddress, name)) device.m_HostName = name;
      if (!ValidateNetworkPrinter(device)) continue;
      std::vector<PrintingDevice> one = {device};
      {
        OwnedCriticalResource hold(m_Resource, __FILE__, __LINE__);
        m_Models.ValidateDiscoveredPrintingDevices(one);
      }
      if (one.empty()) continue;
      if (type == walkup::kTypeLookingForComputers) {
        WCHAR user[kUserNameRoom + 1] = {};
        DWORD room = kUserNameRoom;
        CXString userName = GetUserNameW(user, &room) ? CXString(user) : CXString(kWalkupDefaultUser);
        std::vector<char> reply = walkup::Reply(userName);
        CIPAddress to(device.m_IPAddress, true);
        to.SetPortW(kWalkupPort);
        if (SOCKADDR* address = to.GetSockAddr())
          socket.SendTo(reply.data(), static_cast<int>(reply.size()), 0, address, to.GetSizeOfSockAddr());
      } else if (type == walkup::kTypeServeRequest) {
        SendNotificationsToCallback(one[0], WALKUP_REQUEST);
        return;
      }
    } while (consumed < waiting);
  }
}

void DeviceDiscovery::DiscoverThumbDriveContent() {
  while (!Stopped()) {
    Sleep(1000);
    for (WCHAR const* name : kThumbDriveFiles) {
      HANDLE file = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      if (file == INVALID_HANDLE_VALUE) continue;
      std::vector<char> text;
      char chunk[4096];
      DWORD got = 0;
      while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) text.insert(text.end(), chunk, chunk + got);
      CloseHandle(file);
      text.push_back('\0');
      std::vector<PrintingDevice> devices;
      for (auto const& part : CXString(text.data()).Tokenize(u',')) {
        PrintingDevice device;
        device.m_IPAddress = part;
        devices.push_back(device);
      }
      ReportNetworkDevices(devices);
      return;
    }
  }
}

bool DeviceDiscovery::ValidateNetworkPrinter(PrintingDevice& device) {
  CXString community;
  PrintingDevice::PDLs wanted;
  {
    OwnedCriticalResource hold(m_Resource, __FILE__, __LINE__);
    community = m_Community;
    wanted = m_WantedPDL;
  }
  if (!device.GetIdentification(false, false, true, community) || Stopped()) return false;
  if (!device.IsPrinter(community) || Stopped()) return false;
  if (wanted == PrintingDevice::PDL_ANY) return true;
  // The language is asked with the discovery's own community, as every other probe is.
  return device.SupportsPDL(wanted, community);
}

void DeviceDiscovery::ReconcileDiscoveredPrinters(std::vector<PrintingDevice>& devices) {
  OwnedCriticalResource hold(m_Resource, __FILE__, __LINE__);
  m_Models.ValidateDiscoveredPrintingDevices(devices);
  std::vector<PrintingDevice> fresh;
  for (auto const& device : devices) {
    bool known = !device.m_IPAddress.IsEmpty() &&
                 std::any_of(m_KnownDevices.begin(), m_KnownDevices.end(), [&](PrintingDevice const& k) {
                   return k.m_IPAddress.Compare(device.m_IPAddress) == 0;
                 });
    if (known) continue;
    m_KnownDevices.push_back(device);
    fresh.push_back(device);
  }
  devices.swap(fresh);
}

void DeviceDiscovery::SendNotificationsToCallback(PrintingDevice const& device, DiscoveryCallbackType type) {
  OwnedCriticalResource hold(m_Resource, __FILE__, __LINE__);
  if (!m_Callback || Silenced()) return;
  m_Callback(type, new PrintingDevice(device), m_pUserData);
}

void DeviceDiscovery::SendCompletionNotification(HANDLE) {
  OwnedCriticalResource hold(m_Resource, __FILE__, __LINE__);
  --m_RunningSearches;
  if (Stopped() || !m_Callback || m_CompletionSent || m_RunningSearches > 0) return;
  m_CompletionSent = true;
  m_Callback(DISCOVERY_COMPLETE, nullptr, m_pUserData);
}

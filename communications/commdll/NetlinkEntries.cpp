// The network library's entry table for the model's background helpers (NetlinkEntries.h).
#include "NetlinkEntries.h"

#include <memory>
#include <vector>

#include "CSNMPTransaction.h"
#include "GetPrinterElementsResponse.h"
#include "PrinterStatusGroupData.h"
#include "PrintingDevice.h"
#include "TalmoWsdRequest.h"
#include "XHttp.h"

struct NetlinkSnmpSession {
  explicit NetlinkSnmpSession(HANDLE stopEvent) : transaction(stopEvent) {}
  CSNMPTransaction transaction;
};

namespace {

constexpr int kPrinterStatusGroup = 2;

bool GetPrinterStatus(CXString const& host, HANDLE stopEvent, DWORD timeLimit, NetlinkPrinterStatus& status) {
  std::unique_ptr<GetPrinterElementsResponse> response =
      TalmoWsdRequest::GetPrinterElements(host, std::vector<int>{kPrinterStatusGroup}, stopEvent, timeLimit);
  if (!response || !response->GetPrinterStatusGroupData()) return false;
  PrinterStatusGroupData const& group = *response->GetPrinterStatusGroupData();
  status.currentTime = group.GetPrinterCurrentTime();
  status.counterPresent = group.CbrChangeCounterPresent();
  status.changeCounter = group.GetCbrChangeCounter();
  return true;
}

bool DownloadHttpContent(CXString const& host, CXString const& path, HANDLE stopEvent, DWORD timeLimit,
                         ByteBuffer& buffer) {
  XHttp http(stopEvent, timeLimit, nullptr);
  return http.DownloadHttpContent(host, path, buffer, true, nullptr, nullptr);
}

bool GetIdentification(CXString const& address, CXString const& community, CXString& sysObjectId, CXString& model) {
  PrintingDevice device;
  if (!device.GetIdentification(address, true, false, true, community)) return false;
  sysObjectId = device.m_SysObjectId;
  model = device.m_Model;
  return true;
}

NetlinkSnmpSession* OpenSnmpSession(HANDLE stopEvent, char const* community) {
  try {
    auto session = std::make_unique<NetlinkSnmpSession>(stopEvent);
    if (community && *community) session->transaction.initialize(community, community);
    return session.release();
  } catch (...) {
    return nullptr;
  }
}

int SnmpGet(NetlinkSnmpSession* session, CXString const& address, SimpleOID* records, std::uint32_t count) {
  if (!session || !records || count == 0) return 0;
  return session->transaction.ExecuteMultOID(address, MultiSimpleObject{records, count});
}

int SnmpGetNext(NetlinkSnmpSession* session, CXString const& address, CXString const& start, SimpleOID* record) {
  if (!session || !record) return 0;
  return session->transaction.ExecuteGetNextOID(address, start, record);
}

void CloseSnmpSession(NetlinkSnmpSession* session) { delete session; }

constexpr NetlinkEntries kEntries{&GetPrinterStatus, &DownloadHttpContent, &GetIdentification,
                                  &OpenSnmpSession,  &SnmpGet,            &SnmpGetNext,
                                  &CloseSnmpSession};

}  // namespace

extern "C" __attribute__((visibility("default"))) NetlinkEntries const* TlmNetlinkEntries() { return &kEntries; }

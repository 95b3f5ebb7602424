// The network library's entry table for the model's background helpers (NetlinkEntries.h).
#include "NetlinkEntries.h"

#include <new>
#include <vector>

#include "GetPrinterElementsResponse.h"
#include "CSNMPTransaction.h"
#include "PrinterStatusGroupData.h"
#include "PrintingDevice.h"
#include "TalmoWsdRequest.h"
#include "XHttp.h"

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
                         ByteBuffer& buffer, HttpDownloadFailure* failure) {
  XHttp http(stopEvent, timeLimit, nullptr);
  bool const downloaded = http.DownloadHttpContent(host, path, buffer, true, nullptr, nullptr);
  if (failure) *failure = http.LastFailure();
  return downloaded;
}

bool DownloadHttpContentAs(CXString const& host, CXString const& path, HANDLE stopEvent, DWORD timeLimit,
                           CXString const& user, CXString const& password, ByteBuffer& buffer) {
  XHttp http(stopEvent, timeLimit, nullptr);
  return http.DownloadHttpContent(host, path, buffer, true, user, password);
}

bool GetIdentification(CXString const& address, CXString const& community, CXString& sysObjectId, CXString& model,
                       CXString& mistyped) {
  PrintingDevice device;
  bool const identified = device.GetIdentification(address, true, false, true, community);
  mistyped = device.m_MistypedObject;
  if (!identified) return false;
  sysObjectId = device.m_SysObjectId;
  model = device.m_Model;
  return true;
}

}  // namespace

struct NetlinkSnmpSession {
  explicit NetlinkSnmpSession(HANDLE stopEvent) : transaction(stopEvent) {}
  CSNMPTransaction transaction;
};

namespace {

NetlinkSnmpSession* SnmpOpen(HANDLE stopEvent, char const* readCommunity, char const* writeCommunity) {
  auto* session = new (std::nothrow) NetlinkSnmpSession(stopEvent);
  if (session && readCommunity && writeCommunity) session->transaction.initialize(readCommunity, writeCommunity);
  return session;
}

void SnmpClose(NetlinkSnmpSession* session) { delete session; }

int SnmpGet(NetlinkSnmpSession* session, CXString const& address, SimpleOID* records, std::uint32_t count) {
  if (!session || !records || count == 0) return 0;
  return session->transaction.ExecuteMultOID(address, MultiSimpleObject{records, count});
}

int SnmpGetNext(NetlinkSnmpSession* session, CXString const& address, CXString const& start, SimpleOID& record) {
  if (!session) return 0;
  return session->transaction.ExecuteGetNextOID(address, start, &record);
}

int SnmpSet(NetlinkSnmpSession* session, CXString const& address, SimpleOID* records, std::uint32_t count) {
  if (!session || !records || count == 0) return 0;
  return session->transaction.ExecuteSetMultiOID(address, MultiSimpleObject{records, count});
}

bool DownloadUrl(CXString const& url, HANDLE stopEvent, DWORD timeLimit, ByteBuffer& buffer) {
  if (url.Left(7).CompareNoCase(u"http://") != 0) return false;
  XHttp http(stopEvent, timeLimit, nullptr);
  std::size_t before = buffer.size();
  http.DownloadHttpContentToByteBufferUsingFullURL(url, false, nullptr, nullptr, XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTP,
                                                   buffer);
  return buffer.size() > before;
}

constexpr NetlinkEntries kEntries{&GetPrinterStatus, &DownloadHttpContent, &GetIdentification, &SnmpOpen,
                                  &SnmpClose,        &SnmpGet,             &SnmpGetNext,       &SnmpSet,
                                  &DownloadUrl,      &DownloadHttpContentAs};

}  // namespace

extern "C" __attribute__((visibility("default"))) NetlinkEntries const* TlmNetlinkEntries() { return &kEntries; }

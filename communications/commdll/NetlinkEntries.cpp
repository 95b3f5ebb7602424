// The network library's entry table for the model's background helpers (NetlinkEntries.h).
#include "NetlinkEntries.h"

#include <vector>

#include "GetPrinterElementsResponse.h"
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
                         ByteBuffer& buffer) {
  XHttp http(stopEvent, timeLimit, nullptr);
  return http.DownloadHttpContent(host, path, buffer, true, nullptr, nullptr);
}

bool DownloadHttpContentAs(CXString const& host, CXString const& path, HANDLE stopEvent, DWORD timeLimit,
                           CXString const& user, CXString const& password, ByteBuffer& buffer) {
  XHttp http(stopEvent, timeLimit, nullptr);
  return http.DownloadHttpContent(host, path, buffer, true, user, password);
}

bool GetIdentification(CXString const& address, CXString const& community, CXString& sysObjectId, CXString& model) {
  PrintingDevice device;
  if (!device.GetIdentification(address, true, false, true, community)) return false;
  sysObjectId = device.m_SysObjectId;
  model = device.m_Model;
  return true;
}

constexpr NetlinkEntries kEntries{&GetPrinterStatus, &DownloadHttpContent, &GetIdentification, &DownloadHttpContentAs};

}  // namespace

extern "C" __attribute__((visibility("default"))) NetlinkEntries const* TlmNetlinkEntries() { return &kEntries; }

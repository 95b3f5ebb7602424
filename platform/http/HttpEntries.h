// The entry table of libtlmplatform_http.so (the WinHTTP client over libcurl and UUIDs over
// libuuid), which the layer's WinHTTP and UUID calls forward to.
#pragma once

#include "kernel/AreaModule.h"
#include "tlmwin/rpc.h"
#include "tlmwin/winhttp.h"

namespace tlm::platform::http {

struct HttpEntries {
  decltype(&::WinHttpOpen) open;
  decltype(&::WinHttpConnect) connect;
  decltype(&::WinHttpOpenRequest) openRequest;
  decltype(&::WinHttpSetStatusCallback) setStatusCallback;
  decltype(&::WinHttpSetTimeouts) setTimeouts;
  decltype(&::WinHttpSetOption) setOption;
  decltype(&::WinHttpSetCredentials) setCredentials;
  decltype(&::WinHttpSendRequest) sendRequest;
  decltype(&::WinHttpAddRequestHeaders) addRequestHeaders;
  decltype(&::WinHttpWriteData) writeData;
  decltype(&::WinHttpReceiveResponse) receiveResponse;
  decltype(&::WinHttpQueryHeaders) queryHeaders;
  decltype(&::WinHttpReadData) readData;
  decltype(&::WinHttpCloseHandle) closeHandle;
  decltype(&::WinHttpGetProxyForUrl) getProxyForUrl;
  decltype(&::UuidCreate) uuidCreate;
};

/// The area's object, opened on the first call (null with the last error set when it is missing).
const HttpEntries* Entries();

}  // namespace tlm::platform::http

// USBStatus: locating the status pipes of a USB printer port through SetupAPI and the device
// registry, and the XML status request and response over them.
#include "USBStatus.h"

#include <cstdio>
#include <vector>

#include "tlmwin/errors.h"
#include "tlmwin/files.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/registry.h"
#include "tlmwin/text.h"

namespace {

constexpr int kMaxInstanceId = 260;
constexpr int kMaxParentPrefix = 127;
constexpr WCHAR kEnumKey[] = u"SYSTEM\\CurrentControlSet\\Enum\\";
// A response collected in memory is never allowed to grow past this.
constexpr std::size_t kMaxResponseBytes = 16u << 20;

// The part of `text` after its last backslash.
CXString AfterLastBackslash(CXString const& text) {
  int at = text.ReverseFind(u'\\');
  return at < 0 ? text : text.Mid(at + 1);
}

// Visits the devices of an enumerator (all classes, present) with their instance ids; `visit`
// answers true to stop. 0, or the platform's error when the list cannot be made.
template <typename Visit>
DWORD ForEachDevice(SetupApiFunctions const& f, WCHAR const* enumerator, Visit visit) {
  HDEVINFO set = f.SetupDiGetClassDevsW(nullptr, enumerator, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) return GetLastError();
  for (DWORD index = 0;; ++index) {
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    if (!f.SetupDiEnumDeviceInfo(set, index, &device)) break;
    WCHAR id[kMaxInstanceId + 1] = {};
    if (!f.SetupDiGetDeviceInstanceIdW(set, &device, id, kMaxInstanceId, nullptr)) continue;
    if (visit(CXString(id))) break;
  }
  f.SetupDiDestroyDeviceInfoList(set);
  return 0;
}

HANDLE OpenPipe(CXString const& interfacePath, WCHAR const* pipe) {
  CXString path;
  path.Format(u"%s\\%s", static_cast<WCHAR const*>(interfacePath), pipe);
  return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                     nullptr);
}

bool ReadExactly(HANDLE pipe, std::uint8_t* buffer, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    DWORD got = 0;
    if (!ReadFile(pipe, buffer + done, static_cast<DWORD>(count - done), &got, nullptr) || got == 0) return false;
    done += got;
  }
  return true;
}

}  // namespace

USBStatus::USBStatus()
    : m_hRequestPipe(INVALID_HANDLE_VALUE),
      m_hResponsePipe(INVALID_HANDLE_VALUE),
      m_hSetupApi(nullptr) {
  m_hSetupApi = SetupApiFunctions::Bind(m_Functions);
}

USBStatus::~USBStatus() {
  if (m_hRequestPipe != INVALID_HANDLE_VALUE) CloseHandle(m_hRequestPipe);
  if (m_hResponsePipe != INVALID_HANDLE_VALUE) CloseHandle(m_hResponsePipe);
  if (m_hSetupApi) FreeLibrary(m_hSetupApi);
}

std::uint32_t USBStatus::ParentPrefixOfPort(CXString const& portName, CXString& prefix) {
  bool found = false;
  DWORD error = ForEachDevice(m_Functions, u"USBPRINT", [&](CXString const& id) {
    int at = id.Find(portName);
    if (at < 0) return false;
    CXString head = id.Left(at > 0 ? at - 1 : 0);
    prefix = AfterLastBackslash(head).Left(kMaxParentPrefix);
    found = true;
    return true;
  });
  if (error) return error;
  return found ? USB_STATUS_OK : USB_STATUS_NO_DEVICE;
}

CXString USBStatus::SearchKeyOfParent(CXString const& prefix) {
  CXString key;
  ForEachDevice(m_Functions, u"USB", [&](CXString const& id) {
    HKEY device = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, CXString(kEnumKey) + id, 0, KEY_READ, &device) != ERROR_SUCCESS)
      return false;
    WCHAR value[kMaxInstanceId + 1] = {};
    DWORD size = sizeof value - sizeof(WCHAR);
    DWORD type = 0;
    bool same = RegQueryValueExW(device, u"ParentIdPrefix", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) ==
                    ERROR_SUCCESS &&
                type == REG_SZ && prefix.CompareNoCase(value) == 0;
    RegCloseKey(device);
    if (!same) return false;
    int amp = id.ReverseFind(u'&');
    key = AfterLastBackslash(amp < 0 ? id : id.Left(amp));
    return true;
  });
  return key;
}

void USBStatus::OpenPipes(CXString const& searchKey) {
  HDEVINFO set = m_Functions.SetupDiGetClassDevsW(&kUsbStatusInterfaceClass, nullptr, nullptr,
                                                  DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  if (set == INVALID_HANDLE_VALUE) return;
  CXString wanted = searchKey;
  wanted.MakeUpper();
  for (DWORD index = 0;; ++index) {
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    if (!m_Functions.SetupDiEnumDeviceInterfaces(set, nullptr, &kUsbStatusInterfaceClass, index, &data)) break;
    CXString path = m_Functions.InterfacePath(set, data);
    CXString upper = path;
    upper.MakeUpper();
    if (path.IsEmpty() || upper.Find(wanted) < 0) continue;
    m_hRequestPipe = OpenPipe(path, u"Pipe01");
    m_hResponsePipe = OpenPipe(path, u"Pipe00");
    break;
  }
  m_Functions.SetupDiDestroyDeviceInfoList(set);
}

std::uint32_t USBStatus::FindStatusEndPointFromPrinterPort(CXString portName) {
  if (!m_hSetupApi || !m_Functions.CoreBound()) return USB_STATUS_NO_SETUPAPI;
  if (portName.IsEmpty()) return USB_STATUS_NO_DEVICE;
  CXString prefix;
  if (std::uint32_t result = ParentPrefixOfPort(portName, prefix)) return result;
  CXString searchKey = SearchKeyOfParent(prefix);
  if (!searchKey.IsEmpty()) OpenPipes(searchKey);
  return m_hRequestPipe == INVALID_HANDLE_VALUE ? USB_STATUS_NOT_OPEN : USB_STATUS_OK;
}

std::uint32_t USBStatus::WriteRequest(HANDLE pipe, std::uint8_t const* bytes, std::size_t length,
                                      std::uint16_t messageType, int) {
  if (length > usbstatus::kMaxRequestPayload) std::printf("writeRequest: we need to packetize the data.\n");
  for (auto const& packet : usbstatus::EncodeRequest(bytes, length, messageType)) {
    DWORD written = 0;
    if (!::WriteFile(pipe, packet.data(), static_cast<DWORD>(packet.size()), &written, nullptr) ||
        written != packet.size()) {
      std::printf("writeRequest: Failed to write data to the printer\n");
      return USB_STATUS_WRITE_FAILED;
    }
  }
  return USB_STATUS_OK;
}

std::uint32_t USBStatus::ReadResponse(HANDLE pipe, usbstatus::PayloadSink const& sink, std::size_t maxPayload) {
  return usbstatus::ReadMessage([pipe](std::uint8_t* b, std::size_t n) { return ReadExactly(pipe, b, n); }, sink,
                                maxPayload);
}

std::uint32_t USBStatus::SendRequest(CXString const& request) {
  // The whole request goes out: a long one is packetised, never cut.
  CXString message;
  message.Format(u"<soap-env>%s</soap-env>", static_cast<WCHAR const*>(request));
  std::vector<char> ansi = message.GetAsMultiByte();
  std::size_t length = ansi.empty() ? 0 : ansi.size() - 1;
  return WriteRequest(m_hRequestPipe, reinterpret_cast<std::uint8_t const*>(ansi.data()), length,
                      usbstatus::kXmlStatusRequest, 0);
}

std::uint32_t USBStatus::RequestXML(CXString request, WCHAR* response, DWORD* size) {
  if (m_hRequestPipe == INVALID_HANDLE_VALUE || m_hResponsePipe == INVALID_HANDLE_VALUE) return USB_STATUS_NOT_OPEN;
  if (!size) return ERROR_INVALID_PARAMETER;
  if (std::uint32_t result = SendRequest(request)) return result;
  std::vector<char> collected;
  std::uint32_t result = ReadResponse(
      m_hResponsePipe,
      [&](std::uint8_t const* payload, std::size_t length) -> std::uint32_t {
        if (collected.size() + length > kMaxResponseBytes) return USB_STATUS_TOO_LONG;
        collected.insert(collected.end(), payload, payload + length);
        return USB_STATUS_OK;
      },
      0xFFFF);
  if (result) return result;
  DWORD capacity = *size;
  *size = static_cast<DWORD>(collected.size() + 1);
  if (collected.size() >= capacity || !response) return USB_STATUS_TOO_LONG;
  int converted = collected.empty() ? 0
                                    : MultiByteToWideChar(CP_ACP, 0, collected.data(), static_cast<int>(collected.size()),
                                                          response, static_cast<int>(capacity - 1));
  response[converted > 0 ? converted : 0] = 0;
  return USB_STATUS_OK;
}

std::uint32_t USBStatus::RequestXMLToFile(CXString request, CXString outputPath) {
  if (m_hRequestPipe == INVALID_HANDLE_VALUE || m_hResponsePipe == INVALID_HANDLE_VALUE) return USB_STATUS_NOT_OPEN;
  if (std::uint32_t result = SendRequest(request)) return result;
  HANDLE file = CreateFileW(outputPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return USB_STATUS_NOT_OPEN;
  std::uint32_t result = ReadResponse(
      m_hResponsePipe,
      [file](std::uint8_t const* payload, std::size_t length) -> std::uint32_t {
        DWORD written = 0;
        if (length && (!::WriteFile(file, payload, static_cast<DWORD>(length), &written, nullptr) || written != length))
          return GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
        return USB_STATUS_OK;
      },
      usbstatus::kMaxFilePacket);
  CloseHandle(file);
  return result;
}

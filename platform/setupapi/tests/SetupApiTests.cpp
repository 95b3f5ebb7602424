// SetupAPI over the system root's device table: class and enumerator choice, the size-first
// detail protocol, hardware ids, and device paths opening the files that stand for devices.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/files.h"
#include "tlmwin/handles.h"
#include "tlmwin/registry.h"
#include "tlmwin/setupapi.h"
#include "tlmwin/unicode.h"

namespace {

constexpr GUID kPrint = {0x28D78FAD, 0x5A12, 0x11D1, {0xAE, 0x5B, 0x00, 0x00, 0xF8, 0x03, 0xA8, 0xC2}};

class DeviceTable : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(root_.Path() / "devices.ini")
        << "; two printers and a hub\n"
           "[USBPRINT\\TALMOMODEL_5\\7&1&0&USB001]\n"
           "interface = {28D78FAD-5A12-11D1-AE5B-0000F803A8C2}\n"
           "path = \\\\?\\usb#vid_0a5f&pid_00c1#5&2a3b&0&1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}\n"
           "file = lp0\n"
           "hardware-id = USBPRINT\\TalmoModel_5, USB\\VID_0A5F&PID_00C1\n"
           "device-id = MFG:Talmo;MDL:Model 5;\n"
           "[USB\\ROOT_HUB30\\4&1]\n"
           "description = hub\n"
           "[USBPRINT\\OTHER\\7&2&0&USB002]\n"
           "interface = {28D78FAD-5A12-11D1-AE5B-0000F803A8C2}\n"
           "path = \\\\?\\usb#vid_1111&pid_2222#x#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}\n"
           "file = pipes\n";
    std::ofstream(root_.Path() / "lp0") << "";
    std::filesystem::create_directories(root_.Path() / "pipes");
    std::ofstream(root_.Path() / "pipes" / "Pipe00") << "answer";
  }
  tlm::testing::TempRoot root_;
};

std::vector<std::string> InstanceIds(HDEVINFO set) {
  std::vector<std::string> ids;
  for (DWORD i = 0;; ++i) {
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    if (!SetupDiEnumDeviceInfo(set, i, &data)) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
      break;
    }
    WCHAR id[260];
    EXPECT_TRUE(SetupDiGetDeviceInstanceIdW(set, &data, id, 260, nullptr));
    ids.push_back(tlm::platform::Utf16ToUtf8(id));
  }
  return ids;
}

TEST_F(DeviceTable, ChoosesDevicesByEnumeratorAndInterfaceClass) {
  HDEVINFO all = SetupDiGetClassDevsW(nullptr, u"usb", nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT);
  ASSERT_NE(all, INVALID_HANDLE_VALUE);
  EXPECT_EQ(InstanceIds(all), std::vector<std::string>{"USB\\ROOT_HUB30\\4&1"});
  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(all));
  EXPECT_FALSE(SetupDiDestroyDeviceInfoList(all));

  HDEVINFO printers = SetupDiGetClassDevsW(&kPrint, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  ASSERT_NE(printers, INVALID_HANDLE_VALUE);
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  ASSERT_TRUE(SetupDiEnumDeviceInterfaces(printers, nullptr, &kPrint, 1, &data));
  EXPECT_FALSE(SetupDiEnumDeviceInterfaces(printers, nullptr, &kPrint, 2, &data));
  ASSERT_TRUE(SetupDiEnumDeviceInterfaces(printers, nullptr, &kPrint, 0, &data));
  DWORD size = 0;
  EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailW(printers, &data, nullptr, 0, &size, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<unsigned char> storage(size);
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
  detail->cbSize = 8;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  ASSERT_TRUE(SetupDiGetDeviceInterfaceDetailW(printers, &data, detail, size, &size, &device));
  EXPECT_EQ(tlm::platform::Utf16ToUtf8(detail->DevicePath),
            "\\\\?\\usb#vid_0a5f&pid_00c1#5&2a3b&0&1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}");
  WCHAR ids[128] = {};
  DWORD type = 0;
  ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyW(printers, &device, SPDRP_HARDWAREID, &type,
                                                reinterpret_cast<BYTE*>(ids), sizeof ids, &size));
  EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
  EXPECT_EQ(tlm::platform::Utf16ToUtf8(ids), "USBPRINT\\TalmoModel_5");
  EXPECT_EQ(tlm::platform::Utf16ToUtf8(ids + 22), "USB\\VID_0A5F&PID_00C1");

  // The device path opens its stand-in file, and the device-id request answers the table's id.
  HANDLE file = CreateFileW(detail->DevicePath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  char id[64] = {};
  DWORD got = 0;
  ASSERT_TRUE(DeviceIoControl(file, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, 0, id, sizeof id, &got, nullptr));
  EXPECT_STREQ(id, "MFG:Talmo;MDL:Model 5;");
  EXPECT_FALSE(DeviceIoControl(file, 0x220000, nullptr, 0, id, sizeof id, &got, nullptr));
  CloseHandle(file);
  SetupDiDestroyDeviceInfoList(printers);
}

TEST_F(DeviceTable, PathsBelowADeviceOpenOnlyItsOwnFiles) {
  std::u16string base = u"\\\\?\\USB#VID_1111&PID_2222#X#{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}";
  HANDLE pipe = CreateFileW((base + u"\\Pipe00").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  char text[16] = {};
  DWORD got = 0;
  EXPECT_TRUE(ReadFile(pipe, text, sizeof text, &got, nullptr));
  EXPECT_EQ(std::string(text, got), "answer");
  CloseHandle(pipe);
  for (char16_t const* escape : {u"\\..\\lp0", u"\\..", u"\\a\\b"})
    EXPECT_EQ(CreateFileW((base + escape).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
}

}  // namespace

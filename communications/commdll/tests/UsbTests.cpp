// USB printers through the system root's device table: discovery's vendor, product and model,
// choosing a printing interface, the port's status pipes, and the status packets on the wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempRoot.h"
#include "USBDiscovery.h"
#include "USBPrint.h"
#include "USBStatus.h"
#include "UsbStatusPacket.h"
#include "tlmwin/errors.h"
#include "tlmwin/registry.h"
#include "tlmwin/unicode.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

std::string Text(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<WCHAR const*>(text)); }

constexpr char kPrintClass[] = "{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}";
constexpr char kStatusClass[] = "{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";

// A Model 5 on USB001 with its status interface, and devices discovery must skip.
std::string Table() {
  // The file key names an entry of the system root: lp0 to lp2 are plain files that SetUp creates,
  // and status is the folder with the two pipes. The fourth entry carries no port name. What ties
  // it to USB001 is the registry value ParentIdPrefix, whose text 7&1a2b&0 is, apart from case,
  // the start of the first entry's instance 7&1A2B&0&USB001.
  return std::string("[USBPRINT\\TALMOMODEL_5\\7&1A2B&0&USB001]\ninterface = ") + kPrintClass +
         "\npath = \\\\?\\usb#vid_0a5f&pid_00c1#5&2a3b&0&1#print\nfile = lp0\n"
         "hardware-id = USB\\VID_0A5F&PID_00C1&REV_0100\ndevice-id = MFG:Talmo;CMD:PCL;MDL:Model 5;CLS:PRINTER;\n"
         "[USBPRINT\\NOVID\\7&9&0&USB002]\ninterface = " + kPrintClass +
         "\npath = \\\\?\\usb#pid_0001#x#print\nfile = lp1\ndevice-id = MDL:Hidden;\n"
         "[USBPRINT\\COLONS\\7&8&0&USB003]\ninterface = " + kPrintClass +
         "\npath = \\\\?\\usb#vid_1111&pid_2222#y#print\nfile = lp2\nhardware-id = USB\\VID_1111&PID_2222\n"
         "device-id = MFG:X;MDL:A:B;\n"
         "[USB\\VID_0A5F&PID_00C1\\5&2A3B&0&1]\ninterface = " + kStatusClass +
         "\npath = \\\\?\\usb#vid_0a5f&pid_00c1#5&2a3b&0&1#status\nfile = status\n";
}

// The header is ten bytes: four single bytes, the payload length with its high byte first, and
// four fixed bytes. A payload of 4096 bytes gives the length bytes 10 00. The defaults make a
// valid packet, so a test can spoil one header byte and leave the rest right.
Bytes Packet(unsigned char last, Bytes payload, unsigned char magic = 0x78, unsigned char version = 1,
             unsigned char reserved = 0) {
  unsigned char const header[] = {magic, version, last, reserved, static_cast<unsigned char>(payload.size() >> 8),
                                  static_cast<unsigned char>(payload.size()), 0, 1, 0, 2};
  Bytes p(sizeof header + payload.size());
  std::copy(std::begin(header), std::end(header), p.begin());
  std::copy(payload.begin(), payload.end(), p.begin() + sizeof header);
  return p;
}

Bytes TextBytes(std::string const& s) { return Bytes(s.begin(), s.end()); }
// Joins packets into one byte stream, which is how the response pipe holds them. The left side is
// taken by value, so extending it leaves the caller's vector alone.
Bytes operator+(Bytes a, Bytes const& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class UsbTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // The temporary stream is closed at the end of the statement, so the table is complete on disk
    // before a test reads it.
    std::ofstream(root_.Path() / "devices.ini") << Table();
    for (char const* f : {"lp0", "lp1", "lp2"}) std::ofstream(root_.Path() / f).flush();
    // The folder must exist before Respond runs, since an ofstream creates files but no
    // directories.
    fs::create_directories(root_.Path() / "status");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_0A5F&PID_00C1\\5&2A3B&0&1",
                              0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and includes the terminator: eight characters and the null make nine
    // 16-bit units, 18 bytes.
    RegSetValueExW(key, u"ParentIdPrefix", 0, REG_SZ, reinterpret_cast<BYTE const*>(u"7&1a2b&0"), 18);
    RegCloseKey(key);
  }
  // The device's answer: what the response pipe holds; then a status object on USB001.
  void Respond(Bytes const& bytes) {
    std::ofstream out(root_.Path() / "status" / "Pipe00", std::ios::binary);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Emptying the request pipe's file here means Sent sees just what was written after the latest
    // Respond.
    std::ofstream(root_.Path() / "status" / "Pipe01", std::ios::trunc).flush();
  }
  Bytes Sent() {
    std::ifstream in(root_.Path() / "status" / "Pipe01", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  tlm::testing::TempRoot root_;
};

TEST_F(UsbTable, DiscoveryReadsIdsFromThePathAndTheModelFromTheDeviceId) {
  std::vector<PrintingDevice> devices;
  EXPECT_FALSE(USBDiscovery().DiscoverDevices(devices));  // the answer is always false
  // No "vid_" in the second path; "MDL:A:B" has two colons.
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].m_DiscoveryType, PrintingDevice::DISCOVERY_USB);
  EXPECT_EQ(Text(devices[0].m_VendorId), "0a5f");
  EXPECT_EQ(Text(devices[0].m_ProductId), "00c1");
  EXPECT_EQ(Text(devices[0].m_Model), "Model 5");
  EXPECT_TRUE(devices[0].m_IPAddress.IsEmpty());

  struct Case {
    char const* id;
    bool found;
    char const* model;
  };
  // An empty model still counts as found, while a missing MDL key or a second colon in its value
  // does not. The model text is compared for the found cases alone.
  for (auto const& c : {Case{"MFG:T;MDL:Model 5;", true, "Model 5"}, Case{"MDL:;", true, ""},
                        Case{"MFG:T;CMD:PCL", false, ""}, Case{"MDL:a:b;", false, ""}}) {
    CXString model;
    EXPECT_EQ(USBDiscovery::ModelOfDeviceId(c.id, model), c.found) << c.id;
    if (c.found) {
      EXPECT_EQ(Text(model), c.model) << c.id;
    }
  }
}

TEST_F(UsbTable, ConnectToPortChoosesByProductId) {
  USBPrint print;
  // An empty product id takes the first printing interface of the table.
  EXPECT_TRUE(print.ConnectToPort(CXString()));
  EXPECT_EQ(Text(print.GetInterfaceName()), "\\\\?\\usb#vid_0a5f&pid_00c1#5&2a3b&0&1#print");
  EXPECT_TRUE(print.ConnectToPort(u"2222"));
  EXPECT_EQ(Text(print.GetInterfaceName()), "\\\\?\\usb#vid_1111&pid_2222#y#print");
  EXPECT_FALSE(print.ConnectToPort(u"9999"));

  std::ofstream(root_.Path() / "job.prn") << "PRINT DATA";
  // The failed call above was the latest one, so the printer on lp0 is chosen again before
  // writing.
  ASSERT_TRUE(print.ConnectToPort(u"00C1"));
  // The file exists in the root, one level above the folder c that stands for drive C:, so a zero
  // here comes from the path and not from a missing file.
  EXPECT_EQ(print.WriteFile(u"C:\\..\\job.prn"), 0u);  // nothing from outside the mapped drive
  std::ofstream(root_.Path() / "c" / "job.prn") << "PRINT DATA";
  EXPECT_EQ(print.WriteFile(u"C:\\job.prn"), 10u);
  std::ifstream in(root_.Path() / "lp0");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "PRINT DATA");
}

TEST_F(UsbTable, StatusExchangeOverThePortsPipes) {
  // The text is split over two packets, and the flag in the second one ends the reply.
  Respond(Packet(0, TextBytes("<status>")) + Packet(1, TextBytes("ok</status>")));
  USBStatus status;
  EXPECT_EQ(status.FindStatusEndPointFromPrinterPort(u"USB009"), USB_STATUS_NO_DEVICE);
  WCHAR response[64];
  DWORD size = 64;
  // Without a status endpoint found first, the request fails. The same size variable serves the
  // next call, so the failure has to leave a usable capacity in it.
  EXPECT_EQ(status.RequestXML(u"<q/>", response, &size), USB_STATUS_NOT_OPEN);
  ASSERT_EQ(status.FindStatusEndPointFromPrinterPort(u"USB001"), USB_STATUS_OK);
  ASSERT_EQ(status.RequestXML(u"<q/>", response, &size), USB_STATUS_OK);
  EXPECT_EQ(tlm::platform::Utf16ToUtf8(response), "<status>ok</status>");
  // The size counts the terminator: 8 characters from the first packet, 11 from the second and the
  // null make 20.
  EXPECT_EQ(size, 20u);
  EXPECT_EQ(Sent(), Packet(1, TextBytes("<soap-env><q/></soap-env>")));
}

TEST_F(UsbTable, ResponsePacketsAreCheckedAsTheyArrive) {
  struct Case {
    char const* name;
    Bytes response;
    DWORD capacity;
    std::uint32_t result;
    DWORD size;  ///< the size put out, 0 when left alone
  };
  // Seven characters and the terminator exactly fill a capacity of 8. Eight characters need 9 and
  // are refused, and two packets of seven need 14 + 1 = 15; the needed size is reported in both
  // cases.
  Bytes seven = TextBytes("1234567");
  Bytes cut = Packet(1, seven);
  // The header still announces seven bytes of payload, but five follow.
  cut.resize(cut.size() - 2);
  std::vector<Case> cases = {
      {"fits", Packet(1, seven), 8, USB_STATUS_OK, 8},
      {"exactly the buffer", Packet(1, TextBytes("12345678")), 8, USB_STATUS_TOO_LONG, 9},
      {"two packets too long", Packet(0, seven) + Packet(1, seven), 8, USB_STATUS_TOO_LONG, 15},
      {"reserved 2 accepted", Packet(1, seven, 0x78, 1, 2), 8, USB_STATUS_OK, 8},
      {"wrong magic", Packet(1, seven, 0x77), 8, USB_STATUS_BAD_HEADER, 0},
      {"wrong version", Packet(1, seven, 0x78, 2), 8, USB_STATUS_BAD_HEADER, 0},
      {"last-packet flag 2", Packet(2, seven), 8, USB_STATUS_BAD_HEADER, 0},
      {"reserved 3", Packet(1, seven, 0x78, 1, 3), 8, USB_STATUS_BAD_HEADER, 0},
      {"short header", Bytes{0x78, 1, 1}, 8, USB_STATUS_SHORT_READ, 0},
      {"short payload", cut, 8, USB_STATUS_SHORT_READ, 0},
      {"no last packet", Packet(0, seven), 8, USB_STATUS_SHORT_READ, 0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    Respond(c.response);
    // A new object for each case starts at the beginning of the rewritten pipe, with nothing left
    // from the case before.
    USBStatus status;
    ASSERT_EQ(status.FindStatusEndPointFromPrinterPort(u"USB001"), USB_STATUS_OK);
    WCHAR buffer[16] = {};
    DWORD size = c.capacity;
    EXPECT_EQ(status.RequestXML(u"<q/>", buffer, &size), c.result);
    // A size of 0 in the table stands for "unchanged", so the capacity that was passed in is
    // expected back.
    EXPECT_EQ(size, c.size ? c.size : c.capacity);
  }
}

TEST_F(UsbTable, LongRequestsGoOutInPacketsOfAtMost4096Bytes) {
  Respond(Packet(1, {}));
  USBStatus status;
  ASSERT_EQ(status.FindStatusEndPointFromPrinterPort(u"USB001"), USB_STATUS_OK);
  // With the envelope the message is 9000 bytes: 4096, 4096 and 808, only the last flagged.
  std::u16string request(9000 - 21, u'a');
  WCHAR buffer[4];
  DWORD size = 4;
  ASSERT_EQ(status.RequestXML(request.c_str(), buffer, &size), USB_STATUS_OK);
  std::string message = "<soap-env>" + std::string(9000 - 21, 'a') + "</soap-env>";
  Bytes expected = Packet(0, TextBytes(message.substr(0, 4096))) + Packet(0, TextBytes(message.substr(4096, 4096))) +
                   Packet(1, TextBytes(message.substr(8192)));
  EXPECT_EQ(Sent(), expected);
}

TEST_F(UsbTable, ResponseToFileTakesPacketsUpTo4146Bytes) {
  auto out = root_.Path() / "c" / "status.xml";
  // The file gets the payloads without a terminator: 4146 + 3 = 4149 bytes. One byte more in a
  // single packet, 4147, is refused below.
  Respond(Packet(0, Bytes(4146, 'x')) + Packet(1, TextBytes("end")));
  USBStatus status;
  ASSERT_EQ(status.FindStatusEndPointFromPrinterPort(u"USB001"), USB_STATUS_OK);
  ASSERT_EQ(status.RequestXMLToFile(u"<q/>", u"C:\\status.xml"), USB_STATUS_OK);
  EXPECT_EQ(fs::file_size(out), 4149u);

  Respond(Packet(1, Bytes(4147, 'x')));
  USBStatus refused;
  ASSERT_EQ(refused.FindStatusEndPointFromPrinterPort(u"USB001"), USB_STATUS_OK);
  EXPECT_EQ(refused.RequestXMLToFile(u"<q/>", u"C:\\status.xml"), USB_STATUS_TOO_LONG);
}

}  // namespace

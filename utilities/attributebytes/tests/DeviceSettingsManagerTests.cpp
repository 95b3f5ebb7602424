// Tests of the device-settings store on a printer of a temporary system root: saving and reading
// back (also from another process), the CRC against python3's zlib, and refused writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "AbTestBytes.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "DeviceSettingsManager.h"
#include "ExceptionClasses.h"
#include "Printer.h"
#include "RunSelfAs.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "tlmwin/files.h"
#include "tlmwin/handles.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

using abtest::Bytes;

namespace {

constexpr char16_t kPrinterName[] = u"Talmo Settings Printer";
constexpr char kChildFlag[] = "TLM_DEVICE_SETTINGS_CHILD_CRC";

// The printer whose device settings the tests store.
class TestPrinter : public tlm::testing::TestPrinter {
 public:
  TestPrinter() : tlm::testing::TestPrinter(kPrinterName, u"Talmo Settings Driver") {}
};

AttributeBytesRawList Settings(LONG value) {
  AttributeBytesRawList list;
  list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(25), AttributeBytesIntegerValue(value)));
  list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(3), AttributeBytesStringValue(u"Finisher")));
  return list;
}

// python3's zlib.crc32 of `bytes`.
unsigned long PythonCrc(std::filesystem::path const& folder, ByteBuffer const& bytes) {
  const std::filesystem::path file = folder / "stored.bin";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  auto output = tlm::testing::RunTool(
      {"python3", "-c", "import sys, zlib; print(zlib.crc32(open(sys.argv[1], 'rb').read()))", file.string()});
  return output ? std::stoul(*output) : 0;
}

}  // namespace

TEST(DeviceSettingsManager, NothingStoredReadsAsAnEmptyList) {
  tlm::testing::TempRoot root;
  TestPrinter added;
  Printer printer(added.Get());
  DeviceSettingsManager manager(printer);
  ByteBuffer bytes = Bytes("01 02");
  unsigned long crc = 77;
  EXPECT_FALSE(manager.GetDeviceSettingsDataFromStorage(bytes, crc));
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(crc, 77u);
  EXPECT_EQ(manager.GetStoredCrc(), 0u);
  AttributeBytesRawList list = Settings(1);
  EXPECT_FALSE(manager.GetDeviceSettingsRawListForDataModel(list));
  EXPECT_FALSE(list.IsEmpty()) << "left alone";
  EXPECT_TRUE(manager.IsAttributeBytesListEmpty());
}

TEST(DeviceSettingsManager, SavedSettingsReadBackHereAndInAnotherProcessWithZlibsCrc) {
  tlm::testing::TempRoot root;
  TestPrinter added;
  Printer printer(added.Get());
  {
    DeviceSettingsManager manager(printer);
    ASSERT_TRUE(manager.SaveUpdatedDeviceSettingsFromDataModel(Settings(42)));
    EXPECT_EQ(manager.GetIntegerValueFromAttributeBytes(AttributeBytesFeatureId(25), nullptr), 42);
    manager.GetAttributeBytesIndexedListRef().SetAttributeBytes(AttributeBytesFeatureId(25),
                                                                AttributeBytesIntegerValue(43));
    ASSERT_TRUE(manager.SaveUpdatedAttributeBytesIndexedList());
  }
  DeviceSettingsManager reader(printer);
  ByteBuffer stored;
  unsigned long crc = 0;
  ASSERT_TRUE(reader.GetDeviceSettingsDataFromStorage(stored, crc));
  EXPECT_EQ(crc, PythonCrc(root.Path(), stored));
  unsigned long again = 0;
  ByteBuffer same;
  reader.GetDeviceSettingsDataFromStorage(same, again);
  EXPECT_EQ(again, crc);
  EXPECT_EQ(reader.GetIntegerValueFromAttributeBytes(AttributeBytesFeatureId(25), nullptr), 43);
  EXPECT_EQ(reader.GetStringValueFromAttributeBytes(AttributeBytesFeatureId(3), nullptr), CXString(u"Finisher"));

  const std::string flag = std::string(kChildFlag) + "=" + std::to_string(crc);
  EXPECT_EQ(tlm::testing::RunSelfAs("tlmsettingschild", "DeviceSettingsManagerChild.*", {flag}), 0);

  // Another save changes the stored bytes and so the CRC.
  DeviceSettingsManager writer(printer);
  ASSERT_TRUE(writer.SaveUpdatedDeviceSettingsFromDataModel(Settings(44)));
  ByteBuffer changed;
  unsigned long changedCrc = 0;
  ASSERT_TRUE(writer.GetDeviceSettingsDataFromStorage(changed, changedCrc));
  EXPECT_NE(changedCrc, crc);
}

TEST(DeviceSettingsManagerChild, ReadsWhatTheParentSaved) {
  char const* expected = std::getenv(kChildFlag);
  if (!expected) GTEST_SKIP() << "run by the parent test only";
  Printer printer(CXString(kPrinterName), false);
  DeviceSettingsManager manager(printer);
  ByteBuffer stored;
  unsigned long crc = 0;
  ASSERT_TRUE(manager.GetDeviceSettingsDataFromStorage(stored, crc));
  EXPECT_EQ(crc, std::stoul(expected));
  EXPECT_EQ(manager.GetIntegerValueFromAttributeBytes(AttributeBytesFeatureId(25), nullptr), 43);
}

TEST(DeviceSettingsManager, ARefusedWriteIsReportedAndKeepsTheDecodedList) {
  tlm::testing::TempRoot root;
  TestPrinter added;
  {
    Printer admin(added.Get());
    ASSERT_TRUE(DeviceSettingsManager(admin).SaveUpdatedDeviceSettingsFromDataModel(Settings(5)));
  }
  PRINTER_DEFAULTSW useOnly{nullptr, nullptr, PRINTER_ACCESS_USE};
  HANDLE handle = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinterName), &handle, &useOnly));
  {
    Printer printer(handle);
    DeviceSettingsManager manager(printer);
    EXPECT_EQ(manager.GetIntegerValueFromAttributeBytes(AttributeBytesFeatureId(25), nullptr), 5);
    // A change held only by the decoded list: storage still says 5, so a list dropped and read
    // again would show 5.
    manager.GetAttributeBytesIndexedListRef().SetAttributeBytes(AttributeBytesFeatureId(25),
                                                                AttributeBytesIntegerValue(7));
    EXPECT_FALSE(manager.SaveUpdatedDeviceSettingsFromDataModel(Settings(6)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(manager.GetIntegerValueFromAttributeBytes(AttributeBytesFeatureId(25), nullptr), 7);
    EXPECT_FALSE(manager.SaveUpdatedAttributeBytesIndexedList());
    EXPECT_EQ(manager.GetIntegerValueFromAttributeBytes(AttributeBytesFeatureId(25), nullptr), 7);
  }
  // Nothing of either save reached storage.
  Printer reader(added.Get());
  EXPECT_EQ(DeviceSettingsManager(reader).GetIntegerValueFromAttributeBytes(AttributeBytesFeatureId(25), nullptr), 5);
  ClosePrinter(handle);
}

TEST(DeviceSettingsManager, MalformedStoredValueRaises) {
  tlm::testing::TempRoot root;
  TestPrinter added;
  ByteBuffer bad = Bytes("10 00 00 00 01 00 07");
  ASSERT_EQ(SetPrinterDataExW(added.Get(), u"PrinterDriverData", u"TlmDeviceSettings", REG_BINARY, bad.data(),
                              static_cast<DWORD>(bad.size())),
            static_cast<DWORD>(ERROR_SUCCESS));
  Printer printer(added.Get());
  DeviceSettingsManager manager(printer);
  AttributeBytesRawList list;
  EXPECT_THROW(manager.GetDeviceSettingsRawListForDataModel(list), ExceptionMissingOrBadPersistentAttributesFormat);
  EXPECT_THROW(manager.GetAttributeBytesIndexedListRef(), ExceptionMissingOrBadPersistentAttributesFormat);
}

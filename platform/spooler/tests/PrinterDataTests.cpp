// Printer data: values of every type, the ERROR_MORE_DATA protocol, keys, enumeration, deletion
// and the rights a write needs.
#include "SpoolerFixture.h"

using namespace spoolertest;

namespace {

std::vector<BYTE> Bytes(std::initializer_list<int> values) {
  std::vector<BYTE> bytes;
  for (int v : values) bytes.push_back(static_cast<BYTE>(v));
  return bytes;
}

std::vector<BYTE> TextBytes(std::u16string_view text) {
  std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(text.data()),
                          reinterpret_cast<const BYTE*>(text.data()) + text.size() * 2);
  return bytes;
}

}  // namespace

TEST_F(SpoolerTest, ValuesOfEveryTypeReadBackWithTheMoreDataProtocol) {
  struct Case {
    const char16_t* key;
    const char16_t* value;
    DWORD type;
    std::vector<BYTE> data;
  };
  const Case cases[] = {
      {u"PrinterDriverData", u"xModelId", REG_SZ, TextBytes(std::u16string_view(u"M42\0", 4))},
      {u"PrinterDriverData", u"xFlags", REG_DWORD, Bytes({1, 2, 3, 4})},
      {u"PrinterDriverData", u"xBlob", REG_BINARY, std::vector<BYTE>(3000, 0x5A)},
      {u"DsDriver", u"printLanguage", REG_MULTI_SZ, TextBytes(std::u16string_view(u"PCLXL\0PS\0\0", 10))},
      {u"PrinterDriverData\\Sub\\Deeper", u"x", REG_BINARY, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value, c.value + std::char_traits<char16_t>::length(c.value)));
    ASSERT_EQ(SetPrinterDataExW(printer_, c.key, c.value, c.type, const_cast<BYTE*>(c.data.data()),
                                static_cast<DWORD>(c.data.size())),
              static_cast<DWORD>(ERROR_SUCCESS));
    DWORD type = 0, needed = 0;
    DWORD first = GetPrinterDataExW(printer_, c.key, c.value, &type, nullptr, 0, &needed);
    EXPECT_EQ(first, c.data.empty() ? static_cast<DWORD>(ERROR_SUCCESS) : static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(needed, c.data.size());
    EXPECT_EQ(type, c.type);
    std::vector<BYTE> read(needed + 4, 0xEE);
    if (needed > 1) {
      EXPECT_EQ(GetPrinterDataExW(printer_, c.key, c.value, &type, read.data(), needed - 1, &needed),
                static_cast<DWORD>(ERROR_MORE_DATA));
    }
    ASSERT_EQ(GetPrinterDataExW(printer_, c.key, c.value, &type, read.data(), needed, &needed),
              static_cast<DWORD>(ERROR_SUCCESS));
    read.resize(needed);
    EXPECT_EQ(read, c.data);
  }
  // GetPrinterDataW addresses "PrinterDriverData".
  DWORD type = 0, needed = 0;
  BYTE flags[4];
  std::u16string name = u"xFlags";
  EXPECT_EQ(GetPrinterDataW(printer_, W(name), &type, flags, 4, &needed), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(flags[3], 4);
}

TEST_F(SpoolerTest, MissingValuesKeysAndBadArgumentsAnswerErrors) {
  DWORD type = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataExW(printer_, u"PrinterDriverData", u"absent", &type, nullptr, 0, &needed),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetPrinterDataExW(printer_, u"NoSuchKey", u"absent", &type, nullptr, 0, &needed),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetPrinterDataExW(nullptr, u"PrinterDriverData", u"x", &type, nullptr, 0, &needed),
            static_cast<DWORD>(ERROR_INVALID_HANDLE));
  BYTE one = 1;
  EXPECT_EQ(SetPrinterDataExW(printer_, u"", u"x", REG_BINARY, &one, 1), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(SetPrinterDataExW(printer_, u"A\\\\B", u"x", REG_BINARY, &one, 1),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  std::u16string absent = u"absent";
  EXPECT_EQ(DeletePrinterDataW(printer_, W(absent)), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(SpoolerTest, UseOnlyHandleReadsButDoesNotWrite) {
  BYTE one = 1;
  ASSERT_EQ(SetPrinterDataExW(printer_, u"PrinterDriverData", u"x", REG_BINARY, &one, 1),
            static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE use = Open(u"Office", PRINTER_ACCESS_USE);
  ASSERT_NE(use, nullptr);
  BYTE read = 0;
  DWORD type = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataExW(use, u"PrinterDriverData", u"x", &type, &read, 1, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(SetPrinterDataExW(use, u"PrinterDriverData", u"x", REG_BINARY, &one, 1),
            static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(DeletePrinterDataExW(use, u"PrinterDriverData", u"x"), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(DeletePrinterKeyW(use, u"PrinterDriverData"), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  ClosePrinter(use);
}

TEST_F(SpoolerTest, EnumerationPacksValuesAndKeys) {
  DWORD one = 1;
  ASSERT_EQ(SetPrinterDataExW(printer_, u"Talmo", u"a", REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), 0u);
  ASSERT_EQ(SetPrinterDataExW(printer_, u"Talmo", u"bb", REG_SZ, reinterpret_cast<BYTE*>(const_cast<char16_t*>(u"hi")), 6),
            0u);
  ASSERT_EQ(SetPrinterDataExW(printer_, u"Talmo\\Child", u"c", REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), 0u);

  DWORD needed = 0, count = 7;
  EXPECT_EQ(EnumPrinterDataExW(printer_, u"Talmo", nullptr, 0, &needed, &count), static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(count, 0u);
  std::vector<BYTE> buffer(needed);
  EXPECT_EQ(EnumPrinterDataExW(printer_, u"Talmo", buffer.data(), needed - 1, &needed, &count),
            static_cast<DWORD>(ERROR_MORE_DATA));
  ASSERT_EQ(EnumPrinterDataExW(printer_, u"Talmo", buffer.data(), needed, &needed, &count),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(count, 2u);
  auto* values = reinterpret_cast<PRINTER_ENUM_VALUESW*>(buffer.data());
  std::vector<std::u16string> names = {values[0].pValueName, values[1].pValueName};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"a", u"bb"}));
  for (DWORD i = 0; i < count; ++i) {
    EXPECT_EQ(values[i].cbValueName, (std::char_traits<char16_t>::length(values[i].pValueName) + 1) * 2);
    EXPECT_TRUE(Inside(buffer, values[i].pData, values[i].cbData));
  }

  DWORD size = 0;
  EXPECT_EQ(EnumPrinterKeyW(printer_, u"", nullptr, 0, &size), static_cast<DWORD>(ERROR_MORE_DATA));
  std::u16string keys(size / 2, u'\0');
  ASSERT_EQ(EnumPrinterKeyW(printer_, u"", keys.data(), size, &size), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_NE(keys.find(u"PrinterDriverData"), std::u16string::npos);
  EXPECT_NE(keys.find(u"DsSpooler"), std::u16string::npos);
  EXPECT_NE(keys.find(u"Talmo"), std::u16string::npos);
  ASSERT_EQ(EnumPrinterKeyW(printer_, u"Talmo", keys.data(), size, &size), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(std::u16string(keys.data(), size / 2), std::u16string(u"Child\0\0", 7));

  EXPECT_EQ(DeletePrinterKeyW(printer_, u"Talmo"), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(EnumPrinterDataExW(printer_, u"Talmo", nullptr, 0, &needed, &count),
            static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(SpoolerTest, EnumPrinterDataWalksPrinterDriverData) {
  DWORD v = 7;
  ASSERT_EQ(SetPrinterDataExW(printer_, u"PrinterDriverData", u"xOne", REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), 0u);
  DWORD nameSize = 0, dataSize = 0, type = 0;
  ASSERT_EQ(EnumPrinterDataW(printer_, 0, nullptr, 0, &nameSize, &type, nullptr, 0, &dataSize), 0u);
  EXPECT_EQ(nameSize, 10u);
  EXPECT_EQ(dataSize, 4u);
  WCHAR name[8];
  DWORD data = 0;
  ASSERT_EQ(EnumPrinterDataW(printer_, 0, name, sizeof name, &nameSize, &type, reinterpret_cast<BYTE*>(&data), 4,
                             &dataSize),
            0u);
  EXPECT_EQ(std::u16string(name), u"xOne");
  EXPECT_EQ(data, 7u);
  EXPECT_EQ(EnumPrinterDataW(printer_, 1, name, sizeof name, &nameSize, &type, reinterpret_cast<BYTE*>(&data), 4,
                             &dataSize),
            static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
}

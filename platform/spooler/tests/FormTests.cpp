// Forms: the built-in list with its sizes, user forms, and what may not be changed.
#include "SpoolerFixture.h"

using namespace spoolertest;

TEST_F(SpoolerTest, BuiltinFormsAreThereWithTheirSizes) {
  struct Case {
    std::u16string name;
    LONG cx, cy;
  };
  const Case cases[] = {{u"Letter", 215900, 279400},     {u"Legal", 215900, 355600},
                        {u"A4", 210000, 297000},         {u"A3", 297000, 420000},
                        {u"A5", 148000, 210000},         {u"B4 (JIS)", 257000, 364000},
                        {u"B5 (JIS)", 182000, 257000},   {u"Executive", 184150, 266700},
                        {u"Tabloid", 279400, 431800},    {u"Envelope #10", 104775, 241300},
                        {u"Envelope DL", 110000, 220000}};
  for (const auto& c : cases) {
    std::u16string name = c.name;
    auto buffer = ReadWithSizeProtocol([&](LPBYTE b, DWORD n, LPDWORD need) {
      return GetFormW(printer_, W(name), 1, b, n, need) != FALSE;
    });
    auto* form = reinterpret_cast<FORM_INFO_1W*>(buffer.data());
    EXPECT_EQ(form->Flags, FORM_BUILTIN);
    EXPECT_EQ(form->Size.cx, c.cx) << std::string(name.begin(), name.end());
    EXPECT_EQ(form->Size.cy, c.cy);
    EXPECT_EQ(form->ImageableArea.right, c.cx);
  }
  DWORD returned = 0;
  auto all = ReadWithSizeProtocol([&](LPBYTE b, DWORD n, LPDWORD need) {
    return EnumFormsW(printer_, 2, b, n, need, &returned) != FALSE;
  });
  EXPECT_GT(returned, 50u);
  auto* level2 = reinterpret_cast<FORM_INFO_2W*>(all.data());
  EXPECT_EQ(std::u16string(level2[0].pName), u"Letter");
  EXPECT_EQ(level2[0].StringType, STRING_NONE);
  EXPECT_STREQ(level2[0].pKeyword, "Letter");
}

TEST_F(SpoolerTest, UserFormsAreAddedChangedAndDeleted) {
  std::u16string name = u"Talmo Banner", letter = u"letter";
  FORM_INFO_1W form{0, W(name), {100000, 600000}, {5000, 5000, 95000, 595000}};
  ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&form)));
  EXPECT_FALSE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&form)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  FORM_INFO_1W clash{0, W(letter), {1000, 1000}, {0, 0, 1000, 1000}};
  EXPECT_FALSE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&clash)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));

  std::vector<BYTE> buffer(512);
  DWORD needed = 0;
  ASSERT_TRUE(GetFormW(printer_, W(name), 1, buffer.data(), 512, &needed));
  EXPECT_EQ(reinterpret_cast<FORM_INFO_1W*>(buffer.data())->Flags, FORM_USER);

  form.Size.cy = 700000;
  form.ImageableArea.bottom = 690000;
  ASSERT_TRUE(SetFormW(printer_, W(name), 1, reinterpret_cast<LPBYTE>(&form)));
  ASSERT_TRUE(GetFormW(printer_, W(name), 1, buffer.data(), 512, &needed));
  EXPECT_EQ(reinterpret_cast<FORM_INFO_1W*>(buffer.data())->Size.cy, 700000);

  struct Bad {
    SIZEL size;
    RECTL area;
  };
  for (const Bad& bad : {Bad{{0, 100}, {0, 0, 0, 100}}, Bad{{100, 100}, {0, 0, 200, 100}},
                         Bad{{100, 100}, {-1, 0, 100, 100}}}) {
    std::u16string other = u"Bad Size";
    FORM_INFO_1W f{0, W(other), bad.size, bad.area};
    EXPECT_FALSE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&f)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_SIZE));
  }
  EXPECT_FALSE(DeleteFormW(printer_, W(letter)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ASSERT_TRUE(DeleteFormW(printer_, W(name)));
  EXPECT_FALSE(GetFormW(printer_, W(name), 1, buffer.data(), 512, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
  EXPECT_FALSE(DeleteFormW(printer_, W(name)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FORM_NAME));
}

TEST_F(SpoolerTest, UserFormsFollowTheBuiltinsInTheOrderAdded) {
  for (std::u16string name : std::vector<std::u16string>{u"Zed", u"Alpha", std::u16string(70, u'L')}) {
    FORM_INFO_1W form{0, W(name), {1000, 1000}, {0, 0, 1000, 1000}};
    ASSERT_TRUE(AddFormW(printer_, 1, reinterpret_cast<LPBYTE>(&form)));
  }
  DWORD returned = 0;
  auto all = ReadWithSizeProtocol([&](LPBYTE b, DWORD n, LPDWORD need) {
    return EnumFormsW(printer_, 1, b, n, need, &returned) != FALSE;
  });
  auto* forms = reinterpret_cast<FORM_INFO_1W*>(all.data());
  EXPECT_EQ(std::u16string(forms[returned - 3].pName), u"Zed");
  EXPECT_EQ(std::u16string(forms[returned - 2].pName), u"Alpha");
  EXPECT_EQ(std::u16string(forms[returned - 1].pName).size(), 70u);
}

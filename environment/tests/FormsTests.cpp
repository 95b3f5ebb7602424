// Tests of CForms against the spooler's forms database in a fresh root: the copy, names cut to
// 63 characters, case-sensitive lookups, lookups alternating between name and index, and changes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CForms.h"
#include "SpoolerFixture.h"

namespace {

using namespace spoolertest;

class FormsTest : public SpoolerFixture {};

FORM_INFO_1W Form(std::u16string& name, LONG width, LONG height) {
  return FORM_INFO_1W{FORM_USER, W(name), SIZEL{width, height}, RECTL{0, 0, width, height}};
}

TEST_F(FormsTest, CopyHoldsEverySpoolerFormInItsOrder) {
  Handle printer(kPrinter);
  DWORD needed = 0, count = 0;
  ::EnumFormsW(printer.get(), 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(::EnumFormsW(printer.get(), 1, buffer.data(), needed, &needed, &count));
  ASSERT_GT(count, 1u);
  auto* spooled = reinterpret_cast<FORM_INFO_1W*>(buffer.data());

  CForms forms(CXString(kPrinter), true);
  ASSERT_EQ(count, forms.GetNumForms());
  EXPECT_EQ(count * sizeof(CForms::_TLM_FORM_INFO), forms.GetPrinterFormsDBSize());
  // Alternating lookups re-sort the copy each time and keep answering the right entries.
  for (DWORD i = 0; i < count; ++i) {
    auto const* byName = forms.GetFormW(CXString(spooled[i].pName));
    ASSERT_NE(nullptr, byName);
    EXPECT_EQ(i + 1, byName->index);
    auto const* byIndex = forms.GetFormW(static_cast<WORD>(i + 1));
    ASSERT_NE(nullptr, byIndex);
    EXPECT_EQ(std::u16string(spooled[i].pName), byIndex->name);
    EXPECT_EQ(spooled[i].Size.cx, byIndex->size.cx);
    EXPECT_EQ(spooled[i].ImageableArea.bottom, byIndex->imageableArea.bottom);
    EXPECT_EQ(spooled[i].Flags, byIndex->flags);
  }
  EXPECT_EQ(nullptr, forms.GetFormW(static_cast<WORD>(0)));
  EXPECT_EQ(nullptr, forms.GetFormW(static_cast<WORD>(count + 1)));

  forms.CleanUp();
  EXPECT_EQ(0, forms.GetNumForms());
  EXPECT_EQ(nullptr, forms.GetFormW(CXString(spooled[0].pName)));
}

TEST_F(FormsTest, NamesAreCutAndComparedWithCase) {
  std::u16string longName(70, u'L'), mixed = u"Talmo Custom";
  FORM_INFO_1W longForm = Form(longName, 100000, 200000), mixedForm = Form(mixed, 90000, 90000);
  CForms forms(CXString(kPrinter), false);
  ASSERT_TRUE(forms.AddFormW(&longForm));
  ASSERT_TRUE(forms.AddFormW(&mixedForm));
  EXPECT_TRUE(forms.DoesFormExist(CXString(mixed.c_str()))) << "an empty copy is filled first";
  EXPECT_EQ(nullptr, forms.GetFormW(CXString(longName.c_str())));
  auto const* cut = forms.GetFormW(CXString(longName.substr(0, 63).c_str()));
  ASSERT_NE(nullptr, cut);
  EXPECT_EQ(100000, cut->size.cx);
  EXPECT_TRUE(forms.DoesFormExist(CXString(u"Talmo Custom")));
  EXPECT_FALSE(forms.DoesFormExist(CXString(u"talmo custom")));
  EXPECT_FALSE(forms.DoesFormExist(CXString(u"TALMO CUSTOM")));
}

TEST_F(FormsTest, ChangesReachTheCopyOnlyAfterTheNextEnumeration) {
  Handle printer(kPrinter, PRINTER_ALL_ACCESS);
  CForms forms(printer.get(), true);
  WORD before = forms.GetNumForms();
  ASSERT_GT(before, 0);
  std::u16string name = u"Talmo Banner";
  FORM_INFO_1W form = Form(name, 210000, 900000);
  ASSERT_TRUE(forms.AddFormW(&form));
  EXPECT_FALSE(forms.DoesFormExist(CXString(name.c_str())));
  EXPECT_FALSE(forms.AddFormW(&form)) << "the form exists already";
  EXPECT_NE(0u, forms.GetLastError());

  form.Size.cy = 1200000;
  ASSERT_TRUE(forms.SetFormW(&form));
  EXPECT_EQ(before + 1, forms.EnumPrinterForms());
  auto const* changed = forms.GetFormW(CXString(name.c_str()));
  ASSERT_NE(nullptr, changed);
  EXPECT_EQ(1200000, changed->size.cy);

  std::u16string missing = u"No Such Form";
  FORM_INFO_1W absent = Form(missing, 1, 1);
  EXPECT_FALSE(forms.SetFormW(printer.get(), CXString(missing.c_str()), &absent));
}

TEST_F(FormsTest, NothingToCopyWithoutAPrinter) {
  CForms none;
  EXPECT_FALSE(none.DoesFormExist(INVALID_HANDLE_VALUE, CXString(u"Letter")));
  EXPECT_EQ(0, none.EnumPrinterForms());
  CForms unopened(CXString(u"No Such Printer"), true);
  EXPECT_EQ(0, unopened.GetNumForms());
  CForms nullHandle(static_cast<HANDLE>(nullptr), true);
  EXPECT_EQ(0, nullHandle.GetNumForms());
  std::u16string name = u"Orphan";
  FORM_INFO_1W form = Form(name, 1000, 1000);
  EXPECT_FALSE(unopened.AddFormW(&form));
  EXPECT_NE(0u, unopened.GetLastError());
}

}  // namespace

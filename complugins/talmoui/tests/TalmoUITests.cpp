// The UI plug-in object as a base driver calls it: GetInfo, the private-DEVMODE requests (always
// S_OK), the option items it hides, the standard UI and the property-sheet argument checks.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PluginObjects.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/printoem.h"

namespace {

/// A TalmoUI made through the dlopen'ed plug-in's factory.
class TalmoUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ui_ = tlm::testing::NewPluginUiObject(error);
    ASSERT_NE(ui_, nullptr) << error;
  }
  void TearDown() override {
    if (ui_) ui_->Release();
  }
  tlm::testing::TempRoot root_;
  IPrintOemUI2* ui_ = nullptr;
};

TEST_F(TalmoUiTest, GetInfoByModeAndBuffer) {
  struct Case {
    DWORD mode;
    DWORD size;
    HRESULT result;
    DWORD error;   // last error when failing
    DWORD needed;  // ~0u: not set
    DWORD value;
  } cases[] = {
      {1, 4, S_OK, 0, 4, 0x544C4E31},
      {1, 3, E_FAIL, ERROR_INSUFFICIENT_BUFFER, 4, 0},
      {3, 4, S_OK, 0, 4, 1},
      {5, 4, S_OK, 0, 4, 1},
      {4, 4, E_FAIL, ERROR_NOT_SUPPORTED, 0, 0},
      {2, 4, E_FAIL, ERROR_INVALID_PARAMETER, ~0u, 0},
      {9, 4, E_FAIL, ERROR_INVALID_PARAMETER, ~0u, 0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.mode * 10 + c.size);
    DWORD value = 0, needed = ~0u;
    SetLastError(0);
    EXPECT_EQ(ui_->GetInfo(c.mode, &value, c.size, &needed), c.result);
    EXPECT_EQ(needed, c.needed);
    if (c.result == S_OK) {
      EXPECT_EQ(value, c.value);
    } else {
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
  SetLastError(0);
  EXPECT_EQ(ui_->GetInfo(1, nullptr, 4, nullptr), E_FAIL);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(TalmoUiTest, DevModeAnswersSOkWhateverItIsGiven) {
  OEMDMPARAM size{};
  EXPECT_EQ(ui_->DevMode(OEMDM_SIZE, &size), S_OK);
  EXPECT_EQ(size.cbBufSize, 5956u);
  EXPECT_EQ(ui_->DevMode(OEMDM_MERGE, nullptr), S_OK);
  OEMDMPARAM merge{};
  merge.hPrinter = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
  EXPECT_EQ(ui_->DevMode(OEMDM_MERGE, &merge), S_OK);
  OEMDMPARAM broken{};
  EXPECT_EQ(ui_->DevMode(OEMDM_DEFAULT, &broken), S_OK);  // null parts: the exception is swallowed
}

std::vector<OPTITEM> Items(std::vector<std::pair<BYTE, LPWSTR>> const& rows) {
  std::vector<OPTITEM> items;
  for (auto const& [pub, name] : rows) {
    OPTITEM item{};
    item.DMPubID = pub;
    item.pName = name;
    item.Flags = 0x10;
    items.push_back(item);
  }
  return items;
}

TEST_F(TalmoUiTest, CommonUIPropHidesTheBaseDriversItems) {
  std::u16string hideTab = u"#hide_dev_set_tab#", other = u"Other";
  LPWSTR resource419 = MAKEINTRESOURCEW(419), resource500 = MAKEINTRESOURCEW(500);
  struct Case {
    char const* name;
    DWORD mode;
    std::vector<std::pair<BYTE, LPWSTR>> items;
    std::vector<DWORD> flags;
  } cases[] = {
      {"document: all but the form name", OEMCUIP_DOCPROP,
       {{DMPUB_FORMNAME, other.data()}, {DMPUB_COLOR, other.data()}, {0, resource419}},
       {0x10, 0x12, 0x12}},
      {"printer: no hiding name", OEMCUIP_PRNPROP, {{DMPUB_COLOR, other.data()}, {0, resource419}},
       {0x10, 0x10}},
      {"printer: the hiding name in lower case", OEMCUIP_PRNPROP,
       {{DMPUB_COLOR, other.data()}, {0, hideTab.data()}, {0, resource500}},
       {OPTIF_HIDE, OPTIF_HIDE, OPTIF_HIDE}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<OPTITEM> items = Items(c.items);
    OPTITEM room[1] = {};
    OEMCUIPPARAM param{};
    param.pDrvOptItems = items.data();
    param.cDrvOptItems = static_cast<DWORD>(items.size());
    param.pOEMOptItems = room;
    EXPECT_EQ(ui_->CommonUIProp(c.mode, &param), S_OK);
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].Flags, c.flags[i]) << i;
  }
  // Asked for the count of its own items, the plug-in adds none and changes nothing.
  std::vector<OPTITEM> items = Items({{DMPUB_COLOR, other.data()}});
  OEMCUIPPARAM param{};
  param.pDrvOptItems = items.data();
  param.cDrvOptItems = 1;
  param.cOEMOptItems = 7;
  EXPECT_EQ(ui_->CommonUIProp(OEMCUIP_DOCPROP, &param), S_OK);
  EXPECT_EQ(param.cOEMOptItems, 0u);
  EXPECT_EQ(items[0].Flags, 0x10u);
}

TEST_F(TalmoUiTest, HideStandardUIAndPropertySheetChecks) {
  EXPECT_EQ(ui_->HideStandardUI(1), E_NOTIMPL);
  EXPECT_EQ(ui_->HideStandardUI(2), E_NOTIMPL);
  PROPSHEETUI_INFO info{};
  info.Version = 0x0200;
  SetLastError(0);
  EXPECT_EQ(ui_->DocumentPropertySheets(&info, 0), E_FAIL);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  info.Version = PROPSHEETUI_INFO_VERSION;
  info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
  info.Result = 99;
  EXPECT_EQ(ui_->DocumentPropertySheets(&info, 0), S_OK);
  EXPECT_EQ(info.Result, 0u);
  SETRESULT_INFO result{};
  result.Result = 5;
  info.Reason = PROPSHEETUI_REASON_SET_RESULT;
  EXPECT_EQ(ui_->DevicePropertySheets(&info, reinterpret_cast<LPARAM>(&result)), S_OK);
  EXPECT_EQ(info.Result, 5u);
  EXPECT_EQ(ui_->DriverEvent(1, 1, nullptr, 0), S_OK);
  EXPECT_EQ(ui_->UpgradePrinter(3, nullptr), E_FAIL);
}

}  // namespace

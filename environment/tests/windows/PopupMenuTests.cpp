// Tests of PopupMenu: item ids and flags, the owner's measure and draw requests, what an item
// draws, and the choice made through the scripted menu host.
#include <gtest/gtest.h>

#include <vector>

#include "OwnClassWindow.h"
#include "PopupMenu.h"
#include "tlmwin/kernel.h"
#include "tlmwin/ui.h"

namespace {

PopupMenu* g_menu = nullptr;
std::vector<bool> g_measured, g_drawn;

// The owner forwards the menu's measure and draw messages.
LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MEASUREITEM && g_menu) {
    g_measured.push_back(g_menu->measureItem(wParam, lParam));
    return TRUE;
  }
  if (message == WM_DRAWITEM && g_menu) {
    g_drawn.push_back(g_menu->drawItem(wParam, lParam));
    return TRUE;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class PopupMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = CreateFontIndirectW(&logFont_);
    g_measured.clear();
    g_drawn.clear();
    tlm::platform::TakeDrawing();
  }
  void TearDown() override {
    g_menu = nullptr;
    DeleteObject(font_);
  }
  windowstest::OwnClassWindow window_{u"tlmMenuOwner", OwnerProc, 100, 50, 400, 300};
  HWND owner_ = window_.get();
  LOGFONTW logFont_{};
  HFONT font_ = nullptr;
};

TEST_F(PopupMenuTest, SeparatorsTakeNoIdAndItemsCarryTheirFlags) {
  PopupMenuData open(1, CXString(u"Open"), false, true);
  PopupMenuData line(true);
  PopupMenuData both(2, CXString(u"Both"), true, false);
  PopupMenu menu(owner_, font_);
  EXPECT_FALSE(menu.containsMenuItem(100000)) << "nothing before initialize";
  menu.initialize({&open, &line, &both}, 500);
  EXPECT_TRUE(menu.containsMenuItem(500));
  EXPECT_TRUE(menu.containsMenuItem(501));
  EXPECT_FALSE(menu.containsMenuItem(502));
  EXPECT_EQ(menu.getMenuItemData(501), &both);
  EXPECT_EQ(menu.getMenuItemData(502), nullptr);
  HMENU handle = menu.getMenuHandle();
  ASSERT_EQ(GetMenuItemCount(handle), 3);
  EXPECT_EQ(GetMenuState(handle, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
  EXPECT_EQ(GetMenuState(handle, 500, MF_BYCOMMAND), static_cast<UINT>(MF_OWNERDRAW));
  EXPECT_EQ(GetMenuState(handle, 501, MF_BYCOMMAND), static_cast<UINT>(MF_OWNERDRAW | 11));
  EXPECT_EQ(menu.getDisplayWidth(owner_, 500), 4 * 8 + 15) << "text extent plus the check-mark width";
  EXPECT_EQ(menu.getDisplayWidth(owner_, 777), 0);

  menu.initialize({&both}, 10);
  EXPECT_FALSE(IsMenu(handle)) << "a rebuild destroys the old menu";
  EXPECT_EQ(GetMenuItemCount(menu.getMenuHandle()), 1);
  EXPECT_FALSE(menu.containsMenuItem(500));
}

TEST_F(PopupMenuTest, TheOwnerMeasuresAndDrawsAndTheHostsChoiceIsAnswered) {
  PopupMenuData checked(1, CXString(u"Colour"), true, true);
  PopupMenuData line(true);
  PopupMenuData grey(2, CXString(u"Mono"), true, false);
  PopupMenu menu(owner_, font_);
  menu.initialize({&checked, &line, &grey}, 500);
  g_menu = &menu;

  tlm::platform::ScopedRecordingMenuHost host;
  host->Script({500});
  EXPECT_EQ(menu.displayMenu(POINT{10, 8}, false), &checked);
  auto requests = host->Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].at.x, 100 + 15) << "dialog units of the owner, then screen coordinates";
  EXPECT_EQ(requests[0].at.y, 50 + 13);
  EXPECT_EQ(requests[0].items[0].measured.cx, 6 * 8 + 15);
  EXPECT_EQ(requests[0].items[0].measured.cy, 17) << "the height of \"O\" plus 1";
  EXPECT_EQ(g_measured, (std::vector<bool>{true, true}));
  EXPECT_EQ(g_drawn, (std::vector<bool>{true, true, true}));

  std::vector<tlm::platform::DrawOp> drawing = tlm::platform::TakeDrawing();
  std::vector<tlm::platform::DrawOp> texts, lines;
  for (auto const& op : drawing) (op.kind == tlm::platform::DrawOp::Text ? texts : lines).push_back(op);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, u"Colour");
  EXPECT_EQ(texts[0].color, GetSysColor(COLOR_MENUTEXT));
  EXPECT_EQ(texts[0].background, GetSysColor(COLOR_MENU));
  EXPECT_EQ(texts[0].from.x, 15 + 8 / 3) << "after the check width";
  EXPECT_EQ(texts[0].font, font_);
  EXPECT_EQ(texts[1].text, u"Mono");
  EXPECT_EQ(texts[1].color, GetSysColor(COLOR_GRAYTEXT)) << "disabled: gray text";
  EXPECT_EQ(texts[2].text, u"Colour");
  EXPECT_EQ(texts[2].color, GetSysColor(COLOR_HIGHLIGHTTEXT)) << "the chosen item highlighted";
  EXPECT_EQ(texts[2].background, GetSysColor(COLOR_HIGHLIGHT));
  // Three check marks of three strokes of two lines each; the grey one in the gray-text colour.
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[6].color, GetSysColor(COLOR_GRAYTEXT));
  LONG top = texts[1].rect.top, height = texts[1].rect.bottom - texts[1].rect.top;
  LONG y = top + height / 2 - 1;
  EXPECT_EQ(lines[6].from.x, 3);
  EXPECT_EQ(lines[6].from.y, y);
  EXPECT_EQ(lines[6].to.x, 5);
  EXPECT_EQ(lines[6].to.y, y + 2);
  EXPECT_EQ(lines[7].to.x, 10);
  EXPECT_EQ(lines[7].to.y, y - 3);
  EXPECT_EQ(lines[8].from.y, y + 1) << "one pixel lower each time";

  EXPECT_EQ(menu.displayMenu(POINT{400, 300}, true), nullptr) << "dismissed without a choice";
  EXPECT_EQ(host->Requests()[1].at.x, 400);
}

TEST_F(PopupMenuTest, MessagesForOtherMenusAreLeftAlone) {
  PopupMenuData item(1, CXString(u"One"), false, true);
  PopupMenu menu(owner_, font_);
  menu.initialize({&item}, 700);
  MEASUREITEMSTRUCT measure{ODT_MENU, 0, 900, 1, 1, 0};
  EXPECT_FALSE(menu.measureItem(0, reinterpret_cast<LPARAM>(&measure)));
  EXPECT_EQ(measure.itemWidth, 1u);
  MEASUREITEMSTRUCT control{ODT_LISTVIEW, 3, 700, 1, 1, 0};
  EXPECT_FALSE(menu.measureItem(3, reinterpret_cast<LPARAM>(&control)));
  DRAWITEMSTRUCT foreign{ODT_MENU, 0, 700, ODA_DRAWENTIRE, 0, nullptr, nullptr, RECT{}, 0x1234};
  EXPECT_FALSE(menu.drawItem(0, reinterpret_cast<LPARAM>(&foreign))) << "item data that is not this item's record";
  EXPECT_TRUE(tlm::platform::TakeDrawing().empty());
}

}  // namespace

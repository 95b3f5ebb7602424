// CheckListBox: the model of an owner-drawn list whose items carry a check state (unchecked,
// checked, and indeterminate in a three-state list) and an enabled flag; clicks on the check
// area and the space key advance the state, clicks on the text only select.
#pragma once

#include <vector>

#include "CXString.h"

class CheckListBox {
 public:
  enum State { Unchecked = 0, Checked = 1, Indeterminate = 2 };
  /// The notification code the parent gets when a check changes.
  static constexpr int kCheckChanged = 40;

  /// `imageWidth`: the width of one check image of the strip (bitmap 229).
  explicit CheckListBox(bool threeState, int imageWidth = 13) : m_bThreeState(threeState), m_nImageWidth(imageWidth) {}

  int AddItem(CXString const& text);
  void DeleteItem(int index);
  int GetCount() const { return static_cast<int>(m_oItems.size()); }
  CXString const& GetText(int index) const { return m_oItems[static_cast<std::size_t>(index)].text; }
  /// The check state; 0 for an item that does not exist.
  int GetCheck(int index) const;
  void SetCheck(int index, int state);
  void Enable(int index, bool enabled);
  bool IsEnabled(int index) const;
  void EnableList(bool enabled) { m_bEnabled = enabled; }
  int GetSelected() const { return m_nSelected; }
  /// Moves an item with its state to another place (the CSV dialog's up and down).
  bool MoveItem(int from, int to);

  /// A left click at x pixels from the item's left edge: selects the item; on the check area
  /// (image width plus 2) of an enabled item advances its state. True when the parent is told.
  bool OnClick(int index, int x);
  /// The space key on the selected item.
  bool OnSpace();
  /// The grey of disabled items; 0 (the window text) otherwise.
  unsigned long TextColour(int index) const;

 private:
  struct Item {
    CXString text;
    int state = Unchecked;
    bool enabled = true;
  };
  bool Advance(int index);
  bool Valid(int index) const { return index >= 0 && index < GetCount(); }

  bool m_bThreeState;
  int m_nImageWidth;
  bool m_bEnabled = true;
  int m_nSelected = -1;
  std::vector<Item> m_oItems;
};

// PopupMenuData: the caller's description of one item of an owner-drawn popup menu.
#pragma once

#include "CXString.h"

/// One item (id, text, enabled and selected state) or a separator.
class PopupMenuData {
 public:
  /// An item; `selected` shows a check mark.
  PopupMenuData(int id, CXString const& text, bool selected, bool enabled);
  /// A separator (id -1, no text) when `separator` is true.
  explicit PopupMenuData(bool separator);

  void setIsEnabled(bool enabled) { m_enabled = enabled; }
  void setIsSelected(bool selected) { m_selected = selected; }
  int getID() const { return m_id; }
  bool isEnabled() const { return m_enabled; }
  bool isSelected() const { return m_selected; }
  bool isSeparator() const { return m_separator; }
  /// The item's text.
  CXString const& getDisplayString() const { return m_text; }

 private:
  int m_id;
  CXString m_text;
  bool m_enabled;
  bool m_selected;
  bool m_separator;
};

// PopupMenuData: construction of items and separators.
#include "PopupMenuData.h"

PopupMenuData::PopupMenuData(int id, CXString const& text, bool selected, bool enabled)
    : m_id(id), m_text(text), m_enabled(enabled), m_selected(selected), m_separator(false) {}

PopupMenuData::PopupMenuData(bool separator)
    : m_id(-1), m_enabled(true), m_selected(false), m_separator(separator) {}

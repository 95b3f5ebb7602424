// RecordedOutline: the path of a whole text read from a device context, with the number of
// path points each character contributes, learnt by recording each character alone.
#pragma once

#include <vector>

#include "CXString.h"
#include "tlmwin/windows.h"

/// The outline the writers walk: all points and types of the text's path, and per character the
/// number of them that belong to it (the characters follow each other in the path).
struct RecordedOutline {
  std::vector<POINT> points;
  std::vector<BYTE> types;
  std::vector<int> perCharacter;

  /// Reads the closed path of `dc` (flattened first when asked), then records each character of
  /// `text` alone at `at` to count its points. A path that cannot be read gives no points.
  static RecordedOutline Read(HDC dc, CXString const& text, POINT at, bool flatten);
  bool Empty() const { return points.empty(); }
};

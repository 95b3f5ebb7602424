// RecordedOutline: the whole text's path and each character's share of it.
#include "RecordedOutline.h"

namespace {

// The points of the DC's closed path; empty when there is none or it cannot be read.
bool ReadPath(HDC dc, std::vector<POINT>& points, std::vector<BYTE>& types) {
  int const count = GetPath(dc, nullptr, nullptr, 0);
  if (count <= 0) return false;
  points.resize(static_cast<std::size_t>(count));
  types.resize(static_cast<std::size_t>(count));
  if (GetPath(dc, points.data(), types.data(), count) != count) {
    points.clear();
    types.clear();
    return false;
  }
  return true;
}

}  // namespace

RecordedOutline RecordedOutline::Read(HDC dc, CXString const& text, POINT at, bool flatten) {
  RecordedOutline outline;
  if (flatten) FlattenPath(dc);
  if (!ReadPath(dc, outline.points, outline.types)) return outline;
  std::size_t used = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    WCHAR const one = text.GetAt(i);
    BeginPath(dc);
    TextOutW(dc, at.x, at.y, &one, 1);
    EndPath(dc);
    if (flatten) FlattenPath(dc);
    int count = GetPath(dc, nullptr, nullptr, 0);
    if (count < 0) count = 0;
    // A character may not claim more points than the whole text has left.
    if (used + static_cast<std::size_t>(count) > outline.points.size()) count = static_cast<int>(outline.points.size() - used);
    outline.perCharacter.push_back(count);
    used += static_cast<std::size_t>(count);
  }
  AbortPath(dc);
  return outline;
}

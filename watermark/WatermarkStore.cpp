// The watermark store's exported functions over one watermark file (see WatermarkStore.h).
#include "WatermarkStore.h"

#include <algorithm>

#include "CTxtWaterMark.h"
#include "TextResourceLoader.h"
#include "WatermarkIni.h"
#include "WatermarkStoreLock.h"

namespace {

constexpr WCHAR kGeneral[] = u"General";
constexpr int kDefaultMacroId = 23456;
// The walk reads names into at most this many characters.
constexpr unsigned long kNameBuffer = 256;
constexpr unsigned long kProbeBuffer = 32;
// The localized texts of the three predefined watermarks.
constexpr ULONGLONG kPredefinedTexts[] = {104, 105, 106};

bool Empty(LPCWSTR path) { return !path || !*path; }

}  // namespace

XWMTYPE_ENUM xWmGetType(LPCWSTR path, int id) {
  if (!path || id <= 0) return XWMTYPE_NONE;
  return IsBitmapWatermark(id, path) ? XWMTYPE_BITMAP : XWMTYPE_TEXT;
}

int xWmFindWatermark(LPCWSTR path, int id, LPWSTR name, int nameSize, int* nextId) {
  if (name && nameSize > 0) name[0] = 0;
  if (!nextId) return 0;
  *nextId = -2;
  if (nameSize < 256 || !name || !path) return 0;
  WatermarkIni ini(path);
  // No id past the store's last was ever handed out: a larger "NextID" (a file edited or damaged)
  // would only make the walk read the file once per impossible id.
  int const last = std::min(ini.ReadInt(kGeneral, u"NextID"), CWaterMark::kLastId + 1);
  if (last <= 1) return 1;
  CXString const marker(WatermarkIni::kMarker);
  CXString const section = WatermarkIni::SectionOf(id);
  if (ini.ReadInt(section, u"Version") <= CWaterMark::kVersion) {
    CXString shown = ini.ReadRaw(section, u"Name", kNameBuffer, false);
    if (shown == marker) shown.Empty();
    else if (shown.IsEmpty()) shown = u" ";
    for (int i = 0; i < shown.GetLength() && i < nameSize - 1; ++i) name[i] = shown.GetAt(i);
    name[std::min(shown.GetLength(), nameSize - 1)] = 0;
  }
  // The next id below "NextID" whose section has a name; only sections the file holds can.
  for (int next : ini.SectionIds()) {
    if (next <= id) continue;
    if (next >= last) break;
    if (ini.ReadRaw(WatermarkIni::SectionOf(next), u"Name", kProbeBuffer, false) != marker) {
      *nextId = next;
      break;
    }
  }
  return 1;
}

int xWmDelete(LPCWSTR path, int id) {
  if (!path || id <= 0) return 0;
  // Not while another writer is saving that section.
  WatermarkStoreLock lock(path);
  WatermarkIni(path).DeleteSection(WatermarkIni::SectionOf(id));
  return 1;
}

int xWmGetMacroId(LPCWSTR path) {
  if (!path) return kDefaultMacroId;
  int const id = WatermarkIni(path).ReadInt(kGeneral, u"MacroID");
  return id == 0 ? kDefaultMacroId : id;
}

void xWmSetMacroId(LPCWSTR path, int macroId) {
  if (macroId < 1 || macroId > 32767) macroId = kDefaultMacroId;
  if (!path) return;
  WatermarkIni(path).WriteInt(kGeneral, u"MacroID", macroId);
}

int xWmGetIntFromIni(LPCWSTR key, int id, LPCWSTR path) {
  if (id <= 0 || !key || !path) return -1;
  return WatermarkIni(path).ReadInt(WatermarkIni::SectionOf(id), key);
}

CXString xWmGetStrFromIni(LPCWSTR key, int id, LPCWSTR path) {
  if (id <= 0 || !key || !path) return CXString();
  return WatermarkIni(path).ReadString(WatermarkIni::SectionOf(id), key);
}

int Add3PreExistingWm(LPCWSTR path) {
  if (Empty(path)) return 0;
  CTxtWaterMark mark;
  mark.SetFilePath(path);
  LOGFONTW font{};
  font.lfHeight = 72;
  font.lfEscapement = 450;
  CXString const face(u"Arial");
  for (int i = 0; i < face.GetLength(); ++i) font.lfFaceName[i] = face.GetAt(i);
  mark.SetLogFont(font);
  mark.SetDensity(25);
  mark.SetRed(0);
  mark.SetGreen(0);
  mark.SetXOffset(0);
  mark.SetYOffset(0);
  for (ULONGLONG textId : kPredefinedTexts) {
    CXString text = TextResourceLoader::LoadStringW(textId).Left(255);
    mark.SetID(mark.AllocateID());
    mark.SetText(text);
    mark.SetName(text);
    mark.Save();
  }
  return 3;
}

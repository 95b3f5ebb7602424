// CWaterMark: the common keys of a watermark section, id hand-out and the kind test.
#include "CWaterMark.h"

#include "OperatingSystem.h"
#include "WatermarkStoreLock.h"

namespace {

constexpr WCHAR kGeneral[] = u"General";
// Names and texts are cut to this many characters when read.
constexpr int kTextLimit = 255;

}  // namespace

CWaterMark::CWaterMark(int typeTag, CXString const& path, HANDLE printer)
    : m_typeTag(static_cast<std::uint32_t>(typeTag)), m_printer(printer), m_path(path) {}

void CWaterMark::Initialize(int id) {
  m_id = id;
  OperatingSystem os;
  bool const english = os.UseEnglishPaperSizes();
  m_paperId = english ? 1 : 9;
  m_paperWidth = english ? 2159 : 2100;
  m_paperLength = english ? 2794 : 2970;
  m_portrait = 1;
  if (id == kNewId) {
    m_xOffset = 0;
    m_yOffset = 0;
    m_density = 100;
    NewDefaults();
    return;
  }
  if (id == kNoId) return;
  if (m_path.IsEmpty() || SectionIsOwnKind()) {
    LoadCommon();
    LoadKind();
  }
}

int CWaterMark::AllocateID() {
  // Read and written under the store's lock, so that two writers never hand out one id.
  WatermarkStoreLock lock(m_path);
  if (!lock.Held()) return kNoId;
  WatermarkIni ini = Ini();
  CXString next = ini.ReadRaw(kGeneral, u"NextID");
  int id = 1;
  if (next != CXString(WatermarkIni::kMarker)) {
    id = ini.ReadInt(kGeneral, u"NextID");
    if (id == 0) id = 1;
  }
  if (id > CWaterMark::kLastId || id < 1) return kNoId;
  ini.WriteString(kGeneral, u"Version", u"1");
  ini.WriteInt(kGeneral, u"NextID", id + 1);
  return id;
}

void CWaterMark::DeleteSection() { Ini().DeleteSection(Section()); }

void CWaterMark::LoadCommon() {
  m_xOffset = static_cast<short>(ReadIniInt(u"XOffset"));
  m_yOffset = static_cast<short>(ReadIniInt(u"YOffset"));
  m_name = ReadIniString(u"Name").Left(kTextLimit);
  m_density = ReadIniInt(u"Density");
  m_paperId = ReadIniInt(u"PaperID");
  m_paperWidth = ReadIniInt(u"PaperX_in10thMm");
  m_paperLength = ReadIniInt(u"PaperY_in10thMm");
  m_portrait = ReadIniInt(u"Portrait");
  m_version = static_cast<short>(ReadIniInt(u"Version"));
}

void CWaterMark::SaveCommon() {
  WriteIniInt(u"XOffset", m_xOffset);
  WriteIniInt(u"YOffset", m_yOffset);
  WriteIniString(u"Name", m_name);
  WriteIniInt(u"Density", m_density);
  WriteIniInt(u"PaperID", m_paperId);
  WriteIniInt(u"PaperX_in10thMm", m_paperWidth);
  WriteIniInt(u"PaperY_in10thMm", m_paperLength);
  WriteIniInt(u"Portrait", m_portrait);
  WriteIniInt(u"Version", kVersion);
}

bool CWaterMark::BeginSave(bool text) {
  if (m_id == kNoId) return false;
  if (m_id == kNewId) {
    int const id = AllocateID();
    if (id == kNoId) return false;
    m_id = id;
  } else if (IsBitmapWatermark(m_id, m_path) == text) {
    // The section holds the other kind: none of its keys may survive.
    DeleteSection();
  }
  SaveCommon();
  return true;
}

int CWaterMark::ReadIniInt(LPCWSTR key) const { return Ini().ReadInt(Section(), key); }

CXString CWaterMark::ReadIniString(LPCWSTR key) const { return Ini().ReadString(Section(), key); }

void CWaterMark::WriteIniInt(LPCWSTR key, int value) { Ini().WriteInt(Section(), key, value); }

void CWaterMark::WriteIniString(LPCWSTR key, CXString const& value) { Ini().WriteString(Section(), key, value); }

bool IsBitmapWatermark(int id, CXString const& path) {
  return !WatermarkIni(path).HasKey(WatermarkIni::SectionOf(id), u"Text");
}

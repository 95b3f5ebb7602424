// CWaterMark: the common keys of a watermark section, id hand-out and the kind test.
#include "CWaterMark.h"

#include "OperatingSystem.h"
#include "WatermarkStoreLock.h"

namespace {

constexpr WCHAR kGeneral[] = u"General";
// Names and texts are cut to this many characters when read.
constexpr int kTextLimit = 255;

// A number as the file keeps it.
CXString Decimal(int value) {
  CXString text;
  text.Format(u"%d", value);
  return text;
}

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

int CWaterMark::OfferedID() const {
  WatermarkIni ini = Ini();
  CXString next = ini.ReadRaw(kGeneral, u"NextID");
  int id = 1;
  if (next != CXString(WatermarkIni::kMarker)) {
    id = ini.ReadInt(kGeneral, u"NextID");
    if (id == 0) id = 1;
  }
  return id > CWaterMark::kLastId || id < 1 ? kNoId : id;
}

int CWaterMark::AllocateID() {
  // Read and written under the store's lock, so that two writers never hand out one id.
  WatermarkStoreLock lock(m_path);
  if (!lock.Held()) return kNoId;
  int const id = OfferedID();
  if (id == kNoId) return kNoId;
  if (!Ini().WriteChanges({{kGeneral, u"Version", u"1"}, {kGeneral, u"NextID", Decimal(id + 1)}})) return kNoId;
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

CWaterMark::Keys CWaterMark::CommonKeys() const {
  return {{u"XOffset", Decimal(m_xOffset)},
          {u"YOffset", Decimal(m_yOffset)},
          {u"Name", m_name},
          {u"Density", Decimal(m_density)},
          {u"PaperID", Decimal(m_paperId)},
          {u"PaperX_in10thMm", Decimal(m_paperWidth)},
          {u"PaperY_in10thMm", Decimal(m_paperLength)},
          {u"Portrait", Decimal(m_portrait)},
          {u"Version", Decimal(kVersion)}};
}

void CWaterMark::SaveCommon() {
  std::vector<WatermarkIni::Change> changes;
  for (auto const& [key, text] : CommonKeys()) changes.push_back({Section(), key, text});
  Ini().WriteChanges(changes);
}

int CWaterMark::SaveSection(bool text, Keys const& kindKeys) {
  if (m_id == kNoId) return 0;
  // The id, the kind test and every key under one lock: no other writer's keys mix in.
  WatermarkStoreLock lock(m_path);
  if (!lock.Held()) return 0;
  std::vector<WatermarkIni::Change> changes;
  int id = m_id;
  if (id == kNewId) {
    id = OfferedID();
    if (id == kNoId) return 0;
    changes.push_back({kGeneral, u"Version", u"1"});
    changes.push_back({kGeneral, u"NextID", Decimal(id + 1)});
  }
  CXString const section = WatermarkIni::SectionOf(id);
  // A section of the other kind goes first, so that none of its keys survive.
  if (m_id != kNewId && IsBitmapWatermark(id, m_path) == text) changes.push_back({section, {}, {}, true});
  for (auto const& [key, value] : CommonKeys()) changes.push_back({section, key, value});
  for (auto const& [key, value] : kindKeys) changes.push_back({section, key, value});
  if (!Ini().WriteChanges(changes)) return 0;
  m_id = id;
  return 1;
}

int CWaterMark::ReadIniInt(LPCWSTR key) const { return Ini().ReadInt(Section(), key); }

CXString CWaterMark::ReadIniString(LPCWSTR key) const { return Ini().ReadString(Section(), key); }

void CWaterMark::WriteIniInt(LPCWSTR key, int value) { Ini().WriteInt(Section(), key, value); }

void CWaterMark::WriteIniString(LPCWSTR key, CXString const& value) { Ini().WriteString(Section(), key, value); }

bool IsBitmapWatermark(int id, CXString const& path) {
  return !WatermarkIni(path).HasKey(WatermarkIni::SectionOf(id), u"Text");
}

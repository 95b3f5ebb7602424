// TrayHandler: the tray table, the mapped trays read from and written to the printer data, and
// the lookups between bin numbers and input-tray values.
#include "TrayHandler.h"

#include <algorithm>
#include <optional>
#include <string>

#include "CabCompressedBuffer.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "MSDeviceCapabilities.h"
#include "Printer.h"
#include "ProductData.h"
#include "ProductStringLoader.h"
#include "TalmoException.h"
#include "TrayBinSource.h"
#include "TrayMappingRecord.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

namespace {

using DataModelIds::tagFeatureEnum;
using DataModelIds::tagValueEnum;

// The record is stored packed as a cabinet and its checksum as a value of its own, so a reader can
// tell from four bytes whether the trays it holds are still current before it expands anything.
constexpr WCHAR kMappingsValue[] = u"TrayMappings";
constexpr WCHAR kCrcValue[] = u"TrayMappingCRC";
// Features: media-type, input-tray, media-col, input-trays-col, pcl-paper-source-col,
// tlmd-effective-col, tray-name.
constexpr LONG kMediaType = 175, kInputTray = 193, kMediaCol = 210, kInputTraysCol = 192, kPclPaperSourceCol = 201,
               kEffectiveCol = 477, kTrayName = 710;
// GetTrayMediaType, DisplayStringOf and AddMediaTypeTrays take a media type only below
// kFirstDynamicValue: 10209 still counts, 10210 does not.
constexpr int kAutomatic = 7165, kUnspecified = 5001, kFirstDynamicValue = 10210;
constexpr unsigned int kAutoSelectBin = 15;  // DMBIN_AUTO
constexpr UINT kUnknownTrayText = 34598;
constexpr int kCompressionParameter = -1;
// Room for the cabinet of a few dozen mapped trays.
constexpr DWORD kUsualPackedSize = 4096;
// The largest record there can be: one entry for every bin number. The stored value is outside
// input, and a cabinet can expand to far more than its own size.
constexpr LONG kLargestRecord =
    static_cast<LONG>(TrayMappingRecord::kHeaderSize + TrayMappingRecord::kEntrySize * 65535);

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
ValueId V(int value) { return ValueId(static_cast<tagValueEnum>(value)); }

// Builds the nested path from the outermost feature inward, so {kMediaCol, kInputTray} is the
// input tray inside the media collection. The list must not be empty, because the first feature is
// read unchecked.
FeatureIdWithContext Path(std::initializer_list<LONG> features) {
  auto it = features.begin();
  FeatureIdWithContext path(F(*it));
  for (++it; it != features.end(); ++it) path.PushFeature(F(*it));
  return path;
}

// Both null and -1 (INVALID_HANDLE_VALUE) mean that there is no printer.
bool HasPrinter(HANDLE printer) { return printer && printer != reinterpret_cast<HANDLE>(-1); }

// A printer data value, or nothing when absent or unreadable. The first read offers room for a
// usual value, so that one spooler call mostly serves.
std::optional<ByteBuffer> ReadPrinterData(HANDLE printer, WCHAR const* name, DWORD expected) {
  DWORD type = 0, needed = 0;
  // The spooler call takes the value's name through a non-const pointer, so it gets a writable
  // copy.
  std::u16string value(name);
  ByteBuffer data(expected, 0);
  DWORD status = GetPrinterDataW(printer, value.data(), &type, data.data(), expected, &needed);
  // The spooler reports the size it needs, and the second call offers exactly that. If the value
  // grows between the two calls, the second one fails as well and the value counts as unreadable.
  if (status == ERROR_MORE_DATA) {
    data.assign(needed, 0);
    status = GetPrinterDataW(printer, value.data(), &type, data.data(), needed, &needed);
  }
  if (status != ERROR_SUCCESS) return std::nullopt;
  // Cuts the buffer to the bytes really delivered: a 900-byte value read into 4096 bytes shrinks
  // to 900, so no padding reaches the cabinet reader. The minimum keeps the resize from ever
  // growing the buffer.
  data.resize(std::min<DWORD>(needed, static_cast<DWORD>(data.size())));
  return data;
}

}  // namespace

// The pointers are kept but not owned. Nothing is read from the printer here; the first lookup
// does that.
TrayHandler::TrayHandler(ProductStringLoader* strings, TrayBinSource* bins, HANDLE printer,
                         MSDeviceCapabilities* capabilities)
    : m_pStrings(strings), m_pDeviceCapabilities(capabilities), m_hPrinter(printer), m_pBins(bins) {}

TrayHandler::~TrayHandler() = default;

void TrayHandler::SetDataModelInterfaces(FeatureServices* services, ICapabilitiesIntegrator* capabilities) {
  m_pServices = services;
  m_pCapabilities = capabilities;
}

// ---- The mapped trays -------------------------------------------------------------------------

void TrayHandler::ReadMappedTrays() {
  // Without a printer, trays from an earlier read must not linger, so the list and its checksum
  // are reset together.
  if (!HasPrinter(m_hPrinter)) {
    m_mapped.clear();
    m_loadedCrc = 0;
    return;
  }
  // A missing or short checksum value counts as zero.
  std::uint32_t storedCrc = 0;
  if (std::optional<ByteBuffer> crc = ReadPrinterData(m_hPrinter, kCrcValue, 4); crc && crc->size() >= 4)
    storedCrc = static_cast<std::uint32_t>(crc->getAsLongValue());
  // The list in memory is kept only when it has entries and its checksum is still the stored one.
  // An empty list is read again on each call, which is how trays mapped later by another process
  // are found.
  if (!m_mapped.empty() && storedCrc == m_loadedCrc) return;

  // Stays empty when the value is absent, is no cabinet, or fails the record's own checks; these
  // cases all end as "no mapped trays".
  std::optional<TrayMappingRecord::Contents> contents;
  if (std::optional<ByteBuffer> packed = ReadPrinterData(m_hPrinter, kMappingsValue, kUsualPackedSize); packed && !packed->empty()) {
    try {
      ByteBuffer record;
      CabCompressedBuffer::UncompressBuffer(*packed, record, kLargestRecord);
      if (!record.empty()) contents = TrayMappingRecord::Read(record, storedCrc);
    } catch (TalmoException const&) {
      contents.reset();  // a value that is no cabinet holds no mapped trays
    }
  }
  // The old list goes even when the new record could not be read, and the checksum then falls back
  // to zero. m_mappingName keeps its old text in that case, so it means something only while
  // m_mapped has entries.
  m_mapped.clear();
  m_loadedCrc = contents ? contents->crc : 0;
  if (!contents) return;
  m_mappingName = contents->name;
  for (TrayMappingEntry const& entry : contents->entries) {
    _tag_InputBinRec tray;
    tray.msBin = entry.bin;
    tray.name = entry.name;
    // A keyword that the input-tray feature does not know maps to the automatic tray, so the bin
    // keeps its entry and its name.
    tray.tray = ValueId::DoesValueIdExist(F(kInputTray), entry.keyword)
                    ? ValueId::GetValueIdForStringValue(F(kInputTray), entry.keyword)
                    : V(kAutomatic);
    m_mapped.push_back(tray);
  }
}

bool TrayHandler::PersistMappedTrayInformation(CXString const& name, std::vector<_tag_InputBinRec> const& trays) {
  // The member list is replaced first because the other overload writes whatever m_mapped holds.
  // m_loadedCrc is left alone, so a changed checksum makes the next ReadMappedTrays load the list
  // back from the printer data.
  m_mapped = trays;
  m_mappingName = name;
  return PersistMappedTrayInformation(name);
}

bool TrayHandler::PersistMappedTrayInformation(CXString const& name) {
  if (!Printer::IsValidHandle(m_hPrinter)) return false;
  std::vector<TrayMappingEntry> entries;
  // Trays are stored by keyword, not by number; ReadMappedTrays turns the keyword back into a
  // value.
  for (_tag_InputBinRec const& tray : m_mapped) entries.push_back({tray.msBin, tray.tray.GetAsCpssString(), tray.name});
  ByteBuffer record = TrayMappingRecord::Write(name, entries);
  // Write has already put this checksum into the record. ComputeCrc counts that field as zero, so
  // it gives the same number again.
  std::uint32_t const crc = TrayMappingRecord::ComputeCrc(record);
  ByteBuffer packed;
  CabCompressedBuffer::CompressBuffer(record.data(), static_cast<DWORD>(record.size()), packed, kCompressionParameter);
  std::u16string mappings(kMappingsValue), crcName(kCrcValue);
  // The record goes first and the checksum second. Until the checksum changes, a handler that
  // already holds the old list still matches it and does not touch the new record; one that does
  // read in between finds a mismatch and has no mapped trays until its next read.
  SetPrinterDataW(m_hPrinter, mappings.data(), REG_BINARY, packed.data(), static_cast<DWORD>(packed.size()));
  DWORD crcData = crc;
  SetPrinterDataW(m_hPrinter, crcName.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&crcData), sizeof crcData);
  // Cached capabilities and DEVMODEs may still reflect the old mapping, so both caches are dropped
  // once the new values are written.
  DeleteDeviceCapabilityCaches();
  Printer(m_hPrinter).ClearDevmode1stLevelCache();
  m_mappingName = name;
  return true;
}

void TrayHandler::DeleteDeviceCapabilityCaches() {
  if (!m_pDeviceCapabilities) return;
  // The capabilities answer bins from the mappings; they are collected again on next use.
  bool const guard = m_pDeviceCapabilities->GetCacheDeletionGuard();
  // The guard is lifted for the deletions below and then put back to the value it had, whichever
  // that was.
  m_pDeviceCapabilities->SetCacheDeletionGuard(false);
  m_pDeviceCapabilities->DeleteCachedDeviceCapabilities();
  // Outside the spooler the deletion runs a second time with the machine-wide store selected; the
  // selection is switched off again afterwards.
  if (!m_pDeviceCapabilities->IsInSpooler()) {
    m_pDeviceCapabilities->UseMachineWideStore(true);
    m_pDeviceCapabilities->DeleteCachedDeviceCapabilities();
    m_pDeviceCapabilities->UseMachineWideStore(false);
  }
  m_pDeviceCapabilities->SetCacheDeletionGuard(guard);
}

void TrayHandler::RefreshMappedTrays() {
  // The table leaves out mapped bins, so it cannot outlive a change of the mapping. The next
  // lookup builds it again.
  ClearTrayTable();
  ReadMappedTrays();
  if (m_mapped.empty() || !m_pCapabilities) return;
  std::vector<ValueId> supported;
  m_pCapabilities->GetSupportedValues(Path({kMediaCol, kInputTray}), supported);
  // Only the list in memory is filtered; the printer data is not written here. If the capabilities
  // offer no input tray at all, every mapped tray is dropped.
  std::erase_if(m_mapped, [&](_tag_InputBinRec const& tray) {
    return std::find(supported.begin(), supported.end(), tray.tray) == supported.end();
  });
}

// ---- The tray table ---------------------------------------------------------------------------

void TrayHandler::BuildTrayTable() {
  // Comes before the early return, so the mapped trays are read even without a bin source. It must
  // also precede the loop, which asks MappedByBin which bins to leave out.
  ReadMappedTrays();
  if (m_tableBuilt || m_building || !HasPrinter(m_hPrinter) || !m_pBins) return;
  // While this is set, lookups do not start another build, so a lookup made from within
  // GetInputBins answers from what is there instead of recursing.
  m_building = true;
  std::vector<_tag_InputBinRec> const bins = m_pBins->GetInputBins(m_hPrinter);
  for (_tag_InputBinRec const& bin : bins) {
    // Mapped bins stay out of the table, and of two records for one bin the first wins. With bins
    // 1, 2, 2 and bin 1 mapped, the table gets only the first record of bin 2.
    if (MappedByBin(bin.msBin) || m_table.count(bin.msBin)) continue;
    m_table.emplace(bin.msBin, TableEntry{bin.tray, LookUpTrayName(bin.tray, true)});
  }
  // An empty result does not count as built, so the next lookup asks the bin source again.
  m_tableBuilt = !m_table.empty();
  m_building = false;
}

void TrayHandler::ClearTrayTable() {
  m_table.clear();
  m_tableBuilt = false;
}

void TrayHandler::SetMsTrayIdForValue(tagValueEnum value, unsigned int bin, CXString const& name) {
  ValueId const tray = V(value);
  // The erase is needed because emplace leaves an existing entry for the bin unchanged.
  m_table.erase(bin);
  m_table.emplace(bin, TableEntry{tray, name.IsEmpty() ? DisplayStringOf(tray) : name});
  // From here on lookups use the table as it stands and do not ask the bin source until
  // ClearTrayTable is called.
  m_tableBuilt = true;
}

void TrayHandler::SetMsTrayId(ValueId const& tray, unsigned int bin, CXString const& name) {
  SetMsTrayIdForValue(tray.GetValueEnum(), bin, name);
}

// ---- Lookups ----------------------------------------------------------------------------------

_tag_InputBinRec const* TrayHandler::MappedByBin(unsigned int bin) const {
  // The pointer leads into m_mapped and is valid only until that list changes. If a bin is listed
  // twice, the first entry answers.
  for (_tag_InputBinRec const& tray : m_mapped)
    if (tray.msBin == bin) return &tray;
  return nullptr;
}

_tag_InputBinRec const* TrayHandler::MappedByValue(ValueId const& value) const {
  for (_tag_InputBinRec const& tray : m_mapped)
    if (tray.tray == value) return &tray;
  return nullptr;
}

unsigned int TrayHandler::GetMsTrayId(ValueId const& tray, bool skipMapped) {
  if (!m_tableBuilt && !m_building) BuildTrayTable();
  if (!skipMapped)
    if (_tag_InputBinRec const* mapped = MappedByValue(tray)) return mapped->msBin;
  // The map is ordered by bin number, so the lowest bin wins: with bins 3 and 7 on the same tray
  // the answer is 3. Zero means that no bin was found.
  for (auto const& [bin, entry] : m_table)
    if (entry.value == tray) return bin;
  return 0;
}

ValueId TrayHandler::GetTrayValueId(unsigned int bin) {
  if (!m_tableBuilt && !m_building) BuildTrayTable();
  // The automatic bin is answered before the mapped trays, so a mapping cannot redirect it.
  if (bin == kAutoSelectBin) return V(kAutomatic);
  if (_tag_InputBinRec const* mapped = MappedByBin(bin)) return mapped->tray;
  if (auto it = m_table.find(bin); it != m_table.end()) return it->second.value;
  return V(kAutomatic);
}

tagValueEnum TrayHandler::GetTrayEnum(unsigned int bin) {
  if (!m_tableBuilt && !m_building) BuildTrayTable();
  if (_tag_InputBinRec const* mapped = MappedByBin(bin)) return mapped->tray.GetValueEnum();
  if (auto it = m_table.find(bin); it != m_table.end()) return it->second.value.GetValueEnum();
  // Unlike GetTrayValueId, which falls back to the automatic tray, this reports an unknown bin as
  // unspecified, so a caller can tell the two apart.
  return static_cast<tagValueEnum>(kUnspecified);
}

bool TrayHandler::IsTraySupported(unsigned int bin) {
  if (!m_tableBuilt && !m_building) BuildTrayTable();
  return bin == kAutoSelectBin || MappedByBin(bin) || m_table.count(bin);
}

bool TrayHandler::IsTraySupported(ValueId const& tray) {
  if (!m_tableBuilt && !m_building) BuildTrayTable();
  if (tray == V(kAutomatic) || MappedByValue(tray)) return true;
  for (auto const& [bin, entry] : m_table)
    if (entry.value == tray) return true;
  return false;
}

bool TrayHandler::IsTrayMediaType(ValueId const& tray) {
  // A tray is a media type when its keyword is also a value of the media-type feature; the two
  // features are linked by keyword alone.
  return ValueId::DoesValueIdExist(F(kMediaType), tray.GetAsCpssString());
}

tagValueEnum TrayHandler::GetTrayMediaType(ValueId const& tray) {
  if (!m_tableBuilt && !m_building) BuildTrayTable();
  if (!IsTrayMediaType(tray)) return static_cast<tagValueEnum>(kUnspecified);
  ValueId const type = ValueId::GetValueIdForStringValue(F(kMediaType), tray.GetAsCpssString());
  return type.GetValueEnum() < kFirstDynamicValue ? type.GetValueEnum() : static_cast<tagValueEnum>(kUnspecified);
}

bool TrayHandler::IsTrayMappingEnabled() {
  // Reads the printer data whether or not the table is built, so this call notices a mapping
  // changed by another process.
  ReadMappedTrays();
  return !m_mapped.empty();
}

void TrayHandler::GetMappedTrays(std::vector<_tag_InputBinRec>& trays) {
  if (!m_tableBuilt && !m_building) BuildTrayTable();
  trays = m_mapped;
}

CXString TrayHandler::GetMappingDriverEmulation() {
  if (!m_tableBuilt && !m_building) BuildTrayTable();
  // The name outlives a cleared list, so it is given out only while there are mapped trays.
  return m_mapped.empty() ? CXString(u"") : m_mappingName;
}

CXString TrayHandler::GetMappingEntriesDebug(unsigned int bin) {
  if (!m_tableBuilt && !m_building) BuildTrayTable();
  // Bin 260 named Letterhead and mapped to tray-2 gives "Letterhead" (260) is mapped to "tray-2";
  // without a mapping the text is Unmapped (260).
  if (_tag_InputBinRec const* mapped = MappedByBin(bin)) {
    std::u16string text = u"\"" + std::u16string(static_cast<LPCWSTR>(mapped->name)) + u"\" (";
    for (char c : std::to_string(bin)) text.push_back(static_cast<char16_t>(c));
    text += u") is mapped to \"" + std::u16string(static_cast<LPCWSTR>(mapped->tray.GetAsCpssString())) + u"\"";
    return CXString(text.c_str());
  }
  std::u16string text = u"Unmapped (";
  for (char c : std::to_string(bin)) text.push_back(static_cast<char16_t>(c));
  text += u")";
  return CXString(text.c_str());
}

// ---- Names ------------------------------------------------------------------------------------

CXString TrayHandler::UnknownTrayName() const {
  return m_pStrings ? m_pStrings->LoadStringW(kUnknownTrayText) : CXString();
}

CXString TrayHandler::DisplayStringOf(ValueId const& value) const {
  ValueId shown = value;
  // When the tray's keyword also names a predefined media type, the media type's text is shown
  // instead of the tray's.
  if (ValueId::DoesValueIdExist(F(kMediaType), value.GetAsCpssString())) {
    ValueId const type = ValueId::GetValueIdForStringValue(F(kMediaType), value.GetAsCpssString());
    if (type.GetValueEnum() < kFirstDynamicValue) shown = type;
  }
  return m_pStrings ? m_pStrings->GetStringForValue(shown.GetValueEnum()) : shown.GetDisplayString();
}

CXString TrayHandler::LookUpTrayName(ValueId const& tray, bool skipMapped) {
  // Tries the mapped name, the table, the display string and the unknown-tray text in turn, moving
  // on while the name is empty. It never builds the table, which lets BuildTrayTable call it while
  // filling one; bins that share a tray therefore get the same name.
  CXString name;
  if (!skipMapped)
    if (_tag_InputBinRec const* mapped = MappedByValue(tray)) name = mapped->name;
  if (name.IsEmpty())
    for (auto const& [bin, entry] : m_table)
      if (entry.value == tray) {
        name = entry.name;
        break;
      }
  if (name.IsEmpty()) name = DisplayStringOf(tray);
  if (name.IsEmpty()) name = UnknownTrayName();
  return name;
}

CXString TrayHandler::GetTrayName(ValueId const& tray, bool skipMapped) {
  if (!m_tableBuilt && !m_building) BuildTrayTable();
  return LookUpTrayName(tray, skipMapped);
}

CXString TrayHandler::LookUpTrayNameById(unsigned int bin) {
  // Zero is what GetMsTrayId returns for "no bin", so it is not looked up.
  if (bin != 0) {
    if (_tag_InputBinRec const* mapped = MappedByBin(bin)) return mapped->name;
    if (auto it = m_table.find(bin); it != m_table.end()) return it->second.name;
  }
  // A bin without a name shows as the automatic tray if the capabilities require an input tray,
  // otherwise as unknown.
  if (m_pCapabilities && m_pCapabilities->IsFeatureRequired(Path({kMediaCol, kInputTray})))
    return DisplayStringOf(V(kAutomatic));
  return UnknownTrayName();
}

CXString TrayHandler::GetTrayName(unsigned int bin) {
  if (!m_tableBuilt && !m_building) BuildTrayTable();
  return LookUpTrayNameById(bin);
}

// ---- Media types as trays ---------------------------------------------------------------------

void TrayHandler::AddMediaTypeTrays() {
  if (!m_pCapabilities) return;
  if (m_pCapabilities->IsFeatureSupported(Path({kPclPaperSourceCol}), true, true)) return;
  if (!Printer::IsValidHandle(m_hPrinter)) return;
  ProductData product;
  product.Initialize(m_hPrinter, CXString(), ProductData::MODEL_TYPE_PRINTER_MODEL_ID, CXString());
  if (!product.IsMediaTypeInTraysAllowed()) return;
  std::vector<ValueId> types, trays;
  m_pCapabilities->GetSupportedValues(Path({kEffectiveCol, kMediaCol, kMediaType}), types);
  for (ValueId const& type : types) {
    if (type.GetValueEnum() >= kFirstDynamicValue) continue;
    CXString const keyword = type.GetAsCpssString();
    // Only a type whose keyword is an input-tray value too can be offered as a tray; the others
    // are passed over.
    if (ValueId::DoesValueIdExist(F(kInputTray), keyword))
      trays.push_back(ValueId::GetValueIdForStringValue(F(kInputTray), keyword));
  }
  if (!trays.empty()) {
    m_pCapabilities->SetSupportedValues(Path({kInputTraysCol, kTrayName}), trays, true);
    m_pCapabilities->SetSupportedValues(Path({kMediaCol, kInputTray}), trays, true);
  }
  // Must follow the updates above: the mapped trays are checked against the supported input trays,
  // and one assigned to a media-type tray should be judged by the list just set.
  RefreshMappedTrays();
}

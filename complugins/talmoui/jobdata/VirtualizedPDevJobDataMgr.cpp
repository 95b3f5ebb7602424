// VirtualizedPDevJobDataMgr: the per-job data channel. Escape mode sends every item to the
// rendering side; memory mode keeps the items in the process's job-list registry, never in a
// named object another process could create first, and never trusts an address it did not make.
#include "VirtualizedPDevJobDataMgr.h"

#include <algorithm>
#include <cstring>

#include "JobDataEscapes.h"
#include "PrintDriver.h"
#include "RevertToPrinterSelfWrapper.h"

namespace {

// The PDL group of the driver capabilities.
constexpr std::uint64_t kPdlGroup = 0x7C0;

// The driver's PDL bits, 0 when the driver cannot be asked.
std::uint64_t PdlOf(HANDLE printer) {
  try {
    PrintDriver driver;
    return driver.GetDriverCapability(printer, kPdlGroup);
  } catch (...) {
    return 0;
  }
}

// A text item's characters: length/2 of them, one less when the last is the terminator; fewer
// than 2 bytes give the empty text.
CXString TextOf(ByteBuffer const& bytes) {
  if (bytes.size() < 2) return CXString();
  std::size_t count = bytes.size() / 2;
  std::u16string text(count, u'\0');
  std::memcpy(text.data(), bytes.data(), count * 2);
  if (text.back() == u'\0') text.pop_back();
  return CXString(text.data(), static_cast<int>(text.size()));
}

}  // namespace

VirtualizedPDevJobDataMgr::VirtualizedPDevJobDataMgr(HDC dc, HANDLE printer) : m_hPrinter(printer) {
  if (!dc) return;
  m_hKey = dc == PrinterKey() ? printer : reinterpret_cast<HANDLE>(dc);
  OpenSharedJobData(PdlOf(printer));
}

VirtualizedPDevJobDataMgr::VirtualizedPDevJobDataMgr(HDC dc, HANDLE printer, std::uint64_t pdl,
                                                     std::uint32_t instance)
    : m_hPrinter(printer), m_instance(instance) {
  if (!dc) return;
  m_hKey = dc == PrinterKey() ? printer : reinterpret_cast<HANDLE>(dc);
  OpenSharedJobData(pdl);
}

VirtualizedPDevJobDataMgr::~VirtualizedPDevJobDataMgr() = default;

bool VirtualizedPDevJobDataMgr::OpenSharedJobData(std::uint64_t pdl) {
  m_header.fill(0);
  try {
    // Inside the spooler the list is found as the printer's own account, as every manager of the
    // key finds it; the client's identity comes back at the end of the scope.
    RevertToPrinterSelfWrapper self;
    self.RemoveImpersonationTokenOnlyIfInSpooler();
    return AttachSharedJobList(pdl) == 0;
  } catch (...) {
    return false;
  }
}

int VirtualizedPDevJobDataMgr::AttachSharedJobList(std::uint64_t pdl, DWORD* lastError) {
  if (lastError) *lastError = 0;
  if (!(pdl & kXpsPdl)) return 0;
  m_bEscapeMode = false;
  if (!m_hKey) return 4;
  JobListRegistry::Attached attached = JobListRegistry::Instance().Attach(m_hKey, m_instance);
  m_pJobList = attached.list;
  m_header = attached.header;
  m_bCreatedHere = attached.createdHere;
  return 0;
}

bool VirtualizedPDevJobDataMgr::GetJobDataBytes(std::int32_t id, ByteBuffer& bytes) {
  bytes.clear();
  if (m_bEscapeMode) return m_hKey && EscapeGetJobData(Dc(), id, bytes);
  if (JobDataItem* item = FindJobDataItem(id)) bytes.assign(item->bytes.begin(), item->bytes.end());
  return true;
}

bool VirtualizedPDevJobDataMgr::GetJobDataInt(std::int32_t id, DWORD& value) {
  value = 0;
  if (m_bEscapeMode) return m_hKey && EscapeGetJobData(Dc(), id, value);
  JobDataItem* item = FindJobDataItem(id);
  if (item && item->bytes.size() == sizeof value) std::memcpy(&value, item->bytes.data(), sizeof value);
  return true;
}

bool VirtualizedPDevJobDataMgr::GetJobDataString(std::int32_t id, CXString& text) {
  text.Empty();
  ByteBuffer bytes;
  if (!GetJobDataBytes(id, bytes)) return false;
  text = TextOf(bytes);
  return true;
}

bool VirtualizedPDevJobDataMgr::SetJobDevmode(ByteBuffer const& devmode) {
  return SetJobDataBytes(1, devmode.data(), static_cast<std::uint32_t>(devmode.size()));
}

bool VirtualizedPDevJobDataMgr::SetJobDataInt(std::int32_t id, DWORD value) {
  BYTE bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  return SetJobDataBytes(id, bytes, sizeof bytes);
}

bool VirtualizedPDevJobDataMgr::SetJobDataString(std::int32_t id, CXString const& text) {
  std::uint32_t const count = static_cast<std::uint32_t>(text.GetLength() + 1) * 2;
  return SetJobDataBytes(id, reinterpret_cast<BYTE const*>(static_cast<LPCWSTR>(text)), count);
}

bool VirtualizedPDevJobDataMgr::SetJobDataBytes(std::int32_t id, BYTE const* bytes, std::uint32_t count) {
  if (m_bEscapeMode) return m_hKey && EscapeSetJobData(Dc(), id, bytes, count);
  JobDataItem* item = AddJobDataItem(id);
  if (!item) return false;
  item->bytes.assign(bytes, bytes + count);
  return true;
}

JobDataRecord* VirtualizedPDevJobDataMgr::FindJobRecord() {
  if (!m_pJobList) return nullptr;
  auto& records = m_pJobList->records;
  auto it = std::find_if(records.begin(), records.end(), [&](JobDataRecord const& r) { return r.key == m_hKey; });
  return it == records.end() ? nullptr : &*it;
}

JobDataItem* VirtualizedPDevJobDataMgr::FindJobDataItem(std::int32_t id) {
  JobDataRecord* record = FindJobRecord();
  if (!record) return nullptr;
  auto it = std::find_if(record->items.begin(), record->items.end(), [&](JobDataItem const& i) { return i.id == id; });
  return it == record->items.end() ? nullptr : &*it;
}

JobDataItem* VirtualizedPDevJobDataMgr::AddJobDataItem(std::int32_t id) {
  if (!m_pJobList) return nullptr;
  if (JobDataItem* found = FindJobDataItem(id)) return found;
  JobDataRecord* record = FindJobRecord();
  if (!record) {
    auto& records = m_pJobList->records;
    if (records.capacity() == 0) records.reserve(4);
    records.push_back(JobDataRecord{m_hKey, {}});
    record = &records.back();
  }
  record->items.push_back(JobDataItem{id, {}});
  return &record->items.back();
}

bool VirtualizedPDevJobDataMgr::RemoveJobData() {
  if (m_bEscapeMode || !m_pJobList || m_pJobList->records.empty()) return false;
  auto& records = m_pJobList->records;
  auto it = std::find_if(records.begin(), records.end(), [&](JobDataRecord const& r) { return r.key == m_hKey; });
  if (it == records.end()) return false;
  JobListRegistry::Instance().NoteRemoved(*it);
  records.erase(it);
  if (records.empty()) {
    JobListRegistry::Instance().Release(m_hKey, m_instance, m_pJobList);
    m_pJobList = nullptr;
  }
  return true;
}

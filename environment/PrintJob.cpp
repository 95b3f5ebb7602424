// PrintJob: reading job information and building the Pendra job identification key.
#include "PrintJob.h"

#include "TalmoUtilities.h"
#include "tlmwin/spooler.h"

namespace {

constexpr DWORD kNoLevel = 0xFFFFFFFFu;
constexpr int kUserPartLength = 39;

}  // namespace

PrintJob::PrintJob() : m_infoLevel(0) {}

PrintJob::PrintJob(HANDLE printer, DWORD jobId, DWORD level) : m_infoLevel(0) { GetJobInfo(printer, jobId, level); }

PrintJob::~PrintJob() = default;

BYTE* PrintJob::GetJobInfo(HANDLE printer, DWORD jobId, DWORD level) {
  if (!m_info.empty()) {
    m_infoLevel = kNoLevel;
    m_info.clear();
  }
  DWORD needed = 0;
  ::GetJobW(printer, jobId, level, nullptr, 0, &needed);
  if (needed == 0) return nullptr;
  m_info.assign(needed, 0);
  if (!::GetJobW(printer, jobId, level, m_info.data(), needed, &needed)) {
    m_infoLevel = kNoLevel;
    m_info.clear();
    return nullptr;
  }
  m_infoLevel = level;
  return m_info.data();
}

BYTE* PrintJob::GetJobInfoPtr() { return m_info.empty() ? nullptr : m_info.data(); }

DWORD PrintJob::GetJobInfoSize() const { return static_cast<DWORD>(m_info.size()); }

CXString PrintJob::GetPendraPrintJobIDkey(HANDLE printer, DWORD jobId, CXString const& userName) {
  CXString key(u"8");
  CXString user = userName.Left(kUserPartLength);
  key += user;
  if (user.GetLength() < kUserPartLength) key += CXString(u' ', kUserPartLength - user.GetLength());

  PrintJob job;
  auto* info = reinterpret_cast<JOB_INFO_1W*>(job.GetJobInfo(printer, jobId, 1));
  if (info) {
    SYSTEMTIME const& submitted = info->Submitted;
    key += TalmoUtilities::SafeFormatString(u"%02d%02d%02d%02d", static_cast<int>(submitted.wHour),
                                            static_cast<int>(submitted.wMinute), static_cast<int>(submitted.wSecond),
                                            static_cast<int>(submitted.wMilliseconds / 10));
  }
  return key;
}

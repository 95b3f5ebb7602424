// Fuzz target: the device.xml job pages (both lists) and the comparison of VONT job answers.
#include <cstddef>
#include <cstdint>

#include "JobStatus.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  ByteBuffer answer(data, static_cast<DWORD>(size));
  std::vector<JobStatus::_ActiveJob> active;
  std::vector<JobStatus::_CompletedJob> done;
  JobStatus::ParseVelmoorJobs(answer, true, active, done);
  JobStatus::ParseVelmoorJobs(answer, false, active, done);
  for (JobStatus::_ActiveJob const& job : active)
    if (job.submissionTime.GetLength() > 32) __builtin_trap();
  ByteBuffer half(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(size / 2));
  if (JobStatus::VontAnswersDiffer(answer, answer)) __builtin_trap();
  JobStatus::VontAnswersDiffer(answer, half);
  return 0;
}

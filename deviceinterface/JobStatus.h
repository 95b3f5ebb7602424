// JobStatus: the background helper that keeps the printer's active and completed jobs (from the
// VONT service, the device.xml pages or the maker's job tables over SNMP, by device), writes them
// into the data model's job objects, and cancels a job the user picked.
#pragma once

#include <cstdint>
#include <vector>

#include "ByteBuffer.h"
#include "DataSource.h"
#include "../communications/commdll/HttpDownloadFailure.h"
#include "ThreadedBidi.h"

class DeviceSnmpSession;
class SourceDataIntegratorInterfaces;

class JobStatus : public ThreadedBidi, public DataSource {
 public:
  struct _ActiveJob {
    CXString clientJobId;
    CXString jobName;
    CXString jobOwner;
    std::int32_t state = 0;  ///< a value of the value dictionary (job-state-reasons or job-state)
    std::int32_t copies = 0;
    CXString submissionTime;  ///< local time, "%Y-%m-%dT%H:%M:%S"
    CXString jobId;           ///< the device's own id of the job
    bool operator==(_ActiveJob const& other) const;
  };
  struct _CompletedJob {
    CXString jobId;
    CXString jobName;
    CXString jobOwner;
    std::int32_t state = 0;
    CXString completionTime;
    bool operator==(_CompletedJob const& other) const;
  };

  JobStatus(CXString const& readCommunity, CXString const& writeCommunity);
  ~JobStatus() override;

  bool ProceedWithBidi() override;

  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  void UpdateCurrentSettings(FeatureServices& services) override;

  /// Whether the device can report jobs.
  bool DoesPrinterTrackJobs();
  bool DoesK47DeviceSupportJobAccounting();
  /// Cancels the job shown at `jobNumber` (its "job-id" in the model); 1 when the device took it.
  int TerminateJob(int jobNumber);
  int TerminateJob_VONT(CXString const& jobId);
  int TerminateJob_SNMP(CXString const& jobId);
  /// Whether the completed job described is among the device's completed jobs.
  bool FindVelmoorCompletedJob(JobStatus::_CompletedJob const& job);
  /// The job-state value of a job-state-reasons value.
  static std::int32_t GetVONTJobStatus(std::int32_t value);

  /// The jobs of one device.xml answer: the "job" children of "completedJobs" (`completed` set)
  /// or of "activeJobs"; false without the expected root text or when the answer does not parse.
  static bool ParseVelmoorJobs(ByteBuffer const& answer, bool completed, std::vector<_ActiveJob>& active,
                               std::vector<_CompletedJob>& done);
  /// Whether two VONT answers differ in more than their first creation time.
  static bool VontAnswersDiffer(ByteBuffer const& first, ByteBuffer const& second);
  /// The request paths, every value percent-encoded.
  static CXString BuildGetJobsPath(CXString const& language, CXString const& domain);
  static CXString BuildCancelJobPath(CXString const& language, CXString const& jobId, CXString const& domain,
                                     CXString const& user);

  /// Whether the last download failed: the lists (and the model's job objects) are then still
  /// those of the last download that succeeded, or empty when none has.
  bool IsJobListStale();
  /// Why the last download brought no list: the failure of its HTTP page, or `noList` when a page
  /// came but held no job list; both empty for the SNMP families, whose tables give no cause.
  struct DownloadFailure {
    HttpDownloadFailure http;
    bool noList = false;
  };
  DownloadFailure GetDownloadFailure();
  /// Copies of the stored lists (the host command and tests read them).
  std::vector<_ActiveJob> GetActiveJobs();
  std::vector<_CompletedJob> GetCompletedJobs();

 protected:
  HANDLE RunDownloadThread() override;
  bool UpdateDataModelWithBidiInfo() override;
  bool UpdateDataModelWithCachedBidiInfo() override { return false; }
  bool ProvideCacheDataBytes(ByteBuffer&) override { return false; }
  bool UnpackCachedDataBytes(ByteBuffer&) override { return false; }

  /// The download thread's work; true when a fetch ran.
  bool DownloadJobs();

  /// What the product data says of the device: its VONT service, controller family and platform.
  virtual bool IsVont();
  virtual int ControllerFamily();
  virtual double PlatformVersion();

 private:
  bool GetVONTJobStatus();
  bool GetVelmoorJobStatus(std::vector<_ActiveJob>& active, std::vector<_CompletedJob>& done);
  bool GetCavrelJobStatus(std::vector<_ActiveJob>& active, std::vector<_CompletedJob>& done);
  bool GetOlvaJobStatus(std::vector<_ActiveJob>& active, std::vector<_CompletedJob>& done);
  /// The job-table walk both SNMP families share; `completedQueue` is the first instance number of
  /// completed jobs (-1: none).
  bool ReadJobTable(DeviceSnmpSession& snmp, int completedQueue, std::vector<_ActiveJob>& active,
                    std::vector<_CompletedJob>& done);
  CXString LanguageAndDomain(CXString& domain);

  CXString m_readCommunity;
  CXString m_writeCommunity;
  std::vector<_ActiveJob> m_activeJobs;
  std::vector<_CompletedJob> m_completedJobs;
  bool m_updatePending = true;
  bool m_hasList = false;  ///< a download has succeeded: the lists are the device's
  bool m_stale = false;    ///< the last download failed
  DownloadFailure m_failure;  ///< why, when it did over HTTP
  ByteBuffer m_jobDocument;
  /// The active jobs as the model last received them: a cancel resolves its number here.
  std::vector<_ActiveJob> m_shownActiveJobs;
  SourceDataIntegratorInterfaces* m_pIntegratorInterfaces = nullptr;
};

// PrintWith: the data source and observer that offers the print-with job type only while the
// device can serve it (connected, with its hard disk) and fetches the user's and the shared
// stored jobs from the device when the user interface asks for them.
#pragma once

#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "DataSource.h"
#include "IObserver.h"

class FeatureServices;
class ICapabilitiesIntegrator;

class PrintWith : public IObserver, public DataSource {
 public:
  /// One stored job of the device.
  struct StoredJob {
    CXString name;  ///< shown to the user
    CXString id;    ///< the key by which the device knows it
  };

  PrintWith() = default;
  PrintWith(PrintWith const&) = delete;
  PrintWith& operator=(PrintWith const&) = delete;
  ~PrintWith() override;

  /// Declares the two job lists when the model supports print-with saved jobs (feature 636).
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  /// Value changes of the connection (421) and of the hard disk (270 in collection 926).
  void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;
  /// Decides whether print-with is offered; when it is, subscribes to event 21108.
  void UpdateCurrentSettings(FeatureServices& services) override;
  /// Keeps "print-with" among the job types as connection and hard disk change; event 21108
  /// fetches the job lists.
  void ProcessNotification(INotification const& notification, unsigned int priority) override;

  /// Downloads "/storedJobs.xml" from `address` with the credentials (on this thread, bounded
  /// only by the download client's own time-outs) and reads it; false when the download failed
  /// or the answer is no stored-jobs document.
  bool LoadPrintWithJobs(CXString const& address, CXString const& user, CXString const& password);

  /// Reads a stored-jobs document: false without "<storedJobs>" (or when it does not parse: the
  /// parser's exception); true otherwise, both lists replaced only by a document of version "0.1".
  static bool ReadStoredJobs(ByteBuffer const& answer, std::vector<StoredJob>& personal,
                             std::vector<StoredJob>& shared);

  std::vector<StoredJob> const& GetPersonalJobs() const { return m_personalJobs; }
  std::vector<StoredJob> const& GetSharedJobs() const { return m_sharedJobs; }
  bool IsPrintWithOffered() const { return m_printWithOffered; }

 private:
  void KeepPrintWithAmongJobTypes();
  void FetchJobLists();
  void SetJobKeys(LONG list, std::vector<StoredJob> const& jobs);

  std::vector<StoredJob> m_sharedJobs;
  std::vector<StoredJob> m_personalJobs;
  ICapabilitiesIntegrator* m_pIntegrator = nullptr;
  FeatureServices* m_pFeatureServices = nullptr;
  bool m_printWithOffered = false;
};

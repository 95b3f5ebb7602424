// PrintWith: the print-with job type by connection and hard disk, and the stored-jobs lists
// fetched from the device.
#include "PrintWith.h"

#include <algorithm>
#include <memory>
#include <string>

#include "BytesFeatureRef.h"
#include "DeviceCredentialDefaults.h"
#include "DeviceXmlDocument.h"
#include "EventNotification.h"
#include "FeatureChangeNotification.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "NetworkLibrary.h"
#include "NotificationBundle.h"
#include "OptionCapability.h"
#include "OptionFeatureRef.h"
#include "SourceDataIntegratorInterfaces.h"
#include "StringFeatureRef.h"
#include "TextResourceLoader.h"
#include "XmlDomNode.h"

namespace {

using handler_ids::F;
using handler_ids::Path;
using handler_ids::V;

// Offers or withdraws one job type as connection and hard disk change, and turns the device's
// stored-jobs XML into the supported job keys of a personal and a shared list. IntegrateSourceData
// and UpdateCurrentSettings keep pointers to the integrator and the feature services, and the work
// a notification starts does nothing until both are set. ProcessNotification sorts what arrives
// into two flags and runs the job-type update before the fetch. The fetch goes through
// LoadPrintWithJobs and ReadStoredJobs into the two member lists, from which SetJobKeys writes the
// model's values.
constexpr LONG kJob = 2, kJobType = 36, kAddress = 257, kHardDrive = 270, kConnection = 421, kLoginName = 441,
               kPersonalJobs = 461, kSharedJobs = 462, kJobKey = 464, kPrintWithSavedJobs = 636,
               kInstalledOptions = 926, kPassword = 2156;
constexpr LONG kInstalled = 7859, kPrintWithValue = 7901, kConnected = 8201, kConnectedWithData = 8202;
constexpr unsigned int kPriorityFeatureSync = 26007, kPriorityDevice = 26022;
constexpr ULONGLONG kExtraKeyText = 11006, kExtraDisplayText = 11007;
// Once slashed: the download client joins host and path as they are.
constexpr char16_t kPath[] = u"/storedJobs.xml";
constexpr char kMarker[] = "<storedJobs>";
constexpr DWORD kNoTimeLimit = 0xFFFFFFFF;

// The jobs of the first `list` element below `root`, in document order.
std::vector<PrintWith::StoredJob> JobsOf(XmlDomNode& root, char16_t const* list) {
  std::vector<PrintWith::StoredJob> jobs;
  std::unique_ptr<XmlDomNode> holder = DeviceXmlDocument::Find(root, list);
  // A missing list element gives an empty vector, so ReadStoredJobs then clears that list instead
  // of keeping its old jobs.
  if (!holder) return jobs;
  for (std::unique_ptr<XmlDomNode> child = holder->getFirstChild(); child && *child; child = child->getNextSibling()) {
    if (!child->isElementNode() || child->getNodeName().Compare(u"job") != 0) continue;
    jobs.push_back({DeviceXmlDocument::ChildText(*child, u"name"), DeviceXmlDocument::ChildText(*child, u"id")});
  }
  return jobs;
}

// The bytes as ANSI text (the password feature keeps it so).
CXString AnsiText(ByteBuffer const& bytes) {
  std::string text(bytes.begin(), bytes.end());
  // Going through c_str() ends the text at the first zero byte, so a terminator stored with the
  // password does not become part of it.
  return CXString(text.c_str());
}

}  // namespace

PrintWith::~PrintWith() = default;

void PrintWith::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
  // Kept even when the check below ends the method, because KeepPrintWithAmongJobTypes needs it
  // later; the integrator must outlive the notifications this object receives.
  m_pIntegrator = &integrator.GetCapabilitiesIntegrator();
  if (!m_pIntegrator->IsFeatureSupported(Path({kPrintWithSavedJobs}), true, true)) return;
  m_pIntegrator->AddSupportedFeatures(Path({kJob}), {F(kPersonalJobs), F(kSharedJobs)}, true);
  m_pIntegrator->AddSupportedFeature(Path({kPersonalJobs}), F(kJobKey), true);
  m_pIntegrator->AddSupportedFeature(Path({kSharedJobs}), F(kJobKey), true);
}

void PrintWith::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) {
  SettingsInstanceId const current(DataModelIds::SETTINGS_CURRENT);
  FeatureChangeId const changed(DataModelIds::FEAT_CHANGE_VALUE_CHANGED);
  observers.RegisterObserver(*this, current, Path({kConnection}), changed, kPriorityFeatureSync);
  observers.RegisterObserver(*this, current, Path({kInstalledOptions, kHardDrive}), changed, kPriorityFeatureSync);
}

void PrintWith::UpdateCurrentSettings(FeatureServices& services) {
  m_pFeatureServices = &services;
  std::unique_ptr<OptionCapability const> capabilities =
      services.GetOptionFeature(Path({kJobType})).GetOptionCapabilities();
  // The answer is remembered because KeepPrintWithAmongJobTypes may later erase 7901 from the
  // supported values, after which they no longer show that the model had it. Without capabilities
  // the flag keeps its earlier value, false at first.
  if (capabilities) m_printWithOffered = capabilities->ValueIsSupported(V(kPrintWithValue));
  if (m_printWithOffered)
    services.RegisterObserver(*this, EventId(DataModelIds::EVENT_DRIVER_UI_UPDATE_PRINT_WITH_JOBS), kPriorityDevice);
}

void PrintWith::ProcessNotification(INotification const& notification, unsigned int) {
  // A bundle may hold several changes. Gathering them in flags means the job types are worked out
  // once and the lists fetched at most once per call.
  bool connectionChanged = false, fetch = false;
  auto take = [&](INotification const& single) {
    if (auto const* event = dynamic_cast<EventNotification const*>(&single)) {
      fetch = fetch || event->GetEventId().GetEventEnum() == DataModelIds::EVENT_DRIVER_UI_UPDATE_PRINT_WITH_JOBS;
      return;
    }
    auto const* change = dynamic_cast<FeatureChangeNotification const*>(&single);
    if (!change || change->GetSettingsInstanceId().GetSettingsEnum() != DataModelIds::SETTINGS_CURRENT) return;
    auto const* path = dynamic_cast<FeatureIdWithContext const*>(&change->GetSettingIdWithContext());
    // An id that is no feature path gives 0, which matches neither feature below.
    LONG const feature = path ? path->GetFeatureId().GetFeatureEnum() : 0;
    connectionChanged = connectionChanged || feature == kConnection || feature == kHardDrive;
  };
  if (auto const* bundle = dynamic_cast<NotificationBundle const*>(&notification)) {
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) take(it.GetNext());
  } else {
    take(notification);
  }
  if (connectionChanged) KeepPrintWithAmongJobTypes();
  if (fetch) FetchJobLists();
}

void PrintWith::KeepPrintWithAmongJobTypes() {
  if (!m_printWithOffered || !m_pIntegrator || !m_pFeatureServices) return;
  std::vector<ValueId> jobTypes;
  m_pIntegrator->GetSupportedValues(Path({kJobType}), jobTypes);
  FeatureIdWithContext const hardDrive = Path({kInstalledOptions, kHardDrive});
  // A model without the hard disk setting counts as having a disk, so the connection alone decides
  // there. Where the setting exists, a value that cannot be read counts as not installed.
  bool hardDisk = true;
  if (m_pFeatureServices->IsFeatureSupported(hardDrive, true)) {
    ValueId value;
    hardDisk = m_pFeatureServices->GetOptionFeature(hardDrive).GetValue(value, FeatureRef::UFAE_IGNORE_UNSUPPORTED) &&
               value == V(kInstalled);
  }
  ValueId connection;
  m_pFeatureServices->GetOptionFeature(Path({kConnection})).GetValue(connection, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  bool const connected = connection == V(kConnected) || connection == V(kConnectedWithData);
  auto const found = std::find(jobTypes.begin(), jobTypes.end(), V(kPrintWithValue));
  bool const present = found != jobTypes.end();
  // The model is written only on a real change. With connection 8201 and hard disk 7859, a list
  // lacking 7901 gets it at the end; once either condition fails, 7901 alone is erased and the
  // other job types stay.
  if (connected && hardDisk) {
    if (present) return;
    jobTypes.push_back(V(kPrintWithValue));
  } else {
    if (!present) return;
    jobTypes.erase(found);
  }
  m_pIntegrator->SetSupportedValues(Path({kJobType}), jobTypes, false);
}

void PrintWith::FetchJobLists() {
  if (!m_pIntegrator || !m_pFeatureServices) return;
  ByteBuffer stored;
  // The password feature exists only where the user interface made it.
  if (FeatureId::DoesFeatureIdExist(static_cast<DataModelIds::tagFeatureEnum>(kPassword))) {
    FeatureIdWithContext const password = Path({kPassword});
    if (m_pFeatureServices->IsFeatureSupported(password, true))
      m_pFeatureServices->GetBytesFeature(password).GetValue(stored, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  }
  CXString secret = AnsiText(stored);
  if (secret.IsEmpty()) secret = device_credential_defaults::UnsetCredential();
  CXString user, address;
  m_pFeatureServices->GetStringFeature(Path({kLoginName})).GetValue(user, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  m_pFeatureServices->GetStringFeature(Path({kAddress})).GetValue(address, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  LoadPrintWithJobs(address, user, secret);  // on failure the lists keep what they held

  CXString const key = TextResourceLoader::LoadStringW(kExtraKeyText);
  if (!key.IsEmpty())
    m_pIntegrator->GetValueIdForStringValue(F(kJobKey), key, TextResourceLoader::LoadStringW(kExtraDisplayText));
  // Both lists are written even after a failed download, so the supported keys follow whatever the
  // member lists hold.
  SetJobKeys(kSharedJobs, m_sharedJobs);
  SetJobKeys(kPersonalJobs, m_personalJobs);
}

void PrintWith::SetJobKeys(LONG list, std::vector<StoredJob> const& jobs) {
  std::vector<ValueId> values;
  for (StoredJob const& job : jobs) {
    ValueId value = m_pIntegrator->GetValueIdForStringValue(F(kJobKey), job.id, job.name);
    // Jobs that come back with the same value id are listed once, at the place of the first.
    if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
  }
  m_pIntegrator->SetSupportedValues(Path({list, kJobKey}), values, false);
}

bool PrintWith::LoadPrintWithJobs(CXString const& address, CXString const& user, CXString const& password) {
  NetlinkEntries const* network = NetworkLibrary::Entries();
  if (!network) return false;
  ByteBuffer answer;
  if (!network->downloadHttpContentAs(address, CXString(kPath), nullptr, kNoTimeLimit, user, password, answer))
    return false;
  // The member lists are the output arguments, so the early returns above leave the last jobs read
  // in place.
  return ReadStoredJobs(answer, m_personalJobs, m_sharedJobs);
}

bool PrintWith::ReadStoredJobs(ByteBuffer const& answer, std::vector<StoredJob>& personal,
                               std::vector<StoredJob>& shared) {
  // Looking for the marker first turns away another kind of answer, such as an HTML error page,
  // before the parser sees it.
  if (!DeviceXmlDocument::Contains(answer, kMarker)) return false;
  DeviceXmlDocument document(answer);
  XmlDomNode& root = document.Root();
  std::unique_ptr<XmlDomNode> version = DeviceXmlDocument::Find(root, u"version");
  // Here true means only that a stored-jobs document arrived: one of version "0.2", or with no
  // version, returns true and leaves both lists untouched.
  if (!version || version->GetTextValue().Compare(u"0.1") != 0) return true;
  personal = JobsOf(root, u"personalJobs");
  shared = JobsOf(root, u"sharedJobs");
  return true;
}

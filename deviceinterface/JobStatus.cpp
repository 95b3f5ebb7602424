// JobStatus: which devices report jobs, the downloads by device (VONT, device.xml, the job tables
// over SNMP), the change test, the job objects of the data model and the cancel requests.
#include "JobStatus.h"

#include <cmath>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "CriticalResource.h"
#include "DateTimeFeatureRef.h"
#include "DeviceAnswerConversions.h"
#include "DeviceSnmpSession.h"
#include "FeatureServices.h"
#include "HandlerIds.h"
#include "IntegerFeatureRef.h"
#include "ListOfFeaturesRef.h"
#include "ListOfValuesRef.h"
#include "MassSetScope.h"
#include "MicrosoftComLibrary.h"
#include "MicrosoftXmlParser.h"
#include "NetworkLibrary.h"
#include "OptionFeatureRef.h"
#include "SourceDataIntegratorInterfaces.h"
#include "StringFeatureRef.h"
#include "TextResourceLoader.h"
#include "TransactionRef.h"
#include "UrlQueryValue.h"
#include "User.h"
#include "UtcTime.h"
#include "ValueId.h"
#include "XmlDomElement.h"
#include "tlmwin/unicode.h"

namespace {

using handler_ids::F;  // a feature id from its number

// A product-data entry that picks the way of working: where it is filled in, the job list is one
// downloaded document; where it is blank, ControllerFamily() selects the download.
constexpr char16_t kVontSupport[] = u"VONT_SUPPORT";
constexpr char16_t kPrivateArc[] = u"1.3.6.1.4.1.51234";
constexpr char16_t kHrDeviceType[] = u"1.3.6.1.2.1.25.3.2.1.2";
// kCavrelFamily and kCavrelFamilyB share one download. kOlvaFamily reads the same SNMP job table,
// but with a fixed number for the queue of completed jobs. kVelmoorFamily is read from XML pages,
// and TerminateJob answers 0 for it.
constexpr int kVelmoorFamily = 8430, kCavrelFamily = 8431, kOlvaFamily = 8433,
              kCavrelFamilyB = 8434;
constexpr DWORD kVelmoorTimeLimitMs = 5000;
constexpr std::int32_t kOctetString = 4;  // the BER tag of an answered text
// The VONT service names no limit; a device that stalls must not hold the helper for ever.
constexpr DWORD kVontTimeLimitMs = 15000;
// A job table longer than any device keeps, or a device that answers in a loop, ends here.
constexpr int kMaxJobRows = 1000;
// The Olva job table keeps completed jobs in this queue (the first number of a row's instance).
constexpr int kOlvaCompletedQueue = 2;
// kUnspecified is used where a device gives no reason text or a state code that converts to 0.
// kFirstRunTimeValue is the lower bound from which ReasonValue replaces a value with
// kJobStateThree.
constexpr std::int32_t kUnspecified = 5001, kCanceled = 8357, kJobStateThree = 10100, kFirstRunTimeValue = 10210;
constexpr std::int32_t kCanceledBits = 0x380;
// The cancel operation written into the job's operation object.
constexpr std::int32_t kCancelOperation = 8;
// kJobObjects is the list and the others are features of its items, except kJobStateReasons, which
// only serves ReasonValue to look up a text and is not written.
constexpr LONG kJobObjects = 866, kJobName = 78, kJobOwner = 278, kJobCopies = 281, kJobIdFeature = 867,
               kJobState = 279, kCreationTime = 836, kCompletionTime = 837, kJobStateReasons = 868;
// Has no closing bracket, so a root element that carries attributes matches as well.
constexpr std::string_view kVontRoot = "<GetPrintJobsResponse";
constexpr std::string_view kCancelAccepted = "<status-code syntax=\"enum\">0x0000</status-code>";
constexpr std::string_view kCreationStart = "<date-time-at-creation syntax";
constexpr std::string_view kCreationEnd = "</date-time-at-creation>";

bool IsValidPrinter(HANDLE printer) { return printer != nullptr && printer != INVALID_HANDLE_VALUE; }

CXString Arc(char16_t const* rest) { return CXString(kPrivateArc) + rest; }

// A view, not a copy: the buffer must outlive it and must not be changed while it is in use.
std::string_view Text(ByteBuffer const& bytes) {
  return std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size());
}

// The seconds since 1970 as local time; empty when the text is not a number.
CXString LocalTimeText(CXString const& seconds) {
  std::string text = tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(seconds));
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  // strtoll stops at the first character it cannot use, so anything but the terminator there means
  // trailing text: "12a" gives an empty result. An empty text needs its own test, because strtoll
  // stops at the terminator there too and yields 0.
  if (text.empty() || *end != '\0') return CXString();
  std::time_t time = static_cast<std::time_t>(value);
  std::tm local{};
  if (!localtime_r(&time, &local)) return CXString();
  char out[32];
  if (!std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%S", &local)) return CXString();
  return CXString(out);
}

// Unlike LocalTimeText this accepts trailing text and takes a missing number as 0: "3x" gives 3
// and an empty text 0. Numbers beyond the range of int are clamped to its nearest end instead of
// wrapping.
int DecimalNumber(CXString const& text) {
  std::string narrow = tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text));
  long value = std::strtol(narrow.c_str(), nullptr, 10);
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

// The value of a job-state-reasons text; values made at run time count as `3`.
std::int32_t ReasonValue(CXString const& text) {
  if (text.IsEmpty()) return kUnspecified;
  std::int32_t value = ValueId::GetValueIdForStringValue(F(kJobStateReasons), text).GetValueEnum();
  // For example 10210 becomes 10100, while 10209 is passed on unchanged.
  return value >= kFirstRunTimeValue ? kJobStateThree : value;
}

// The direct child elements of a "job" element, by name.
CXString Child(XmlDomNode& job, char16_t const* name) {
  std::unique_ptr<XmlDomNode> child = job.FindNamedChildElementNode(CXString(name));
  // A missing element gives an empty text, which the conversions above turn into kUnspecified for
  // a reason, 0 for a number and an empty text for a time.
  return child && *child ? child->GetTextValue() : CXString();
}

// The text of an answered record: an integer as its decimal number.
CXString RecordText(SimpleOID const& record) {
  // The BER tags of the 32-bit number types: 2 is INTEGER, 0x41 Counter32, 0x42 Gauge32 and 0x43
  // TimeTicks. For these the answer is taken from nValue, otherwise from szValue.
  if (record.nType == 2 || record.nType == 0x41 || record.nType == 0x42 || record.nType == 0x43) {
    CXString text;
    text.Format(u"%d", record.nValue);
    return text;
  }
  // The length comes from the answer, so it is brought into 0 to 255 before szValue is read: -1
  // gives an empty text and 300 reads 255 characters.
  int length = record.nLength < 0 ? 0 : std::min(record.nLength, 255);
  return CXString(record.szValue, length);
}

// The text of an answered DateAndTime; empty (unknown) unless the device sent an octet string.
CXString RecordDate(SimpleOID const& record) {
  // Without this test a number or an error marker in place of the date would be decoded as if its
  // bytes were a DateAndTime.
  if (record.nType != kOctetString) return CXString();
  int length = record.nLength < 0 ? 0 : std::min(record.nLength, 255);
  return DeviceAnswerConversions::GetDateTextFromDateAndTime(record.szValue, static_cast<std::size_t>(length));
}

// The two numbers of a job-table row's instance after `column`; false when it has fewer.
bool RowNumbers(CXString const& row, CXString const& column, int& first, int& second) {
  // Skips the column and the dot after it. If the column is followed by ".2.17.3", the rest is
  // "2.17.3", which gives 2 and 17; whatever follows the second number is ignored.
  std::string rest = tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(row.Mid(column.GetLength() + 1)));
  char* end = nullptr;
  long a = std::strtol(rest.c_str(), &end, 10);
  if (end == rest.c_str() || *end != '.') return false;
  char* secondStart = end + 1;
  long b = std::strtol(secondStart, &end, 10);
  // Refusing negative numbers also means that a queue number of -1 can stand for "no such queue"
  // in ReadJobTable.
  if (end == secondStart || a < 0 || b < 0 || a > INT_MAX || b > INT_MAX) return false;
  first = static_cast<int>(a);
  second = static_cast<int>(b);
  return true;
}

// Puts the private arc before the column and the row's two numbers plus a fixed 3 after it: column
// ".8.59.6.1.1.4" with 2 and 17 ends in ".8.59.6.1.1.4.2.17.3".
CXString JobObject(char16_t const* column, int first, int second) {
  CXString oid;
  oid.Format(u"%s.%d.%d.3", static_cast<LPCWSTR>(Arc(column)), first, second);
  return oid;
}

// The text without its first creation-time element.
std::string_view::size_type CreationElement(std::string_view text, std::string_view::size_type& length) {
  // Searches for the end tag only from the start tag on, and sets the length only when both are
  // found. With the start at 100 and the 24-character end tag at 160, the length is 160 + 24 - 100
  // = 84.
  auto start = text.find(kCreationStart);
  if (start == std::string_view::npos) return start;
  auto end = text.find(kCreationEnd, start);
  if (end == std::string_view::npos) return std::string_view::npos;
  length = end + kCreationEnd.size() - start;
  return start;
}

// Works on a copy, since the view's buffer may be the stored document. A text without a complete
// creation-time element comes back whole.
std::string WithoutCreationTime(std::string_view text) {
  std::string_view::size_type length = 0;
  auto start = CreationElement(text, length);
  std::string out(text);
  if (start != std::string_view::npos) out.erase(start, length);
  return out;
}

}  // namespace

// Used by the vector comparison in DownloadJobs. A field left out here could change on the device
// without the new list being stored or written to the data model.
bool JobStatus::_ActiveJob::operator==(_ActiveJob const& other) const {
  return clientJobId.Compare(other.clientJobId) == 0 && jobName.Compare(other.jobName) == 0 &&
         jobOwner.Compare(other.jobOwner) == 0 && state == other.state && copies == other.copies &&
         submissionTime.Compare(other.submissionTime) == 0 && jobId.Compare(other.jobId) == 0;
}

// Serves the same change test for finished jobs; the order of the jobs counts too, because the
// vectors are compared position by position.
bool JobStatus::_CompletedJob::operator==(_CompletedJob const& other) const {
  return jobId.Compare(other.jobId) == 0 && jobName.Compare(other.jobName) == 0 &&
         jobOwner.Compare(other.jobOwner) == 0 && state == other.state &&
         completionTime.Compare(other.completionTime) == 0;
}

// Work is split in two: DownloadJobs fills the lists or the job document and sets m_updatePending,
// and UpdateDataModelWithBidiInfo later writes them to the data model. Both sides take
// m_criticalResource when they touch this shared state.
JobStatus::JobStatus(CXString const& readCommunity, CXString const& writeCommunity)
    : ThreadedBidi(DataModelIds::EVENT_UPDATE_JOB_STATUS_DATA, DATA_MODEL_MODE_WAIT, CXString(u"XJobStatus"),
                   kCommonCacheSeed, 600),
      m_readCommunity(readCommunity),
      m_writeCommunity(writeCommunity) {}

// The download callback captures this and uses members of this class. The threads are therefore
// shut down here, while those members still exist; a base class destructor would run after they
// are destroyed.
JobStatus::~JobStatus() { ShutDownThreads(); }

bool JobStatus::ProceedWithBidi() { return DoesPrinterTrackJobs(); }

// Keeps a plain pointer and takes no ownership, so the integrator must stay alive as long as this
// object may use it. Until this is called the pointer is tested for null before each use.
void JobStatus::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
  m_pIntegratorInterfaces = &integrator;
}

void JobStatus::UpdateCurrentSettings(FeatureServices& services) {
  UpdateDataModel(&services,
                  m_pIntegratorInterfaces ? &m_pIntegratorInterfaces->GetCapabilitiesIntegrator() : nullptr);
}

bool JobStatus::IsVont() { return !GetProductData().GetInfo(CXString(kVontSupport)).IsBlank(); }

int JobStatus::ControllerFamily() { return GetProductData().GetControllerFamily(); }

double JobStatus::PlatformVersion() { return GetProductData().GetPlatformVersion(); }

bool JobStatus::DoesPrinterTrackJobs() {
  ProductData& product = GetProductData();
  if (!IsValidPrinter(product.GetAssociatedPrinterHandle())) return false;
  // Tested before the family, so a VONT device counts as tracking jobs whatever its family number,
  // version or product id is.
  if (IsVont()) return true;
  switch (ControllerFamily()) {
    case kVelmoorFamily:
      return PlatformVersion() >= 3.0;
    case kCavrelFamily:
    case kOlvaFamily:
    case kCavrelFamilyB: {
      CXString id = product.GetPrinterProductUniqueId();
      // These product ids are exceptions within families that otherwise report jobs; the match is
      // on the whole id, not on a prefix.
      for (char16_t const* untracked : {u"Z113", u"QKAZ", u"Z105", u"Z104", u"QKAG", u"QKAI", u"QKAH", u"QKAK"})
        if (id.Compare(untracked) == 0) return false;
      return true;
    }
    default:
      return false;
  }
}

HANDLE JobStatus::RunDownloadThread() {
  return StartDownloadThread(CXString(u"RunJobStatusDownload"), [this] { return DownloadJobs(); });
}

// Clears the last failure, fetches into local lists without holding the lock, and takes the lock
// again only to store the result. Readers are thus not blocked during slow requests, and a
// download that breaks off leaves no partial list in the members.
bool JobStatus::DownloadJobs() {
  {
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    m_failure = {};
  }
  // The VONT branch stores its own document, failure and stale mark, so nothing below applies to
  // it.
  if (IsVont()) return GetVONTJobStatus();
  std::vector<_ActiveJob> active;
  std::vector<_CompletedJob> done;
  bool fetched = false;
  switch (ControllerFamily()) {
    case kVelmoorFamily:
      if (PlatformVersion() < 3.7) return false;
      fetched = GetVelmoorJobStatus(active, done);
      break;
    case kCavrelFamily:
    case kCavrelFamilyB:
      fetched = GetCavrelJobStatus(active, done);
      break;
    case kOlvaFamily:
      fetched = GetOlvaJobStatus(active, done);
      break;
    default: {
      OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
      m_updatePending = false;
      return false;
    }
  }
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  // A failed download keeps the last good lists, here and in the model, and marks them stale.
  m_stale = !fetched;
  if (!fetched) return false;
  m_hasList = true;
  // An unchanged list leaves m_updatePending as it is instead of clearing it; a change that was
  // found earlier but not yet written to the model therefore stays due.
  if (active != m_activeJobs || done != m_completedJobs) {
    m_updatePending = true;
    m_activeJobs.swap(active);
    m_completedJobs.swap(done);
  }
  return true;
}

// Returns the language and fills the domain through the parameter. The loader is initialized for
// the associated printer before its current language is asked for.
CXString JobStatus::LanguageAndDomain(CXString& domain) {
  TextResourceLoader::Initialize(GetProductData().GetAssociatedPrinterHandle(), false);
  CXString language = TextResourceLoader::GetCurrentLanguage();
  User::GetCurrentUsersDomain(domain);
  return language;
}

// Language and domain are percent-encoded because they are pasted into the query: an unencoded
// "A&B" would end the domain at "A" and begin a new parameter.
CXString JobStatus::BuildGetJobsPath(CXString const& language, CXString const& domain) {
  // The second separator is a question mark, as the service has always been asked.
  return CXString(u"get-jobs?attributes-charset=utf-8?attributes-natural-language=") +
         PercentEncodedQueryValue(language) + u"&which-jobs=all&job-originating-user-domain=" +
         PercentEncodedQueryValue(domain) +
         u"&my-jobs=false&limit=50&requested-attributes=date-time-at-creation,date-time-at-completed,job-copies,"
         u"job-id,job-id-from-client,job-name,job-originating-user-name,job-state,job-state-reasons,job-uri,"
         u"job-state-message,job-message-from-operator";
}

// Takes the job id as text and encodes it like the other pasted values. TerminateJob_VONT supplies
// the current user's name and domain with it.
CXString JobStatus::BuildCancelJobPath(CXString const& language, CXString const& jobId, CXString const& domain,
                                       CXString const& user) {
  return CXString(u"cancel-job?attributes-charset=utf-8&attributes-natural-language=") +
         PercentEncodedQueryValue(language) + u"&job-id=" + PercentEncodedQueryValue(jobId) +
         u"&job-originating-user-domain=" + PercentEncodedQueryValue(domain) + u"&job-originating-user-name=" +
         PercentEncodedQueryValue(user);
}

bool JobStatus::VontAnswersDiffer(ByteBuffer const& first, ByteBuffer const& second) {
  // Answers of unequal size count as different without any text being copied. For equal sizes only
  // the first creation time is left out, so a changed creation time of a later job still counts as
  // a difference.
  if (first.size() != second.size()) return true;
  return WithoutCreationTime(Text(first)) != WithoutCreationTime(Text(second));
}

// Downloads the whole job list as one document and keeps it unparsed. Nothing is stored until the
// root element has been found in the answer, and the lock is taken only after the request is over.
bool JobStatus::GetVONTJobStatus() {
  try {
    NetlinkEntries const* network = NetworkLibrary::Entries();
    if (!network) return false;
    CXString domain;
    // The order in which the two arguments are evaluated does not matter: the second is a
    // reference to domain, which LanguageAndDomain has filled before the body of BuildGetJobsPath
    // reads it.
    CXString path = BuildGetJobsPath(LanguageAndDomain(domain), domain);
    ByteBuffer answer;
    DownloadFailure failure;
    bool const downloaded = network->downloadHttpContent(GetPortName(), path, GetStopEvent(),
                                                         TimeLimitWithinDeadline(kVontTimeLimitMs), answer,
                                                         &failure.http);
    // Separates a request that failed, described by failure.http, from one that succeeded but
    // brought something other than a job list.
    failure.noList = downloaded && Text(answer).find(kVontRoot) == std::string_view::npos;
    bool const listed = downloaded && !failure.noList;
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    // No answer, an error status, a stall or an answer that is no job list: the last good list stays.
    m_stale = !listed;
    m_failure = listed ? DownloadFailure{} : failure;
    if (!listed) return false;
    m_hasList = true;
    // On the first success m_jobDocument is still empty, so the sizes differ and the answer is
    // stored. Later an answer that differs only in the first creation time neither replaces the
    // document nor causes an update.
    if (VontAnswersDiffer(answer, m_jobDocument)) {
      m_jobDocument = std::move(answer);
      m_updatePending = true;
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool JobStatus::ParseVelmoorJobs(ByteBuffer const& answer, bool completed, std::vector<_ActiveJob>& active,
                                 std::vector<_CompletedJob>& done) {
  // The list's element in any of its forms: with jobs, or empty ("<activeJobs/>", "<activeJobs />").
  std::string_view const root = completed ? "<completedJobs" : "<activeJobs";
  // Looks for the list's tag before any XML parsing. The character after the name must end it, so
  // a longer name such as "activeJobsTotal" is passed over and the search goes on one character
  // further.
  std::string_view const text = Text(answer);
  bool listed = false;
  for (std::size_t at = text.find(root); !listed && at != std::string_view::npos; at = text.find(root, at + 1)) {
    std::size_t const next = at + root.size();
    listed = next < text.size() && std::string_view(">/ \t\r\n").find(text[next]) != std::string_view::npos;
  }
  if (!listed) return false;
  try {
    // Declared before the parser and the nodes, so it is destroyed after them: COM has to stay
    // initialized while their objects are released.
    MicrosoftComLibrary com;
    MicrosoftXmlParser parser(u"Don't know", false);
    parser.parse(answer.data(), static_cast<unsigned long>(answer.size()));
    std::unique_ptr<XmlDomDocument> document = parser.getDocument();
    std::unique_ptr<XmlDomElement> element = document->getDocumentElement();
    if (!element || !*element) return false;
    std::unique_ptr<XmlDomNode> rootNode = element->getAsDomNode();
    if (!rootNode || !*rootNode) return false;
    std::unique_ptr<XmlDomNode> list =
        rootNode->FindNamedChildElementNodeRecursive(CXString(completed ? u"completedJobs" : u"activeJobs"), 0);
    if (!list || !*list) return false;
    for (std::unique_ptr<XmlDomNode> job = list->getFirstChild(); job && *job; job = job->getNextSibling()) {
      // Skips text such as line breaks between the elements, and elements of other names; a list
      // without any job is still a success with nothing added.
      if (!job->isElementNode() || job->getNodeName().Compare(u"job") != 0) continue;
      if (completed) {
        _CompletedJob record;
        record.jobId = Child(*job, u"clientjobID");
        record.jobName = Child(*job, u"jobName");
        record.jobOwner = Child(*job, u"jobOwner");
        record.state = ReasonValue(Child(*job, u"completionReason"));
        record.completionTime = LocalTimeText(Child(*job, u"completionTime"));
        done.push_back(record);
      } else {
        _ActiveJob record;
        record.clientJobId = Child(*job, u"clientjobID");
        record.jobName = Child(*job, u"jobName");
        record.jobOwner = Child(*job, u"jobOwner");
        record.state = ReasonValue(Child(*job, u"activeReason"));
        record.copies = DecimalNumber(Child(*job, u"copies"));
        record.submissionTime = LocalTimeText(Child(*job, u"submissionTime"));
        // The device's own number is kept beside the client's. For a completed job the record's
        // jobId comes from clientjobID instead.
        record.jobId = Child(*job, u"jobID");
        active.push_back(record);
      }
    }
    return true;
  } catch (...) {
    // Jobs read before the exception remain in the caller's vectors. That does no harm, because
    // DownloadJobs discards its local lists when the fetch reports false.
    return false;
  }
}

// Requests two pages, completed jobs first, and appends each to its own list. Both must succeed
// for true.
bool JobStatus::GetVelmoorJobStatus(std::vector<_ActiveJob>& active, std::vector<_CompletedJob>& done) {
  NetlinkEntries const* network = NetworkLibrary::Entries();
  if (!network) return false;
  DownloadFailure failure;
  struct Page {
    char16_t const* path;
    bool completed;
  } const pages[] = {{u"device.xml?completedjobstatus=1&joblimit=20", true}, {u"device.xml?activejobstatus=1", false}};
  for (Page const& page : pages) {
    ByteBuffer answer;
    // Either page failing fails the whole list: half a list would pass for the device's own.
    bool const downloaded = network->downloadHttpContent(GetPortName(), CXString(page.path), GetStopEvent(),
                                                         TimeLimitWithinDeadline(kVelmoorTimeLimitMs), answer,
                                                         &failure.http);
    if (!downloaded || !ParseVelmoorJobs(answer, page.completed, active, done)) {
      // True when the page arrived but held no readable list; false when the request itself
      // failed, in which case failure.http has the details.
      failure.noList = downloaded;
      OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
      m_failure = failure;
      return false;
    }
  }
  return true;
}

// First finds out which queue holds the completed jobs, by walking the device-type column for the
// controller's row, then reads the job table over the same session, so that both steps share one
// deadline and stop event.
bool JobStatus::GetCavrelJobStatus(std::vector<_ActiveJob>& active, std::vector<_CompletedJob>& done) {
  DeviceSnmpSession snmp(GetStopEvent(), DownloadEnd(), m_readCommunity);
  CXString const address = GetPortName();
  // The controller's row of the device table: its index is the queue of completed jobs.
  CXString const controller = Arc(u".8.52.2.55");
  CXString const deviceType(kHrDeviceType);
  // Stays -1 when no row matches; RowNumbers yields no negative queue, so this value cannot match
  // a job by accident.
  int deviceIndex = -1;
  CXString next = deviceType;
  for (int rows = 0; rows < kMaxJobRows; ++rows) {
    SimpleOID record = MakeSimpleOID(CXString());
    if (!snmp.GetNext(address, next, record)) break;
    CXString row(record.szOID);
    // The added dot keeps a column ending in 2 from matching one ending in 25. A row equal to the
    // one just asked for means the device does not advance, and the walk would repeat it.
    if (row.Find(static_cast<LPCWSTR>(deviceType + u".")) != 0 || row.Compare(next) == 0) break;
    if (CXString(record.szValue).Compare(controller) == 0) {
      // The index is the last number of the row: a row ending in ".3.2.1.2.1" gives 1.
      deviceIndex = DecimalNumber(row.Mid(row.ReverseFind(u'.') + 1));
      break;
    }
    next = row;
  }
  return ReadJobTable(snmp, deviceIndex, active, done);
}

bool JobStatus::GetOlvaJobStatus(std::vector<_ActiveJob>& active, std::vector<_CompletedJob>& done) {
  DeviceSnmpSession snmp(GetStopEvent(), DownloadEnd(), m_readCommunity);
  return ReadJobTable(snmp, kOlvaCompletedQueue, active, done);
}

// Walks the job-id column with GetNext and fetches the other columns of each row by its two
// numbers. The first number is the queue, and it alone decides whether a job goes to the completed
// or the active list.
bool JobStatus::ReadJobTable(DeviceSnmpSession& snmp, int completedQueue, std::vector<_ActiveJob>& active,
                             std::vector<_CompletedJob>& done) {
  CXString const address = GetPortName();
  CXString const column = Arc(u".8.59.6.1.1.5");
  CXString next = column;
  for (int rows = 0; rows < kMaxJobRows; ++rows) {
    SimpleOID record = MakeSimpleOID(CXString());
    if (!snmp.GetNext(address, next, record)) return rows > 0;
    CXString row(record.szOID);
    if (row.Find(static_cast<LPCWSTR>(column + u".")) != 0 || row.Compare(next) == 0) return true;
    // Set before the row is examined, so that a row skipped by the continue below still moves the
    // walk on.
    next = row;
    int queue = 0, number = 0;
    if (!RowNumbers(row, column, queue, number)) continue;
    // The walked column already holds the job's id, so no further request is needed for it.
    CXString const jobId = RecordText(record);
    // Name, owner, state, state bits and copies in one request; the times (and the client's id)
    // in a second.
    SimpleOID first[] = {MakeSimpleOID(JobObject(u".8.59.6.1.1.4", queue, number)),
                         MakeSimpleOID(JobObject(u".8.59.6.1.1.6", queue, number)),
                         MakeSimpleOID(JobObject(u".8.59.6.1.1.9", queue, number)),
                         MakeSimpleOID(JobObject(u".8.59.6.1.1.10", queue, number)),
                         MakeSimpleOID(JobObject(u".8.51.5.1.1.4", queue, number))};
    // The walk ends at its first failed request: a device that stopped answering would cost a
    // time-out a row, and half a table would pass for the device's own.
    if (!snmp.Get(address, first, 5)) return false;
    std::int32_t state = DeviceAnswerConversions::GetJobStateValueFromDeviceCode(first[2].nValue);
    // Code 0 means the conversion has no state for the device's code.
    if (state == 0) state = kUnspecified;
    if (queue == completedQueue) {
      _CompletedJob job;
      job.jobId = jobId;
      SimpleOID time[] = {MakeSimpleOID(JobObject(u".8.59.16.1.1.7", queue, number))};
      job.jobName = RecordText(first[0]);
      job.jobOwner = RecordText(first[1]);
      // Any one of the bits 0x80, 0x100 and 0x200 is enough: 0x100 & 0x380 is 0x100, so the job
      // counts as canceled whatever its state column says.
      job.state = (first[3].nValue & kCanceledBits) != 0 ? kCanceled : state;
      if (!snmp.Get(address, time, 1)) return false;
      job.completionTime = RecordDate(time[0]);
      done.push_back(job);
    } else {
      _ActiveJob job;
      job.jobId = jobId;
      job.state = state;
      SimpleOID second[] = {MakeSimpleOID(JobObject(u".8.59.10.1.1.4", queue, number)),
                            MakeSimpleOID(JobObject(u".8.59.10.1.1.10", queue, number))};
      job.jobName = RecordText(first[0]);
      job.jobOwner = RecordText(first[1]);
      job.copies = first[4].nValue;
      if (!snmp.Get(address, second, 2)) return false;
      job.submissionTime = RecordDate(second[0]);
      job.clientJobId = RecordText(second[1]);
      active.push_back(job);
    }
  }
  // Reached when kMaxJobRows rows have been read; the rows collected so far then count as the
  // list.
  return true;
}

// Reduces detailed reasons to the few values written as the job state, for example 8349 to 8354
// and 10206 to 8358. Values not listed pass through, so 8357, set for canceled jobs, and
// kUnspecified stay as they are.
std::int32_t JobStatus::GetVONTJobStatus(std::int32_t value) {
  switch (value) {
    case 8343: case 8349: case 10195: case 10196: case 10198: case 10199: case 10200: case 10201: case 10202:
    case 10203: case 10204: case 10207:
      return 8354;
    case 8351: case 10192: case 10193: case 10194:
      return 8355;
    case 8344:
      return 8357;
    case 8347: case 10206:
      return 8358;
    case 8348: case 10197: case 10205:
      return 8359;
    default:
      return value;
  }
}

bool JobStatus::UpdateDataModelWithBidiInfo() {
  // Held for the whole update, so a download cannot swap the lists while they are being written.
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  // Until a download has succeeded there is no list of the device's to write.
  if (!m_updatePending || !m_hasList) return true;
  // A VONT document is handed over whole to the integrator; the job vectors are not filled for
  // such a device and play no part here.
  if (IsVont() && !m_jobDocument.empty()) {
    if (m_pIntegratorInterfaces)
      m_pIntegratorInterfaces->ImportQnmfDocument(
          m_jobDocument, {}, ValueId(static_cast<DataModelIds::tagValueEnum>(kUnspecified)),
          static_cast<AttributeTranslator::SourceOfTranslatorDataEnum>(6),
          static_cast<AttributeTranslator::ImportListOfValuesActionEnum>(1));
    m_updatePending = false;
    return true;
  }
  FeatureServices* services = GetFeatureServices();
  // m_updatePending stays set, so the list is still due at the next call.
  if (!services) return false;
  std::unique_ptr<TransactionRef> transaction = services->GetOpenTransactionRef();
  try {
    MassSetScope mass(*services);
    ListOfValuesRef jobs = services->GetListOfValues(FeatureIdWithContext(F(kJobObjects)));
    // The model's list is rebuilt from nothing rather than merged, so jobs that have left the
    // device's list disappear from it.
    jobs.DeleteAllItems();
    auto setTime = [](ListOfFeaturesRef& item, LONG feature, CXString const& text) {
      UtcTime time;
      // A time that is unknown or cannot be read is left out, and the new item simply has no value
      // set for it.
      if (!text.IsEmpty() && time.SetWithIso8601String(text, true)) item.GetDateTimeFeature(F(feature)).SetValue(time);
    };
    auto setState = [](ListOfFeaturesRef& item, std::int32_t state) {
      item.GetOptionFeature(F(kJobState))
          .SetValue(ValueId(static_cast<DataModelIds::tagValueEnum>(GetVONTJobStatus(state))), true, false);
    };
    int position = 0;
    for (_ActiveJob const& job : m_activeJobs) {
      ListOfFeaturesRef item = jobs.CreateListOfFeatures();
      item.GetStringFeature(F(kJobName)).SetValue(job.jobName);
      item.GetStringFeature(F(kJobOwner)).SetValue(job.jobOwner);
      item.GetIntegerFeature(F(kJobCopies)).SetValue(job.copies);
      // The number of an active job is its position in the list, not the device's id: the first is
      // 0, the second 1. TerminateJob uses it as an index, so the order of this loop must match
      // the order of m_shownActiveJobs.
      item.GetIntegerFeature(F(kJobIdFeature)).SetValue(position++);
      setState(item, job.state);
      setTime(item, kCreationTime, job.submissionTime);
    }
    for (_CompletedJob const& job : m_completedJobs) {
      ListOfFeaturesRef item = jobs.CreateListOfFeatures();
      std::string id = tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(job.jobId));
      double number = std::strtod(id.c_str(), nullptr);
      // The range is tested before rounding because a result that does not fit has no defined
      // value. "17" gives 17; "4294967296", or a text that is no number, gives 0.
      int rounded = !std::isfinite(number) || std::fabs(number) > INT_MAX ? 0 : static_cast<int>(std::lround(number));
      item.GetIntegerFeature(F(kJobIdFeature)).SetValue(rounded);
      item.GetStringFeature(F(kJobName)).SetValue(job.jobName);
      item.GetStringFeature(F(kJobOwner)).SetValue(job.jobOwner);
      setState(item, job.state);
      setTime(item, kCompletionTime, job.completionTime);
    }
    mass.End();
  } catch (...) {
    // Closes the transaction with false and lets the exception go on; m_shownActiveJobs and
    // m_updatePending keep their values, so the list is written again next time.
    transaction->Close(false);
    throw;
  }
  transaction->Close(true);
  // What the user now sees: a cancel of a shown number reaches this job, whatever came later.
  m_shownActiveJobs = m_activeJobs;
  m_updatePending = false;
  return true;
}

// Answers 1 when the device accepted the cancel and 0 otherwise. The lock covers only the choice
// of the job and is released before the request, so a slow device does not block the readers of
// the lists.
int JobStatus::TerminateJob(int jobNumber) {
  bool vont = IsVont();
  CXString jobId;
  {
    OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
    if (vont && !m_jobDocument.empty()) {
      // In a VONT list the number is used directly as the device's job id.
      jobId.Format(u"%d", jobNumber);
    } else {
      int family = ControllerFamily();
      if (family != kCavrelFamily && family != kOlvaFamily && family != kCavrelFamilyB) return 0;
      if (jobNumber < 0 || static_cast<std::size_t>(jobNumber) >= m_shownActiveJobs.size()) return 0;
      // Turns the shown position into the device's id: with ids 17 and 23 shown, number 1 cancels
      // job 23, even if a later download has already replaced m_activeJobs.
      jobId = m_shownActiveJobs[static_cast<std::size_t>(jobNumber)].jobId;
      vont = false;
    }
  }
  return vont ? TerminateJob_VONT(jobId) : TerminateJob_SNMP(jobId);
}

// Sends the cancel as an HTTP request under the current user's name and domain. An exception, a
// failed download and a refusal all give 0.
int JobStatus::TerminateJob_VONT(CXString const& jobId) {
  try {
    NetlinkEntries const* network = NetworkLibrary::Entries();
    if (!network) return 0;
    CXString domain;
    CXString language = LanguageAndDomain(domain);
    CXString path = BuildCancelJobPath(language, jobId, domain, User::GetUserNameW());
    ByteBuffer answer;
    if (!network->downloadHttpContent(GetPortName(), path, GetStopEvent(), kVontTimeLimitMs, answer, nullptr)) return 0;
    // A successful download alone is not enough, since the service reports the outcome inside its
    // answer; the status element has to appear exactly as spelled in kCancelAccepted.
    return Text(answer).find(kCancelAccepted) != std::string_view::npos ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int JobStatus::TerminateJob_SNMP(CXString const& jobId) {
  // The job's operation object of the control table, by the device's job id.
  if (jobId.IsEmpty() || !jobId.IsContainNumericCharsOnly() || jobId.GetLength() > 10) return 0;
  long long id = std::strtoll(tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(jobId)).c_str(), nullptr, 10);
  // At most ten digits get this far, so strtoll cannot overflow, but ten digits can still exceed
  // an int: 2147483647 passes and 2147483648 is refused, where a cast would have addressed another
  // job.
  if (id > INT_MAX) return 0;
  CXString oid;
  // For job 17 the object ends in ".8.76.3.2.1.1.1.17"; the ".1" before the id is fixed.
  oid.Format(u"%s.1.%d", static_cast<LPCWSTR>(Arc(u".8.76.3.2.1.1")), static_cast<int>(id));
  SimpleOID record = MakeSimpleOID(oid);
  record.nType = 2;
  record.nValue = kCancelOperation;
  record.nLength = 4;
  // The SET goes with the write community; where none is set, with the network library's default
  // write community, never with the read community, which a device refuses for a SET.
  DeviceSnmpSession snmp(nullptr, m_writeCommunity);
  return snmp.Set(GetPortName(), &record, 1) ? 1 : 0;
}

// Asks for a single object, and only the value 3 counts as support; a device that does not answer
// gives false.
bool JobStatus::DoesK47DeviceSupportJobAccounting() {
  DeviceSnmpSession snmp(nullptr, m_readCommunity);
  SimpleOID record = MakeSimpleOID(Arc(u".8.83.1.1.2.1.7.1"));
  return snmp.Get(GetPortName(), &record, 1) && record.nValue == 3;
}

// Compares id and name only, so a job still matches when its state, owner or completion time
// differs.
bool JobStatus::FindVelmoorCompletedJob(JobStatus::_CompletedJob const& job) {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  for (_CompletedJob const& known : m_completedJobs)
    if (known.jobId.Compare(job.jobId) == 0 && known.jobName.Compare(job.jobName) == 0) return true;
  return false;
}

// Returns a copy made under the lock, so the caller can read it while a download is running.
// DownloadJobs resets it at its start, so during a download it may be empty.
JobStatus::DownloadFailure JobStatus::GetDownloadFailure() {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  return m_failure;
}

bool JobStatus::IsJobListStale() {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  return m_stale;
}

// The copy is of the last stored list, which can be newer than the one shown to the user; its
// positions are therefore not the numbers TerminateJob expects.
std::vector<JobStatus::_ActiveJob> JobStatus::GetActiveJobs() {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  return m_activeJobs;
}

std::vector<JobStatus::_CompletedJob> JobStatus::GetCompletedJobs() {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  return m_completedJobs;
}

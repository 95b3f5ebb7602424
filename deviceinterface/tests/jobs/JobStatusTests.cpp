// Tests of the job-status helper: the state mappings, the request paths, the device.xml and VONT
// answers served by nginx, an invented Cavrel job table on snmpd that takes the cancel SET, the
// cancel of the job the user saw after the device's list changed, and the jobs in a real model.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "../../../communications/commdll/tests/NginxPeer.h"
#include "../../../communications/commdll/tests/SnmpdPeer.h"
#include "../../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "../../../datamodel/datamodeldll/manager/tests/RecordingIntegrator.h"
#include "DateTimeFeatureRef.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "IntegerFeatureRef.h"
#include "JobStatus.h"
#include "ListOfFeaturesRef.h"
#include "ListOfValuesRef.h"
#include "OptionFeatureRef.h"
#include "SourceDataIntegratorInterfaces.h"
#include "StringFeatureRef.h"
#include "TempRoot.h"
#include "TestPrinter.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/unicode.h"

namespace {

using handler_ids::F;
using handler_ids::Path;
using handler_ids::V;
using tlm::platform::HostProfile;

constexpr char16_t kAddress[] = u"127.0.0.1";
constexpr char kArc[] = "1.3.6.1.4.1.51234";

std::string U8(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text)); }
ByteBuffer Bytes(std::string const& text) {
  return ByteBuffer(reinterpret_cast<unsigned char const*>(text.data()), static_cast<DWORD>(text.size()));
}

TEST(JobStatusMapping, JobStateOfEachReason) {
  struct Case {
    std::int32_t reason, state;
  } const cases[] = {
      {8343, 8354}, {8349, 8354}, {10195, 8354}, {10196, 8354}, {10198, 8354}, {10204, 8354}, {10207, 8354},
      {8351, 8355}, {10192, 8355}, {10194, 8355}, {8344, 8357}, {8347, 8358}, {10206, 8358}, {8348, 8359},
      {10197, 8359}, {10205, 8359},
      {10205 + 3, 10208}, {5001, 5001}, {10100, 10100}, {8355, 8355},  // any other: unchanged
  };
  for (Case const& c : cases) EXPECT_EQ(JobStatus::GetVONTJobStatus(c.reason), c.state) << c.reason;
}

// Every value pasted into a query is one percent-encoded value.
TEST(JobStatusPaths, ValuesArePercentEncoded) {
  EXPECT_EQ(U8(JobStatus::BuildGetJobsPath(CXString(u"en-us"), CXString(u"CORP&my-jobs=true"))),
            "get-jobs?attributes-charset=utf-8?attributes-natural-language=en-us&which-jobs=all"
            "&job-originating-user-domain=CORP%26my-jobs%3Dtrue&my-jobs=false&limit=50&requested-attributes="
            "date-time-at-creation,date-time-at-completed,job-copies,job-id,job-id-from-client,job-name,"
            "job-originating-user-name,job-state,job-state-reasons,job-uri,job-state-message,"
            "job-message-from-operator");
  EXPECT_EQ(U8(JobStatus::BuildCancelJobPath(CXString(u"de"), CXString(u"7&job-id=8"), CXString(u"d\u00f6m"),
                                             CXString(u"a b"))),
            "cancel-job?attributes-charset=utf-8&attributes-natural-language=de&job-id=7%26job-id%3D8"
            "&job-originating-user-domain=d%C3%B6m&job-originating-user-name=a%20b");
}

constexpr char kVontAnswer[] =
    "<GetPrintJobsResponse><job><date-time-at-creation syntax=\"dateTime\">2026-12-31T10:00:00"
    "</date-time-at-creation><job-id>4</job-id></job></GetPrintJobsResponse>";

TEST(JobStatusVont, AnswersThatDifferOnlyInTheCreationTimeAreEqual) {
  std::string other = kVontAnswer;
  other.replace(other.find("10:00:00"), 8, "11:11:11");
  EXPECT_FALSE(JobStatus::VontAnswersDiffer(Bytes(kVontAnswer), Bytes(other)));
  std::string job = kVontAnswer;
  job.replace(job.find("<job-id>4"), 9, "<job-id>5");
  EXPECT_TRUE(JobStatus::VontAnswersDiffer(Bytes(kVontAnswer), Bytes(job)));
  EXPECT_TRUE(JobStatus::VontAnswersDiffer(Bytes(kVontAnswer), Bytes(std::string(kVontAnswer) + " ")));
}

// One device.xml that holds both lists (nginx answers it for either query).
constexpr char kDeviceXml[] =
    "<?xml version=\"1.0\"?><device><version>3.7</version>"
    "<completedJobs><job><clientjobID>41</clientjobID><jobName>report.pdf</jobName><jobOwner>anna</jobOwner>"
    "<completionReason>job-completed-successfully</completionReason><completionTime>0</completionTime></job>"
    "<note/></completedJobs>"
    "<activeJobs><job><clientjobID>c-1</clientjobID><jobName>big</jobName><jobOwner>bert</jobOwner>"
    "<activeReason>job-printing</activeReason><copies>3</copies><submissionTime>86400</submissionTime>"
    "<jobID>900</jobID></job><job><jobName>bare</jobName></job></activeJobs></device>";

TEST(JobStatusVelmoor, ParsesBothListsAndRefusesOtherAnswers) {
  std::vector<JobStatus::_ActiveJob> active;
  std::vector<JobStatus::_CompletedJob> done;
  ASSERT_TRUE(JobStatus::ParseVelmoorJobs(Bytes(kDeviceXml), true, active, done));
  ASSERT_TRUE(JobStatus::ParseVelmoorJobs(Bytes(kDeviceXml), false, active, done));
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(U8(done[0].jobId) + "|" + U8(done[0].jobName) + "|" + U8(done[0].jobOwner), "41|report.pdf|anna");
  EXPECT_EQ(done[0].state, 10197);
  EXPECT_EQ(done[0].completionTime.GetLength(), 19);
  ASSERT_EQ(active.size(), 2u);
  EXPECT_EQ(U8(active[0].clientJobId) + "|" + U8(active[0].jobId), "c-1|900");
  EXPECT_EQ(active[0].copies, 3);
  EXPECT_EQ(active[0].state, 10194);
  EXPECT_EQ(active[1].state, 5001);  // no reason: unspecified
  EXPECT_TRUE(active[1].submissionTime.IsEmpty());
  for (std::string const& answer : {std::string("<device/>"), std::string("<completedJobs><activeJobs>"),
                                    std::string("<device><completedJobs><job></device>"), std::string()}) {
    std::vector<JobStatus::_ActiveJob> a;
    std::vector<JobStatus::_CompletedJob> d;
    EXPECT_FALSE(JobStatus::ParseVelmoorJobs(Bytes(answer), true, a, d) && !d.empty()) << answer;
  }
}

// A device with no job of a kind answers that list as an empty element, in any of its forms: an
// answer, with no job in it, never a failed download.
TEST(JobStatusVelmoor, AnEmptyListIsAnAnswerWithoutJobs) {
  for (std::string const& answer :
       {std::string("<device><activeJobs/><completedJobs/></device>"),
        std::string("<device><activeJobs /><completedJobs\t/></device>"),
        std::string("<device><activeJobs></activeJobs><completedJobs>\n</completedJobs></device>")}) {
    SCOPED_TRACE(answer);
    for (bool completed : {false, true}) {
      std::vector<JobStatus::_ActiveJob> active;
      std::vector<JobStatus::_CompletedJob> done;
      EXPECT_TRUE(JobStatus::ParseVelmoorJobs(Bytes(answer), completed, active, done)) << completed;
      EXPECT_TRUE(active.empty());
      EXPECT_TRUE(done.empty());
    }
  }
  // A name that only begins like the list's is not the list.
  std::vector<JobStatus::_ActiveJob> active;
  std::vector<JobStatus::_CompletedJob> done;
  EXPECT_FALSE(JobStatus::ParseVelmoorJobs(Bytes("<device><activeJobsOld/></device>"), false, active, done));
}

// A helper of the family the test names, over the printer of the test.
class TestJobStatus : public JobStatus {
 public:
  explicit TestJobStatus(int family, bool vont = false, double platform = 3.7)
      : JobStatus(CXString(u"tlmsecret"), CXString(u"tlmwrite")), m_family(family), m_vont(vont),
        m_platform(platform) {}
  // The download thread may still call the overrides: it stops before this class goes.
  ~TestJobStatus() override { ShutDownThreads(); }
  using JobStatus::DownloadJobs;

 protected:
  bool IsVont() override { return m_vont; }
  int ControllerFamily() override { return m_family; }
  double PlatformVersion() override { return m_platform; }

 private:
  int m_family;
  bool m_vont;
  double m_platform;
};

class JobStatusDeviceTest : public ::testing::Test {
 protected:
  JobStatusDeviceTest()
      : printer(u"Jobs Printer", u"Jobs Driver"),
        product(printer.Get(), CXString(), ProductData::MODEL_TYPE_PRODUCT_UNIQUE_ID, CXString()),
        source("device", trace) {
    source.integrate = [](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      caps.AddSupportedFeatures(FeatureIdWithContext(), {F(866)}, true);
      caps.AddSupportedFeatures(Path({866}), {F(78), F(278), F(281), F(867), F(279), F(836), F(837)}, true);
      caps.SetSupportedValues(Path({866, 279}), {V(5001), V(8354), V(8355), V(8357), V(8358), V(8359)}, false);
    };
    source.update = [](FeatureServices&) {};
    std::vector<DataSource*> sources{&source};
    fixture.manager->PopulateFromSourceData(sources, false);
  }
  void Prepare(TestJobStatus& helper) {
    helper.Initialize(ThreadedBidi::TERMINATION_MODE_1, CXString(kAddress), &product);
  }
  // "job-id name owner state" of each job object in the model.
  std::vector<std::string> ModelJobs() {
    std::vector<std::string> out;
    ListOfValuesRef jobs = fixture.manager->GetListOfValues(FeatureIdWithContext(F(866)));
    for (std::uint32_t i = 0; i < jobs.GetNumItems(); ++i) {
      ListOfFeaturesRef item = jobs.GetListOfFeatures(i);
      CXString name, owner;
      item.GetStringFeature(F(78)).GetValue(name, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      item.GetStringFeature(F(278)).GetValue(owner, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      int id = -1;
      item.GetIntegerFeature(F(867)).GetValue(id, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      out.push_back(std::to_string(id) + " " + U8(name) + " " + U8(owner) + " " +
                    std::to_string(item.GetOptionFeature(F(279)).GetValue().GetValueEnum()));
    }
    return out;
  }

  tlm::testing::TempRoot root;
  tlm::testing::TestPrinter printer;
  ProductData product;
  std::vector<std::string> trace;
  TracingDataSource source;
  ManagerFixture fixture;
};

TEST_F(JobStatusDeviceTest, VelmoorJobsFromNginxIntoTheModel) {
  tlm::testing::Nginx nginx(root.Path() / "nginx");
  ASSERT_TRUE(nginx.Ready());
  HostProfile::Set("network", "ports", "80:" + std::to_string(nginx.HttpPort()));
  std::ofstream(nginx.Document("device.xml"), std::ios::binary) << kDeviceXml;
  TestJobStatus helper(8430);
  Prepare(helper);
  ASSERT_TRUE(helper.DownloadJobs());
  std::string log = nginx.AccessLog(false);
  EXPECT_NE(log.find("GET /device.xml?completedjobstatus=1&joblimit=20 "), std::string::npos) << log;
  EXPECT_NE(log.find("GET /device.xml?activejobstatus=1 "), std::string::npos) << log;
  helper.UpdateDataModel(fixture.manager.get(), nullptr);
  // Active jobs numbered by position; the completed one by its own id.
  EXPECT_EQ(ModelJobs(), (std::vector<std::string>{"0 big bert 8355", "1 bare  5001", "41 report.pdf anna 8359"}));
  // An unchanged answer leaves nothing pending; the model keeps what it has.
  ASSERT_TRUE(helper.DownloadJobs());
  helper.UpdateDataModel(fixture.manager.get(), nullptr);
  EXPECT_EQ(ModelJobs().size(), 3u);
  // A Velmoor device below platform 3.7 tracks jobs but downloads none.
  TestJobStatus old(8430, false, 3.5);
  Prepare(old);
  EXPECT_TRUE(old.DoesPrinterTrackJobs());
  EXPECT_FALSE(old.DownloadJobs());
  helper.SignalStopEvent();
}

// A download that fails (the pages gone, an answer that is no job list) keeps the last good
// list, in the helper and in the model's job objects, and marks it stale; the next good download
// replaces it. Before any good download nothing is written.
TEST_F(JobStatusDeviceTest, AFailedDownloadKeepsTheLastListAndMarksItStale) {
  tlm::testing::Nginx nginx(root.Path() / "nginx");
  ASSERT_TRUE(nginx.Ready());
  HostProfile::Set("network", "ports", "80:" + std::to_string(nginx.HttpPort()));
  std::vector<std::string> const shown{"0 big bert 8355", "1 bare  5001", "41 report.pdf anna 8359"};
  for (bool vont : {false, true}) {
    SCOPED_TRACE(vont ? "VONT" : "device.xml");
    std::filesystem::path const page = nginx.Document(vont ? "get-jobs" : "device.xml");
    TestJobStatus helper(vont ? 8431 : 8430, vont);
    Prepare(helper);
    std::filesystem::remove(page);
    EXPECT_FALSE(helper.DownloadJobs()) << "404";
    EXPECT_TRUE(helper.IsJobListStale());
    if (!vont) {
      helper.UpdateDataModel(fixture.manager.get(), nullptr);
      EXPECT_TRUE(ModelJobs().empty()) << "nothing written before a good download";
    }
    std::ofstream(page, std::ios::binary) << (vont ? kVontAnswer : kDeviceXml);
    ASSERT_TRUE(helper.DownloadJobs());
    EXPECT_FALSE(helper.IsJobListStale());
    if (!vont) {
      helper.UpdateDataModel(fixture.manager.get(), nullptr);
      ASSERT_EQ(ModelJobs(), shown);
    }
    std::size_t const active = helper.GetActiveJobs().size();
    for (char const* failure : {"404", "<html>no jobs here</html>"}) {
      SCOPED_TRACE(failure);
      std::filesystem::remove(page);
      if (std::string(failure) != "404") std::ofstream(page, std::ios::binary) << failure;
      EXPECT_FALSE(helper.DownloadJobs());
      EXPECT_TRUE(helper.IsJobListStale());
      EXPECT_EQ(helper.GetActiveJobs().size(), active);
      if (!vont) {
        helper.UpdateDataModel(fixture.manager.get(), nullptr);
        EXPECT_EQ(ModelJobs(), shown) << "the model's job list is kept";
      }
    }
    if (vont) {
      EXPECT_EQ(helper.TerminateJob(3), 0) << "the cancel page is not there";
    }
    helper.SignalStopEvent();
  }
}

TEST_F(JobStatusDeviceTest, VontAnswerAndCancelFromNginx) {
  tlm::testing::Nginx nginx(root.Path() / "nginx");
  ASSERT_TRUE(nginx.Ready());
  HostProfile::Set("network", "ports", "80:" + std::to_string(nginx.HttpPort()));
  std::ofstream(nginx.Document("get-jobs"), std::ios::binary) << kVontAnswer;
  std::ofstream(nginx.Document("cancel-job"), std::ios::binary)
      << "<CancelJobResponse><status-code syntax=\"enum\">0x0000</status-code></CancelJobResponse>";
  TestJobStatus helper(8431, true);
  Prepare(helper);
  EXPECT_EQ(helper.TerminateJob(3), 0) << "no job document yet";
  ASSERT_TRUE(helper.DownloadJobs());
  EXPECT_EQ(helper.TerminateJob(3), 1);
  EXPECT_NE(nginx.AccessLog(false).find("&job-id=3&"), std::string::npos);
  std::ofstream(nginx.Document("cancel-job"), std::ios::binary | std::ios::trunc) << "<status-code>0x0401</status-code>";
  EXPECT_EQ(helper.TerminateJob(3), 0) << "refused";
  std::ofstream(nginx.Document("get-jobs"), std::ios::binary | std::ios::trunc) << "<html/>";
  EXPECT_FALSE(helper.DownloadJobs()) << "without its root text";
}

// The integrator interfaces of the model, recording each document handed to the query import.
class QnmfRecorder : public RecordingIntegrator {
 public:
  using RecordingIntegrator::RecordingIntegrator;
  void ImportQnmfDocument(ByteBuffer const& document, std::vector<CXString> const& names, ValueId const& operation,
                          AttributeTranslator::SourceOfTranslatorDataEnum source,
                          AttributeTranslator::ImportListOfValuesActionEnum action) override {
    calls.push_back(std::string(document.begin(), document.end()) + " names=" + std::to_string(names.size()) +
                    " operation=" + std::to_string(operation.GetValueEnum()) + " source=" +
                    std::to_string(source) + " action=" + std::to_string(action));
  }
  std::vector<std::string> calls;
};

// A VONT device's answer goes to the query import as it came, once per change.
TEST_F(JobStatusDeviceTest, VontAnswerGoesToTheQueryImport) {
  tlm::testing::Nginx nginx(root.Path() / "nginx");
  ASSERT_TRUE(nginx.Ready());
  HostProfile::Set("network", "ports", "80:" + std::to_string(nginx.HttpPort()));
  std::ofstream(nginx.Document("get-jobs"), std::ios::binary) << kVontAnswer;
  QnmfRecorder recorder(*fixture.manager);
  TestJobStatus helper(8431, true);
  helper.IntegrateSourceData(recorder);
  Prepare(helper);
  ASSERT_TRUE(helper.DownloadJobs());
  helper.UpdateDataModel(fixture.manager.get(), nullptr);
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0], std::string(kVontAnswer) + " names=0 operation=5001 source=6 action=1");
  std::string later = kVontAnswer;
  later.replace(later.find("10:00:00"), 8, "10:00:09");  // only the creation time differs
  std::ofstream(nginx.Document("get-jobs"), std::ios::binary | std::ios::trunc) << later;
  ASSERT_TRUE(helper.DownloadJobs());
  helper.UpdateDataModel(fixture.manager.get(), nullptr);
  EXPECT_EQ(recorder.calls.size(), 1u);
  helper.SignalStopEvent();
}

// The invented Cavrel tables: the controller is row 1 of the device table, so queue 1 of the job
// table holds completed jobs and queue 4 active ones; the cancel objects take SETs.
std::string CavrelTables(std::vector<int> const& activeIds) {
  std::string arc = kArc;
  std::string lines = "rwcommunity tlmwrite\noverride 1.3.6.1.2.1.25.3.2.1.2.1 object_id " + arc + ".8.52.2.55\n";
  auto job = [&](int queue, int number, int id, char const* name, int state, int bits) {
    std::string instance = "." + std::to_string(queue) + "." + std::to_string(number);
    lines += "override " + arc + ".8.59.6.1.1.5" + instance + " integer " + std::to_string(id) + "\n";
    lines += "override " + arc + ".8.59.6.1.1.4" + instance + ".3 octet_str \"" + name + "\"\n";
    lines += "override " + arc + ".8.59.6.1.1.6" + instance + ".3 octet_str \"owner" + std::to_string(id) + "\"\n";
    lines += "override " + arc + ".8.59.6.1.1.9" + instance + ".3 integer " + std::to_string(state) + "\n";
    lines += "override " + arc + ".8.59.6.1.1.10" + instance + ".3 integer " + std::to_string(bits) + "\n";
    lines += "override " + arc + ".8.51.5.1.1.4" + instance + ".3 integer 2\n";
    lines += "override " + arc + ".8.59.10.1.1.4" + instance + ".3 octet_str 0x07EA0C1F0A1E0000\n";
    lines += "override " + arc + ".8.59.10.1.1.10" + instance + ".3 octet_str \"client" + std::to_string(id) + "\"\n";
    lines += "override " + arc + ".8.59.16.1.1.7" + instance + ".3 octet_str 0x07EA0C1F0B000000\n";
    lines += "override -rw " + arc + ".8.76.3.2.1.1.1." + std::to_string(id) + " integer 0\n";
  };
  int number = 0;
  for (int id : activeIds) job(4, ++number, id, ("job" + std::to_string(id)).c_str(), 3, 0);
  job(1, 1, 77, "done", 17, 0);
  job(1, 2, 78, "canceled", 17, 0x100);
  return lines;
}

class CavrelTest : public JobStatusDeviceTest {
 protected:
  void SetUp() override {
    if (::access("/usr/sbin/snmpd", X_OK) != 0) GTEST_SKIP() << "snmpd is not installed (tools/setup.sh)";
    port = tlm::testing::FreeUdpPort();
    HostProfile::Set("network", "ports", "161:" + std::to_string(port));
  }
  void Start(std::vector<int> const& activeIds) {
    snmpd.reset();
    port = tlm::testing::StartOnFreeUdpPort(port, [&](int free, std::string const&) {
      HostProfile::Set("network", "ports", "161:" + std::to_string(free));
      snmpd = std::make_unique<tlm::testing::Snmpd>(root.Path() / ("snmpd" + std::to_string(++starts)), "127.0.0.1",
                                                    free, "rocommunity tlmsecret\n" + CavrelTables(activeIds));
      return snmpd->WaitReady("-v1 -c tlmsecret");
    });
    ASSERT_NE(port, 0) << "snmpd did not start in five attempts";
  }
  std::string CancelValue(int id) {
    return snmpd->Tool("snmpget", "-v1 -c tlmsecret -Oqv", std::string(kArc) + ".8.76.3.2.1.1.1." + std::to_string(id));
  }

  int port = 0, starts = 0;
  std::unique_ptr<tlm::testing::Snmpd> snmpd;
};

TEST_F(CavrelTest, JobTableStatesAndCancel) {
  Start({101, 102});
  TestJobStatus helper(8431);
  Prepare(helper);
  ASSERT_TRUE(helper.DownloadJobs());
  std::vector<std::string> active;
  for (auto const& job : helper.GetActiveJobs())
    active.push_back(U8(job.jobId) + " " + U8(job.jobName) + " " + U8(job.jobOwner) + " " + U8(job.clientJobId) +
                     " " + std::to_string(job.copies) + " " + std::to_string(job.state) + " " +
                     U8(job.submissionTime));
  EXPECT_EQ(active, (std::vector<std::string>{"101 job101 owner101 client101 2 8355 2026-12-31T10:30:00",
                                              "102 job102 owner102 client102 2 8355 2026-12-31T10:30:00"}));
  std::vector<std::string> done;
  for (auto const& job : helper.GetCompletedJobs())
    done.push_back(U8(job.jobId) + " " + U8(job.jobName) + " " + std::to_string(job.state) + " " +
                   U8(job.completionTime));
  // Device state 17 is completed; the cancel bits make the second one canceled.
  EXPECT_EQ(done, (std::vector<std::string>{"77 done 8359 2026-12-31T11:00:00", "78 canceled 8357 2026-12-31T11:00:00"}));

  helper.UpdateDataModel(fixture.manager.get(), nullptr);
  EXPECT_EQ(ModelJobs(), (std::vector<std::string>{"0 job101 owner101 8355", "1 job102 owner102 8355",
                                                   "77 done owner77 8359", "78 canceled owner78 8357"}));
  EXPECT_EQ(helper.TerminateJob(1), 1);
  EXPECT_EQ(CancelValue(102), "8");
  EXPECT_EQ(CancelValue(101), "0");
  EXPECT_EQ(helper.TerminateJob(2), 0) << "beyond the active jobs";
  EXPECT_EQ(helper.TerminateJob(-1), 0);
  helper.SignalStopEvent();
}

// The user saw jobs 101 and 102; the device's list then changed to 103, 101, 102 (a job came
// ahead of them) and was downloaded but not yet written into the model: cancelling number 0
// still cancels job 101, the one shown at 0.
TEST_F(CavrelTest, CancelAfterTheListChangedReachesTheJobShown) {
  Start({101, 102});
  TestJobStatus helper(8434);
  Prepare(helper);
  ASSERT_TRUE(helper.DownloadJobs());
  helper.UpdateDataModel(fixture.manager.get(), nullptr);
  Start({103, 101, 102});
  ASSERT_TRUE(helper.DownloadJobs());
  ASSERT_EQ(U8(helper.GetActiveJobs()[0].jobId), "103");
  EXPECT_EQ(helper.TerminateJob(0), 1);
  EXPECT_EQ(CancelValue(101), "8");
  EXPECT_EQ(CancelValue(103), "0");
  helper.SignalStopEvent();
}

// A device that refuses the SET (a read-only community) answers 0.
TEST_F(CavrelTest, RefusedCancelAnswersZero) {
  Start({101});
  JobStatus readOnly(CXString(u"tlmsecret"), CXString(u"tlmsecret"));
  readOnly.Initialize(ThreadedBidi::TERMINATION_MODE_1, CXString(kAddress), &product);
  EXPECT_EQ(readOnly.TerminateJob_SNMP(CXString(u"101")), 0);
  EXPECT_EQ(readOnly.TerminateJob_SNMP(CXString(u"1.1")), 0);
  EXPECT_EQ(CancelValue(101), "0");
}

// Family 8432 reports no jobs and cancels none.
TEST_F(JobStatusDeviceTest, FamilyWithoutJobs) {
  TestJobStatus helper(8432);
  Prepare(helper);
  EXPECT_FALSE(helper.DoesPrinterTrackJobs());
  EXPECT_FALSE(helper.DownloadJobs());
  EXPECT_EQ(helper.TerminateJob(0), 0);
  EXPECT_TRUE(helper.GetActiveJobs().empty());
}

}  // namespace

namespace {

// A cancel on another thread while downloads swap the lists and the model's thread writes them:
// each cancel reaches a job the model was shown (101 or 102), never a freed or half-swapped one.
TEST_F(CavrelTest, CancelRacesTheDownloadAndTheModel) {
  Start({101, 102});
  TestJobStatus helper(8431);
  Prepare(helper);
  ASSERT_TRUE(helper.DownloadJobs());
  helper.UpdateDataModel(fixture.manager.get(), nullptr);
  std::atomic<bool> done{false};
  std::thread canceller([&] {
    while (!done) EXPECT_EQ(helper.TerminateJob(1), 1);
  });
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(helper.DownloadJobs());
    helper.UpdateDataModel(fixture.manager.get(), nullptr);
  }
  done = true;
  canceller.join();
  EXPECT_EQ(CancelValue(102), "8");
  EXPECT_EQ(CancelValue(101), "0");
  helper.SignalStopEvent();
}

}  // namespace

// tlmhost device papers, colormodes, colorpin and storedjobs on printers of the sample models with
// a TCP/IP port at 127.0.0.1, against nginx (TLS with the test's CA): what each prints, a refused
// login, models the helpers do not serve, and wrong use.
#include <fstream>
#include <string>

#include "../../communications/commdll/tests/NginxPeer.h"
#include "SamplePrinterTest.h"
#include "tlmwin/SystemRoot.h"

namespace {

using tlm::platform::HostProfile;

// The two printers differ in what the commands accept for them: in these tests this one lists
// custom papers but is turned down for colour PINs and colour modes, while the other lists stored
// jobs and is turned down for papers.
constexpr char kPendraPrinter[] = "Pendra Device";
constexpr char kOtherPrinter[] = "Other Device";

class DeviceWebDownloadCommand : public tlm::testing::SamplePrinterTest {
 protected:
  void SetUp() override {
    SamplePrinterTest::SetUp();
    // A skip in the base only returns from the base's own SetUp, so without this check the steps
    // below would run on a printer setup that never took place.
    if (IsSkipped()) return;
    ASSERT_TRUE(nginx.Ready()) << "nginx did not start";
    ASSERT_EQ(Tlmhost({"printer", "add", kPendraPrinter, "--model", "Talmo Model 25", "--port", "127.0.0.1"}).exitCode,
              0);
    ASSERT_EQ(Tlmhost({"printer", "add", kOtherPrinter, "--model", kPrinter, "--port", "127.0.0.1"}).exitCode, 0);
    HostProfile::Set("network", "ports",
                     "80:" + std::to_string(nginx.HttpPort()) + ", 443:" + std::to_string(nginx.HttpsPort()));
    HostProfile::Set("http", "ca_file", nginx.CaFile().string());
  }
  void Serve(std::string const& name, std::string const& body) {
    // The stream is a temporary, closed at the end of this statement, so the document is complete
    // before the next command asks for it. A second call with the same name replaces the first
    // body.
    std::ofstream(nginx.Document(name), std::ios::binary) << body;
  }
  std::string PasswordFile(std::string const& password) {
    std::string path = (m_root.Path() / "password.txt").string();
    std::ofstream(path) << password << "\n";
    return path;
  }

  // Built after the base's m_root and destroyed before it, so the server's directory outlives the
  // server.
  tlm::testing::Nginx nginx{m_root.Path() / "nginx", {"/storedJobs.xml", "/permissions.xml"}};
};

TEST_F(DeviceWebDownloadCommand, PapersListsTheDevicesCustomTypes) {
  Serve("device.xml",
        "<?xml version=\"1.0\"?><d><customPaperTypes><version>0.1a</version><printer><customPaperType><name>"
        "Custom Type 2</name></customPaperType><customPaperType><name>Tab\tStock</name></customPaperType></printer>"
        "</customPaperTypes></d>");
  auto run = Tlmhost({"device", "papers", kPendraPrinter});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The tab inside the second name must come out as a backslash and a t, since a raw one would
  // look like a column separator. Position 0 checks only the start of the output.
  EXPECT_EQ(run.out.find("address\t127.0.0.1\nname\tCustom Type 2\nname\tTab\\tStock\n"), 0u) << run.out;

  Serve("device.xml", "<d>no paper types</d>");
  auto none = Tlmhost({"device", "papers", kPendraPrinter});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_TRUE(none.out.empty());
  EXPECT_NE(none.err.find("127.0.0.1 sent no custom paper types"), std::string::npos) << none.err;
}

TEST_F(DeviceWebDownloadCommand, StoredJobsWithThePasswordFromAFile) {
  Serve("storedJobs.xml",
        "<?xml version=\"1.0\"?><storedJobs><version>0.1</version><personalJobs><job><name>Report</name><id>p1</id>"
        "</job></personalJobs><sharedJobs><job><name>Form</name><id>s9</id></job></sharedJobs></storedJobs>");
  auto run = Tlmhost({"device", "storedjobs", kOtherPrinter, "--user", tlm::testing::Nginx::kUser, "--password-file",
                      PasswordFile(tlm::testing::Nginx::kPassword)});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The columns are kind, id and name, although the document gives the name before the id.
  EXPECT_EQ(run.out, "address\t127.0.0.1\npersonal\tp1\tReport\nshared\ts9\tForm\n");
  EXPECT_EQ((run.out + run.err).find(tlm::testing::Nginx::kPassword), std::string::npos);
  EXPECT_NE(nginx.AccessLog(true).find("GET /storedJobs.xml HTTP"), std::string::npos) << nginx.AccessLog(true);

  // Without a password the placeholder goes, which this device refuses.
  auto refused = Tlmhost({"device", "storedjobs", kOtherPrinter, "--user", tlm::testing::Nginx::kUser});
  // The job list is still being served, so only the login can make this run fail.
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("sent no stored jobs"), std::string::npos) << refused.err;
}

TEST_F(DeviceWebDownloadCommand, ModelsTheHelpersDoNotServe) {
  // The colorpin case names a user because without one it would end as wrong use, with exit code
  // 2, before its model mattered.
  struct Case {
    std::vector<std::string> args;
    char const* message;
  } const cases[] = {
      {{"device", "papers", kOtherPrinter}, "without custom paper types"},
      {{"device", "colorpin", kPendraPrinter, "--user", "anna"}, "without colour PINs"},  // platform 7.0
      {{"device", "colormodes", kPendraPrinter}, "without downloaded colour modes"},
  };
  for (auto const& c : cases) {
    auto run = Tlmhost(c.args);
    EXPECT_EQ(run.exitCode, 1) << c.args[1];
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

TEST_F(DeviceWebDownloadCommand, WrongUse) {
  // In order: no printer, an option papers does not take, a missing user, a repeated option and a
  // surplus argument. The last would give 1 for its model without the extra word, so 2 shows that
  // the arguments are checked first.
  for (std::vector<std::string> const& args : std::vector<std::vector<std::string>>{
           {"device", "papers"},
           {"device", "papers", kPendraPrinter, "--user", "anna"},
           {"device", "colorpin", kPendraPrinter},
           {"device", "storedjobs", kOtherPrinter, "--user", "a", "--user", "b"},
           {"device", "colormodes", kPendraPrinter, "extra"},
       }) {
    auto run = Tlmhost(args);
    EXPECT_EQ(run.exitCode, 2) << args.back();
    EXPECT_TRUE(run.out.empty());
  }
  // The arguments are well formed here, so the unreadable file counts as a failed run, 1, and not
  // as wrong use, 2.
  auto missing = Tlmhost({"device", "storedjobs", kOtherPrinter, "--user", "a", "--password-file", "/nonexistent/p"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("cannot read the password file"), std::string::npos) << missing.err;
}

}  // namespace

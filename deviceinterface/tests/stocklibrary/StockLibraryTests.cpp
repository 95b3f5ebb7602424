// The device's stock library through the outside client: the argument vector and folder it is
// started with, addresses that start nothing, output that is not taken, a client killed with its
// children at the limit, no Java runtime; then the real client (Debian's JDK) against nginx.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../../communications/commdll/tests/NginxPeer.h"
#include "../../../datamodel/datamodeldll/manager/tests/ManagerFixture.h"
#include "DeviceInterface.h"
#include "EventNotification.h"
#include "FeatureIdWithContext.h"
#include "ICapabilitiesIntegrator.h"
#include "ListOfFeaturesRef.h"
#include "SourceDataIntegratorInterfaces.h"
#include "StringFeatureRef.h"
#include "TempRoot.h"
#include "User.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/paths.h"
#include "tlmwin/registry.h"
#include "tlmwin/unicode.h"

namespace fs = std::filesystem;

struct DeviceInterfaceTestAccess {
  static void SetClientLimit(DeviceInterface& device, DWORD ms) { device.m_stockLibraryClientLimitMs = ms; }
};

namespace {

using namespace DataModelIds;

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }

std::string Read(fs::path const& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(fs::path const& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void SetMachineString(std::u16string const& key, std::u16string const& name, std::u16string const& value) {
  ASSERT_EQ(SHSetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name.c_str(), REG_SZ, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * 2)),
            ERROR_SUCCESS);
}

constexpr char16_t kJavaKey[] = u"SOFTWARE\\JavaSoft\\Java Runtime Environment";
constexpr char16_t kJavaKey32[] = u"SOFTWARE\\Wow6432Node\\JavaSoft\\Java Runtime Environment";
constexpr char16_t kSettings[] = u"Software\\Talmo\\PrinterDriver\\StockLibraryClient";

/// Counts event 21118.
class JavaMissingObserver : public IObserver {
 public:
  void ProcessNotification(INotification const& notification, unsigned int) override {
    auto const* event = dynamic_cast<EventNotification const*>(&notification);
    if (event && event->GetEventId().GetEventEnum() == EVENT_JAVA_VIRTUAL_MACHINE_NOT_INSTALLED) ++count;
  }
  int count = 0;
};

/// The user's "Talmo" folder, where the printer's stock files live.
fs::path StockFolder() {
  return tlm::platform::MapPath(std::u16string(User::GetUserApplicationDirectory())) / "Talmo";
}

/// A system root, a data model whose device address (257) is `address`, and its device interface;
/// the Java program is a script of the test's unless `realJava`.
struct StockLibraryFixture {
  explicit StockLibraryFixture(std::u16string const& address, bool realJava = false) {
    SetMachineString(kJavaKey, u"CurrentVersion", u"17");
    if (!realJava) {
      script = root.Path() / "fake java";
      SetMachineString(kSettings, u"JavaExecutable", tlm::platform::Utf8ToUtf16(script.string()));
      Script("printf 'stock library' > \"$last\"");
    }
    destination = StockFolder() / "TlmPrinterStocks_stock.vdp";
    fs::create_directories(destination.parent_path());
    std::ofstream(destination) << "the previous library";

    TracingDataSource source("device", trace);
    source.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
      integrator.GetCapabilitiesIntegrator().AddSupportedFeature(FeatureIdWithContext(), F(257), true);
      integrator.GetDefaultSettings().GetStringFeature(F(257)).SetValue(CXString(address.c_str()));
    };
    device = std::make_unique<DeviceInterface>(u"Printer", address.c_str(), nullptr, DeviceInterface::BIDI_NONE, 0,
                                               nullptr, nullptr, u"public", u"private");
    std::vector<DataSource*> sources{&source, device.get()};
    model.manager->PopulateFromSourceData(sources, false);
    model.manager->RegisterObserver(events, EventId(EVENT_JAVA_VIRTUAL_MACHINE_NOT_INSTALLED), 26022);
  }
  ~StockLibraryFixture() {
    model.manager->UnregisterObserver(events, EventId(EVENT_JAVA_VIRTUAL_MACHINE_NOT_INSTALLED), 26022);
  }

  /// The Java program: records its arguments and folder, then runs `body` with $last the output path.
  void Script(std::string const& body) {
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (root.Path() / "arguments").string()
                          << "'\npwd > '" << (root.Path() / "folder").string() << "'\nfor last; do :; done\n"
                          << body << "\n";
    fs::permissions(script, fs::perms::owner_all);
  }
  bool Fetch() {
    return device->GetStockLibraryDataFromDevice(CXString(tlm::platform::UnmapPath(destination).c_str()));
  }
  bool Started() const { return fs::exists(root.Path() / "arguments"); }
  /// The output path the client was given.
  fs::path Output() const {
    std::vector<std::string> arguments = Lines(root.Path() / "arguments");
    return arguments.empty() ? fs::path() : fs::path(arguments.back());
  }

  tlm::testing::TempRoot root;
  ManagerFixture model;
  std::vector<std::string> trace;
  JavaMissingObserver events;
  std::unique_ptr<DeviceInterface> device;
  fs::path script, destination;
};

/// The folder of the model library, where the client's archives are.
fs::path LibraryFolder() { return fs::canonical(fs::path(TLM_BINARY_DIR) / "bin"); }

}  // namespace

// The client gets its arguments as a vector, its class path in the library's folder, the device
// URL and an output path in the user's application folder; its complete output replaces the
// destination and is gone afterwards.
TEST(StockLibrary, TheClientIsStartedWithItsArgumentVectorAndItsOutputReplacesTheDestination) {
  StockLibraryFixture fixture(u"127.0.0.1");
  ASSERT_TRUE(fixture.Fetch());
  std::string const folder = LibraryFolder().string();
  std::vector<std::string> arguments = Lines(fixture.root.Path() / "arguments");
  ASSERT_EQ(arguments.size(), 10u);
  EXPECT_EQ(arguments[0], "-cp");
  EXPECT_EQ(arguments[1], folder + ":" + folder + "/tlmIppStk.jar:" + folder + "/tlmIppASk.jar:" + folder +
                              "/tlmIppOps.jar:" + folder + "/tlmIppDat.jar:" + folder + "/tlmIppUtl.jar");
  EXPECT_EQ(arguments[2], "tlm.stocklibrary.StockLibraryClient");
  EXPECT_EQ(std::vector<std::string>(arguments.begin() + 3, arguments.end() - 1),
            (std::vector<std::string>{"999", "http://127.0.0.1", "-l", "0", "-o", "2"}));
  EXPECT_EQ(fixture.Output().filename(), "ORStockLibrary.vdp");
  std::string started = Read(fixture.root.Path() / "folder");
  EXPECT_EQ(fs::canonical(started.substr(0, started.size() - 1)), LibraryFolder());
  EXPECT_EQ(Read(fixture.destination), "stock library");
  EXPECT_FALSE(fs::exists(fixture.Output()));
}

// The address comes from the user's settings and the DEVMODE: only an IP literal or a host name
// starts the client; anything else starts nothing and leaves no destination.
TEST(StockLibrary, OnlyAnIpLiteralOrAHostNameStartsTheClient) {
  struct Case {
    std::u16string address;
    bool starts;
    char const* url;
  };
  Case const cases[] = {
      {u"192.168.1.20", true, "http://192.168.1.20"},
      {u"printer-3.office.example", true, "http://printer-3.office.example"},
      {u"fe80::1:2", true, "http://[fe80::1:2]"},
      {u"::ffff:10.0.0.1", true, "http://[::ffff:10.0.0.1]"},
      {u"", false, ""},
      {u"-Xmx1g", false, ""},
      {u"printer -jar x.jar", false, ""},
      {u"printer\";touch x", false, ""},
      {u"host/../../etc", false, ""},
      {u"user@printer", false, ""},
      {u"printer:8080", false, ""},
      {u"[::1]", false, ""},
      {u"1.2.3.256", false, ""},
      {u"fe80:::1", false, ""},
      {u"printer-.example", false, ""},
      {u"printer\nhost", false, ""},
      {std::u16string(254, u'a'), false, ""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(tlm::platform::Utf16ToUtf8(c.address));
    StockLibraryFixture fixture(c.address);
    EXPECT_EQ(fixture.Fetch(), c.starts);
    EXPECT_EQ(fixture.Started(), c.starts);
    EXPECT_EQ(fs::exists(fixture.destination), c.starts);
    if (c.starts) {
      EXPECT_EQ(Lines(fixture.root.Path() / "arguments")[4], c.url);
    }
  }
}

// An output that is empty or missing is not taken, and an output left by an earlier client is not
// this client's: the destination no longer exists.
TEST(StockLibrary, AnEmptyMissingOrStaleOutputIsNotTaken) {
  for (std::string body : {": > \"$last\"", "exit 0", "exit 3"}) {
    SCOPED_TRACE(body);
    StockLibraryFixture fixture(u"127.0.0.1");
    fixture.Script(body);
    fs::path stale = tlm::platform::MapPath(std::u16string(User::GetUserApplicationDirectory())) / "ORStockLibrary.vdp";
    std::ofstream(stale) << "an old library";
    EXPECT_FALSE(fixture.Fetch());
    EXPECT_TRUE(fixture.Started());
    EXPECT_FALSE(fs::exists(fixture.destination));
    EXPECT_FALSE(fs::exists(stale));
  }
}

// A client still running at the limit is ended with its children; its half-written output is
// discarded and the destination is not replaced by it.
TEST(StockLibrary, ASlowClientIsKilledWithItsChildrenAndNothingIsMoved) {
  StockLibraryFixture fixture(u"127.0.0.1");
  fs::path const pidFile = fixture.root.Path() / "child.pid";
  fixture.Script("sleep 60 & echo $! > '" + pidFile.string() + "'\nprintf 'half a lib' > \"$last\"\nwait");
  DeviceInterfaceTestAccess::SetClientLimit(*fixture.device, 1500);
  auto const start = std::chrono::steady_clock::now();
  EXPECT_FALSE(fixture.Fetch());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_FALSE(fs::exists(fixture.destination));
  ASSERT_TRUE(fixture.Started());
  EXPECT_FALSE(fs::exists(fixture.Output()));
  pid_t child = 0;
  std::ifstream(pidFile) >> child;
  ASSERT_GT(child, 0);
  int watch = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  if (watch >= 0) {  // the child may already be reaped
    struct pollfd ended {watch, POLLIN, 0};
    EXPECT_EQ(poll(&ended, 1, 10000), 1) << "the client's child is still running";
    close(watch);
  }
}

// What a client leaves where its output belongs is taken only as a regular file of at most 64 MiB
// (not a FIFO, a folder or a link), and a destination that is a folder is not replaced.
TEST(StockLibrary, AnOutputThatIsNoFileOrTooLargeIsNotTaken) {
  for (std::string body : {"mkfifo \"$last\"", "mkdir \"$last\"", "truncate -s 65M \"$last\"",
                           "ln -s /etc/passwd \"$last\""}) {
    SCOPED_TRACE(body);
    StockLibraryFixture fixture(u"127.0.0.1");
    fixture.Script(body);
    EXPECT_FALSE(fixture.Fetch());
    EXPECT_FALSE(fs::exists(fixture.destination));
    fs::remove_all(fixture.Output());
  }
  StockLibraryFixture fixture(u"127.0.0.1");
  fs::remove(fixture.destination);
  fs::create_directories(fixture.destination / "inside");
  EXPECT_FALSE(fixture.Fetch());
  EXPECT_TRUE(fs::is_directory(fixture.destination / "inside"));
}

// The path arrives with an event: a path outside the user's "Talmo" folder, one that climbs out
// of it, or a link planted in it is neither deleted nor written, and no client starts.
TEST(StockLibrary, ADestinationOutsideTheStockFolderIsNeitherDeletedNorWritten) {
  StockLibraryFixture fixture(u"127.0.0.1");
  fs::path const outside = fixture.root.Path() / "c" / "elsewhere.vdp";
  fs::create_directories(outside.parent_path());
  fs::create_symlink(outside, StockFolder() / "planted.vdp");
  struct Case {
    char const* what;
    std::u16string destination;
  } const cases[] = {
      {"another folder", tlm::platform::UnmapPath(outside)},
      {"climbing out", tlm::platform::UnmapPath(StockFolder()) + u"\\..\\..\\..\\elsewhere.vdp"},
      {"a link in the folder", tlm::platform::UnmapPath(StockFolder() / "planted.vdp")},
      {"the folder itself", tlm::platform::UnmapPath(StockFolder())},
      {"empty", u""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(outside) << "not the driver's";
    EXPECT_FALSE(fixture.device->GetStockLibraryDataFromDevice(CXString(c.destination.c_str())));
    EXPECT_EQ(Read(outside), "not the driver's");
    EXPECT_TRUE(fs::is_directory(StockFolder()));
    EXPECT_FALSE(fixture.Started());
  }
}

namespace {

/// Builds a model and its device interface on the calling thread and fetches into `destination`.
bool FetchOnAModelOfThisThread(fs::path const& destination) {
  ManagerFixture model;
  std::vector<std::string> trace;
  TracingDataSource source("device", trace);
  source.integrate = [&](SourceDataIntegratorInterfaces& integrator) {
    integrator.GetCapabilitiesIntegrator().AddSupportedFeature(FeatureIdWithContext(), F(257), true);
    integrator.GetDefaultSettings().GetStringFeature(F(257)).SetValue(CXString(u"127.0.0.1"));
  };
  DeviceInterface device(u"Printer", u"127.0.0.1", nullptr, DeviceInterface::BIDI_NONE, 0, nullptr, nullptr, u"",
                         u"");
  std::vector<DataSource*> sources{&source, &device};
  model.manager->PopulateFromSourceData(sources, false);
  return device.GetStockLibraryDataFromDevice(CXString(tlm::platform::UnmapPath(destination).c_str()));
}

}  // namespace

// Two fetches at once (two applications refreshing their papers): each client's output is its own,
// though both write the same output file.
TEST(StockLibrary, TwoFetchesAtOnceEachTakeTheirOwnClientsOutput) {
  StockLibraryFixture fixture(u"127.0.0.1");
  fixture.Script("echo $$ > \"$last\"\nsleep 0.5");
  fs::path const first = StockFolder() / "first.vdp", second = StockFolder() / "second.vdp";
  bool firstDone = false, secondDone = false;
  std::thread other([&] { secondDone = FetchOnAModelOfThisThread(second); });
  firstDone = FetchOnAModelOfThisThread(first);
  other.join();
  EXPECT_TRUE(firstDone);
  EXPECT_TRUE(secondDone);
  EXPECT_NE(Read(first), Read(second));
}

// Without a Java runtime in the registry nothing starts and event 21118 tells the user interface;
// the 32-bit key alone is a runtime.
TEST(StockLibrary, WithoutAJavaRuntimeTheEventIsSentAndNothingStarts) {
  {
    StockLibraryFixture fixture(u"127.0.0.1");
    ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, kJavaKey), ERROR_SUCCESS);
    EXPECT_FALSE(fixture.Fetch());
    EXPECT_FALSE(fixture.Started());
    EXPECT_FALSE(fs::exists(fixture.destination));
    EXPECT_EQ(fixture.events.count, 1);
  }
  StockLibraryFixture fixture(u"127.0.0.1");
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, kJavaKey), ERROR_SUCCESS);
  SetMachineString(kJavaKey32, u"CurrentVersion", u"17");
  EXPECT_TRUE(fixture.Fetch());
  EXPECT_EQ(fixture.events.count, 0);
}

// The Java program is a fixed absolute path: a bare name, a relative path or a main class that is
// not a class name starts nothing.
TEST(StockLibrary, TheJavaProgramMustBeAnAbsolutePathAndTheMainClassAName) {
  struct Case {
    char16_t const* name;
    std::u16string value;
  };
  Case const cases[] = {{u"JavaExecutable", u"java"},
                        {u"JavaExecutable", u"bin\\java"},
                        {u"ClientMainClass", u"-jar"},
                        {u"ClientMainClass", u"a b"},
                        {u"ClientMainClass", u"tlm..Client"}};
  for (Case const& c : cases) {
    SCOPED_TRACE(tlm::platform::Utf16ToUtf8(c.value));
    StockLibraryFixture fixture(u"127.0.0.1");
    SetMachineString(kSettings, c.name, c.value);
    EXPECT_FALSE(fixture.Fetch());
    EXPECT_FALSE(fixture.Started());
  }
}

// The event of the printer papers' refresh runs the operation with its path.
TEST(StockLibrary, TheNamedPaperEventFetchesIntoItsPath) {
  StockLibraryFixture fixture(u"127.0.0.1");
  CXString path(tlm::platform::UnmapPath(fixture.destination).c_str());
  fixture.model.manager->RegisterObserver(*fixture.device, EventId(EVENT_LOAD_NAMED_PAPER_FROM_DEVICE), 26022);
  fixture.model.manager->ProcessEvent(EventNotification(EVENT_LOAD_NAMED_PAPER_FROM_DEVICE, &path));
  fixture.model.manager->UnregisterObserver(*fixture.device, EventId(EVENT_LOAD_NAMED_PAPER_FROM_DEVICE), 26022);
  EXPECT_EQ(Read(fixture.destination), "stock library");
}

namespace {

/// Debian's Java program and the built client, or why the real client cannot run here.
std::string WhyNoRealClient() {
  if (!fs::exists("/usr/bin/java")) return "no Java program (/usr/bin/java): install a JDK (default-jdk)";
  if (!fs::exists(LibraryFolder() / "tlmIppStk.jar"))
    return "the stock-library client was not built (no JDK at build time)";
  return {};
}

}  // namespace

// The real client fetches the library from the device's web server (nginx on loopback, port 80
// mapped by the host profile); an empty library is not taken.
TEST(StockLibraryClient, TheRealClientFetchesTheLibraryFromTheDevice) {
  if (std::string why = WhyNoRealClient(); !why.empty()) GTEST_SKIP() << why;
  StockLibraryFixture fixture(u"127.0.0.1", true);
  tlm::testing::Nginx nginx(fixture.root.Path() / "nginx");
  if (!nginx.Ready()) GTEST_SKIP() << "nginx could not be started";
  tlm::platform::HostProfile::Set("network", "ports", "80:" + std::to_string(nginx.HttpPort()));
  fs::create_directories(nginx.Document("StockLibrary"));
  std::string const library = "<vcdl><stock-library from=\"device\"/></vcdl>\n";
  std::ofstream(nginx.Document("StockLibrary/ORStockLibrary.vdp")) << library;
  ASSERT_TRUE(fixture.Fetch());
  EXPECT_EQ(Read(fixture.destination), library);
  EXPECT_NE(nginx.AccessLog(false).find("GET /StockLibrary/ORStockLibrary.vdp"), std::string::npos);

  std::ofstream(nginx.Document("StockLibrary/ORStockLibrary.vdp"), std::ios::trunc);
  EXPECT_FALSE(fixture.Fetch());
  EXPECT_FALSE(fs::exists(fixture.destination));
  // A device without the library (404) gives nothing either.
  fs::remove(nginx.Document("StockLibrary/ORStockLibrary.vdp"));
  EXPECT_FALSE(fixture.Fetch());
  EXPECT_FALSE(fs::exists(fixture.destination));
}

// End-to-end tests of the download helpers against nginx on 127.0.0.1 (TLS, a CA of the test's
// own): custom paper types and colour modes fetched and cached, the colour permission asked with
// the login name and PIN behind Basic authentication, and the stored jobs fetched for print-with.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../../../communications/commdll/tests/NginxPeer.h"
#include "DataCache.h"
#include "DownloadModel.h"
#include "EventNotification.h"
#include "PrintWith.h"
#include "TalmoUtilities.h"
#include "TestPrinter.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/ui.h"
#include "tlmwin/unicode.h"

namespace download_tests {
namespace {

using namespace std::chrono_literals;
using tlm::platform::HostProfile;

constexpr char16_t kAddress[] = u"127.0.0.1";
constexpr LONG kMediaType = 175, kMediaCol = 210, kColorAccess = 55, kBidi = 256, kAddressFeature = 257,
               kLoginName = 441, kShowPin = 485, kBlackAndWhiteOnly = 652, kCorrection = 143;
constexpr LONG kBidiOn = 7750, kNoPermission = 8600, kHasPermission = 8601, kShowUi = 8602, kBwEnabled = 9430,
               kBwDisabled = 9431, kAutomatic = 6019;

void Pump() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}
template <class Predicate>
bool PumpUntil(Predicate done, std::chrono::milliseconds limit = 5s) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    Pump();
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return done();
}

/// Records the events it receives.
class EventLog : public IObserver {
 public:
  void ProcessNotification(INotification const& notification, unsigned int) override {
    if (auto const* event = dynamic_cast<EventNotification const*>(&notification))
      events.push_back(event->GetEventId().GetEventEnum());
  }
  std::vector<LONG> events;
};

class DownloadNginx : public ::testing::Test {
 protected:
  DownloadNginx()
      : printer(u"Download Printer", u"Download Driver"),
        product(printer.Get(), CXString(), ProductData::MODEL_TYPE_PRODUCT_UNIQUE_ID, CXString()) {}
  void SetUp() override {
    ASSERT_TRUE(nginx.Ready()) << "nginx did not start";
    HostProfile::Set("network", "ports",
                     "80:" + std::to_string(nginx.HttpPort()) + ", 443:" + std::to_string(nginx.HttpsPort()));
    HostProfile::Set("http", "ca_file", nginx.CaFile().string());
  }
  void Serve(std::string const& name, std::string const& body) {
    std::ofstream(nginx.Document(name), std::ios::binary) << body;
  }
  /// The accounts nginx accepts from now on (it reads the file at each request).
  void Accounts(std::vector<std::pair<std::string, std::string>> const& accounts) {
    std::string lines;
    for (auto const& [user, password] : accounts) {
      std::string command = "printf '%s' '" + password + "' | openssl passwd -5 -stdin";
      FILE* pipe = ::popen(command.c_str(), "r");
      char hash[256] = {};
      ASSERT_NE(pipe, nullptr);
      ASSERT_NE(std::fgets(hash, sizeof hash, pipe), nullptr);
      ::pclose(pipe);
      lines += user + ":" + hash;
    }
    std::ofstream(root.Path() / "nginx" / "htpasswd") << lines;
  }
  /// How many requests of the TLS server's log name `path`.
  int Requests(std::string const& path) {
    std::string log = nginx.AccessLog(true) + nginx.AccessLog(false);
    int count = 0;
    for (std::size_t at = log.find(path); at != std::string::npos; at = log.find(path, at + 1)) ++count;
    return count;
  }
  ByteBuffer Cached(char16_t const* name) {
    DataCache cache(printer.Get(), TalmoUtilities::ConvertPortNameToRegistryKey(CXString(kAddress)),
                    ThreadedBidi::kCommonCacheSeed, true);
    ByteBuffer bytes;
    cache.GetCachedBytesValue(name, bytes);
    return bytes;
  }

  tlm::testing::TempRoot root;
  tlm::testing::TestPrinter printer;
  ProductData product;
  tlm::testing::Nginx nginx{root.Path() / "nginx", {"/permissions.xml", "/storedJobs.xml"}};
};

void MediaDevice(ICapabilitiesIntegrator& caps) {
  caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kMediaCol)}, true);
  caps.AddSupportedFeatures(Path({kMediaCol}), {F(kMediaType)}, true);
  caps.SetSupportedValues(Path({kMediaCol, kMediaType}), {V(6800), V(6846)}, false);
}

std::string Papers(std::string const& names) {
  std::string body;
  for (std::size_t start = 0; start < names.size();) {
    std::size_t end = names.find(',', start);
    if (end == std::string::npos) end = names.size();
    body += "<customPaperType><name>" + names.substr(start, end - start) + "</name></customPaperType>";
    start = end + 1;
  }
  return "<?xml version=\"1.0\"?><device><customPaperTypes><version>0.1a</version><printer>" + body +
         "</printer></customPaperTypes></device>";
}

}  // namespace

TEST_F(DownloadNginx, CustomTypesFetchedWrittenAndCached) {
  Serve("device.xml", Papers("Custom Type 3,Satin 120"));
  DownloadModel model(MediaDevice, {}, false);
  TestCustomType helper;
  helper.InitializeWithCapabilities(ThreadedBidi::TERMINATION_MODE_0, CXString(kAddress), &product, &model.Caps());
  helper.UpdateDataModel(&model.Model(), &model.Caps());
  LONG const satin = ValueId(F(kMediaType), CXString(u"Satin 120")).GetValueEnum();
  EXPECT_EQ(model.Values(Path({kMediaCol, kMediaType})), (std::vector<LONG>{6800, 6842, satin}));
  EXPECT_EQ(Requests("GET /device.xml?custompapertypes=1 "), 1);
  std::vector<CXString> cached;
  K47CustomType::ReadCacheBytes(Cached(u"XK47CustomTypes"), cached);
  EXPECT_EQ(cached.size(), 2u);
}

// A helper that downloads again and again replaces its names each time (the cache record of the
// last run holds two names, not two per run).
TEST_F(DownloadNginx, RepeatedCustomTypeDownloadsAddNoDuplicates) {
  Serve("device.xml", Papers("Custom Type 1,Custom Type 2"));
  DownloadModel model(MediaDevice, {}, false);
  TestCustomType helper;
  helper.SetRefreshRate(10);
  helper.InitializeWithCapabilities(ThreadedBidi::TERMINATION_MODE_5, CXString(kAddress), &product, &model.Caps());
  helper.UpdateDataModel(&model.Model(), &model.Caps());
  ASSERT_TRUE(PumpUntil([&] { return Requests("custompapertypes=1") >= 3; }, 10s));
  helper.SignalStopEvent();
  std::vector<CXString> cached;
  K47CustomType::ReadCacheBytes(Cached(u"XK47CustomTypes"), cached);
  EXPECT_EQ(cached.size(), 2u);
  EXPECT_EQ(model.Values(Path({kMediaCol, kMediaType})), (std::vector<LONG>{6800, 6840, 6841}));
}

// Another thread reads the names while downloads repeat: they cross under the helper's lock.
TEST_F(DownloadNginx, NamesReadFromAnotherThreadDuringDownloads) {
  Serve("device.xml", Papers("Custom Type 4,Board"));
  DownloadModel model(MediaDevice, {}, false);
  TestCustomType helper;
  helper.SetRefreshRate(5);
  helper.InitializeWithCapabilities(ThreadedBidi::TERMINATION_MODE_5, CXString(kAddress), &product, &model.Caps());
  helper.UpdateDataModel(&model.Model(), &model.Caps());
  std::atomic<bool> done{false};
  std::size_t seen = 0;
  std::thread reader([&] {
    while (!done) {
      std::vector<CXString> names = helper.GetDownloadedNames();
      if (!names.empty()) seen = names.size();
    }
  });
  PumpUntil([&] { return Requests("custompapertypes=1") >= 3; }, 10s);
  done = true;
  reader.join();
  helper.SignalStopEvent();
  EXPECT_EQ(seen, 2u);
}

TEST_F(DownloadNginx, ColorModesFetchedAndCachedWithTheirSlots) {
  Serve("downloadedvcds.html",
        "<?xml version=\"1.0\"?><CIM><MESSAGE><MULTIRSP><SIMPLERSP><INSTANCE CLASSNAME=\"TalmoCIM_DownloadedColorMode\">"
        "<PROPERTY NAME=\"ColorModeName\"><VALUE>Corporate Red</VALUE></PROPERTY>"
        "<PROPERTY NAME=\"VCDType\"><VALUE>RGB</VALUE></PROPERTY>"
        "<PROPERTY NAME=\"ColorModeSlotIndex\"><VALUE>7</VALUE></PROPERTY></INSTANCE></SIMPLERSP></MULTIRSP>"
        "</MESSAGE><PROPERTY NAME=\"ColorModeCount\"><VALUE>1</VALUE></PROPERTY></CIM>");
  DownloadModel model(
      [](ICapabilitiesIntegrator& caps) {
        caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kCorrection)}, true);
        caps.SetSupportedValues(Path({kCorrection}), {V(kAutomatic), V(6027), V(6037)}, false);
      },
      {}, false);
  TestVcds helper;
  helper.proceed = true;
  helper.InitializeWithCapabilities(ThreadedBidi::TERMINATION_MODE_0, CXString(kAddress), &product, &model.Caps());
  helper.UpdateDataModel(&model.Model(), &model.Caps());
  EXPECT_EQ(model.Values(Path({kCorrection})), (std::vector<LONG>{kAutomatic, 6037}));
  EXPECT_EQ(Shown(6037), "Corporate Red");
  std::vector<VelmoorVCDs::_VCD> cached;
  VelmoorVCDs::ReadCacheBytes(Cached(u"XVelmoorVCDs"), cached);
  ASSERT_EQ(cached.size(), 1u);
  EXPECT_EQ(cached[0].slot, 7);
}

// ---- Colour permission ---------------------------------------------------------------------------

namespace {

std::string Permissions(bool pinSet, bool permitted) {
  return std::string("<?xml version=\"1.0\"?><permissionSupport><version>0.1</version><printer><colorAccessPinSet>") +
         (pinSet ? "Yes" : "No") + "</colorAccessPinSet><userColorPermissions>" + (permitted ? "Yes" : "No") +
         "</userColorPermissions></printer></permissionSupport>";
}

Capabilities PinDevice() {
  return [](ICapabilitiesIntegrator& caps) {
    caps.AddSupportedFeatures(FeatureIdWithContext(),
                              {F(kColorAccess), F(kBidi), F(kBlackAndWhiteOnly), F(kLoginName), F(kAddressFeature),
                               F(kCorrection)},
                              true);
    caps.SetSupportedValues(Path({kBidi}), {V(kBidiOn), V(7751)}, false);
    caps.SetSupportedValues(Path({kBlackAndWhiteOnly}), {V(kBwDisabled), V(kBwEnabled)}, false);
    caps.SetSupportedValues(Path({kCorrection}), {V(kAutomatic), V(6021)}, false);
  };
}

struct PinRun {
  explicit PinRun(ProductData& product) : model(PinDevice(), {}, false) {
    model.SetOption(kBidi, kBidiOn);
    model.SetOption(kBlackAndWhiteOnly, kBwDisabled);
    model.SetOption(kCorrection, 6021);
    model.Model().RegisterObserver(events, EventId(DataModelIds::EVENT_DRIVER_INVALID_COLOR_PIN), 26022);
    helper.InitializeWithDataModel(ThreadedBidi::TERMINATION_MODE_5, CXString(kAddress), &product, &model.Model(),
                                   &model.Caps());
    helper.RegisterForCurrentSettingsChanges(model.Model());
    model.SetText(kLoginName, u"anna");
    model.SetText(kAddressFeature, kAddress);
  }
  ~PinRun() { model.Model().UnregisterObserver(events, EventId(DataModelIds::EVENT_DRIVER_INVALID_COLOR_PIN), 26022); }
  LONG Shown() { return model.Option(kShowPin); }

  DownloadModel model;
  EventLog events;
  TestColorPin helper;
};

}  // namespace

TEST_F(DownloadNginx, ColorPinAskedWithLoginNameAndPin) {
  Serve("permissions.xml", Permissions(true, true));
  Accounts({{"anna", "1234"}});
  PinRun run(product);
  EXPECT_EQ(run.Shown(), kShowUi) << "nothing known yet";
  // Three and five characters start nothing.
  for (char16_t const* pin : {u"123", u"12345"}) {
    run.model.SetText(kColorAccess, pin);
    EXPECT_FALSE(run.helper.IsWakeSignalled()) << tlm::platform::Utf16ToUtf8(pin);
  }
  run.model.SetText(kColorAccess, u"1234");
  ASSERT_TRUE(run.helper.IsWakeSignalled());
  ASSERT_TRUE(PumpUntil([&] { return run.Shown() == kHasPermission; })) << run.Shown();
  EXPECT_NE(nginx.AccessLog(true).find("anna"), std::string::npos) << "the PIN went over TLS as anna's password";
  EXPECT_EQ(nginx.AccessLog(false).find("permissions.xml"), std::string::npos) << "never over plain HTTP";
  EXPECT_EQ(run.model.Option(kCorrection), 6021) << "the first PIN was no PIN just entered";

  // A later PIN the device refuses colour for: event 21116.
  Serve("permissions.xml", Permissions(true, false));
  Accounts({{"anna", "4321"}});
  run.model.SetText(kColorAccess, u"4321");
  EXPECT_EQ(run.Shown(), kNoPermission);
  EXPECT_EQ(run.events.events, std::vector<LONG>{21116});

  // Granted again: colour correction becomes "automatic".
  Serve("permissions.xml", Permissions(true, true));
  Accounts({{"anna", "7777"}});
  run.model.SetText(kColorAccess, u"7777");
  EXPECT_EQ(run.Shown(), kHasPermission);
  EXPECT_EQ(run.model.Option(kCorrection), kAutomatic);
  EXPECT_EQ(run.events.events, std::vector<LONG>{21116});

  // The answer is cached as 1.
  EXPECT_TRUE(PumpUntil([&] {
    ByteBuffer cached = Cached(u"XK47ColorPin");
    return std::string(cached.begin(), cached.end()) == std::string("\x01\x00\x00\x00", 4);
  }));
}

// Clearing the PIN sends the cleared PIN "----" (four characters) as the password.
TEST_F(DownloadNginx, ClearedPinIsSentAsFourDashes) {
  Serve("permissions.xml", Permissions(false, false));
  Accounts({{"anna", "----"}});
  PinRun run(product);
  run.model.SetText(kColorAccess, u"12");
  run.model.SetText(kColorAccess, u"");
  ASSERT_TRUE(run.helper.IsWakeSignalled());
  ASSERT_TRUE(PumpUntil([&] { return run.Shown() == kHasPermission; })) << "no PIN on the device: colour for all";
}

TEST_F(DownloadNginx, BlackAndWhiteOnlyDeviceNeverShowsPermission) {
  Serve("permissions.xml", Permissions(false, true));
  Accounts({{"anna", "1234"}});
  PinRun run(product);
  run.model.SetOption(kBlackAndWhiteOnly, kBwEnabled);
  run.model.SetText(kColorAccess, u"1234");
  ASSERT_TRUE(PumpUntil([&] { return Requests("permissions.xml") > 0; }));
  PumpUntil([] { return false; }, 800ms);
  EXPECT_EQ(run.Shown(), kNoPermission);
}

// A refused PIN (401) leaves the earlier state: fail-closed before any answer.
TEST_F(DownloadNginx, RefusedPinKeepsTheDialogState) {
  Serve("permissions.xml", Permissions(false, true));
  Accounts({{"anna", "0000"}});
  PinRun run(product);
  run.model.SetText(kColorAccess, u"1234");
  ASSERT_TRUE(PumpUntil([&] { return Requests("permissions.xml") > 0; }));
  PumpUntil([] { return false; }, 800ms);
  EXPECT_EQ(run.Shown(), kShowUi);
  EXPECT_TRUE(Cached(u"XK47ColorPin").empty());
}

// ---- Stored jobs ---------------------------------------------------------------------------------

namespace {

constexpr LONG kJob = 2, kJobType = 36, kConnection = 421, kPersonal = 461, kShared = 462, kJobKey = 464,
               kPrintWithSavedJobs = 636;

Capabilities StoredJobsDevice() {
  return [](ICapabilitiesIntegrator& caps) {
    caps.AddSupportedFeatures(FeatureIdWithContext(),
                              {F(kJobType), F(kConnection), F(kPrintWithSavedJobs), F(kLoginName), F(kAddressFeature)},
                              true);
    caps.SetSupportedValues(Path({kJobType}), {V(7890), V(7901)}, false);
    caps.SetSupportedValues(Path({kConnection}), {V(8200), V(8201)}, false);
  };
}

std::string Jobs(std::string const& personal, std::string const& shared) {
  return "<?xml version=\"1.0\"?><storedJobs><version>0.1</version><personalJobs>" + personal +
         "</personalJobs><sharedJobs>" + shared + "</sharedJobs></storedJobs>";
}

}  // namespace

TEST_F(DownloadNginx, StoredJobsFetchedWithThePlaceholderPassword) {
  Serve("storedJobs.xml", Jobs("<job><name>Monthly report</name><id>p-17</id></job>",
                               "<job><name>Letterhead</name><id>s-3</id></job><job><name>Envelope</name></job>"));
  Accounts({{"anna", "UNSET_CREDENTIAL"}});
  PrintWith printWith;
  DownloadModel model(StoredJobsDevice(), {&printWith}, false);
  ASSERT_TRUE(model.Caps().IsFeatureSupportedInContext(Path({kJob}), F(kPersonal), true, true));
  model.SetText(kLoginName, u"anna");
  model.SetText(kAddressFeature, kAddress);
  model.Model().ProcessEvent(EventNotification(EventId(DataModelIds::EVENT_DRIVER_UI_UPDATE_PRINT_WITH_JOBS)));
  EXPECT_EQ(Requests("GET /storedJobs.xml HTTP"), 1) << "one slash: " << nginx.AccessLog(true);
  ASSERT_EQ(printWith.GetSharedJobs().size(), 2u);
  auto shown = [&](LONG list) {
    std::vector<std::string> names;
    for (LONG value : model.Values(Path({list, kJobKey}))) names.push_back(Shown(value));
    return names;
  };
  EXPECT_EQ(shown(kShared), (std::vector<std::string>{"Letterhead", "Envelope"}));
  EXPECT_EQ(shown(kPersonal), std::vector<std::string>{"Monthly report"});

  // A refused login (401) keeps the lists and the values as they were.
  Accounts({{"anna", "something else"}});
  Serve("storedJobs.xml", Jobs("", ""));
  model.Model().ProcessEvent(EventNotification(EventId(DataModelIds::EVENT_DRIVER_UI_UPDATE_PRINT_WITH_JOBS)));
  EXPECT_EQ(shown(kShared), (std::vector<std::string>{"Letterhead", "Envelope"}));
}

// A device that accepts the connection and never answers: shutting the helper down ends its
// download at once, however long the download client would wait.
TEST(DownloadStall, ShutDownEndsADownloadTheDeviceNeverAnswers) {
  tlm::testing::TempRoot root;
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 8), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  std::string const port = std::to_string(ntohs(address.sin_port));
  HostProfile::Set("network", "ports", "80:" + port + ", 443:" + port);
  tlm::testing::TestPrinter printer(u"Stalled Printer", u"Stalled Driver");
  ProductData product(printer.Get(), CXString(), ProductData::MODEL_TYPE_PRODUCT_UNIQUE_ID, CXString());
  DownloadModel model([](ICapabilitiesIntegrator&) {}, {}, false);
  auto started = std::chrono::steady_clock::now();
  {
    TestCustomType helper;
    helper.InitializeWithCapabilities(ThreadedBidi::TERMINATION_MODE_5, CXString(kAddress), &product, &model.Caps());
    helper.UpdateDataModel(&model.Model(), &model.Caps());
    std::this_thread::sleep_for(300ms);  // the request is out and waits
    started = std::chrono::steady_clock::now();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
  ::close(listener);
}

}  // namespace download_tests

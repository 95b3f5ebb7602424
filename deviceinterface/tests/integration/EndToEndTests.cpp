// The device interface from end to end against a device of the test on the loopback: snmpd
// (identity, alerts, supplies, inputs), nginx (the device's web server) and the canned WSD
// endpoint. Construction identifies the device and starts the download objects; the real data
// model integrates the device's data and takes its current settings; the status arrives through
// the model thread's message queue; event 21046 stops every download thread; the communities
// are stored nowhere.
#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../../communications/commdll/tests/NginxPeer.h"
#include "../../../communications/commdll/tests/WsdPeer.h"
#include "DeviceInterfaceTestAccess.h"
#include "DeviceModel.h"
#include "LoopbackDevice.h"
#include "TextResourceLoader.h"
#include "status/SnmpAgentObjects.h"
#include "status/StatusModel.h"
#include "tlmwin/ui.h"
#include "tlmwin/winhttp.h"
#include "wsd/WsdStatusReply.h"

namespace {

using namespace std::chrono_literals;
using devicemodel::LoopbackDevice;

/// The threads of this process.
int Threads() {
  int count = 0;
  if (DIR* tasks = ::opendir("/proc/self/task")) {
    while (dirent* entry = ::readdir(tasks))
      if (entry->d_name[0] != '.') ++count;
    ::closedir(tasks);
  }
  return count;
}

/// Starts the platform's HTTP engine (closing a session posts to it): its one thread serves the
/// process from its first use on, as the system's HTTP service does, and is none of the device
/// interface's.
void StartHttpEngine() {
  if (HINTERNET session = WinHttpOpen(u"test", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, WINHTTP_FLAG_ASYNC))
    WinHttpCloseHandle(session);
}

/// The files below `root`, outside the peers' folders, that hold `secret` in UTF-8 or UTF-16.
std::vector<std::string> FilesHolding(std::filesystem::path const& root, std::string const& secret) {
  std::string wide;
  for (char c : secret) wide += std::string{c, '\0'};
  std::vector<std::string> found;
  for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::recursive_directory_iterator();
       ++it) {
    std::string const name = it->path().filename().string();
    if (it->is_directory() && (name == "snmpd" || name == "nginx" || name == "wsd")) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string const content = bytes.str();
    if (content.find(secret) != std::string::npos || content.find(wide) != std::string::npos)
      found.push_back(it->path().string());
  }
  return found;
}

/// Delivers this thread's posted messages until `done` holds or `limit` has passed.
bool PumpUntil(std::function<bool()> const& done, std::chrono::milliseconds limit) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return done();
}

constexpr LONG kLinkSystem = 828, kFamily = 285;  // with the status model's media features

}  // namespace

TEST(DeviceEndToEnd, ConstructionIntegrationSettingsStatusAndShutDown) {
  if (!LoopbackDevice::Available()) GTEST_SKIP() << "snmpd is not installed (tools/setup.sh)";
  tlm::testing::TempRoot root;
  TextResourceLoader::InitializeEnglishFromCurrentModulePath();
  tlm::testing::WsdPeer wsd(root.Path() / "wsd");
  ASSERT_GT(wsd.Port(), 0) << "the canned WSD endpoint did not start";
  wsd.Reply(wsd_tests::StatusReply("17", std::time(nullptr) + 120));
  tlm::testing::Nginx nginx(root.Path() / "nginx");
  ASSERT_TRUE(nginx.Ready()) << "nginx did not start";
  std::ofstream(nginx.Document("device.xml"), std::ios::binary)
      << "<?xml version=\"1.0\"?><context-based-restrictions from=\"device\"/>";
  using namespace status_tests;
  LoopbackDevice agent(root.Path() / "snmpd", LoopbackDevice::kIdentity,
                       PrtAlert(1, 4, "Toner low") + Supplies(40) +
                           InputRow(1, "Tray 2", 0, 50, 100, "Plain", 3, 85000, 110000),
                       nginx.HttpPort(), wsd.Port());
  ASSERT_TRUE(agent.Ready()) << "snmpd did not start";
  devicemodel::FixturePrinter printer(std::string("Model: Fixture Model, ") + LoopbackDevice::kIdentity +
                                          "\nCONTROLLERFAMILY: Y\nCBR_SUPPORT: 1.0\nTONERTYPE: ColorKCMY_Order\n",
                                      u"pclxl");
  ProductData product(printer.Handle(), u"Fixture Model", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
  ASSERT_TRUE(product.IsValidated());
  // The model outlives the device interface, as the workflow keeps them.
  StatusModel model;
  StartHttpEngine();
  std::this_thread::sleep_for(100ms);  // the engine's thread is under way
  int const threadsBefore = Threads();

  // Construction: full bidi, jobs tracked and the status read (the workflow's bit 2).
  auto device = std::make_unique<DeviceInterface>(printer.Name().c_str(), u"127.0.0.1", printer.Handle(),
                                                  DeviceInterface::BIDI_FULL, 3, &product, nullptr,
                                                  CXString(u"tlmsecret"), CXString(u"wr1teSecret"));
  ASSERT_EQ(device->GetDeviceState(), DeviceInterface::DEVICE_STATE_IDENTIFIED);
  EXPECT_EQ(device->GetStatusKind(), DeviceInterface::STATUS_SNMP);
  EXPECT_EQ(tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(device->GetModelName())), "Fixture Model");
  auto initialized = [&](char const* name) {
    for (DeviceInterface::HelperReport const& helper : device->GetHelpers())
      if (std::string(helper.name) == name) return helper.helper->IsInitialized();
    return false;
  };
  for (char const* name : {"DevCapInterface", "AutoConfig", "ThreadedWsd", "K47CustomType", "K47ColorPin",
                           "DeviceStatusSNMP", "JobStatus"})
    EXPECT_TRUE(initialized(name)) << name;
  EXPECT_FALSE(initialized("VelmoorVCDs")) << "the colour modes start with integration";

  // Integration and current settings over the real data model: the device's source declares the
  // status features (StatusModel), the effective media size and the device's web page.
  std::vector<std::string> trace;
  TracingDataSource page("page", trace);
  page.integrate = [](SourceDataIntegratorInterfaces& integrator) {
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kEffectiveCol), F(kLinkSystem)}, true);
    caps.AddSupportedFeature(Path({kEffectiveCol}), F(kMediaCol), true);
    caps.AddSupportedFeature(Path({kEffectiveCol, kMediaCol}), F(kSizeOption), true);
    caps.SetSupportedValues(Path({kEffectiveCol, kMediaCol, kSizeOption}), {V(6430), V(6436)}, false);
    integrator.GetDefaultSettings().GetOptionFeature(Path({kEffectiveCol, kMediaCol, kSizeOption}))
        .SetValue(V(6430), true, false);
  };
  model.Populate({&page, device.get()});
  EXPECT_TRUE(initialized("VelmoorVCDs"));
  EXPECT_EQ(model.Model().GetDefaultSettings().GetOptionFeature(F(kFamily)).GetValue().GetValueEnum(),
            product.GetControllerFamily());
  CXString link;
  model.Model().GetStringFeature(Path({kLinkSystem})).GetValue(link, FeatureRef::UFAE_ASSERT_IF_UNSUPPORTED);
  EXPECT_EQ(Utf8(link), "http://127.0.0.1");

  // The status the device had when the model took its current settings is there (the first
  // change of the media size handed the status over).
  auto alerts = [&] { return model.Read().alerts; };
  EXPECT_EQ(alerts(), std::vector<std::string>{"9941 Toner low "});
  Written const status = model.Read();
  EXPECT_EQ(status.connection, kConnected);
  ASSERT_EQ(status.trays.size(), 1u);
  EXPECT_EQ(status.trays[0][0], 7154);

  // A change on the device reaches the model only while the model's thread pumps its queue.
  device->SetRefreshInterval(300, 3000);
  std::string const jam = PrtAlert(1, 3, "Paper jam") + Supplies(40) +
                          InputRow(1, "Tray 2", 0, 50, 100, "Plain", 3, 85000, 110000);
  agent.Answer(jam);
  ASSERT_TRUE(agent.Ready());
  std::this_thread::sleep_for(4s);  // more than a refresh interval and a download
  EXPECT_EQ(alerts(), std::vector<std::string>{"9941 Toner low "}) << "nothing is written without the queue";
  EXPECT_EQ(model.Completions(), 0);
  EXPECT_TRUE(PumpUntil([&] { return alerts() == std::vector<std::string>{"9940 Paper jam "}; }, 20s))
      << alerts().size();
  EXPECT_GE(model.Completions(), 1);
  EXPECT_TRUE(std::filesystem::exists(wsd.RequestFile(1)))
      << "the WSD helper asked the device's print service";

  // Event 21046: every download thread ends, the device interface still alive (the settings
  // phase handed the model to the download objects that take it).
  model.Model().ProcessEvent(EventNotification(EventId(EVENT_SHUT_DOWN_THREADS)));
  EXPECT_TRUE(PumpUntil([&] { return Threads() <= threadsBefore; }, 10s))
      << Threads() - threadsBefore << " threads left";
  device.reset();

  // The communities are secrets: no cache, registry or log file of the system root holds them.
  for (char const* secret : {LoopbackDevice::kCommunity, "wr1teSecret"})
    EXPECT_EQ(FilesHolding(root.Path(), secret), std::vector<std::string>{}) << secret;
}

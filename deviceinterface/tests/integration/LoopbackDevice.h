// Test helper: the device of a device-interface test on 127.0.0.1, an snmpd that reports the
// device's system object id and model (and any further objects) on the port the SNMP port maps
// to; the web, WSD and secure ports map to the test's peers or to a closed loopback port.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../../../communications/commdll/tests/SnmpdPeer.h"
#include "LoopbackPort.h"
#include "tlmwin/SystemRoot.h"

namespace devicemodel {

class LoopbackDevice {
 public:
  static constexpr char kCommunity[] = "tlmsecret";
  /// The system object id of the fixtures' model.
  static constexpr char kIdentity[] = "1.3.6.1.4.1.51234.1.2.31";

  static bool Available() { return ::access("/usr/sbin/snmpd", X_OK) == 0; }

  /// Starts the agent in `folder` and maps the well-known ports: 80 to `webPort` and 3303 to
  /// `wsdPort` (a closed port when 0), 443 to a closed port.
  LoopbackDevice(std::filesystem::path const& folder, std::string const& identity, std::string const& objects = {},
                 int webPort = 0, int wsdPort = 0)
      : m_folder(folder), m_identity(identity), m_port(tlm::testing::FreeUdpPort()) {
    int const closed = tlm::testing::FreeTcpPort();
    m_otherPorts = ", 80:" + std::to_string(webPort ? webPort : closed) + ", 443:" + std::to_string(closed) +
                   ", 3303:" + std::to_string(wsdPort ? wsdPort : closed);
    Answer(objects);
  }

  /// The device answers with `objects` from now on (the agent restarts on the same port, or on
  /// another one when that was taken before it bound it).
  void Answer(std::string const& objects) {
    m_agent.reset();
    m_port = tlm::testing::StartOnFreeUdpPort(m_port, [&](int port, std::string const& suffix) {
      tlm::platform::HostProfile::Set("network", "ports", "161:" + std::to_string(port) + m_otherPorts);
      m_agent = std::make_unique<tlm::testing::Snmpd>(
          m_folder.string() + suffix, "127.0.0.1", port,
          std::string("rocommunity ") + kCommunity + "\nsysobjectid " + m_identity +
              "\noverride 1.3.6.1.2.1.25.3.2.1.3.1 octet_str \"Fixture Model, firmware 2\"\n"
              "override 1.3.6.1.2.1.25.3.2.1.2.1 object_id 1.3.6.1.2.1.25.3.1.5\n" + objects);
      return m_agent->WaitReady(std::string("-v1 -c ") + kCommunity);
    });
    m_ready = m_port != 0;
  }

  bool Ready() const { return m_ready; }
  int Port() const { return m_port; }

 private:
  std::filesystem::path m_folder;
  std::string m_identity;
  int m_port;
  std::string m_otherPorts;  ///< the web, secure and WSD port mappings
  std::unique_ptr<tlm::testing::Snmpd> m_agent;
  bool m_ready = false;
};

}  // namespace devicemodel

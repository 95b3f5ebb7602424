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
    tlm::platform::HostProfile::Set("network", "ports",
                                    "161:" + std::to_string(m_port) + ", 80:" + std::to_string(webPort ? webPort : closed) +
                                        ", 443:" + std::to_string(closed) +
                                        ", 3303:" + std::to_string(wsdPort ? wsdPort : closed));
    Answer(objects);
  }

  /// The device answers with `objects` from now on (the agent restarts on the same port).
  void Answer(std::string const& objects) {
    m_agent.reset();
    m_agent = std::make_unique<tlm::testing::Snmpd>(
        m_folder, "127.0.0.1", m_port,
        std::string("rocommunity ") + kCommunity + "\nsysobjectid " + m_identity +
            "\noverride 1.3.6.1.2.1.25.3.2.1.3.1 octet_str \"Fixture Model, firmware 2\"\n"
            "override 1.3.6.1.2.1.25.3.2.1.2.1 object_id 1.3.6.1.2.1.25.3.1.5\n" + objects);
    m_ready = m_agent->WaitReady(std::string("-v1 -c ") + kCommunity);
  }

  bool Ready() const { return m_ready; }
  int Port() const { return m_port; }

 private:
  std::filesystem::path m_folder;
  std::string m_identity;
  int m_port;
  std::unique_ptr<tlm::testing::Snmpd> m_agent;
  bool m_ready = false;
};

}  // namespace devicemodel

// Test helper: snmpd "override" lines for the objects the status helpers read: the Printer MIB's
// alert, supplies and input tables, the Host Resources summary, and the maker's directory-server
// objects.
#pragma once

#include <string>

namespace status_tests {

/// The maker's private arc.
inline constexpr char kArc[] = "1.3.6.1.4.1.51234";

inline std::string A(std::string const& rest) { return kArc + rest; }
inline std::string Int(std::string const& oid, long long value) {
  return "override " + oid + " integer " + std::to_string(value) + "\n";
}
inline std::string Str(std::string const& oid, std::string const& value) {
  return "override " + oid + " octet_str \"" + value + "\"\n";
}
inline std::string ObjectId(std::string const& oid, std::string const& value) {
  return "override " + oid + " object_id " + value + "\n";
}

inline std::string PrtAlert(int row, int severity, std::string const& text, int deviceIndex = 1) {
  std::string const column = "1.3.6.1.2.1.43.18.1.1.";
  std::string const instance = "." + std::to_string(deviceIndex) + "." + std::to_string(row);
  return Int(column + "2" + instance, severity) + Int(column + "4" + instance, 5) + Int(column + "7" + instance, 8) +
         Str(column + "8" + instance, text);
}
inline std::string HostResources(int device, int printer, char errorOctet) {
  return Int("1.3.6.1.2.1.25.3.2.1.5.1", device) + Int("1.3.6.1.2.1.25.3.5.1.1.1", printer) +
         Str("1.3.6.1.2.1.25.3.5.1.2.1", std::string(1, errorOctet));
}

inline std::string Supply(int index, int capacity, int level) {
  return Int("1.3.6.1.2.1.43.11.1.1.8.1." + std::to_string(index), capacity) +
         Int("1.3.6.1.2.1.43.11.1.1.9.1." + std::to_string(index), level);
}
/// The four supplies of the default rule (ColorKCMY_Order), black at `black` percent.
inline std::string Supplies(int black) {
  return Supply(1, 100, black) + Supply(2, 100, 50) + Supply(3, 100, 60) + Supply(4, 100, 70);
}

inline std::string InputRow(int row, std::string const& name, int status, int current, int capacity,
                            std::string const& type, int unit, int x, int y, std::string const& color = "white",
                            int weight = 0) {
  auto column = [row](int c) { return "1.3.6.1.2.1.43.8.2.1." + std::to_string(c) + ".1." + std::to_string(row); };
  return Int(column(11), status) + Str(column(13), name) + Str(column(18), "Input " + std::to_string(row)) +
         Str(column(21), type) + Int(column(3), unit) + Int(column(7), x) + Int(column(6), y) + Int(column(9), capacity) +
         Int(column(10), current) + Str(column(22), color) + Int(column(20), weight);
}

/// The directory settings of a server kind Exchange (primary address 10.1.2.3:389 and host
/// ldap.example, no backup), the fax device's memory 3, and every attribute row the request asks
/// for, the name and fax-number rows empty.
inline std::string DirectoryServerObjects(std::string const& searchRoot = "dc=example,dc=com") {
  std::string const base = A(".8.74.6.2.1.9.7.155");
  std::string objects = Str(base + ".114.11", "10.1.2.3.389") + Str(base + ".114.21", "0.0.0.0.0") +
                        Str(base + ".113.11", "ldap.example") + Str(base + ".113.21", "") +
                        Str(base + ".118.1", searchRoot) + Str(base + ".382.11", "EXCHANGE") +
                        Str(base + ".384.81", "mail") + Str(base + ".384.90", "sAMAccountName") +
                        Str(base + ".384.83", "telephoneNumber") +
                        ObjectId("1.3.6.1.2.1.25.3.2.1.2.7", A(".8.52.2.120")) + Int(A(".8.53.13.2.1.6.7.170.1"), 3);
  for (int row : {0, 4, 5, 6, 7, 8, 9, 11}) objects += Str(base + ".384." + std::to_string(80 + row), "");
  return objects;
}

}  // namespace status_tests

// NetSnmpLibrary: net-snmp, which only the SNMP version 3 path calls, opened on that path's first
// use instead of with the network library, so that a process that asks no device by version 3
// (an HTTP download, a version 1 or 2c request) neither loads nor binds it.
#pragma once

#include <string>

class NetSnmpLibrary {
 public:
  /// Opens net-snmp once per process; whether it is open. Every call of net-snmp by the library
  /// goes through this file's forwarders, which are only reached after a successful Load.
  static bool Load();
  /// The loader's reason when Load failed; empty otherwise.
  static std::string const& GetError();
};

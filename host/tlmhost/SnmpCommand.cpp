// tlmhost snmp: GET, GET-NEXT, walks and SET through the driver's SNMP transaction, printed as
// `snmpget -On` prints them (a walk's lines written out as they come); tlmhost net: the network interfaces and locations the driver sees.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "CSNMPTransaction.h"
#include "Command.h"
#include "DirectOutput.h"
#include "NetworkInterfaces.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

std::string Narrow(WCHAR const* text) { return tlm::platform::Utf16ToUtf8(text); }

void CopyOid(SimpleOID& record, std::string const& oid) {
  std::u16string wide = tlm::platform::Utf8ToUtf16(oid[0] == '.' ? oid.substr(1) : oid);
  record = SimpleOID{};
  for (std::size_t i = 0; i < wide.size() && i < 511; ++i) record.szOID[i] = wide[i];
}

// One binding as snmpget -On writes it.
std::string Binding(SimpleOID const& record) {
  std::string line = "." + Narrow(record.szOID) + " = ";
  char buffer[96];
  switch (record.nType) {
    case 0x02: return line + "INTEGER: " + std::to_string(record.nValue);
    case 0x04: return line + "STRING: \"" + Narrow(record.szValue) + "\"";
    case 0x06: return line + "OID: ." + Narrow(record.szValue);
    case 0x41: return line + "Counter32: " + std::to_string(static_cast<std::uint32_t>(record.nValue));
    case 0x42: return line + "Gauge32: " + std::to_string(static_cast<std::uint32_t>(record.nValue));
    case 0x43: {
      std::uint32_t t = static_cast<std::uint32_t>(record.nValue);
      std::uint32_t days = t / 8640000;
      std::string day = days == 0 ? "" : days == 1 ? "1 day, " : std::to_string(days) + " days, ";
      std::snprintf(buffer, sizeof buffer, "%u:%02u:%02u.%02u", t / 360000 % 24, t / 6000 % 60, t / 100 % 60, t % 100);
      return line + "Timeticks: (" + std::to_string(t) + ") " + day + buffer;
    }
    case 0x05: return line + "No Such Object available on this agent at this OID";
    default: return line + "type " + std::to_string(record.nType);
  }
}

struct Options {
  std::string action;
  std::string address;
  std::vector<std::string> rest;
  std::string community = "public";
  std::string version = "auto";
};

bool Parse(Args const& args, Options& options, std::ostream& err) {
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "--community" || args[i] == "--version") && i + 1 < args.size()) {
      (args[i] == "--community" ? options.community : options.version) = args[i + 1];
      ++i;
    } else if (args[i].rfind("--", 0) == 0) {
      err << "tlmhost snmp: unknown option " << args[i] << "\n";
      return false;
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() < 3 || (options.version != "auto" && options.version != "1" && options.version != "3")) {
    err << "usage: tlmhost snmp get|next|walk|set ADDRESS OID... [--community C] [--version auto|1|3]\n";
    return false;
  }
  options.action = positional[0];
  options.address = positional[1];
  options.rest.assign(positional.begin() + 2, positional.end());
  return true;
}

// Runs one request in the version asked for: explicit versions use the transaction's explicit
// forms (version 3: SHA, then MD5), "auto" its probe and cache.
template <typename Explicit, typename Auto>
bool Request(Options const& options, Explicit explicitForm, Auto autoForm) {
  if (options.version == "auto") return autoForm() == 1;
  if (options.version == "1") return explicitForm(SNMP_V1) == 1;
  return explicitForm(SNMP_V3_SHA) == 1 || explicitForm(SNMP_V3_MD5) == 1;
}

// An OID text's arcs, for the order of a walk.
std::vector<unsigned long> Arcs(std::string const& oid) {
  std::vector<unsigned long> arcs;
  std::size_t start = 0;
  while (start < oid.size()) {
    std::size_t dot = oid.find('.', start);
    if (dot == std::string::npos) dot = oid.size();
    arcs.push_back(std::strtoul(oid.substr(start, dot - start).c_str(), nullptr, 10));
    start = dot + 1;
  }
  return arcs;
}

// The most objects a walk prints before it gives up on a device that never ends its subtree.
constexpr int kWalkLimit = 100000;

int Fail(CSNMPTransaction& transaction, Options const& options, std::ostream& err) {
  SXError error;
  transaction.GetLastError(error);
  err << "tlmhost snmp: no answer from " << options.address;
  if (error.code) err << " (error " << error.code << ")";
  err << "\n";
  return 1;
}

// A walk of the subtree below the OID asked, like snmpwalk: each line is written out as it comes,
// so that what was printed stays printed when a later step fails. A device that answers an OID
// not after the last one, stops answering, or never leaves the subtree ends the walk with exit 1.
int Walk(CSNMPTransaction& transaction, CXString const& address, Options const& options, std::ostream& err) {
  std::string root = options.rest[0][0] == '.' ? options.rest[0].substr(1) : options.rest[0];
  std::string last = root;
  CXString at(tlm::platform::Utf8ToUtf16(root).c_str());
  for (int count = 0; count < kWalkLimit; ++count) {
    SimpleOID record{};
    bool answered =
        Request(options, [&](SNMP_VERSION_SUPPORTED v) { return transaction.ExecuteGetNextOID(address, at, &record, v); },
                [&] { return transaction.ExecuteGetNextOID(address, at, &record); });
    if (!answered) {
      if (count == 0) return Fail(transaction, options, err);
      SXError error;
      transaction.GetLastError(error);
      err << "tlmhost snmp: the walk ended after " << count << " objects: no answer from " << options.address
          << " after ." << last;
      if (error.code) err << " (error " << error.code << ")";
      err << "\n";
      return 1;
    }
    std::string oid = Narrow(record.szOID);
    if (oid.size() <= root.size() || oid.compare(0, root.size() + 1, root + ".") != 0) return 0;
    if (record.nType == 5) return 0;
    if (!(Arcs(last) < Arcs(oid))) {
      err << "tlmhost snmp: OID not increasing: ." << last << " >= ." << oid << "\n";
      return 1;
    }
    std::string line = Binding(record) + "\n";
    if (!WriteDirect(line.data(), line.size())) {
      err << "tlmhost snmp: cannot write the output: " << std::strerror(errno) << "\n";
      return 1;
    }
    last = oid;
    at = record.szOID;
  }
  err << "tlmhost snmp: the walk stopped at " << kWalkLimit << " objects without reaching the end of ." << root
      << "\n";
  return 1;
}

}  // namespace

int RunSnmp(Args const& args, std::ostream& out, std::ostream& err) {
  Options options;
  if (!Parse(args, options, err)) return 2;
  CSNMPTransaction transaction;
  transaction.initialize(options.community.c_str(), options.community.c_str());
  CXString address(tlm::platform::Utf8ToUtf16(options.address).c_str());
  if (options.action == "get") {
    CSimpleOIDList list(1);
    for (auto const& oid : options.rest) {
      SimpleOID record;
      CopyOid(record, oid);
      list.AddItem(&record);
    }
    if (!Request(options, [&](SNMP_VERSION_SUPPORTED v) { return transaction.ExecuteMultOID(address, &list, v); },
                 [&] { return transaction.ExecuteMultOID(address, &list); }))
      return Fail(transaction, options, err);
    for (int i = 0; i < list.GetSize(); ++i) out << Binding(*list.GetItem(i)) << "\n";
    return 0;
  }
  if (options.action == "next") {
    std::string root = options.rest[0][0] == '.' ? options.rest[0].substr(1) : options.rest[0];
    SimpleOID record{};
    CXString at(tlm::platform::Utf8ToUtf16(root).c_str());
    if (!Request(options, [&](SNMP_VERSION_SUPPORTED v) { return transaction.ExecuteGetNextOID(address, at, &record, v); },
                 [&] { return transaction.ExecuteGetNextOID(address, at, &record); }))
      return Fail(transaction, options, err);
    if (record.nType != 5) out << Binding(record) << "\n";
    return 0;
  }
  if (options.action == "walk") return Walk(transaction, address, options, err);
  if (options.action == "set") {
    if (options.rest.size() % 3 != 0) {
      err << "usage: tlmhost snmp set ADDRESS (OID i|s|o VALUE)... [--community C] [--version auto|1|3]\n";
      return 2;
    }
    CSimpleOIDList list(1);
    for (std::size_t i = 0; i < options.rest.size(); i += 3) {
      SimpleOID record;
      CopyOid(record, options.rest[i]);
      std::string const& type = options.rest[i + 1];
      std::string const& value = options.rest[i + 2];
      if (type == "i") {
        record.nType = 2;
        record.nValue = static_cast<std::int32_t>(std::stol(value));
        record.nLength = 4;
      } else if (type == "s" || type == "o") {
        record.nType = type == "s" ? 4 : 6;
        std::u16string wide = tlm::platform::Utf8ToUtf16(value);
        for (std::size_t c = 0; c < wide.size() && c < 255; ++c) record.szValue[c] = wide[c];
        record.nLength = static_cast<std::int32_t>(value.size() > 255 ? 255 : value.size());
      } else {
        err << "tlmhost snmp: type " << type << " is not i, s or o\n";
        return 2;
      }
      list.AddItem(&record);
    }
    if (!Request(options, [&](SNMP_VERSION_SUPPORTED v) { return transaction.ExecuteSetMultiOID(address, &list, v); },
                 [&] { return transaction.ExecuteSetMultiOID(address, &list); }))
      return Fail(transaction, options, err);
    for (int i = 0; i < list.GetSize(); ++i) out << Binding(*list.GetItem(i)) << "\n";
    return 0;
  }
  err << "tlmhost snmp: unknown action " << options.action << "\n";
  return 2;
}

int RunNet(Args const& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1 || args[0] != "interfaces") {
    err << "usage: tlmhost net interfaces\n";
    return 2;
  }
  for (auto const& network : NetworkInterfaces::GetInterfaces())
    out << "interface " << Narrow(network.Address) << " mask " << Narrow(network.SubnetMask) << "\n";
  for (auto const& location : NetworkInterfaces::GetLocations()) out << "location " << Narrow(location) << "\n";
  return 0;
}

}  // namespace tlm::host

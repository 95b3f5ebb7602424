// tlmhost discover: runs the driver's device discovery (address sweep, SNMP broadcast, USB,
// walk-up listener) and lists every device it reports.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "Command.h"
#include "DeviceDiscovery.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

// Turns the options into searches on one DeviceDiscovery object, whose callback adds a line per
// device to a shared Listing under its mutex. RunDiscover waits on the Listing's condition
// variable, for the completion or, with --walkup, for a walk-up request. The Listing is declared
// before the discovery object and so outlives it. Its lines are printed only after that object is
// gone, and a search that runs out of time prints an error and no devices.
constexpr auto kSearchLimit = std::chrono::seconds(120);
// What one batch of a sweep may take at most (its 1.5 s wait for answers and the sending of its
// requests), and how many addresses a batch holds: so many batches fit in the search's limit.
constexpr auto kSweepBatchTime = std::chrono::milliseconds(1600);
constexpr unsigned long long kSweepBatchSize = 128;

// The host addresses of a network of `bits` mask bits.
unsigned long long SweepHosts(int bits) { return (1ull << (32 - bits)) - 2; }

// Whether a sweep of such a network ends within the search's limit.
bool SweepFits(int bits) {
  // Rounds up to whole batches. A /19 has 8190 hosts, so 64 batches and 102.4 s, which fits; a /18
  // has 16382 hosts, so 128 batches and 204.8 s, which does not.
  unsigned long long batches = (SweepHosts(bits) + kSweepBatchSize - 1) / kSweepBatchSize;
  return kSweepBatchTime * batches <= kSearchLimit;
}

std::string Narrow(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<WCHAR const*>(text)); }
CXString Wide(std::string const& text) { return CXString(tlm::platform::Utf8ToUtf16(text).c_str()); }

char const* KindOf(PrintingDevice::DiscoveryTypes type) {
  switch (type) {
    case PrintingDevice::DISCOVERY_USB: return "usb";
    case PrintingDevice::DISCOVERY_SNMP_BROADCAST: return "broadcast";
    case PrintingDevice::DISCOVERY_NETWORK_SWEEP: return "sweep";
    case PrintingDevice::DISCOVERY_WALKUP: return "walkup";
    default: return "network";
  }
}

/// The callback's lines, and whether the completion came.
struct Listing {
  // Guards the fields below, which the callback writes while RunDiscover waits on them.
  std::mutex lock;
  std::condition_variable changed;
  std::ostringstream lines;
  bool complete = false;
  bool walkupRequest = false;

  // `self` is the Listing handed to Initialize. A null device marks the completion; a call with a
  // device adds one line.
  static void Receive(DeviceDiscovery::DiscoveryCallbackType type, PrintingDevice* device, void* self) {
    auto* l = static_cast<Listing*>(self);
    std::lock_guard<std::mutex> guard(l->lock);
    if (device) {
      // A device without an IP address is shown as its vendor id and product id joined by a colon.
      l->lines << (type == DeviceDiscovery::WALKUP_REQUEST ? "walkup request" : "found") << "\t"
               << KindOf(device->m_DiscoveryType) << "\t"
               << Narrow(device->m_IPAddress.IsEmpty() ? device->m_VendorId + u":" + device->m_ProductId
                                                       : device->m_IPAddress)
               << "\t" << Narrow(device->m_Model) << "\t" << Narrow(device->m_SysObjectId) << "\n";
      // Once set, the flag stays set, even if an ordinary find is reported before the waiting
      // thread wakes.
      l->walkupRequest = l->walkupRequest || type == DeviceDiscovery::WALKUP_REQUEST;
    } else {
      l->complete = true;
    }
    // Comes after the line is written, since the line reads the device's fields.
    DeviceDiscovery::ReleaseObject(device);
    // Plain finds notify too; each wait tests its own flag again, so they do not end it.
    l->changed.notify_all();
  }
};

bool ParseSweep(std::string const& text, std::string& address, std::string& mask, int& bitsOut) {
  std::size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  address = text.substr(0, slash);
  std::string bits = text.substr(slash + 1);
  // Two digits at most, so std::stoi can neither throw nor overflow.
  if (bits.empty() || bits.size() > 2 || bits.find_first_not_of("0123456789") != std::string::npos) return false;
  int n = std::stoi(bits);
  // The range keeps the shift below between 2 and 31 bits and leaves at least the two hosts of a
  // /30.
  if (n < 1 || n > 30) return false;
  bitsOut = n;
  // For /20 the shift by 12 gives 0xFFFFF000, written as 255.255.240.0. The last mask drops the
  // bits above 31 that a 64-bit unsigned long keeps.
  unsigned long value = n == 0 ? 0 : (0xFFFFFFFFul << (32 - n)) & 0xFFFFFFFFul;
  mask = std::to_string(value >> 24 & 0xFF) + "." + std::to_string(value >> 16 & 0xFF) + "." +
         std::to_string(value >> 8 & 0xFF) + "." + std::to_string(value & 0xFF);
  return true;
}

}  // namespace

int RunDiscover(Args const& args, std::ostream& out, std::ostream& err) {
  std::string sweep, community, address, mask;
  int bits = 0;
  bool broadcast = false, usb = false;
  int walkupSeconds = 0;
  bool bad = false;
  for (std::size_t i = 0; i < args.size() && !bad; ++i) {
    // An option that needs a value but stands last matches no branch with hasValue and ends as bad
    // usage.
    bool hasValue = i + 1 < args.size();
    if (args[i] == "--sweep" && hasValue) {
      sweep = args[++i];
      bad = !ParseSweep(sweep, address, mask, bits);
    } else if (args[i] == "--community" && hasValue) {
      community = args[++i];
    } else if (args[i] == "--walkup" && hasValue) {
      std::string s = args[++i];
      // Five digits at most keep the number within an int.
      bad = s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos;
      if (!bad) walkupSeconds = std::stoi(s);
    } else if (args[i] == "--broadcast") {
      broadcast = true;
    } else if (args[i] == "--usb") {
      usb = true;
    } else {
      bad = true;
    }
  }
  // --walkup 0 or --community alone starts no search, so either one gets the usage text.
  if (bad || (sweep.empty() && !broadcast && !usb && walkupSeconds == 0)) {
    err << "usage: tlmhost discover [--sweep NET/MASK] [--broadcast] [--usb] [--walkup S] [--community C]\n";
    return 2;
  }
  if (!sweep.empty() && !SweepFits(bits)) {
    // Lengthens the prefix until the sweep fits: a /16 is refused with /19 and its 8190 addresses
    // as the advice.
    int widest = bits;
    while (widest < 30 && !SweepFits(widest)) ++widest;
    err << "tlmhost discover: a /" << bits << " network holds " << SweepHosts(bits)
        << " addresses, more than a sweep covers within the search's " << kSearchLimit.count()
        << " s; the largest network that can be swept is a /" << widest << " (" << SweepHosts(widest)
        << " addresses)\n";
    return 1;
  }
  std::vector<PrintingDevice::DiscoveryTypes> local;
  if (usb) local.push_back(PrintingDevice::DISCOVERY_USB);
  if (broadcast) local.push_back(PrintingDevice::DISCOVERY_SNMP_BROADCAST);
  Listing listing;
  // Stays true for a walk-up wait, where running out of time is a normal end and what was found is
  // still listed.
  bool finished = true;
  {
    DeviceDiscovery discovery;
    // The sweep covers the given network only; it starts first, so that the completion waits for it.
    if (!sweep.empty()) {
      discovery.Initialize(&listing, Listing::Receive, {PrintingDevice::DISCOVERY_NETWORK_SWEEP}, ModelsToDiscover(),
                           Wide(community), PrintingDevice::PDL_ANY);
      discovery.ExtendSearchToNetwork(Wide(mask), Wide(address));
    }
    discovery.Initialize(&listing, Listing::Receive, local, ModelsToDiscover(), Wide(community),
                         PrintingDevice::PDL_ANY);
    if (walkupSeconds > 0) discovery.StartListeningForWalkup();
    discovery.DiscoverLocalDevices();
    // Declared after `discovery`, so it is released before that object is destroyed, and a
    // callback still running then can take the lock.
    std::unique_lock<std::mutex> hold(listing.lock);
    if (walkupSeconds > 0) {
      // The flag is tested before the first sleep, so a request that came before this point is not
      // missed. The completion of other searches does not end this wait.
      listing.changed.wait_for(hold, std::chrono::seconds(walkupSeconds), [&] { return listing.walkupRequest; });
    } else {
      finished = listing.changed.wait_for(hold, kSearchLimit, [&] { return listing.complete; });
    }
  }
  if (!finished) {
    err << "tlmhost discover: the search did not finish within " << kSearchLimit.count()
        << " s; it was stopped\n";
    return 1;
  }
  out << listing.lines.str();
  return 0;
}

}  // namespace tlm::host

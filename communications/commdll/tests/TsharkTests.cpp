// Our version 1 requests as Wireshark's dissector reads them: no malformed field, and the
// bindings' names, types and values as written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CSNMPWrapper.h"
#include "SnmpdPeer.h"
#include "TempRoot.h"

namespace {

// The high byte goes first, as network headers need: 40000 is 0x9C40 and becomes 9C 40. The casts
// drop any bits above the sixteenth.
void Put16(std::vector<unsigned char>& out, unsigned v) {
  out.push_back(static_cast<unsigned char>(v >> 8));
  out.push_back(static_cast<unsigned char>(v));
}

// One Ethernet frame of an IPv4 UDP datagram from 127.0.0.1:40000 to 127.0.0.1:161.
std::vector<unsigned char> Frame(std::vector<unsigned char> const& payload) {
  // Both Ethernet addresses stay zero; the dissector goes by the type 0x0800 (IPv4) that follows
  // them.
  std::vector<unsigned char> f(12, 0);
  Put16(f, 0x0800);
  std::size_t ip = f.size();
  unsigned total = 20 + 8 + static_cast<unsigned>(payload.size());
  f.insert(f.end(), {0x45, 0});
  Put16(f, total);
  // The two zeros after protocol 17 (UDP) hold the place of the header checksum. They must be zero
  // while the header is summed below.
  f.insert(f.end(), {0, 0, 0x40, 0, 64, 17, 0, 0, 127, 0, 0, 1, 127, 0, 0, 1});
  unsigned sum = 0;
  // This is the one's complement sum over the ten 16-bit words of the IP header. The next loop
  // folds the carries back into the low 16 bits, and the complement goes into bytes 10 and 11 of
  // the header.
  for (std::size_t i = ip; i < ip + 20; i += 2) sum += static_cast<unsigned>(f[i] << 8 | f[i + 1]);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  f[ip + 10] = static_cast<unsigned char>(~sum >> 8);
  f[ip + 11] = static_cast<unsigned char>(~sum);
  Put16(f, 40000);
  Put16(f, 161);
  Put16(f, 8 + static_cast<unsigned>(payload.size()));
  // Over IPv4 a UDP checksum of zero means that none was computed, so no pseudo-header has to be
  // summed.
  Put16(f, 0);
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

// The numbers go out in the host's byte order. A pcap reader learns that order from how the magic
// number reads, so no swapping is needed.
void WritePcap(std::string const& path, std::vector<std::vector<unsigned char>> const& messages) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<char const*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<char const*>(&v), 2); };
  u32(0xa1b2c3d4);
  u16(2);
  u16(4);
  u32(0);
  u32(0);
  u32(65535);
  u32(1);  // Ethernet
  for (auto const& message : messages) {
    auto frame = Frame(message);
    u32(0);
    u32(0);
    u32(static_cast<std::uint32_t>(frame.size()));
    u32(static_cast<std::uint32_t>(frame.size()));
    out.write(reinterpret_cast<char const*>(frame.data()), static_cast<std::streamsize>(frame.size()));
  }
}

TEST(SnmpCodecTshark, DissectsOurRequestsWithoutMalformedFields) {
  if (::access("/usr/bin/tshark", X_OK) != 0) GTEST_SKIP() << "tshark is not installed (tools/setup.sh)";
  tlm::testing::TempRoot root;
  std::vector<std::vector<unsigned char>> messages;
  // The three builders share this buffer, so each message is copied out before the next call
  // overwrites it.
  unsigned char buffer[CSNMPWrapper::kMaxMessageLength];
  char const* oids[] = {"1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.43.5.1.1.17.1", "1.3.6.1.4.1.2000.1", nullptr};
  int n = CSNMPWrapper::BuildGetRequestMulti(buffer, "public", oids, 0x12345678);
  messages.emplace_back(buffer, buffer + n);
  n = CSNMPWrapper::BuildGetNextRequest(buffer, "public", "1.3.6.1.2.1.43", -5);
  messages.emplace_back(buffer, buffer + n);
  unsigned char types[] = {2, 4, 6, 5};
  // The integer travels in the pointer itself, not behind it. -129 is the first negative value
  // that needs two content bytes in BER (FF 7F), so a one-byte encoding would show up here.
  void const* values[] = {reinterpret_cast<void const*>(static_cast<std::intptr_t>(-129)), "tlm", "1.3.6.1.4.1.9", nullptr};
  std::int32_t lengths[] = {0, -1, 0, 0};
  char const* setOids[] = {"1.3.6.1.4.1.99999.3.0", "1.3.6.1.4.1.99999.4.0", "1.3.6.1.4.1.99999.5.0",
                           "1.3.6.1.4.1.99999.6.0", nullptr};
  n = CSNMPWrapper::BuildSetRequestMulti(buffer, "private", setOids, types, values, lengths, 300);
  messages.emplace_back(buffer, buffer + n);
  std::string pcap = (root.Path() / "requests.pcap").string();
  WritePcap(pcap, messages);

  std::vector<std::string> fieldsCommand = {"tshark", "-r", pcap};
  for (std::string const& word : tlm::testing::Words("-T fields -E separator=; -E aggregator=, -e snmp.version "
                                                     "-e snmp.request_id -e snmp.name -e _ws.malformed "
                                                     "-e _ws.expert.severity"))
    fieldsCommand.push_back(word);
  std::string fields = tlm::testing::RunProgram(fieldsCommand, tlm::testing::Errors::Dropped).output;
  // Version 1 has the number 0 on the wire, and 0x12345678 reads back as 305419896. The empty last
  // two columns mean no malformed mark and no expert severity.
  EXPECT_EQ(fields,
            "0;305419896;1.3.6.1.2.1.1.5.0,1.3.6.1.2.1.43.5.1.1.17.1,1.3.6.1.4.1.2000.1;;\n"
            "0;-5;1.3.6.1.2.1.43;;\n"
            "0;300;1.3.6.1.4.1.99999.3.0,1.3.6.1.4.1.99999.4.0,1.3.6.1.4.1.99999.5.0,1.3.6.1.4.1.99999.6.0;;");
  std::vector<std::string> valuesCommand = {"tshark", "-r", pcap, "-Y", "frame.number == 3"};
  for (std::string const& word :
       tlm::testing::Words("-T fields -E aggregator=, -e snmp.value.int -e snmp.value.octets -e snmp.value.oid"))
    valuesCommand.push_back(word);
  std::string values2 = tlm::testing::RunProgram(valuesCommand, tlm::testing::Errors::Dropped).output;
  // Tabs are tshark's default separator, and 746c6d is "tlm" in hex.
  EXPECT_EQ(values2, "-129\t746c6d\t1.3.6.1.4.1.9");
}

}  // namespace

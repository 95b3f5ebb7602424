// The SNMP hot paths against net-snmp doing the same in process, in pairs for ratios:
// BM_CodecBuildGet10 / BM_NetSnmpBuildGet10, BM_CodecParseAnswer10 / BM_NetSnmpParseAnswer10,
// BM_TransactionV1Get / BM_NetSnmpV1Get and BM_TransactionV3Get / BM_NetSnmpV3Get against a
// loopback snmpd, BM_CachedIPAddress / BM_GetAddrInfo.
#include <benchmark/benchmark.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <netdb.h>

#include <memory>
#include <string>
#include <vector>

#include "CIPAddress.h"
#include "CSNMPTransaction.h"
#include "CSNMPWrapper.h"
#include "CSimpleSNMP.h"
#include "SnmpdPeer.h"
#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"

namespace {

constexpr int kBindings = 10;

std::vector<std::string> Oids() {
  std::vector<std::string> oids;
  for (int i = 1; i <= kBindings; ++i) oids.push_back("1.3.6.1.2.1.43.5.1.1." + std::to_string(i) + ".1");
  return oids;
}

void Fill(CSimpleOIDList& list) {
  for (auto const& oid : Oids()) {
    std::u16string wide(oid.begin(), oid.end());
    list.AddOID(wide.c_str());
  }
}

// A GetResponse of the ten objects, each an INTEGER: a SET written by the codec, its PDU tag
// turned into 0xA2.
std::vector<unsigned char> Answer(std::int32_t id) {
  std::vector<std::string> oids = Oids();
  std::vector<char const*> texts;
  std::vector<unsigned char> types(kBindings, 2);
  std::vector<void const*> values;
  std::vector<std::int32_t> lengths(kBindings, 4);
  for (int i = 0; i < kBindings; ++i) {
    texts.push_back(oids[static_cast<std::size_t>(i)].c_str());
    values.push_back(reinterpret_cast<void const*>(static_cast<std::intptr_t>(1000 + i)));
  }
  texts.push_back(nullptr);
  unsigned char buffer[CSNMPWrapper::kMaxMessageLength];
  int n = CSNMPWrapper::BuildSetRequestMulti(buffer, "public", texts.data(), types.data(), values.data(),
                                             lengths.data(), id);
  std::vector<unsigned char> message(buffer, buffer + n);
  std::size_t at = message[1] < 0x80 ? 2 : 2 + (message[1] & 0x7F);
  at += 3;
  at += 2 + message[at + 1];
  message[at] = 0xA2;
  return message;
}

void BM_CodecBuildGet10(benchmark::State& state) {
  CSimpleOIDList list(1);
  Fill(list);
  CSimpleMultiSNMP request(&list, "public", "private");
  unsigned char buffer[CSNMPWrapper::kMaxMessageLength];
  for (auto _ : state) benchmark::DoNotOptimize(request.BuildRequest(buffer, sizeof buffer));
}
BENCHMARK(BM_CodecBuildGet10);

void BM_NetSnmpBuildGet10(benchmark::State& state) {
  netsnmp_session session;
  snmp_sess_init(&session);
  session.version = SNMP_VERSION_1;
  session.community = reinterpret_cast<u_char*>(const_cast<char*>("public"));
  session.community_len = 6;
  std::vector<std::pair<std::vector<oid>, size_t>> names;
  for (auto const& text : Oids()) {
    std::vector<oid> name(MAX_OID_LEN);
    size_t length = MAX_OID_LEN;
    read_objid(text.c_str(), name.data(), &length);
    names.emplace_back(name, length);
  }
  size_t size = 2048;
  u_char* packet = static_cast<u_char*>(malloc(size));
  for (auto _ : state) {
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
    for (auto& [name, length] : names) snmp_add_null_var(pdu, name.data(), length);
    size_t offset = 0;
    snmp_build(&packet, &size, &offset, &session, pdu);
    benchmark::DoNotOptimize(offset);
    snmp_free_pdu(pdu);
  }
  free(packet);
}
BENCHMARK(BM_NetSnmpBuildGet10);

void BM_CodecParseAnswer10(benchmark::State& state) {
  CSimpleOIDList list(1);
  Fill(list);
  CSimpleMultiSNMP request(&list, "public", "private");
  std::vector<unsigned char> answer = Answer(request.RequestId());
  RecvFromInfo datagram;
  datagram.SetData(answer.data(), static_cast<int>(answer.size()));
  for (auto _ : state) benchmark::DoNotOptimize(request.ParseResponse(datagram, nullptr));
}
BENCHMARK(BM_CodecParseAnswer10);

void BM_NetSnmpParseAnswer10(benchmark::State& state) {
  std::vector<unsigned char> answer = Answer(1);
  for (auto _ : state) {
    u_char community[128];
    size_t communityLength = sizeof community;
    long version = 0;
    size_t length = answer.size();
    u_char* pduStart = snmp_comstr_parse(answer.data(), &length, community, &communityLength, &version);
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_RESPONSE);
    benchmark::DoNotOptimize(snmp_pdu_parse(pdu, pduStart, &length));
    snmp_free_pdu(pdu);
  }
}
BENCHMARK(BM_NetSnmpParseAnswer10);

// One root and one snmpd (v1 community and the SHA user) for the round trips.
struct Peer {
  tlm::testing::TempRoot root;
  int port = tlm::testing::FreeUdpPort();
  std::unique_ptr<tlm::testing::Snmpd> snmpd;
  bool ready = false;
  Peer() {
    snmpd = std::make_unique<tlm::testing::Snmpd>(
        root.Path() / "snmpd", "127.0.0.1", port,
        std::string("rocommunity bench 127.0.0.1\ncreateUser ") + tlm::testing::kV3User + " SHA \"" +
            tlm::testing::kV3Auth + "\" DES \"" + tlm::testing::kV3Priv + "\"\nrouser " + tlm::testing::kV3User +
            " priv\n");
    ready = snmpd->WaitReady("-v1 -c bench");
    tlm::platform::HostProfile::Set("network", "ports", "161:" + std::to_string(port));
  }
};

Peer& ThePeer() {
  static Peer peer;
  return peer;
}

void TransactionGet(benchmark::State& state, SNMP_VERSION_SUPPORTED version) {
  if (!ThePeer().ready) return state.SkipWithError("snmpd did not start");
  CSNMPTransaction transaction;
  transaction.initialize("bench", "bench");
  CSimpleOIDList list(1);
  list.AddOID(u"1.3.6.1.2.1.1.5.0");
  for (auto _ : state)
    if (transaction.ExecuteMultOID(u"127.0.0.1", &list, version) != 1) return state.SkipWithError("no answer");
}

void NetSnmpGet(benchmark::State& state, bool v3) {
  if (!ThePeer().ready) return state.SkipWithError("snmpd did not start");
  std::string peer = "udp:127.0.0.1:" + std::to_string(ThePeer().port);
  netsnmp_session session;
  std::vector<std::string> args = {"bench", "-m", ""};
  if (v3)
    args.insert(args.end(), {"-v", "3", "-u", tlm::testing::kV3User, "-l", "authPriv", "-a", "SHA", "-A",
                             tlm::testing::kV3Auth, "-x", "DES", "-X", tlm::testing::kV3Priv});
  else
    args.insert(args.end(), {"-v", "1", "-c", "bench"});
  args.push_back(peer);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (snmp_parse_args(static_cast<int>(args.size()), argv.data(), &session, "C:", nullptr) < 0)
    return state.SkipWithError("snmp_parse_args failed");
  netsnmp_session* open = snmp_open(&session);
  if (!open) return state.SkipWithError("snmp_open failed");
  oid name[MAX_OID_LEN];
  size_t length = MAX_OID_LEN;
  read_objid("1.3.6.1.2.1.1.5.0", name, &length);
  for (auto _ : state) {
    netsnmp_pdu* pdu = snmp_pdu_create(SNMP_MSG_GET);
    snmp_add_null_var(pdu, name, length);
    netsnmp_pdu* response = nullptr;
    if (snmp_synch_response(open, pdu, &response) != STAT_SUCCESS) {
      snmp_close(open);
      return state.SkipWithError("no answer");
    }
    snmp_free_pdu(response);
  }
  snmp_close(open);
}

void BM_TransactionV1Get(benchmark::State& state) { TransactionGet(state, SNMP_V1); }
void BM_NetSnmpV1Get(benchmark::State& state) { NetSnmpGet(state, false); }
void BM_TransactionV3Get(benchmark::State& state) { TransactionGet(state, SNMP_V3_SHA); }
void BM_NetSnmpV3Get(benchmark::State& state) { NetSnmpGet(state, true); }
BENCHMARK(BM_TransactionV1Get)->UseRealTime();
BENCHMARK(BM_NetSnmpV1Get)->UseRealTime();
BENCHMARK(BM_TransactionV3Get)->UseRealTime();
BENCHMARK(BM_NetSnmpV3Get)->UseRealTime();

void BM_CachedIPAddress(benchmark::State& state) {
  CIPAddress warm(u"127.0.0.1", false);
  for (auto _ : state) {
    CIPAddress address(u"127.0.0.1", false);
    benchmark::DoNotOptimize(address.GetSockAddr());
  }
}
BENCHMARK(BM_CachedIPAddress);

void BM_GetAddrInfo(benchmark::State& state) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  for (auto _ : state) {
    addrinfo* list = nullptr;
    benchmark::DoNotOptimize(getaddrinfo("127.0.0.1", "0", &hints, &list));
    freeaddrinfo(list);
  }
}
BENCHMARK(BM_GetAddrInfo);

}  // namespace

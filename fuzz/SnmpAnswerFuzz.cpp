// Fuzz target: the readers of SNMP version 1 answers (the codec's ResponseType and ResponseData)
// and the request objects that turn an answer into records.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CSNMPWrapper.h"
#include "CSetMultiSNMP.h"
#include "CSimpleGetNextSNMP.h"
#include "CSimpleSNMP.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1472) return 0;  // the socket never delivers more
  int length = static_cast<int>(size);
  std::vector<unsigned char> out(size + 1);
  char oid[512];
  std::int32_t id = 0;
  for (int index = 0; index < 4; ++index) {
    CSNMPWrapper::ResponseType(data, length, index, &id, oid);
    CSNMPWrapper::ResponseData(data, length, index, out.data());
  }
  RecvFromInfo datagram;
  datagram.SetData(data, length);
  CSimpleOIDList list(1);
  list.AddOID(u"1.3.6.1.2.1.1.5.0");
  list.AddOID(u"1.3.6.1.2.1.2.2.1.6.1");
  CSimpleMultiSNMP get(&list, "public", "private");
  get.ParseResponse(datagram, &id);
  CSimpleGetNextSNMP next(u"1.3.6.1", &list);
  next.ParseResponse(datagram, nullptr);
  CSetMultiSNMP set(&list, "public", "private");
  set.ParseResponse(datagram, nullptr);
  return 0;
}

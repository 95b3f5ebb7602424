// libFuzzer target of the DEVMODE taken out of a print ticket's text, as the document events take
// it out of an XPS job's ticket: the bytes are the ticket's UTF-8 text. A DEVMODE that passes is
// checked to be exactly the size its header gives, and its settings are read and walked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "AttributeBytes.h"
#include "ByteBuffer.h"
#include "PersistentAttributes.h"
#include "PrintTicketAttributeBytesReaderWriter.h"
#include "PrintTicketManager.h"
#include "tlmwin/com.h"
#include "tlmwin/unicode.h"

namespace {
void Check(bool condition) {
  if (!condition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  (void)apartment;
  const std::u16string text =
      tlm::platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  ByteBuffer devmode(4, 0);
  const HRESULT hr = PrintTicketManager::GetDevmodeFromPrintTicketString(text.c_str(), devmode);
  Check(hr == S_OK || hr == S_FALSE || hr < 0);
  if (hr != S_OK) {
    Check(devmode.empty());
    return 0;
  }
  Check(devmode.size() >= sizeof(DEVMODEW));
  auto const* dm = reinterpret_cast<DEVMODEW const*>(devmode.data());
  Check(static_cast<std::size_t>(dm->dmSize) + dm->dmDriverExtra == devmode.size());
  PrintTicketAttributeBytesReaderWriter reader;
  reader.SetDevmode(devmode);
  for (auto const& id : {PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                         PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId()}) {
    AttributeBytesIndexedList& list = reader.GetAttributeBytesIndexedListRef(id);
    std::size_t walked = 0;
    for (auto it = list.GetIterator(); list.IsValid(*it);) {
      AttributeBytes record = list.GetNextAttributeBytes(*it);
      (void)record;
      ++walked;
    }
    Check(walked == list.GetNumberOfAttributeBytes());
  }
  return 0;
}

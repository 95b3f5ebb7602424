// libFuzzer target of the DEVMODE that a print ticket carries: bytes that begin with '<' are a
// ticket as an application or spool file hands it; any other bytes are the snapshot's DEVMODE,
// put into a ticket in Base64. The DEVMODE is taken out through its checks, its attribute lists
// are read for both name spaces and walked, a change is committed, and the ticket read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "AttributeBytes.h"
#include "AttributeBytesValue.h"
#include "ByteBuffer.h"
#include "PersistentAttributes.h"
#include "PrintTicketAttributeBytesReaderWriter.h"
#include "PrintTicketXmlDocument.h"
#include "TalmoComException.h"
#include "TalmoUtilities.h"
#include "TicketDocComRef.h"
#include "tlmwin/com.h"

namespace {

constexpr char16_t kEmptyTicket[] =
    u"<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
    u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    u"xmlns:tlmk=\"http://www.talmo.com/enterprise/print/driver/native/printSchemaPrivateKeywords/2006/11\" "
    u"version=\"1\"/>";

void Check(bool condition) {
  if (!condition) std::abort();
}

bool Load(std::u16string const& text, ComRef<IXMLDOMDocument2>& dom) {
  if (FAILED(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                              reinterpret_cast<void**>(dom.Out()))))
    return false;
  CComBSTR xml(text);
  VARIANT_BOOL ok = VARIANT_FALSE;
  return dom->loadXML(xml, &ok) == S_OK && ok == VARIANT_TRUE;
}

// Walks a list and answers how many records it holds.
unsigned Walk(AttributeBytesIndexedList const& list) {
  unsigned count = 0;
  for (auto it = list.GetIndexedListIterator(); list.IsValidIndexedListIterator(it); ++count) {
    AttributeBytes record = list.GetNextAttributeBytesFromIndexedListIterator(it);
    (void)record.GetAttributeBytesValue().GetDumpDisplayString();
  }
  return count;
}

void Exercise(IXMLDOMDocument2* dom) {
  PrintTicketXmlDocument ticket(dom);
  ByteBuffer devmode;
  const HRESULT hr = ticket.GetDevmodeFromPrintTicket(devmode);
  Check(hr == S_OK || devmode.empty());
  if (hr != S_OK) return;
  // What was taken lies within itself.
  auto const* dm = reinterpret_cast<DEVMODEW const*>(devmode.data());
  Check(devmode.size() >= sizeof(DEVMODEW) && static_cast<std::size_t>(dm->dmSize) + dm->dmDriverExtra == devmode.size());
  PrintTicketAttributeBytesReaderWriter reader(&ticket, true);
  const unsigned records = Walk(reader.GetAttributeBytesIndexedListRef());
  Walk(reader.GetAttributeBytesIndexedListRef(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId()));
  PrintTicketAttributeBytesReaderWriter writer(&ticket, true);
  AttributeBytesIndexedList& list = writer.GetAttributeBytesIndexedListRef();
  list.SetAttributeBytes(AttributeBytesFeatureId(25), AttributeBytesIntegerValue(7));
  if (writer.CommitChangesToPrintTicket() != S_OK) return;
  // The committed ticket reads back with the change and still checks out.
  PrintTicketAttributeBytesReaderWriter again(&ticket, true);
  bool specified = false;
  Check(again.GetIntegerValueFromAttributeBytes(AttributeBytesFeatureId(25), &specified) == 7 && specified);
  Check(Walk(again.GetAttributeBytesIndexedListRef()) >= (records > 0 ? 1u : 0u));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  (void)apartment;
  ComRef<IXMLDOMDocument2> dom;
  if (size > 0 && data[0] == '<') {
    if (!Load(std::u16string(data, data + size), dom)) return 0;
  } else {
    if (!Load(kEmptyTicket, dom)) return 0;
    try {
      PrintTicketXmlDocument ticket(dom.Get());
      const DWORD flags = TalmoUtilities::ATL_BASE64_FLAG_NOCRLF;
      int length = TalmoUtilities::Base64EncodeGetRequiredLength(static_cast<int>(size), flags);
      std::u16string text(static_cast<std::size_t>(length), u'\0');
      TalmoUtilities::Base64Encode(data, static_cast<int>(size), text.data(), &length, flags);
      text.resize(static_cast<std::size_t>(length));
      CComBSTR pv = ticket.GetUserKeywordsNsPrefix(), name(u"PageDevmodeSnapshot"), value(text);
      if (!text.empty()) ticket.AppendStringParameterInit(pv, name, value);
    } catch (TalmoException const&) {
      return 0;
    }
  }
  try {
    Exercise(dom.Get());
  } catch (TalmoException const&) {
    // Only the document's own failures are raised; nothing else may escape.
  }
  return 0;
}

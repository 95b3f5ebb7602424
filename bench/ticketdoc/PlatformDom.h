// What the print-ticket benchmarks share to reach the platform's DOM: the print schema framework's
// name space, a COM apartment for the run, and a document loaded from a memory stream as the
// provider loads it.
#pragma once

#include <string>

#include "TicketDocComRef.h"
#include "tlmwin/com.h"
#include "tlmwin/msxml.h"

namespace ticketbench {

inline constexpr char kFramework[] = "http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";

struct Apartment {
  Apartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~Apartment() { CoUninitialize(); }
};

// The platform's DOM document of `bytes`, loaded from a memory stream as the provider loads it.
inline void LoadDom(std::string const& bytes, ComRef<IXMLDOMDocument2>& dom) {
  CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                   reinterpret_cast<void**>(dom.Out()));
  ComRef<IStream> stream;
  CreateStreamOnHGlobal(nullptr, TRUE, stream.Out());
  ULONG written = 0;
  stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
  stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  VARIANT source;
  VariantInit(&source);
  source.vt = VT_UNKNOWN;
  source.punkVal = stream.Get();
  VARIANT_BOOL ok = VARIANT_FALSE;
  dom->load(source, &ok);
}

}  // namespace ticketbench

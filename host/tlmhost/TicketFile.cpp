// TicketFile: a Print Schema document read from a user's file or made from tlmhost's own text,
// prepared by the document library, and written back through the host's safe writer.
#include "TicketFile.h"

#include <cstdio>

#include "ShownText.h"
#include "SpoolerClient.h"
#include "TalmoComException.h"
#include "UserFile.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

// Real tickets and capabilities documents are far below this; a larger file is refused unread.
constexpr std::size_t kMaxDocumentBytes = 16u << 20;

std::string U8(std::u16string_view text) { return tlm::platform::Utf16ToUtf8(text); }

/// An empty stream over memory, into `stream`.
void MemoryStream(ComRef<IStream>& stream) {
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out())) || !stream)
    throw SpoolerFailure{"cannot make a memory stream", 0};
}

}  // namespace

std::string HexResult(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

TicketFile::TicketFile(std::string const& file, bool ticketOnly) : m_file(file) {
  std::vector<BYTE> bytes;
  try {
    bytes = ReadRegularFile(CommandLinePath(file), kMaxDocumentBytes);
  } catch (FileError const& error) {
    throw SpoolerFailure{std::string("cannot read the document ") + error.what(), 0};
  }
  if (bytes.empty()) Fail("is empty");
  Load(bytes);
  Prepare(ticketOnly);
}

TicketFile::TicketFile(std::string const& name, std::u16string const& xml) : m_file(name) {
  const std::string text = U8(xml);
  Load(std::vector<BYTE>(text.begin(), text.end()));
  Prepare(true);
}

void TicketFile::Prepare(bool ticketOnly) {
  ComRef<IXMLDOMElement> root;
  if (m_dom->get_documentElement(root.Out()) != S_OK || !root) Fail("has no root element");
  CComBSTR uri, name;
  root->get_namespaceURI(&uri);
  root->get_baseName(&name);
  const bool framework = uri.View() == std::u16string_view(PrintSchema::kFrameworkNamespaceUri);
  if (ticketOnly && (!framework || name.View() != u"PrintTicket"))
    Fail("is not a print ticket (its root is " + ShownText(U8(name.View())) + ")");
  if (!framework || (name.View() != u"PrintTicket" && name.View() != u"PrintCapabilities"))
    Fail("is not a print ticket or print capabilities document (its root is " + ShownText(U8(name.View())) + ")");
  try {
    m_document = std::make_unique<PrintSchemaXmlDocument>(name.m_str, m_dom.Get());
  } catch (TalmoComException const& e) {
    const HRESULT hr = static_cast<HRESULT>(e.GetHresult());
    Fail(hr == E_FAIL ? "gives the framework namespace no prefix" : "cannot be prepared (" + HexResult(hr) + ")");
  }
}

void TicketFile::Fail(std::string const& why) const { throw SpoolerFailure{m_file + ": " + why, 0}; }

std::vector<BYTE> TicketFile::Saved() {
  ComRef<IStream> stream;
  MemoryStream(stream);
  VARIANT target;
  VariantInit(&target);
  target.vt = VT_UNKNOWN;
  target.punkVal = stream.Get();
  if (FAILED(m_dom->save(target))) Fail("cannot be written");
  ULARGE_INTEGER end{};
  stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_END, &end);
  stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  std::vector<BYTE> bytes(static_cast<std::size_t>(end.QuadPart));
  ULONG read = 0;
  if (!bytes.empty() && (FAILED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read)) ||
                         read != bytes.size()))
    Fail("cannot be written");
  return bytes;
}

void TicketFile::WriteTo(std::string const& out) {
  const std::vector<BYTE> bytes = Saved();
  try {
    WriteFileWhole(CommandLinePath(out), bytes);
  } catch (FileError const& error) {
    throw SpoolerFailure{std::string("cannot write ") + error.what(), 0};
  }
}

void TicketFile::Load(std::vector<BYTE> const& bytes) {
  if (FAILED(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                              reinterpret_cast<void**>(m_dom.Out()))) ||
      !m_dom)
    throw SpoolerFailure{"cannot make a DOM document", 0};
  ComRef<IStream> stream;
  MemoryStream(stream);
  ULONG written = 0;
  if (FAILED(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written)) || written != bytes.size())
    throw SpoolerFailure{"cannot hold the document in memory", 0};
  stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  VARIANT source;
  VariantInit(&source);
  source.vt = VT_UNKNOWN;
  source.punkVal = stream.Get();
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (SUCCEEDED(m_dom->load(source, &ok)) && ok == VARIANT_TRUE) return;
  std::string why = "is not well-formed XML";
  ComRef<IXMLDOMParseError> error;
  if (m_dom->get_parseError(error.Out()) == S_OK && error) {
    CComBSTR reason;
    long line = 0;
    error->get_reason(&reason);
    error->get_line(&line);
    if (line > 0) why += " (line " + std::to_string(line) + ")";
    if (reason.Length() > 0) why += ": " + ShownText(U8(reason.View()));
  }
  Fail(why);
}

}  // namespace tlm::host

// tlmhost ticket features and ticket normalize: a print ticket or print capabilities document
// loaded by the platform's DOM and prepared by the document library as the provider prepares it.
#include "TicketCommand.h"

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "PrintSchemaXmlDocument.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "TalmoComException.h"
#include "TicketDocComRef.h"
#include "UserFile.h"
#include "tlmwin/com.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

constexpr char kFeaturesUsage[] = "ticket features FILE [--xpath QUERY]";
constexpr char kNormalizeUsage[] = "ticket normalize FILE OUT";
// Real tickets and capabilities documents are far below this; a larger file is refused unread.
constexpr std::size_t kMaxDocumentBytes = 16u << 20;

std::string U8(std::u16string_view text) { return tlm::platform::Utf16ToUtf8(text); }

std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

/// A COM apartment for the command's thread.
struct Apartment {
  Apartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~Apartment() { CoUninitialize(); }
  Apartment(Apartment const&) = delete;
  Apartment& operator=(Apartment const&) = delete;
};

/// An empty stream over memory, into `stream`.
void MemoryStream(ComRef<IStream>& stream) {
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out())) || !stream)
    throw SpoolerFailure{"cannot make a memory stream", 0};
}

/// A document read from FILE and prepared as the provider prepares it; FILE is only read.
class LoadedTicket {
 public:
  explicit LoadedTicket(std::string const& file) : m_file(file) {
    std::vector<BYTE> bytes;
    try {
      bytes = ReadRegularFile(CommandLinePath(file), kMaxDocumentBytes);
    } catch (FileError const& error) {
      throw SpoolerFailure{std::string("cannot read the document ") + error.what(), 0};
    }
    if (bytes.empty()) Fail("is empty");
    Load(bytes);
    ComRef<IXMLDOMElement> root;
    if (m_dom->get_documentElement(root.Out()) != S_OK || !root) Fail("has no root element");
    CComBSTR uri, name;
    root->get_namespaceURI(&uri);
    root->get_baseName(&name);
    const bool framework = uri.View() == std::u16string_view(PrintSchema::kFrameworkNamespaceUri);
    if (!framework || (name.View() != u"PrintTicket" && name.View() != u"PrintCapabilities"))
      Fail("is not a print ticket or print capabilities document (its root is " + ShownText(U8(name.View())) + ")");
    try {
      m_document = std::make_unique<PrintSchemaXmlDocument>(name.m_str, m_dom.Get());
    } catch (TalmoComException const& e) {
      const HRESULT hr = static_cast<HRESULT>(e.GetHresult());
      Fail(hr == E_FAIL ? "gives the framework namespace no prefix" : "cannot be prepared (" + Hex(hr) + ")");
    }
  }

  PrintSchemaXmlDocument& Document() { return *m_document; }
  IXMLDOMDocument2* Dom() { return m_dom.Get(); }
  [[noreturn]] void Fail(std::string const& why) const { throw SpoolerFailure{m_file + ": " + why, 0}; }

  /// The document as the platform's writer writes it.
  std::vector<BYTE> Saved() {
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

 private:
  void Load(std::vector<BYTE> const& bytes) {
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

  std::string m_file;
  ComRef<IXMLDOMDocument2> m_dom;
  std::unique_ptr<PrintSchemaXmlDocument> m_document;
};

/// The nodes an XPath selects, into `nodes`; false for a query the evaluator refuses.
bool Select(IXMLDOMNode* from, std::u16string const& query, ComRef<IXMLDOMNodeList>& nodes) {
  CComBSTR text(query);
  return from->selectNodes(text, nodes.Out()) == S_OK && nodes;
}

/// An attribute's text of an element node; empty when it has none.
std::string AttributeOf(IXMLDOMNode* node, const char16_t* name) {
  ComRef<IXMLDOMElement> element;
  if (FAILED(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element.Out()))) || !element) return {};
  CComBSTR attribute(name);
  VARIANT value;
  VariantInit(&value);
  if (element->getAttribute(attribute, &value) != S_OK || value.vt != VT_BSTR) {
    VariantClear(&value);
    return {};
  }
  std::string text = U8(std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal)));
  VariantClear(&value);
  return text;
}

/// One scored property of an option as a cell: NAME=VALUE, NAME->REFERENCE=VALUE for a value
/// that a parameter reference names, NAME->REFERENCE (unset) when nothing initialises it.
std::string ScoredPropertyCell(PrintSchemaXmlDocument& doc, IXMLDOMNode* property, std::u16string const& path) {
  const std::u16string fw(doc.GetFrameworkNsPrefix().View());
  std::string cell = ShownText(AttributeOf(property, u"name"));
  std::string reference;
  ComRef<IXMLDOMNode> ref;
  CComBSTR refQuery(fw + u"ParameterRef");
  if (property->selectSingleNode(refQuery, ref.Out()) == S_OK && ref) reference = ShownText(AttributeOf(ref.Get(), u"name"));
  CComBSTR query(path), value;
  const bool found = doc.QueryNodeValue(query, &value) == S_OK;
  if (!reference.empty()) cell += "->" + reference;
  cell += found ? "=" + ShownText(U8(value.View())) : std::string(reference.empty() ? "" : " (unset)");
  return cell;
}

void ListFeatures(LoadedTicket& ticket, std::ostream& out) {
  PrintSchemaXmlDocument& doc = ticket.Document();
  const std::u16string fw(doc.GetFrameworkNsPrefix().View());
  ComRef<IXMLDOMNodeList> features;
  long count = 0;
  if (!Select(ticket.Dom(), u"//" + fw + u"Feature", features) || features->get_length(&count) != S_OK) ticket.Fail("cannot be searched");
  for (long i = 0; i < count; ++i) {
    ComRef<IXMLDOMNode> feature;
    if (features->get_item(i, feature.Out()) != S_OK || !feature) continue;
    const std::u16string optionPath = u"(//" + fw + u"Feature)[" + tlm::platform::Utf8ToUtf16(std::to_string(i + 1)) +
                                      u"]/" + fw + u"Option[1]";
    out << ShownText(AttributeOf(feature.Get(), u"name"));
    ComRef<IXMLDOMNode> option;
    CComBSTR optionQuery(optionPath);
    if (ticket.Dom()->selectSingleNode(optionQuery, option.Out()) == S_OK && option) {
      out << "\t" << ShownText(AttributeOf(option.Get(), u"name"));
      ComRef<IXMLDOMNodeList> properties;
      long scored = 0;
      if (Select(option.Get(), fw + u"ScoredProperty", properties)) properties->get_length(&scored);
      for (long j = 0; j < scored; ++j) {
        ComRef<IXMLDOMNode> property;
        if (properties->get_item(j, property.Out()) != S_OK || !property) continue;
        const std::u16string path =
            optionPath + u"/" + fw + u"ScoredProperty[" + tlm::platform::Utf8ToUtf16(std::to_string(j + 1)) + u"]";
        out << "\t" << ScoredPropertyCell(doc, property.Get(), path);
      }
    } else {
      out << "\t";
    }
    out << "\n";
  }
}

// Every node a query selects: its name, then an element's name attribute or another node's text.
void ListQuery(LoadedTicket& ticket, std::string const& query, std::ostream& out) {
  if (query.empty()) throw SpoolerUsage{kFeaturesUsage, "--xpath needs a query"};
  ComRef<IXMLDOMNodeList> nodes;
  long count = 0;
  if (!Select(ticket.Dom(), tlm::platform::Utf8ToUtf16(query), nodes) || nodes->get_length(&count) != S_OK)
    throw SpoolerFailure{"the query " + ShownText(query) + " is no XPath that selects nodes of this document", 0};
  for (long i = 0; i < count; ++i) {
    ComRef<IXMLDOMNode> node;
    if (nodes->get_item(i, node.Out()) != S_OK || !node) continue;
    CComBSTR name, text;
    node->get_nodeName(&name);
    DOMNodeType type = NODE_INVALID;
    node->get_nodeType(&type);
    out << ShownText(U8(name.View())) << "\t";
    if (type == NODE_ELEMENT) {
      out << ShownText(AttributeOf(node.Get(), u"name"));
    } else {
      node->get_text(&text);
      out << ShownText(U8(text.View()));
    }
    out << "\n";
  }
}

}  // namespace

int RunTicketFeatures(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("ticket", err, [&]() -> int {
    Options options(args, 0, {"--xpath"}, kFeaturesUsage);
    if (options.positional.size() != 1) throw SpoolerUsage{kFeaturesUsage};
    Apartment apartment;
    LoadedTicket ticket(options.positional[0]);
    if (options.Has("--xpath"))
      ListQuery(ticket, options.Value("--xpath"), out);
    else
      ListFeatures(ticket, out);
    return 0;
  });
}

int RunTicketNormalize(const Args& args, std::ostream& out, std::ostream& err) {
  (void)out;
  return RunSpoolerCommand("ticket", err, [&]() -> int {
    Options options(args, 0, {}, kNormalizeUsage);
    if (options.positional.size() != 2) throw SpoolerUsage{kNormalizeUsage};
    Apartment apartment;
    std::vector<BYTE> bytes;
    {
      LoadedTicket ticket(options.positional[0]);
      bytes = ticket.Saved();
    }
    try {
      WriteFileWhole(CommandLinePath(options.positional[1]), bytes);
    } catch (FileError const& error) {
      throw SpoolerFailure{std::string("cannot write ") + error.what(), 0};
    }
    return 0;
  });
}

}  // namespace tlm::host

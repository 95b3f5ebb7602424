// What the document tests share: fixture tickets loaded into the platform's DOM, a document that
// opens its protected members, and xmllint run over the same file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "OutsideTool.h"
#include "PrintSchemaXmlDocument.h"
#include "TalmoComException.h"
#include "TempRoot.h"
#include "TicketDocComRef.h"
#include "tlmwin/unicode.h"

namespace ticketdoc_test {

inline std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(TLM_TICKETDOC_FIXTURES) / name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline std::u16string Wide(const std::string& text) { return tlm::platform::Utf8ToUtf16(text); }
inline std::string Narrow(std::u16string_view text) { return tlm::platform::Utf16ToUtf8(text); }

/// A COM apartment for the test's thread.
struct Apartment {
  Apartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~Apartment() { CoUninitialize(); }
};

/// A DOM document loaded from `xml`.
inline IXMLDOMDocument2* LoadDom(const std::string& xml) {
  IXMLDOMDocument2* dom = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                             reinterpret_cast<void**>(&dom)),
            S_OK);
  CComBSTR text(Wide(xml));
  VARIANT_BOOL ok = VARIANT_FALSE;
  EXPECT_EQ(dom->loadXML(text, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  return dom;
}

/// The document with its protected members open to the tests.
class TestDocument : public PrintSchemaXmlDocument {
 public:
  using PrintSchemaXmlDocument::PrintSchemaXmlDocument;
  using PrintSchemaXmlDocument::AppendXMLAttribute;
  using PrintSchemaXmlDocument::CreateXMLElement;
  using PrintSchemaXmlDocument::GetAttributeValue;
  using PrintSchemaXmlDocument::GetNode;
  using PrintSchemaXmlDocument::GetNodes;
  using PrintSchemaXmlDocument::GetNodeValue;
  using PrintSchemaXmlDocument::GetPrefixFromURI;
};

/// The HRESULT that `body` raises as a TalmoComException; S_OK when it raises nothing.
template <class Body>
HRESULT Raised(Body body) {
  try {
    body();
  } catch (TalmoComException const& e) {
    return static_cast<HRESULT>(e.GetHresult());
  }
  return S_OK;
}

/// The document's text, written to a file of `root` for xmllint.
inline std::filesystem::path WriteDocument(IXMLDOMDocument2* dom, const tlm::testing::TempRoot& root,
                                           const std::string& name) {
  CComBSTR xml;
  EXPECT_EQ(dom->get_xml(&xml), S_OK);
  std::filesystem::path file = root.Path() / name;
  std::ofstream(file, std::ios::binary) << Narrow(xml.View());
  return file;
}

/// xmllint's answer to an XPath over `file`, without the final line break; nothing on failure.
inline std::optional<std::string> XmllintXPath(const std::filesystem::path& file, const std::string& xpath) {
  auto out = tlm::testing::RunTool({"xmllint", "--nonet", "--xpath", xpath, file.string()});
  if (out && !out->empty() && out->back() == '\n') out->pop_back();
  return out;
}

/// An XPath that uses the prefix psf: for the framework namespace, made for xmllint, which
/// registers no prefixes: each psf: element step outside literals tests local name and namespace.
inline std::string ForXmllint(std::u16string_view query) {
  const std::string text = Narrow(query);
  std::string out;
  char quote = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
      out += c;
      ++i;
    } else if (c == '"' || c == '\'') {
      quote = c;
      out += c;
      ++i;
    } else if (text.compare(i, 4, "psf:") == 0) {
      std::size_t end = i + 4;
      while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
      out += "*[local-name()='" + text.substr(i + 4, end - i - 4) + "' and namespace-uri()='" +
             Narrow(PrintSchema::kFrameworkNamespaceUri) + "']";
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

}  // namespace ticketdoc_test

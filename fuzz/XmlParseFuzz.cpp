// libFuzzer target of the XML parser: any bytes are parsed (the first byte chooses a validating
// parse), walked, and written in both forms; a document that parses must parse again from each
// form and come out the same in that form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "JotfParseException.h"
#include "MicrosoftXmlParser.h"
#include "XmlOutputCallback.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// The plain or the indented form of the parser's document.
std::string Output(MicrosoftXmlParser& parser, bool legible) {
  ByteBuffer out;
  XmlOutputByteBufferCallback sink(out);
  sink.SetXmlStreamLegibility(legible);
  parser.convertToXmlStream(sink);
  return std::string(out.begin(), out.end());
}

bool Parse(MicrosoftXmlParser& parser, const unsigned char* data, std::size_t size) {
  try {
    parser.parse(data, static_cast<unsigned long>(size));
    return true;
  } catch (JotfParseException const&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  bool validate = data[0] & 1;
  ++data;
  --size;
  MicrosoftXmlParser parser(u"xxx", validate);
  if (!Parse(parser, data, size)) return 0;
  {
    auto document = parser.getDocument();
    auto root = document->getDocumentElement()->getAsDomNode();
    if (*root) {
      root->GetNumberOfElementNodesRecursive(nullptr);
      root->FindNamedChildElementNodeRecursive(u"a", 1);
      root->GetLongValue();
    }
  }
  std::string plain;
  try {
    plain = Output(parser, false);
  } catch (JotfParseException const&) {
    return 0;  // a name that the declared encoding cannot hold
  }
  std::string formatted = Output(parser, true);
  MicrosoftXmlParser again(u"xxx", false);
  Check(plain.empty() || Parse(again, reinterpret_cast<const unsigned char*>(plain.data()), plain.size()));
  if (!plain.empty()) Check(Output(again, false) == plain);
  MicrosoftXmlParser indented(u"xxx", false);
  Check(formatted.empty() || Parse(indented, reinterpret_cast<const unsigned char*>(formatted.data()), formatted.size()));
  if (!formatted.empty()) Check(Output(indented, true) == formatted);
  return 0;
}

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

std::string Plain(MicrosoftXmlParser& parser) {
  ByteBuffer out;
  XmlOutputByteBufferCallback sink(out);
  parser.convertToXmlStream(sink);
  return std::string(out.begin(), out.end());
}

std::string Formatted(MicrosoftXmlParser& parser) {
  ByteBuffer out;
  XmlOutputByteBufferCallback sink(out);
  sink.SetXmlStreamLegibility(true);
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
    plain = Plain(parser);
  } catch (JotfParseException const&) {
    return 0;  // a name that the declared encoding cannot hold
  }
  std::string formatted = Formatted(parser);
  MicrosoftXmlParser again(u"xxx", false);
  Check(plain.empty() || Parse(again, reinterpret_cast<const unsigned char*>(plain.data()), plain.size()));
  if (!plain.empty()) Check(Plain(again) == plain);
  MicrosoftXmlParser indented(u"xxx", false);
  Check(formatted.empty() || Parse(indented, reinterpret_cast<const unsigned char*>(formatted.data()), formatted.size()));
  if (!formatted.empty()) Check(Formatted(indented) == formatted);
  return 0;
}

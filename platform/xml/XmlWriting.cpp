// Escaping, document types and the plain serialisation of DOM trees.
#include "XmlWriting.h"

#include <cstdio>
#include <stdexcept>

#include "text/Iconv.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::xml {
namespace {

// The bytes through the converter, its shift state reset first; raises when a character has no
// form.
std::string Convert(text::IconvDescriptor& converter, std::string in) {
  iconv_t cd = converter.Fresh();
  std::string out(in.size() * 4 + 16, '\0');
  char* source = in.data();
  std::size_t inLeft = in.size();
  char* target = out.data();
  std::size_t outLeft = out.size();
  std::size_t rc = iconv(cd, &source, &inLeft, &target, &outLeft);
  if (rc != static_cast<std::size_t>(-1)) rc = iconv(cd, nullptr, nullptr, &target, &outLeft);
  if (rc == static_cast<std::size_t>(-1)) throw std::range_error("character not representable in the encoding");
  out.resize(out.size() - outLeft);
  return out;
}

void AppendReference(std::u16string& out, char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "&#x%X;", static_cast<unsigned>(c));
  for (const char* p = buffer; *p; ++p) out.push_back(static_cast<char16_t>(*p));
}

// Appends `text` where `escape` answers the replacement of a character, or null to keep it.
template <class Escape>
void AppendEscaped(std::u16string& out, std::u16string_view text, bool ascii, Escape escape) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (const char16_t* r = escape(c)) {
      out += r;
    } else if (ascii && c > 0x7F) {
      char32_t cp = c;
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        cp = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      }
      AppendReference(out, cp);
    } else {
      out.push_back(c);
    }
  }
}

// The quoted literal, in double quotes unless it holds one.
void AppendLiteral(std::u16string& out, std::u16string_view value) {
  char16_t quote = value.find(u'"') == std::u16string_view::npos ? u'"' : u'\'';
  out.push_back(quote);
  out += value;
  out.push_back(quote);
}

void AppendExternalId(std::u16string& out, const std::u16string& publicId, const std::u16string& systemId) {
  if (!publicId.empty()) {
    out += u" PUBLIC ";
    AppendLiteral(out, publicId);
    out += u" ";
    AppendLiteral(out, systemId);
  } else if (!systemId.empty()) {
    out += u" SYSTEM ";
    AppendLiteral(out, systemId);
  }
}

bool IsWhiteSpace(std::u16string_view text) {
  return text.find_first_not_of(u" \t\r\n") == std::u16string_view::npos;
}

// Layout between elements (white space only, beside element siblings): written as it stands,
// each line break as CR LF, the form a parse turns back into the same text.
void AppendLayout(std::u16string& out, std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += u"\r\n";
    } else {
      out.push_back(text[i]);
    }
  }
}

// Whether an element's content keeps its white space: its own xml:space, else its parent's.
bool PreservesSpace(const Node& element, bool inherited) {
  for (const auto& a : element.attributes) {
    if (a->name != u"xml:space") continue;
    if (a->value == u"preserve") return true;
    if (a->value == u"default") return false;
  }
  return inherited;
}

void AppendNode(std::u16string& out, const Node& node, bool ascii, bool preserve = false) {
  switch (node.type) {
    case NODE_ELEMENT:
      out += u"<";
      out += node.name;
      for (const auto& a : node.attributes) {
        out += u" ";
        out += a->name;
        out += u"=\"";
        AppendAttributeValue(out, a->value, ascii);
        out += u"\"";
      }
      if (node.children.empty()) {
        out += u"/>";
        break;
      }
      out += u">";
      {
        // White space where a parse would drop it, or between elements, is layout; white space
        // that is the whole content of an element keeping its space is a value.
        const bool keeps = PreservesSpace(node, preserve);
        bool mixed = false;
        for (const auto& c : node.children) mixed = mixed || c->type == NODE_ELEMENT;
        for (const auto& c : node.children) {
          if ((mixed || !keeps) && c->type == NODE_TEXT && IsWhiteSpace(c->value))
            AppendLayout(out, c->value);
          else
            AppendNode(out, *c, ascii, keeps);
        }
      }
      out += u"</";
      out += node.name;
      out += u">";
      break;
    case NODE_TEXT: AppendText(out, node.value, ascii); break;
    case NODE_CDATA_SECTION: AppendCData(out, node.value); break;
    case NODE_COMMENT:
      out += u"<!--";
      out += node.value;
      out += u"-->";
      break;
    case NODE_PROCESSING_INSTRUCTION:
      out += u"<?";
      out += node.name;
      if (!node.value.empty()) {
        out += u" ";
        out += node.value;
      }
      out += u"?>";
      break;
    case NODE_ENTITY_REFERENCE:
      out += u"&";
      out += node.name;
      out += u";";
      break;
    case NODE_DOCUMENT_TYPE: AppendDoctype(out, node); break;
    default: break;
  }
}

}  // namespace

void AppendText(std::u16string& out, std::u16string_view text, bool ascii) {
  AppendEscaped(out, text, ascii, [](char16_t c) -> const char16_t* {
    switch (c) {
      case u'&': return u"&amp;";
      case u'<': return u"&lt;";
      case u'>': return u"&gt;";
      case u'\r': return u"&#13;";
      case u'\n': return u"&#10;";
      default: return nullptr;
    }
  });
}

void AppendAttributeValue(std::u16string& out, std::u16string_view value, bool ascii) {
  AppendEscaped(out, value, ascii, [](char16_t c) -> const char16_t* {
    switch (c) {
      case u'&': return u"&amp;";
      case u'<': return u"&lt;";
      case u'"': return u"&quot;";
      case u'\t': return u"&#9;";
      case u'\n': return u"&#10;";
      case u'\r': return u"&#13;";
      default: return nullptr;
    }
  });
}

void AppendCData(std::u16string& out, std::u16string_view data) {
  out += u"<![CDATA[";
  std::size_t start = 0;
  for (std::size_t at; (at = data.find(u"]]>", start)) != std::u16string_view::npos; start = at + 2) {
    out += data.substr(start, at + 2 - start);
    out += u"]]><![CDATA[";
  }
  out += data.substr(start);
  out += u"]]>";
}

void AppendDeclaration(std::u16string& out, const DtdDeclaration& d) {
  switch (d.kind) {
    case DtdDeclaration::kElement:
      out += u"<!ELEMENT " + d.name + u" " + d.text + u">";
      break;
    case DtdDeclaration::kAttributeList:
      out += u"<!ATTLIST " + d.name + u" " + d.attribute + u" " + d.text;
      if (!d.defaultKind.empty()) out += u" " + d.defaultKind;
      // A default the parser dropped (it did not fit the type) leaves the attribute optional.
      if (d.defaultKind.empty() && !d.hasDefaultValue) out += u" #IMPLIED";
      if (d.hasDefaultValue) {
        out += u" \"";
        AppendAttributeValue(out, d.defaultValue, false);
        out += u"\"";
      }
      out += u">";
      break;
    case DtdDeclaration::kInternalEntity:
      out += d.parameter ? u"<!ENTITY % " : u"<!ENTITY ";
      out += d.name + u" ";
      AppendLiteral(out, d.text);
      out += u">";
      break;
    case DtdDeclaration::kExternalEntity:
      out += d.parameter ? u"<!ENTITY % " : u"<!ENTITY ";
      out += d.name;
      AppendExternalId(out, d.publicId, d.systemId);
      if (!d.notation.empty()) out += u" NDATA " + d.notation;
      out += u">";
      break;
    case DtdDeclaration::kNotation:
      out += u"<!NOTATION " + d.name;
      AppendExternalId(out, d.publicId, d.systemId);
      out += u">";
      break;
  }
}

void AppendDoctype(std::u16string& out, const Node& doctype) {
  out += u"<!DOCTYPE ";
  out += doctype.name;
  AppendExternalId(out, doctype.publicId, doctype.systemId);
  if (!doctype.declarations.empty()) {
    out += u" [\r\n";
    for (const auto& d : doctype.declarations) {
      AppendDeclaration(out, d);
      out += u"\r\n";
    }
    out += u"]";
  }
  out += u">";
}

std::u16string DeclaredEncoding(const Node& document) {
  for (const auto& c : document.children) {
    if (c->type != NODE_PROCESSING_INSTRUCTION || c->name != u"xml") continue;
    const std::u16string& data = c->value;
    std::size_t at = data.find(u"encoding");
    if (at == std::u16string::npos) break;
    std::size_t open = data.find_first_of(u"\"'", at);
    if (open == std::u16string::npos) break;
    std::size_t close = data.find(data[open], open + 1);
    if (close == std::u16string::npos) break;
    return data.substr(open + 1, close - open - 1);
  }
  return u"UTF-8";
}

std::u16string SerializeDocument(const Node& document, bool ascii) {
  std::u16string out;
  for (const auto& c : document.children) {
    AppendNode(out, *c, ascii);
    out += u"\r\n";
  }
  return out;
}

std::u16string SerializeNode(const Node& node) {
  if (node.type == NODE_DOCUMENT) return SerializeDocument(node, false);
  std::u16string out;
  AppendNode(out, node, false);
  return out;
}

std::string EncodeDocument(const Node& document) {
  std::u16string encoding = Upcase(DeclaredEncoding(document));
  if (encoding == u"UTF-16" || encoding == u"UCS-2" || encoding == u"UTF-16LE") {
    std::u16string text = SerializeDocument(document, false);
    std::string bytes = encoding == u"UTF-16LE" ? "" : "\xFF\xFE";
    for (char16_t c : text) {
      bytes.push_back(static_cast<char>(c & 0xFF));
      bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
  }
  if (encoding == u"UTF-8" || encoding == u"UTF8") return Utf16ToUtf8(SerializeDocument(document, false));
  // Another encoding: character data goes out as references, the rest (names, comments) through
  // iconv. Only encodings that keep ASCII as it is can carry the markup; anything else, and a
  // character the encoding cannot hold, fails the save.
  std::string utf8 = Utf16ToUtf8(SerializeDocument(document, true));
  text::IconvDescriptor converter(Utf16ToUtf8(encoding), "UTF-8");
  if (!converter.Valid()) throw std::range_error("unknown encoding");
  std::string probe = "\t\r\n";
  for (char c = 0x20; c < 0x7F; ++c) probe.push_back(c);
  if (Convert(converter, probe) != probe) throw std::range_error("encoding cannot carry the markup");
  return Convert(converter, utf8);
}

}  // namespace tlm::platform::xml

// The text forms shared by the DOM's save and the SAX writer: escaping, the document type with
// its internal subset, the plain serialisation and the output encodings.
#pragma once

#include <string>
#include <string_view>

#include "DomTree.h"

namespace tlm::platform::xml {

/// Appends character data: & < > escaped, CR and LF as character references; with `ascii` every
/// character beyond ASCII as a character reference too.
void AppendText(std::u16string& out, std::u16string_view text, bool ascii);
/// Appends an attribute value for double quotes: & < " and the white-space controls escaped.
void AppendAttributeValue(std::u16string& out, std::u16string_view value, bool ascii);
/// Appends a CDATA section, split where the data holds "]]>".
void AppendCData(std::u16string& out, std::u16string_view data);
/// Appends "<!DOCTYPE ...>" with the external id and the internal subset (declarations each on
/// a line of its own, CR LF).
void AppendDoctype(std::u16string& out, const Node& doctype);
/// Appends one declaration of an internal subset.
void AppendDeclaration(std::u16string& out, const DtdDeclaration& declaration);

/// The encoding the document's XML declaration names; "UTF-8" when it names none.
std::u16string DeclaredEncoding(const Node& document);
/// The plain form of the document: each top-level node followed by CR LF, content written as
/// the tree holds it, but white-space-only text that is layout (beside element siblings, or
/// outside xml:space="preserve") written as it stands with CR LF line breaks; only ASCII where
/// `ascii` asks for it.
std::u16string SerializeDocument(const Node& document, bool ascii);
/// The plain form of one node and its descendants (of a document, SerializeDocument's).
std::u16string SerializeNode(const Node& node);
/// The bytes of the serialised document in the encoding its declaration names: UTF-16
/// little-endian with a byte-order mark for "UTF-16"/"UCS-2", UTF-8 without a declaration;
/// raises std::range_error when a name or comment cannot be held by a declared single-byte
/// encoding.
std::string EncodeDocument(const Node& document);

}  // namespace tlm::platform::xml

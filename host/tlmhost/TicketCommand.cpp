// tlmhost ticket features and ticket normalize: a print ticket or print capabilities document
// loaded by the platform's DOM and prepared by the document library as the provider prepares it.
#include "TicketCommand.h"

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "PrintSchemaXmlDocument.h"
#include "TicketFile.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "TalmoComException.h"
#include "TicketDocComRef.h"
#include "UserFile.h"
#include "tlmwin/com.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

// Prints what a ticket or capabilities document contains, or writes the prepared document out
// again. Both commands load the file through TicketFile inside an apartment that outlives it. The
// features command either walks every Feature with its first Option and that option's scored
// properties, or lists the nodes of a query given by the user. Output is one tab-separated line
// per feature or node, with document text passed through ShownText before it is printed.
constexpr char kFeaturesUsage[] = "ticket features FILE [--xpath QUERY]";
constexpr char kNormalizeUsage[] = "ticket normalize FILE OUT";
// Taking a view keeps a BSTR's own length instead of stopping at the first zero. Within this
// unnamed namespace it hides the U8 of SpoolerClient.h.
std::string U8(std::u16string_view text) { return tlm::platform::Utf16ToUtf8(text); }

/// The nodes an XPath selects, into `nodes`; false for a query the evaluator refuses.
bool Select(IXMLDOMNode* from, std::u16string const& query, ComRef<IXMLDOMNodeList>& nodes) {
  CComBSTR text(query);
  // A query that matches nothing still succeeds with an empty list, so false means a bad query and
  // not an absence of nodes.
  return from->selectNodes(text, nodes.Out()) == S_OK && nodes;
}

/// An attribute's text of an element node; empty when it has none.
std::string AttributeOf(IXMLDOMNode* node, const char16_t* name) {
  ComRef<IXMLDOMElement> element;
  if (FAILED(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element.Out()))) || !element) return {};
  CComBSTR attribute(name);
  VARIANT value;
  // The variant must be initialised before the call, because the failure path clears it whatever
  // the call did.
  VariantInit(&value);
  // For a missing attribute MSXML answers S_FALSE with a null variant, so both the result and the
  // type are tested.
  if (element->getAttribute(attribute, &value) != S_OK || value.vt != VT_BSTR) {
    VariantClear(&value);
    return {};
  }
  // The text is copied out before VariantClear frees the string it comes from.
  std::string text = U8(std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal)));
  VariantClear(&value);
  return text;
}

/// One scored property of an option as a cell: NAME=VALUE, NAME->REFERENCE=VALUE for a value
/// that a parameter reference names, NAME->REFERENCE (unset) when nothing initialises it.
std::string ScoredPropertyCell(PrintSchemaXmlDocument& doc, IXMLDOMNode* property, std::u16string const& path) {
  // The prefix is put straight in front of element names, so it has to bring its own colon.
  const std::u16string fw(doc.GetFrameworkNsPrefix().View());
  std::string cell = ShownText(AttributeOf(property, u"name"));
  std::string reference;
  ComRef<IXMLDOMNode> ref;
  CComBSTR refQuery(fw + u"ParameterRef");
  if (property->selectSingleNode(refQuery, ref.Out()) == S_OK && ref) reference = ShownText(AttributeOf(ref.Get(), u"name"));
  CComBSTR query(path), value;
  // The value is asked of the document by the property's full path, while the reference above is
  // searched below the node itself. With neither a reference nor a value, the cell is the bare
  // name.
  const bool found = doc.QueryNodeValue(query, &value) == S_OK;
  if (!reference.empty()) cell += "->" + reference;
  cell += found ? "=" + ShownText(U8(value.View())) : std::string(reference.empty() ? "" : " (unset)");
  return cell;
}

void ListFeatures(TicketFile& ticket, std::ostream& out) {
  PrintSchemaXmlDocument& doc = ticket.Document();
  const std::u16string fw(doc.GetFrameworkNsPrefix().View());
  ComRef<IXMLDOMNodeList> features;
  long count = 0;
  if (!Select(ticket.Dom(), u"//" + fw + u"Feature", features) || features->get_length(&count) != S_OK) ticket.Fail("cannot be searched");
  for (long i = 0; i < count; ++i) {
    ComRef<IXMLDOMNode> feature;
    if (features->get_item(i, feature.Out()) != S_OK || !feature) continue;
    // The parentheses make the index count features across the whole document; without them it
    // would count within each parent. XPath counts from 1, so i = 1 gives "(//" + fw +
    // "Feature)[2]/" + fw + "Option[1]". The query starts from the same node as the list above,
    // which keeps index and item in step.
    const std::u16string optionPath = u"(//" + fw + u"Feature)[" + tlm::platform::Utf8ToUtf16(std::to_string(i + 1)) +
                                      u"]/" + fw + u"Option[1]";
    out << ShownText(AttributeOf(feature.Get(), u"name"));
    ComRef<IXMLDOMNode> option;
    CComBSTR optionQuery(optionPath);
    if (ticket.Dom()->selectSingleNode(optionQuery, option.Out()) == S_OK && option) {
      out << "\t" << ShownText(AttributeOf(option.Get(), u"name"));
      ComRef<IXMLDOMNodeList> properties;
      long scored = 0;
      // If the selection fails, the count stays 0 and the line ends after the option's name.
      if (Select(option.Get(), fw + u"ScoredProperty", properties)) properties->get_length(&scored);
      for (long j = 0; j < scored; ++j) {
        ComRef<IXMLDOMNode> property;
        if (properties->get_item(j, property.Out()) != S_OK || !property) continue;
        const std::u16string path =
            optionPath + u"/" + fw + u"ScoredProperty[" + tlm::platform::Utf8ToUtf16(std::to_string(j + 1)) + u"]";
        out << "\t" << ScoredPropertyCell(doc, property.Get(), path);
      }
    } else {
      // A feature without an option still gets its second column, left empty.
      out << "\t";
    }
    out << "\n";
  }
}

// Every node a query selects: its name, then an element's name attribute or another node's text.
void ListQuery(TicketFile& ticket, std::string const& query, std::ostream& out) {
  // Options refuses --xpath without a following argument but accepts an empty one, so that case is
  // caught here.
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
    // An element's text would run together that of its whole subtree, so its name attribute is
    // shown instead. Should the type call fail, the node is treated as a non-element.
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
    // The apartment comes before the file so that it is torn down after the file's DOM objects.
    TicketApartment apartment;
    TicketFile ticket(options.positional[0]);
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
    TicketApartment apartment;
    // Loading does the preparing, so writing the file straight back out is the whole command. The
    // temporary is destroyed at the end of this statement, while the apartment still stands.
    TicketFile(options.positional[0]).WriteTo(options.positional[1]);
    return 0;
  });
}

}  // namespace tlm::host

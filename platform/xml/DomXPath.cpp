// XPath over the DOM's tree, in libtlmplatform_xml.so: the tree mirrored into libxml2's nodes
// (each pointing back at its tree node), evaluated by libxml2's XPath with an operation limit.
#include "DomXPath.h"

#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <unordered_map>
#include <utility>

#include "tlmwin/unicode.h"

namespace tlm::platform::xml {

struct XPathMirror {
  xmlDocPtr doc = nullptr;
  std::unordered_map<const Node*, xmlNodePtr> nodes;  // attributes as their xmlAttr, cast
  XPathMirror() = default;
  XPathMirror(const XPathMirror&) = delete;
  XPathMirror& operator=(const XPathMirror&) = delete;
  ~XPathMirror() {
    if (doc) xmlFreeDoc(doc);
  }
};

namespace {

// Enough for any query of a real ticket many times over; a query that would run on (//*//*//*
// over a large tree) fails instead of hanging its caller.
constexpr unsigned long kOperationLimit = 50'000'000;

const xmlChar* Xml(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

// A tree text as libxml2's UTF-8: names and most text are ASCII, which is narrowed without
// decoding; the rest is converted.
std::string Narrow(std::u16string_view text) {
  std::string out(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= 0x80) return Utf16ToUtf8(text);
    out[i] = static_cast<char>(text[i]);
  }
  return out;
}

// Links `child` as the last child of `parent` without merging adjacent texts, as the mirror
// needs one libxml2 node per tree node.
void Link(xmlNodePtr parent, xmlNodePtr child) {
  child->parent = parent;
  child->doc = parent->doc;
  if (!parent->children) {
    parent->children = parent->last = child;
  } else {
    parent->last->next = child;
    child->prev = parent->last;
    parent->last = child;
  }
}

// Splits "p:local"; no prefix for a name without a colon (or with one at either end).
std::pair<std::string, std::string> SplitName(std::u16string_view name) {
  std::size_t colon = name.find(u':');
  if (colon == std::u16string_view::npos || colon == 0 || colon + 1 == name.size()) return {{}, Narrow(name)};
  return {Narrow(name.substr(0, colon)), Narrow(name.substr(colon + 1))};
}

bool IsNamespaceDeclaration(std::u16string_view name) {
  return name == u"xmlns" || name.substr(0, 6) == u"xmlns:";
}

// The namespace of a prefix at `element`: a declaration in scope, else the one the tree node was
// made in (declared here), else none.
xmlNsPtr ResolvePrefix(xmlNodePtr element, const std::string& prefix, const std::u16string& madeIn) {
  xmlNsPtr ns = xmlSearchNs(element->doc, element, prefix.empty() ? nullptr : Xml(prefix));
  if (ns || madeIn.empty()) return ns;
  std::string uri = Narrow(madeIn);
  return xmlNewNs(element, Xml(uri), prefix.empty() ? nullptr : Xml(prefix));
}

void MirrorElement(XPathMirror& mirror, const Node& node, xmlNodePtr element) {
  for (const auto& a : node.attributes) {
    if (!IsNamespaceDeclaration(a->name)) continue;
    std::string uri = Narrow(a->value);
    if (a->name == u"xmlns") {
      xmlNewNs(element, Xml(uri), nullptr);
    } else {
      std::string prefix = Narrow(std::u16string_view(a->name).substr(6));
      xmlNewNs(element, Xml(uri), Xml(prefix));
    }
  }
  auto [prefix, local] = SplitName(node.name);
  if (xmlNsPtr ns = ResolvePrefix(element, prefix, node.namespaceUri)) {
    xmlSetNs(element, ns);
    xmlNodeSetName(element, Xml(local));
  } else {
    // An undeclared prefix stays part of the name, which no namespaced step then matches.
    std::string whole = Narrow(node.name);
    xmlNodeSetName(element, Xml(whole));
  }
  for (const auto& a : node.attributes) {
    if (IsNamespaceDeclaration(a->name)) continue;
    auto [attributePrefix, attributeLocal] = SplitName(a->name);
    xmlNsPtr ns = attributePrefix.empty() ? nullptr : ResolvePrefix(element, attributePrefix, a->namespaceUri);
    std::string name = ns || attributePrefix.empty() ? attributeLocal : Narrow(a->name);
    std::string value = Narrow(a->value);
    xmlAttrPtr attribute = xmlNewNsProp(element, ns, Xml(name), Xml(value));
    if (!attribute) continue;
    attribute->_private = a.get();
    mirror.nodes[a.get()] = reinterpret_cast<xmlNodePtr>(attribute);
  }
}

// One mirror node for a tree node that is no element; null for those XPath does not see.
xmlNodePtr MirrorLeaf(xmlDocPtr doc, const Node& node) {
  std::string value = Narrow(node.value);
  switch (node.type) {
    case NODE_TEXT: return xmlNewDocTextLen(doc, Xml(value), static_cast<int>(value.size()));
    case NODE_CDATA_SECTION: return xmlNewCDataBlock(doc, Xml(value), static_cast<int>(value.size()));
    case NODE_COMMENT: return xmlNewDocComment(doc, Xml(value));
    case NODE_PROCESSING_INSTRUCTION: {
      std::string target = Narrow(node.name);
      return xmlNewDocPI(doc, Xml(target), Xml(value));
    }
    default: return nullptr;
  }
}

// The nodes and attributes below `root`, itself included, without recursion: the mirror's
// map is made once at its size.
std::size_t CountNodes(const Node& root) {
  std::size_t count = 0;
  std::vector<const Node*> pending{&root};
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    count += 1 + node->attributes.size();
    for (const auto& child : node->children) pending.push_back(child.get());
  }
  return count;
}

// The whole tree below `root`, without recursion (a built tree may be deeper than any parse).
std::shared_ptr<XPathMirror> BuildMirror(const Node& root) {
  auto mirror = std::make_shared<XPathMirror>();
  mirror->doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
  if (!mirror->doc) throw std::bad_alloc();
  mirror->doc->_private = const_cast<Node*>(&root);
  auto* top = reinterpret_cast<xmlNodePtr>(mirror->doc);
  mirror->nodes.reserve(CountNodes(root));
  mirror->nodes[&root] = top;
  // Each entry: a tree node and the mirror node its children go under. A document or fragment
  // root stands for the mirror document; an element root becomes its element.
  std::vector<std::pair<const Node*, xmlNodePtr>> pending;
  if (root.type == NODE_DOCUMENT || root.type == NODE_DOCUMENT_FRAGMENT) {
    for (auto it = root.children.rbegin(); it != root.children.rend(); ++it) pending.emplace_back(it->get(), top);
  } else {
    pending.emplace_back(&root, top);
  }
  while (!pending.empty()) {
    auto [node, parent] = pending.back();
    pending.pop_back();
    if (node->type == NODE_ENTITY_REFERENCE) {
      // XPath sees an entity's replacement, not the reference.
      for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) pending.emplace_back(it->get(), parent);
      continue;
    }
    xmlNodePtr made = node->type == NODE_ELEMENT ? xmlNewDocNode(mirror->doc, nullptr, Xml("x"), nullptr)
                                                 : MirrorLeaf(mirror->doc, *node);
    if (!made) continue;
    Link(parent, made);
    made->_private = const_cast<Node*>(node);
    mirror->nodes[node] = made;
    if (node->type != NODE_ELEMENT) continue;
    MirrorElement(*mirror, *node, made);
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) pending.emplace_back(it->get(), made);
  }
  xmlXPathOrderDocElems(mirror->doc);
  return mirror;
}

// libxml2's reports of a failed query stay with the query (its text becomes the error).
void KeepQuiet(void*, xmlErrorPtr) {}

// The tree node behind a selected mirror node; null for namespace nodes and nodes of the mirror's own.
Node* TreeNodeOf(xmlNodePtr selected) {
  if (selected->type == XML_NAMESPACE_DECL) return nullptr;
  if (selected->type == XML_ATTRIBUTE_NODE) return static_cast<Node*>(reinterpret_cast<xmlAttrPtr>(selected)->_private);
  return static_cast<Node*>(selected->_private);
}

}  // namespace

HRESULT EvaluateXPath(const Node& root, XPathCache* cache, std::uint64_t generation, const Node& context,
                    std::u16string_view expression, const std::vector<XPathNamespace>& namespaces,
                    std::vector<NodePtr>& result, std::u16string& error) {
  result.clear();
  std::shared_ptr<XPathMirror> mirror;
  if (cache && cache->mirror && cache->generation == generation) {
    mirror = cache->mirror;
  } else {
    mirror = BuildMirror(root);
    if (cache) {
      cache->mirror = mirror;
      cache->generation = generation;
    }
  }
  auto place = mirror->nodes.find(&context);
  if (place == mirror->nodes.end()) {
    error = u"The context node is not part of the tree.";
    return E_FAIL;
  }
  std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> xpath(xmlXPathNewContext(mirror->doc),
                                                                        &xmlXPathFreeContext);
  if (!xpath) return E_OUTOFMEMORY;
  xpath->node = place->second;
  xpath->opLimit = kOperationLimit;
  xpath->error = &KeepQuiet;
  for (const auto& ns : namespaces) {
    std::string prefix = Narrow(ns.prefix), uri = Narrow(ns.uri);
    if (xmlXPathRegisterNs(xpath.get(), Xml(prefix), Xml(uri)) != 0) return E_OUTOFMEMORY;
  }
  std::string text = Narrow(expression);
  std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> value(xmlXPathEval(Xml(text), xpath.get()),
                                                                      &xmlXPathFreeObject);
  if (!value) {
    const char* message = xpath->lastError.message;
    error = message ? Utf8ToUtf16(message) : u"The expression is not valid XPath.";
    while (!error.empty() && (error.back() == u'\n' || error.back() == u' ')) error.pop_back();
    return E_FAIL;
  }
  if (value->type != XPATH_NODESET) {
    error = u"The expression does not select nodes.";
    return E_FAIL;
  }
  if (xmlNodeSetPtr set = value->nodesetval)
    for (int i = 0; i < set->nodeNr; ++i)
      if (Node* node = TreeNodeOf(set->nodeTab[i])) result.push_back(node->shared_from_this());
  return S_OK;
}

}  // namespace tlm::platform::xml

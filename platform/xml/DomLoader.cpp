// The DOM's loader over libxml2, in libtlmplatform_xml.so (the layer's LoadDocument forwards here).
// libxml2 reads external resources only through the entity loader; ours refuses every one during
// our loads, except the document's DTD while a validating load reads its external subset, and then
// only a regular file below the permitted folder.
#include "XmlEntries.h"

#include <libxml/entities.h>
#include <libxml/globals.h>
#include <libxml/hash.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>
#include <libxml/tree.h>
#include <libxml/uri.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::xml {
namespace {

// What entity references may add to a document: a small multiple of its own size above a floor
// for small documents, never more than an absolute cap, so that one entity referenced many times
// cannot make the tree (and every copy made of it) many times the size of what was read.
constexpr std::size_t kExpansionFloor = 1u << 20;
constexpr std::size_t kExpansionFactor = 4;
constexpr std::size_t kExpansionCap = 16u << 20;

std::size_t ExpansionBound(std::size_t inputSize) {
  if (inputSize > (kExpansionCap - kExpansionFloor) / kExpansionFactor) return kExpansionCap;
  return kExpansionFloor + kExpansionFactor * inputSize;
}

// Raised by the tree builder once the expansion passes its bound.
struct ExpansionRefused {};

// The rules of the load running on this thread; null outside our loads.
struct LoadPolicy {
  std::string folder;  // canonical, without trailing slash; empty: no DTD may be read
  int budget = 0;      // loads still permitted: 1 while the external subset is being read
};
// Initial-exec: this library is opened at run time, and GCC 12's LeakSanitizer misreads a
// dynamically allocated TLS block that starts 16 bytes into a page (it takes it for an old glibc
// layout, reads a header that is not there and crashes at exit: "Tracer caught signal 11"). One
// pointer in static TLS fits the surplus the loader keeps for such libraries, and has no such block.
thread_local LoadPolicy* t_policy __attribute__((tls_model("initial-exec"))) = nullptr;

std::atomic<xmlExternalEntityLoader> g_previousLoader{nullptr};
std::once_flag g_loaderOnce;
std::mutex g_loaderMutex;

// libxml2's UTF-8 as UTF-16; names and most text are ASCII, which is widened without decoding.
std::u16string U16(const xmlChar* text) {
  if (!text) return std::u16string();
  const xmlChar* end = text;
  bool ascii = true;
  for (; *end; ++end) ascii = ascii && *end < 0x80;
  if (ascii) return std::u16string(text, end);
  return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(end - text)));
}

// An attribute value as libxml2 keeps it where it builds no nodes for it (namespace declarations,
// attribute defaults of the document type): "&" of the text as "&#38;", entity references as
// written. Answers the text the value stands for, references expanded.
std::u16string ExpandedValue(xmlDocPtr doc, const xmlChar* raw) {
  if (!raw || !xmlStrchr(raw, '&')) return U16(raw);
  xmlNodePtr list = xmlStringGetNodeList(doc, raw);
  xmlChar* value = xmlNodeListGetString(doc, list, 1);
  xmlFreeNodeList(list);
  std::u16string text = U16(value);
  xmlFree(value);
  return text;
}

// The local path a URL names, or nothing for a URL of another scheme.
std::optional<std::string> LocalPath(const char* url) {
  if (!url) return std::nullopt;
  std::string s = url;
  if (s.rfind("file://", 0) == 0) {
    s.erase(0, 7);
    if (s.rfind("localhost/", 0) == 0) s.erase(0, 9);
    char* unescaped = xmlURIUnescapeString(s.c_str(), 0, nullptr);
    if (!unescaped) return std::nullopt;
    s = unescaped;
    xmlFree(unescaped);
  } else if (s.find("://") != std::string::npos || s.rfind("file:", 0) == 0) {
    return std::nullopt;
  }
  if (s.empty() || s[0] != '/') return std::nullopt;
  return s;
}

xmlParserInputPtr PolicyLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
  LoadPolicy* policy = t_policy;
  if (!policy) {
    xmlExternalEntityLoader previous = g_previousLoader.load();
    return previous ? previous(url, id, ctxt) : nullptr;
  }
  if (policy->budget <= 0 || policy->folder.empty()) return nullptr;
  --policy->budget;
  std::optional<std::string> path = LocalPath(url);
  if (!path) return nullptr;
  char* real = realpath(path->c_str(), nullptr);
  if (!real) return nullptr;
  std::string resolved = real;
  free(real);
  if (resolved.compare(0, policy->folder.size() + 1, policy->folder + "/") != 0) return nullptr;
  struct stat st {};
  if (stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  return xmlNewInputFromFile(ctxt, resolved.c_str());
}

// The external subset is the one load the policy lets through.
void PolicyExternalSubset(void* ctx, const xmlChar* name, const xmlChar* externalId, const xmlChar* systemId) {
  LoadPolicy* policy = t_policy;
  if (policy) policy->budget = 1;
  xmlSAX2ExternalSubset(ctx, name, externalId, systemId);
  if (policy) policy->budget = 0;
}

// One error that libxml2 reported.
struct ErrorReport {
  xmlErrorDomain domain = XML_FROM_NONE;
  int code = 0;
  std::string message;
  std::string file;
  int line = 0;
  int column = 0;

  explicit ErrorReport(const xmlError& e)
      : domain(static_cast<xmlErrorDomain>(e.domain)),
        code(e.code),
        message(e.message ? e.message : ""),
        file(e.file ? e.file : ""),
        line(e.line),
        column(e.int2) {
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  }
};

// Collects the first error of a load, and the first reference to an undeclared entity that
// libxml2 lets pass because the document type may declare it elsewhere; keeps libxml2 from
// printing.
struct ErrorCollector {
  std::optional<ErrorReport> first;
  std::optional<ErrorReport> undeclaredEntity;

  static void Structured(void* self, xmlErrorPtr e) {
    auto* c = static_cast<ErrorCollector*>(self);
    if (!e || e->level < XML_ERR_ERROR) return;
    if (!c->first) c->first.emplace(*e);
    if (e->code == XML_WAR_UNDECLARED_ENTITY && !c->undeclaredEntity) c->undeclaredEntity.emplace(*e);
  }
  static void Generic(void*, const char*, ...) {}
};

// Routes libxml2's reports to the collector for the life of the object (libxml2 keeps these
// hooks per thread).
class ErrorScope {
 public:
  explicit ErrorScope(ErrorCollector& c)
      : structured_(xmlStructuredError),
        structuredContext_(xmlStructuredErrorContext),
        generic_(xmlGenericError),
        genericContext_(xmlGenericErrorContext) {
    xmlSetStructuredErrorFunc(&c, &ErrorCollector::Structured);
    xmlSetGenericErrorFunc(nullptr, &ErrorCollector::Generic);
  }
  ~ErrorScope() {
    xmlSetStructuredErrorFunc(structuredContext_, structured_);
    xmlSetGenericErrorFunc(genericContext_, generic_);
  }
  ErrorScope(const ErrorScope&) = delete;
  ErrorScope& operator=(const ErrorScope&) = delete;

 private:
  xmlStructuredErrorFunc structured_;
  void* structuredContext_;
  xmlGenericErrorFunc generic_;
  void* genericContext_;
};

class PolicyScope {
 public:
  explicit PolicyScope(LoadPolicy& p) : previous_(t_policy) { t_policy = &p; }
  ~PolicyScope() { t_policy = previous_; }
  PolicyScope(const PolicyScope&) = delete;
  PolicyScope& operator=(const PolicyScope&) = delete;

 private:
  LoadPolicy* previous_;
};

struct CtxtDeleter {
  void operator()(xmlParserCtxtPtr c) const { xmlFreeParserCtxt(c); }
};
struct DocDeleter {
  void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};

// The data of the XML declaration at the start of the bytes, when there is one.
std::optional<std::u16string> Declaration(const unsigned char* bytes, std::size_t size) {
  std::u16string head;
  std::size_t limit = std::min<std::size_t>(size, 512);
  if (size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
    bool little = bytes[0] == 0xFF;
    for (std::size_t i = 2; i + 1 < limit; i += 2)
      head.push_back(static_cast<char16_t>(little ? bytes[i] | (bytes[i + 1] << 8) : (bytes[i] << 8) | bytes[i + 1]));
  } else if (size >= 2 && bytes[0] == '<' && bytes[1] == 0) {
    for (std::size_t i = 0; i + 1 < limit; i += 2) head.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  } else if (size >= 2 && bytes[0] == 0 && bytes[1] == '<') {
    for (std::size_t i = 0; i + 1 < limit; i += 2) head.push_back(static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]));
  } else {
    std::size_t start = (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) ? 3 : 0;
    for (std::size_t i = start; i < limit; ++i) head.push_back(bytes[i]);
  }
  if (head.size() < 6 || head.compare(0, 5, u"<?xml") != 0) return std::nullopt;
  char16_t after = head[5];
  if (after != u' ' && after != u'\t' && after != u'\r' && after != u'\n') return std::nullopt;
  std::size_t end = head.find(u"?>");
  if (end == std::u16string::npos) return std::nullopt;
  std::u16string data = head.substr(6, end - 6);
  while (!data.empty() && (data.front() == u' ' || data.front() == u'\t' || data.front() == u'\r' || data.front() == u'\n'))
    data.erase(0, 1);
  while (!data.empty() && (data.back() == u' ' || data.back() == u'\t' || data.back() == u'\r' || data.back() == u'\n'))
    data.pop_back();
  return data;
}

bool IsBlank(std::u16string_view text) {
  for (char16_t c : text)
    if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') return false;
  return true;
}

std::u16string QualifiedName(const xmlChar* prefix, const xmlChar* name) {
  std::u16string q = prefix ? U16(prefix) + u":" : std::u16string();
  return q + U16(name);
}

const char16_t* AttributeTypeText(xmlAttributeType t) {
  switch (t) {
    case XML_ATTRIBUTE_ID: return u"ID";
    case XML_ATTRIBUTE_IDREF: return u"IDREF";
    case XML_ATTRIBUTE_IDREFS: return u"IDREFS";
    case XML_ATTRIBUTE_ENTITY: return u"ENTITY";
    case XML_ATTRIBUTE_ENTITIES: return u"ENTITIES";
    case XML_ATTRIBUTE_NMTOKEN: return u"NMTOKEN";
    case XML_ATTRIBUTE_NMTOKENS: return u"NMTOKENS";
    case XML_ATTRIBUTE_NOTATION: return u"NOTATION ";
    case XML_ATTRIBUTE_ENUMERATION: return u"";
    default: return u"CDATA";
  }
}

void AppendOccurrence(std::u16string& out, const xmlElementContent& c) {
  if (c.ocur == XML_ELEMENT_CONTENT_OPT) out += u"?";
  else if (c.ocur == XML_ELEMENT_CONTENT_MULT) out += u"*";
  else if (c.ocur == XML_ELEMENT_CONTENT_PLUS) out += u"+";
}

void AppendParticle(std::u16string& out, const xmlElementContent* c);

// The members of a sequence or choice. libxml2 chains them through nested nodes of the same
// kind (one group as far as validity goes), along c2, which is walked without recursion since a
// group may have any number of members.
void AppendMembers(std::u16string& out, const xmlElementContent* c, xmlElementContentType type, bool& first) {
  for (; c && c->type == type && c->ocur == XML_ELEMENT_CONTENT_ONCE; c = c->c2)
    if (c->c1) AppendMembers(out, c->c1, type, first);
  if (!c) return;
  if (!first) out += type == XML_ELEMENT_CONTENT_SEQ ? u" , " : u" | ";
  first = false;
  AppendParticle(out, c);
}

void AppendParticle(std::u16string& out, const xmlElementContent* c) {
  if (c->type == XML_ELEMENT_CONTENT_PCDATA) {
    out += u"#PCDATA";
    return;
  }
  if (c->type == XML_ELEMENT_CONTENT_ELEMENT) {
    out += QualifiedName(c->prefix, c->name);
    AppendOccurrence(out, *c);
    return;
  }
  out += u"(";
  bool first = true;
  if (c->c1) AppendMembers(out, c->c1, c->type, first);
  if (c->c2) AppendMembers(out, c->c2, c->type, first);
  out += u")";
  AppendOccurrence(out, *c);
}

// The content model of an element declaration, written whole however long it is.
std::u16string ContentModel(const xmlElementContent* content) {
  if (!content) return u"EMPTY";
  std::u16string out;
  if (content->type == XML_ELEMENT_CONTENT_SEQ || content->type == XML_ELEMENT_CONTENT_OR) {
    AppendParticle(out, content);
    return out;
  }
  // A single name or #PCDATA still needs the group's parentheses.
  out += u"(";
  if (content->type == XML_ELEMENT_CONTENT_PCDATA) out += u"#PCDATA";
  else out += QualifiedName(content->prefix, content->name);
  out += u")";
  AppendOccurrence(out, *content);
  return out;
}

void AddDeclaration(Node& doctype, xmlNodePtr d) {
  DtdDeclaration decl;
  if (d->type == XML_ELEMENT_DECL) {
    auto* e = reinterpret_cast<xmlElementPtr>(d);
    decl.kind = DtdDeclaration::kElement;
    decl.name = QualifiedName(e->prefix, e->name);
    if (e->etype == XML_ELEMENT_TYPE_EMPTY) decl.text = u"EMPTY";
    else if (e->etype == XML_ELEMENT_TYPE_ANY) decl.text = u"ANY";
    else decl.text = ContentModel(e->content);
  } else if (d->type == XML_ATTRIBUTE_DECL) {
    auto* a = reinterpret_cast<xmlAttributePtr>(d);
    decl.kind = DtdDeclaration::kAttributeList;
    decl.name = U16(a->elem);
    decl.attribute = QualifiedName(a->prefix, a->name);
    decl.text = AttributeTypeText(a->atype);
    if (a->atype == XML_ATTRIBUTE_ENUMERATION || a->atype == XML_ATTRIBUTE_NOTATION) {
      decl.text += u"(";
      for (xmlEnumerationPtr v = a->tree; v; v = v->next) {
        decl.text += U16(v->name);
        if (v->next) decl.text += u"|";
      }
      decl.text += u")";
    }
    if (a->def == XML_ATTRIBUTE_REQUIRED) decl.defaultKind = u"#REQUIRED";
    else if (a->def == XML_ATTRIBUTE_IMPLIED) decl.defaultKind = u"#IMPLIED";
    else if (a->def == XML_ATTRIBUTE_FIXED) decl.defaultKind = u"#FIXED";
    decl.hasDefaultValue = a->defaultValue != nullptr;
    decl.defaultValue = ExpandedValue(d->doc, a->defaultValue);
  } else if (d->type == XML_ENTITY_DECL) {
    auto* e = reinterpret_cast<xmlEntityPtr>(d);
    decl.name = U16(e->name);
    decl.parameter = e->etype == XML_INTERNAL_PARAMETER_ENTITY || e->etype == XML_EXTERNAL_PARAMETER_ENTITY;
    if (e->etype == XML_INTERNAL_GENERAL_ENTITY || e->etype == XML_INTERNAL_PARAMETER_ENTITY) {
      decl.kind = DtdDeclaration::kInternalEntity;
      decl.text = U16(e->orig ? e->orig : e->content);
    } else if (e->etype == XML_INTERNAL_PREDEFINED_ENTITY) {
      return;
    } else {
      decl.kind = DtdDeclaration::kExternalEntity;
      decl.publicId = U16(e->ExternalID);
      decl.systemId = U16(e->SystemID);
      if (e->etype == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY) decl.notation = U16(e->content);
    }
  } else {
    return;
  }
  doctype.declarations.push_back(std::move(decl));
}

// The notations of a document type, which libxml2 keeps in a table rather than among the
// declarations; by name, so that the order does not depend on the table.
void AddNotations(Node& doctype, xmlDtdPtr dtd) {
  if (!dtd->notations) return;
  std::vector<DtdDeclaration> notations;
  xmlHashScan(
      static_cast<xmlHashTablePtr>(dtd->notations),
      [](void* payload, void* data, const xmlChar*) {
        auto* n = static_cast<xmlNotationPtr>(payload);
        DtdDeclaration decl;
        decl.kind = DtdDeclaration::kNotation;
        decl.name = U16(n->name);
        decl.publicId = U16(n->PublicID);
        decl.systemId = U16(n->SystemID);
        static_cast<std::vector<DtdDeclaration>*>(data)->push_back(std::move(decl));
      },
      &notations);
  std::sort(notations.begin(), notations.end(),
            [](const DtdDeclaration& a, const DtdDeclaration& b) { return a.name < b.name; });
  for (auto& n : notations) doctype.declarations.push_back(std::move(n));
}

class TreeBuilder {
 public:
  explicit TreeBuilder(std::size_t expansionBound) : remaining_(expansionBound) {}

  void Children(xmlNodePtr first, Node& parent, bool preserve) {
    for (xmlNodePtr n = first; n; n = n->next) Add(n, parent, preserve);
  }

 private:
  static void Attach(Node& parent, NodePtr child) {
    child->parent = &parent;
    parent.children.push_back(std::move(child));
  }

  static void AttachAttribute(Node& element, std::u16string name, std::u16string value) {
    auto attribute = std::make_shared<Node>(NODE_ATTRIBUTE, std::move(name), std::move(value));
    attribute->parent = &element;
    element.attributes.push_back(std::move(attribute));
  }

  // Counts `bytes` of expanded text against the bound, before they are copied.
  void Charge(std::size_t bytes) {
    if (bytes > remaining_) throw ExpansionRefused{};
    remaining_ -= bytes;
  }

  static std::size_t Sum(std::size_t a, std::size_t b) { return a > SIZE_MAX - b ? SIZE_MAX : a + b; }

  // The bytes of text an internal entity expands to, its nested references included; once per
  // entity, however often it is referenced (libxml2 refuses reference loops).
  std::size_t EntityLength(xmlEntityPtr entity) {
    if (!entity || entity->etype != XML_INTERNAL_GENERAL_ENTITY) return 0;
    auto known = lengths_.find(entity);
    if (known != lengths_.end()) return known->second;
    std::size_t length = entity->children ? ListLength(entity->children)
                                          : (entity->content ? xmlStrlen(entity->content) : 0);
    lengths_.emplace(entity, length);
    return length;
  }

  // The bytes of text a node list expands to.
  std::size_t ListLength(xmlNodePtr list) {
    std::size_t length = 0;
    for (xmlNodePtr c = list; c; c = c->next) {
      if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)
        length = Sum(length, c->content ? static_cast<std::size_t>(xmlStrlen(c->content)) : 0);
      else if (c->type == XML_ENTITY_REF_NODE)
        length = Sum(length, EntityLength(xmlGetDocEntity(c->doc, c->name)));
    }
    return length;
  }

  // A value as written (namespace declarations, attribute defaults), references expanded
  // within the bound.
  std::u16string BoundedValue(xmlDocPtr doc, const xmlChar* raw) {
    if (raw && xmlStrchr(raw, '&')) {
      xmlNodePtr list = xmlStringGetNodeList(doc, raw);
      const std::size_t length = ListLength(list);
      xmlFreeNodeList(list);
      Charge(length);
    }
    return ExpandedValue(doc, raw);
  }

  void Add(xmlNodePtr n, Node& parent, bool preserve) {
    switch (n->type) {
      case XML_ELEMENT_NODE: Element(n, parent, preserve); break;
      case XML_TEXT_NODE: {
        std::u16string text = U16(n->content);
        if (!preserve && IsBlank(text)) break;
        Attach(parent, std::make_shared<Node>(NODE_TEXT, u"", std::move(text)));
        break;
      }
      case XML_CDATA_SECTION_NODE: {
        // Sections that only dropped white space kept apart are one, as a parse of the saved
        // document (where they stand side by side) makes them.
        if (!parent.children.empty() && parent.children.back()->type == NODE_CDATA_SECTION) {
          parent.children.back()->value += U16(n->content);
          break;
        }
        Attach(parent, std::make_shared<Node>(NODE_CDATA_SECTION, u"", U16(n->content)));
        break;
      }
      case XML_COMMENT_NODE: Attach(parent, std::make_shared<Node>(NODE_COMMENT, u"", U16(n->content))); break;
      case XML_PI_NODE: Attach(parent, std::make_shared<Node>(NODE_PROCESSING_INSTRUCTION, U16(n->name), U16(n->content))); break;
      case XML_ENTITY_REF_NODE: EntityReference(n, parent, preserve); break;
      case XML_DTD_NODE: {
        auto* dtd = reinterpret_cast<xmlDtdPtr>(n);
        auto doctype = std::make_shared<Node>(NODE_DOCUMENT_TYPE, U16(dtd->name));
        doctype->publicId = U16(dtd->ExternalID);
        doctype->systemId = U16(dtd->SystemID);
        for (xmlNodePtr d = dtd->children; d; d = d->next) AddDeclaration(*doctype, d);
        AddNotations(*doctype, dtd);
        Attach(parent, std::move(doctype));
        break;
      }
      default: break;
    }
  }

  // A reference keeps its name; the reference to an internal entity holds the character data of
  // its expansion (texts, CDATA sections and nested references) as its children, as MSXML's
  // reference nodes hold theirs. An empty expansion is one empty text, so that a reference
  // without children is always one whose entity was never read (an external one).
  void EntityReference(xmlNodePtr n, Node& parent, bool preserve) {
    auto reference = std::make_shared<Node>(NODE_ENTITY_REFERENCE, U16(n->name));
    Node& ref = *reference;
    Attach(parent, std::move(reference));
    auto* entity = reinterpret_cast<xmlEntityPtr>(n->children);
    if (!entity || entity->type != XML_ENTITY_DECL || entity->etype != XML_INTERNAL_GENERAL_ENTITY) return;
    // The whole expansion, nested references included, is counted once before any of it is copied.
    if (!expanding_) Charge(EntityLength(entity));
    const bool outer = expanding_;
    expanding_ = true;
    for (xmlNodePtr c = entity->children; c; c = c->next)
      if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE || c->type == XML_ENTITY_REF_NODE)
        Add(c, ref, true);
    expanding_ = outer;
    if (ref.children.empty()) Attach(ref, std::make_shared<Node>(NODE_TEXT, u""));
  }

  void Element(xmlNodePtr n, Node& parent, bool preserve) {
    auto element = std::make_shared<Node>(NODE_ELEMENT, QualifiedName(n->ns ? n->ns->prefix : nullptr, n->name));
    element->line = xmlGetLineNo(n);
    // libxml2 has refused duplicate attributes already, so each one is simply appended.
    for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next)
      AttachAttribute(*element, ns->prefix ? u"xmlns:" + U16(ns->prefix) : std::u16string(u"xmlns"),
                      BoundedValue(n->doc, ns->href));
    for (xmlAttrPtr a = n->properties; a; a = a->next) {
      std::u16string name = QualifiedName(a->ns ? a->ns->prefix : nullptr, a->name);
      xmlNodePtr only = a->children;
      if (!only || (only->type == XML_TEXT_NODE && !only->next)) {
        AttachAttribute(*element, std::move(name), only ? U16(only->content) : std::u16string());
        continue;
      }
      Charge(ListLength(only));
      xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
      AttachAttribute(*element, std::move(name), U16(value));
      xmlFree(value);
    }
    if (auto space = element->FindAttribute(u"xml:space")) preserve = PreservesSpace(space->value, preserve);
    Node& ref = *element;
    Attach(parent, std::move(element));
    Children(n->children, ref, preserve);
  }

  std::size_t remaining_;
  bool expanding_ = false;  // inside an entity reference's expansion
  std::unordered_map<xmlEntityPtr, std::size_t> lengths_;
};

// The text of line `line` (1-based) of the UTF-8 bytes, and the offset where it starts.
std::u16string SourceLine(const unsigned char* bytes, std::size_t size, int line, std::size_t& start) {
  start = 0;
  for (int current = 1; current < line && start < size; ++start)
    if (bytes[start] == '\n') ++current;
  std::size_t end = start;
  while (end < size && bytes[end] != '\n' && bytes[end] != '\r') ++end;
  return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes) + start, std::min<std::size_t>(end - start, 1024)));
}

// Puts our loader in place, also after other code of the process replaced it.
void InstallLoader() {
  std::call_once(g_loaderOnce, [] { xmlInitParser(); });
  std::lock_guard<std::mutex> lock(g_loaderMutex);
  xmlExternalEntityLoader current = xmlGetExternalEntityLoader();
  if (current == &PolicyLoader) return;
  g_previousLoader = current;
  xmlSetExternalEntityLoader(&PolicyLoader);
}

bool ParseDocument(const unsigned char* bytes, std::size_t size, const LoadOptions& options, Node& document,
                   ParseErrorInfo& error) {
  InstallLoader();
  error = ParseErrorInfo();
  if (size > static_cast<std::size_t>(INT_MAX)) {
    error.code = XML_E_NOTWELLFORMED;
    error.reason = u"The document is too large.";
    return false;
  }
  LoadPolicy policy;
  std::string base;
  if (options.resolveExternals && !options.dtdFolder.empty()) {
    // A Windows path maps into the system root; a Linux path is taken as it is.
    std::string folder = options.dtdFolder[0] == u'/' ? Utf16ToUtf8(options.dtdFolder)
                                                        : MapPath(options.dtdFolder).string();
    if (char* real = realpath(folder.c_str(), nullptr)) {
      policy.folder = real;
      free(real);
      if (policy.folder == "/") policy.folder.clear();
      base = policy.folder + "/";
    }
  }
  ErrorCollector collector;
  std::unique_ptr<xmlDoc, DocDeleter> doc;
  bool valid = true;
  {
    ErrorScope errors(collector);
    PolicyScope scope(policy);
    std::unique_ptr<xmlParserCtxt, CtxtDeleter> ctxt(xmlNewParserCtxt());
    if (!ctxt) {
      error.code = E_OUTOFMEMORY;
      error.reason = u"Out of memory.";
      return false;
    }
    ctxt->sax->externalSubset = &PolicyExternalSubset;
    int flags = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES;
    if (options.validate) flags |= XML_PARSE_DTDLOAD | XML_PARSE_DTDVALID;
    doc.reset(xmlCtxtReadMemory(ctxt.get(), reinterpret_cast<const char*>(bytes), static_cast<int>(size),
                                base.empty() ? nullptr : base.c_str(), options.forceUtf8 ? "UTF-8" : nullptr, flags));
    valid = doc && ctxt->wellFormed && (!options.validate || ctxt->valid);
    // libxml2 lets a reference to an undeclared entity pass when the document type has an
    // external subset or parameter-entity references that might declare it. The tree keeps the
    // external identifier but not the parameter-entity references, so a document that relies on
    // those alone could not be read again once saved: it is refused as not well-formed.
    if (valid && collector.undeclaredEntity && !ctxt->hasExternalSubset) {
      valid = false;
      doc.reset();
      collector.first = collector.undeclaredEntity;
    }
  }
  if (!valid) {
    const std::optional<ErrorReport>& report = collector.first;
    bool validity = report && (report->domain == XML_FROM_VALID || report->domain == XML_FROM_DTD);
    error.code = report && report->code == XML_ERR_DOCUMENT_EMPTY     ? XML_E_MISSINGROOT
                 : (validity || (doc && options.validate)) ? XML_E_INVALID_AGAINST_DTD
                                                           : XML_E_NOTWELLFORMED;
    error.reason = report ? Utf8ToUtf16(report->message) : std::u16string(u"The document is not valid.");
    error.url = report ? Utf8ToUtf16(report->file) : std::u16string();
    error.line = report ? report->line : 0;
    error.linepos = report ? report->column : 0;
    std::size_t start = 0;
    if (error.line > 0) {
      error.srcText = SourceLine(bytes, size, error.line, start);
      error.filepos = static_cast<long>(start) + (error.linepos > 0 ? error.linepos - 1 : 0);
    }
    return false;
  }
  Node fresh(NODE_DOCUMENT, u"");
  if (auto declaration = Declaration(bytes, size))
    fresh.children.push_back(std::make_shared<Node>(NODE_PROCESSING_INSTRUCTION, u"xml", *declaration));
  try {
    TreeBuilder(ExpansionBound(size)).Children(doc->children, fresh, false);
  } catch (ExpansionRefused const&) {
    error.code = XML_E_NOTWELLFORMED;
    error.reason = u"The document's entity references expand past " + Utf8ToUtf16(std::to_string(ExpansionBound(size))) +
                   u" bytes, the most this document may grow by.";
    return false;
  }
  document.ClearChildren();
  for (auto& child : fresh.children) child->parent = &document;
  document.children.swap(fresh.children);
  return true;
}

constexpr XmlEntries kEntries{&ParseDocument, &EvaluateXPath};

}  // namespace
}  // namespace tlm::platform::xml

TLM_AREA_ENTRY const void* TlmPlatformXmlEntries() { return &tlm::platform::xml::kEntries; }

// PrintSchemaXmlDocument: construction (XPath settings, prefix learning, the private prefix),
// queries, values and deletions.
#include "PrintSchemaXmlDocument.h"

#include <cwctype>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Number.h"
#include "PrintTicketQueryBuilder.h"
#include "TicketDocComRef.h"
#include "TicketDocResult.h"

namespace {

// Wraps a shared DOM document holding a Print Schema ticket and answers XPath queries, reads
// values and deletes nodes in it. Construction has to come first: it finds the root element,
// learns from the root's declarations which prefix the document gives to each known namespace, and
// moves private names to a prefix of the "tlmk" family. The learned prefixes are kept with their
// trailing colon, and the later queries are built from them. Lookups pass through GetNode or
// GetNodes, and the QueryNodeValue overloads narrow one text result to int or float. Misuse and
// DOM failures are raised, while an absent node comes back as S_FALSE or kNotFound.
constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
// The colon belongs to the stored prefix, so a qualified name is made by plain concatenation; code
// that needs the bare prefix must cut the last character.
constexpr WCHAR kPrivatePrefix[] = u"tlmk:";
// Stands in when the root declares no private namespace, so that the private prefix is still a
// non-empty text.
constexpr WCHAR kUndeclaredPrivatePrefix[] = u"ns0000:";
// Used just for the first root query, before the document's own framework prefix is known.
constexpr WCHAR kRegisteredFrameworkPrefix[] = u"psf";
constexpr WCHAR kDeclarationStart[] = u"xmlns:";

// Takes the length from the BSTR itself, so embedded null characters survive; a null BSTR reads as
// an empty view.
std::u16string_view View(BSTR text) { return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view(); }
bool IsEmpty(BSTR text) { return !text || SysStringLen(text) == 0; }

// An owned copy of `text`; null for a null text. Out of memory raises E_OUTOFMEMORY.
BSTR Duplicate(std::u16string_view text, bool keepEmpty, const WCHAR* function) {
  // COM treats a null BSTR as an empty string, but this class tells the two apart, so keepEmpty
  // decides which one an empty text becomes.
  if (text.empty() && !keepEmpty) return nullptr;
  BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!copy) RaiseTicketDocResult(E_OUTOFMEMORY, function, __LINE__);
  return copy;
}
// Keeps null as null and empty as empty, which the comparison in operator= relies on.
BSTR Duplicate(BSTR text, const WCHAR* function) { return text ? Duplicate(View(text), true, function) : nullptr; }

// Replaces `*slot` by `value` (freeing what it held).
void Store(BSTR* slot, BSTR value) {
  // The new value must not be the BSTR already in the slot. Callers pass the result of Duplicate,
  // which is evaluated before this body runs, so an allocation that raises leaves the old text in
  // place.
  SysFreeString(*slot);
  *slot = value;
}

// The variant borrows the text without copying it. The caller's string must outlive the call that
// takes the variant, and VariantClear must not be run on the result, or the text would be freed
// twice.
VARIANT TextVariant(BSTR text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = text;
  return v;
}

// A variant's text, owned by the caller; null for a variant without one.
BSTR VariantTextOf(VARIANT& value) {
  // Numbers, nulls and other kinds count as having no text; clearing them here frees whatever they
  // hold.
  if (value.vt != VT_BSTR) {
    VariantClear(&value);
    return nullptr;
  }
  BSTR text = value.bstrVal;
  // Ownership moves to the caller, so the variant is marked empty and a later VariantClear cannot
  // free the text again.
  value.vt = VT_EMPTY;
  return text;
}

// The integer of a value text: an optional sign and the leading decimal digits.
int LeadingInteger(std::u16string_view text) {
  // No blanks are skipped and parsing stops at the first character that is no digit: "+12pt" gives
  // 12, while " 5", "-" and an empty text give 0.
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    if (value > 0x80000000LL) value = 0x80000000LL;  // stays within int once the sign is applied
  }
  if (negative) value = -value;
  // The cap in the loop is 2147483648, which fits an int just when negated. So "3000000000" ends
  // as 2147483647 and "-3000000000" as -2147483648.
  if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  return static_cast<int>(value);
}

}  // namespace

// Both macros need a local kFunction in scope. TLM_CHECK also yields the HRESULT, so callers can
// still tell S_OK from S_FALSE after the failure check.
#define TLM_CHECK(expression) CheckTicketDocResult((expression), kFunction, __LINE__)
#define TLM_RAISE(hr) RaiseTicketDocResult((hr), kFunction, __LINE__)

// Takes its own reference to the document. With a null document nothing is looked up, and later
// queries raise E_PENDING instead.
PrintSchemaXmlDocument::PrintSchemaXmlDocument(const WCHAR* rootName, IXMLDOMDocument2* document)
    : m_document(document) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::PrintSchemaXmlDocument";
  if (m_document) m_document->AddRef();
  try {
    if (rootName) m_rootName = Duplicate(std::u16string_view(rootName), true, kFunction);
    if (m_document) Construct();
  } catch (...) {
    // A destructor does not run for an object whose constructor throws, so the references and
    // texts gathered so far must be released here.
    ReleaseAll();
    throw;
  }
}

// The order matters: the query language and a framework prefix must be set before the root can be
// found, and the root must be found before any prefix can be read from its attributes.
void PrintSchemaXmlDocument::Construct() {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::PrintSchemaXmlDocument";
  CComBSTR language(u"SelectionLanguage"), namespaces(u"SelectionNamespaces");
  CComBSTR xpath(u"XPath");
  TLM_CHECK(m_document->setProperty(language, TextVariant(xpath)));
  // XPath resolves prefixes through this registration and not through the document's own
  // declarations, so the root is found whatever prefix the ticket uses.
  CComBSTR registration(u"xmlns:" + std::u16string(kRegisteredFrameworkPrefix) + u"='" +
                        PrintSchema::kFrameworkNamespaceUri + u"'");
  TLM_CHECK(m_document->setProperty(namespaces, TextVariant(registration)));

  // A root name of "PrintTicket" gives "//psf:PrintTicket", which matches by namespace even if the
  // document writes another prefix.
  CComBSTR rootQuery(u"//" + std::u16string(kRegisteredFrameworkPrefix) + u":" + std::u16string(View(m_rootName)));
  HRESULT hr = TLM_CHECK(m_document->selectSingleNode(rootQuery, &m_root));
  // A missing root raises S_FALSE, which is a success code; a handler that looks at it with FAILED
  // alone will not recognise it.
  if (hr != S_OK || !m_root) TLM_RAISE(S_FALSE);

  CComBSTR privateUri(GetPrivateKeywordsNamespaceUri());
  // The member is written just when a declaration is found, so the else branch starts from an
  // unset prefix.
  hr = GetPrefixFromURI(privateUri, &m_privatePrefix);
  if (hr == S_OK) {
    // An S_FALSE from the fix-up passes the check; failures alone stop construction.
    TLM_CHECK(FixPrivateNameSpacePrefix());
  } else {
    Store(&m_privatePrefix, Duplicate(std::u16string_view(kUndeclaredPrivatePrefix), true, kFunction));
  }
  struct Learned {
    const WCHAR* uri;
    BSTR* prefix;
  } learned[] = {
      {PrintSchema::kFrameworkNamespaceUri, &m_frameworkPrefix},
      {PrintSchema::kKeywordsNamespaceUri, &m_keywordsPrefix},
      {PrintSchema::kXmlSchemaInstanceNamespaceUri, &m_xmlSchemaInstancePrefix},
      {PrintSchema::kXmlSchemaNamespaceUri, &m_xmlSchemaPrefix},
  };
  // The result is ignored on purpose of the table: a namespace the root does not declare leaves
  // its prefix unset. The framework prefix is the exception, tested below.
  for (const auto& l : learned) {
    CComBSTR uri(l.uri);
    GetPrefixFromURI(uri, l.prefix);
  }

  const std::u16string_view fw = View(m_frameworkPrefix);
  const std::size_t colon = fw.find(u':');
  // A learned prefix ends in a colon, so the lack of one means that the root declares no framework
  // prefix, and no later query could be built.
  if (colon == std::u16string_view::npos) TLM_RAISE(E_FAIL);
  std::u16string own(fw);
  own.erase(colon, 1);
  // Replaces the temporary registration: a learned "ps:" is registered as "ps", so queries
  // starting with m_frameworkPrefix resolve. The other prefixes are not registered, so they may
  // appear in a query's compared name texts but not as element prefixes.
  CComBSTR ownRegistration(u"xmlns:" + own + u"='" + PrintSchema::kFrameworkNamespaceUri + u"'");
  TLM_CHECK(m_document->setProperty(namespaces, TextVariant(ownRegistration)));
}

// A shallow copy of the tree and a deep copy of the texts: both objects work on the same DOM
// document, so a deletion through one is seen through the other.
PrintSchemaXmlDocument::PrintSchemaXmlDocument(PrintSchemaXmlDocument const& other)
    : m_document(other.m_document), m_root(other.m_root) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::PrintSchemaXmlDocument";
  // The references are taken before anything can throw, so that ReleaseAll in the handler gives
  // back exactly what this object holds.
  if (m_document) m_document->AddRef();
  if (m_root) m_root->AddRef();
  try {
    m_rootName = Duplicate(other.m_rootName, kFunction);
    m_xmlSchemaPrefix = Duplicate(other.m_xmlSchemaPrefix, kFunction);
    m_xmlSchemaInstancePrefix = Duplicate(other.m_xmlSchemaInstancePrefix, kFunction);
    m_frameworkPrefix = Duplicate(other.m_frameworkPrefix, kFunction);
    m_keywordsPrefix = Duplicate(other.m_keywordsPrefix, kFunction);
    m_privatePrefix = Duplicate(other.m_privatePrefix, kFunction);
  } catch (...) {
    ReleaseAll();
    throw;
  }
}

// Shares the other's document and root as the copy constructor does. Every member is owned at each
// step, so a raise part-way leaves an object that can still be destroyed.
PrintSchemaXmlDocument& PrintSchemaXmlDocument::operator=(PrintSchemaXmlDocument const& other) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::operator=";
  if (this == &other) return *this;
  if (m_document != other.m_document) {
    // The new reference is taken before the old one is dropped, so the incoming object cannot
    // vanish in between if the old one was keeping it alive.
    if (other.m_document) other.m_document->AddRef();
    if (m_document) m_document->Release();
    m_document = other.m_document;
  }
  if (m_root != other.m_root) {
    if (other.m_root) other.m_root->AddRef();
    if (m_root) m_root->Release();
    m_root = other.m_root;
  }
  BSTR PrintSchemaXmlDocument::*strings[] = {&PrintSchemaXmlDocument::m_rootName,
                                             &PrintSchemaXmlDocument::m_xmlSchemaPrefix,
                                             &PrintSchemaXmlDocument::m_xmlSchemaInstancePrefix,
                                             &PrintSchemaXmlDocument::m_frameworkPrefix,
                                             &PrintSchemaXmlDocument::m_keywordsPrefix,
                                             &PrintSchemaXmlDocument::m_privatePrefix};
  for (auto member : strings) {
    // View turns null and empty into the same text, so nullness is compared separately; without
    // that an empty text would not replace a null one.
    const bool same = (this->*member == nullptr) == (other.*member == nullptr) &&
                      View(this->*member) == View(other.*member);
    if (!same) Store(&(this->*member), Duplicate(other.*member, kFunction));
  }
  return *this;
}

PrintSchemaXmlDocument::~PrintSchemaXmlDocument() { ReleaseAll(); }

// Serves the destructor and the failed constructors. Each pointer is set to null once released, so
// a second call does nothing.
void PrintSchemaXmlDocument::ReleaseAll() noexcept {
  if (m_root) m_root->Release();
  m_root = nullptr;
  for (BSTR* s : {&m_rootName, &m_xmlSchemaPrefix, &m_xmlSchemaInstancePrefix, &m_frameworkPrefix, &m_keywordsPrefix,
                  &m_privatePrefix})
    Store(s, nullptr);
  if (m_document) m_document->Release();
  m_document = nullptr;
}

HRESULT PrintSchemaXmlDocument::get_xml(BSTR* xml) const {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::get_xml";
  // Reports a missing document as a returned E_FAIL, where the query methods raise E_PENDING.
  if (!m_document) return E_FAIL;
  return TLM_CHECK(m_document->get_xml(xml));
}

// Like its neighbours, hands out a copy that includes the trailing colon; a prefix that was not
// learned comes back as an empty text.
CComBSTR PrintSchemaXmlDocument::GetFrameworkNsPrefix() const { return CComBSTR(View(m_frameworkPrefix)); }
CComBSTR PrintSchemaXmlDocument::GetKeywordsNsPrefix() const { return CComBSTR(View(m_keywordsPrefix)); }
// The user keywords namespace is answered with the private prefix, which after construction is
// "tlmk:", a numbered variant or the undeclared fallback.
CComBSTR PrintSchemaXmlDocument::GetUserKeywordsNsPrefix() const { return CComBSTR(View(m_privatePrefix)); }
CComBSTR PrintSchemaXmlDocument::GetXmlSchemaNsPrefix() const { return CComBSTR(View(m_xmlSchemaPrefix)); }

CComBSTR PrintSchemaXmlDocument::GetNsPrefix(PrintSchema::MsPrintTicketNamespacesEnum ns) const {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::GetNsPrefix";
  switch (ns) {
    case PrintSchema::PrintSchemaFrameworkNamespace: return GetFrameworkNsPrefix();
    case PrintSchema::PrintSchemaKeywordsNamespace: return GetKeywordsNsPrefix();
    case PrintSchema::PrintSchemaUserKeywordsNamespace: return GetUserKeywordsNsPrefix();
  }
  // Reached by a number cast to the enum that matches none of its values.
  TLM_RAISE(E_INVALIDARG);
}

// Looks for an attribute of the root whose value is the URI and cuts the prefix out of its name:
// xmlns:psk="uri" gives "psk:". Declarations on inner elements are not seen, and with two for one
// URI the first in attribute order wins. S_FALSE leaves the out text untouched.
HRESULT PrintSchemaXmlDocument::GetPrefixFromURI(BSTR uri, BSTR* prefix) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::GetPrefixFromURI";
  if (!prefix) TLM_RAISE(E_POINTER);
  if (IsEmpty(uri)) TLM_RAISE(E_INVALIDARG);
  if (!m_root) TLM_RAISE(E_PENDING);
  ComRef<IXMLDOMNamedNodeMap> attributes;
  TLM_CHECK(m_root->get_attributes(attributes.Out()));
  if (!attributes) return S_FALSE;
  // nextNode moves a cursor kept in the map, so it is put back to the start before the scan.
  TLM_CHECK(attributes->reset());
  for (;;) {
    ComRef<IXMLDOMNode> attribute;
    if (TLM_CHECK(attributes->nextNode(attribute.Out())) != S_OK || !attribute) return S_FALSE;
    VARIANT value;
    TLM_CHECK(attribute->get_nodeValue(&value));
    CComBSTR text;
    // Attaching hands the text to the CComBSTR, which frees it on every pass, including the ones
    // that continue.
    text.Attach(VariantTextOf(value));
    if (text.View() != View(uri)) continue;
    CComBSTR name;
    TLM_CHECK(attribute->get_nodeName(&name));
    const std::u16string_view start(kDeclarationStart);
    // An attribute that carries the URI without being a prefixed declaration raises. That includes
    // a default declaration, plain "xmlns", because it offers no prefix to build names from.
    if (name.View().substr(0, start.size()) != start) TLM_RAISE(E_FAIL);
    std::u16string found(name.View().substr(start.size()));
    found += u":";
    // Frees what the caller's variable held, so that must be null or a valid BSTR.
    Store(prefix, Duplicate(found, true, kFunction));
    return S_OK;
  }
}

// Moves the document from its own private prefix to the chosen one. With xmlns:ns1 bound to the
// private URI, the root gains xmlns:tlmk and a name attribute "ns1:Foo" becomes "tlmk:Foo".
HRESULT PrintSchemaXmlDocument::FixPrivateNameSpacePrefix() {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::FixPrivateNameSpacePrefix";
  const std::u16string oldPrefix(View(m_privatePrefix));
  if (oldPrefix == kPrivatePrefix) return S_OK;
  // The empty test also protects the size() - 1 below, which would wrap around for an empty
  // prefix.
  if (!m_root || oldPrefix.empty()) TLM_RAISE(E_PENDING);

  // The new declaration joins the old one, which stays: QName values and other attributes that
  // use the old prefix keep their meaning, and a failure part-way leaves both prefixes bound.
  const std::u16string oldLocal = oldPrefix.substr(0, oldPrefix.size() - 1);
  ComRef<IXMLDOMNamedNodeMap> attributes;
  TLM_CHECK(m_root->get_attributes(attributes.Out()));
  ComRef<IXMLDOMNode> declaration;
  CComBSTR oldName(kDeclarationStart + oldLocal);
  // With no such declaration on the root there is nothing to rename, so just the stored prefix
  // changes and S_FALSE says so.
  if (TLM_CHECK(attributes->getNamedItem(oldName, declaration.Out())) != S_OK || !declaration) {
    Store(&m_privatePrefix, Duplicate(std::u16string_view(kPrivatePrefix), true, kFunction));
    return S_FALSE;
  }
  VARIANT value;
  TLM_CHECK(declaration->get_nodeValue(&value));
  CComBSTR uri;
  uri.Attach(VariantTextOf(value));
  const std::u16string privateUri(uri.View());
  const std::u16string chosen = FreePrivatePrefix(privateUri);
  // Happens when "tlmk" is bound elsewhere and the ticket already uses "tlmk1": the search arrives
  // at the same prefix again and the tree is left alone.
  if (chosen + u":" == oldPrefix) {
    Store(&m_privatePrefix, Duplicate(std::u16string_view(oldPrefix), true, kFunction));
    return S_OK;
  }

  ComRef<IXMLDOMElement> rootElement;
  // Attributes are set through the element interface, while the root is held as a plain node.
  TLM_CHECK(m_root->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(rootElement.Out())));
  // A ticket written after an earlier fix-up declares the prefix already and keeps its bytes;
  // else the declaration joins the others ahead of the root's other attributes, where a parse of
  // the written ticket puts it, so that the ticket reads back as it was written.
  const std::u16string newDeclaration = kDeclarationStart + chosen;
  if (DeclaredUri(m_root, newDeclaration) != std::optional<std::u16string>(privateUri)) {
    TLM_CHECK(AppendXMLAttribute(rootElement.Get(), newDeclaration.c_str(), u"", privateUri.c_str()));
    MoveAttributesAfterDeclarations(rootElement.Get());
  }
  // The declaration is in place before names start to use it, and the stored prefix changes last,
  // so it does not run ahead of the tree.
  RenamePrivateNames(oldLocal, chosen, privateUri);
  Store(&m_privatePrefix, Duplicate(std::u16string_view(chosen + u":"), true, kFunction));
  return S_OK;
}

// The URI an element's declaration of that name ("xmlns:p") gives; nothing without one.
std::optional<std::u16string> PrintSchemaXmlDocument::DeclaredUri(IXMLDOMNode* element,
                                                                 std::u16string const& declaration) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::DeclaredUri";
  ComRef<IXMLDOMNamedNodeMap> attributes;
  // Having no value and having an empty one are different answers: an element may declare a prefix
  // with an empty text.
  if (TLM_CHECK(element->get_attributes(attributes.Out())) != S_OK || !attributes) return std::nullopt;
  ComRef<IXMLDOMNode> found;
  CComBSTR name(declaration);
  if (TLM_CHECK(attributes->getNamedItem(name, found.Out())) != S_OK || !found) return std::nullopt;
  VARIANT value;
  TLM_CHECK(found->get_nodeValue(&value));
  CComBSTR text;
  text.Attach(VariantTextOf(value));
  return std::u16string(text.View());
}

// Every element from the root down, in document order, without recursion (a tree may be deeper
// than any stack).
template <class Visit>
void PrintSchemaXmlDocument::ForEachElement(Visit visit) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::ForEachElement";
  // The vector is a stack of nodes still to visit. It starts with the root, which gets an extra
  // reference because the ComRef will release it.
  std::vector<ComRef<IXMLDOMNode>> pending(1);
  m_root->AddRef();
  *pending.back().Out() = m_root;
  while (!pending.empty()) {
    ComRef<IXMLDOMNode> node = std::move(pending.back());
    pending.pop_back();
    DOMNodeType type = NODE_INVALID;
    TLM_CHECK(node->get_nodeType(&type));
    // Texts, comments and other nodes are dropped without a visit.
    if (type != NODE_ELEMENT) continue;
    // The visitor runs before the children are read, so the walk sees the child list as the
    // visitor leaves it.
    visit(node.Get());
    std::vector<ComRef<IXMLDOMNode>> children;
    ComRef<IXMLDOMNode> child;
    TLM_CHECK(node->get_firstChild(child.Out()));
    while (child) {
      ComRef<IXMLDOMNode> next;
      TLM_CHECK(child->get_nextSibling(next.Out()));
      // The next sibling is fetched first, because moving the child into the vector empties the
      // variable.
      children.push_back(std::move(child));
      child = std::move(next);
    }
    // Pushed in reverse so that the first child is popped next. For children a and b, b goes in
    // before a, and all of a's subtree is visited before b.
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(std::move(*it));
  }
}

// The private prefix to use: "tlmk" unless a declaration anywhere in the document binds it to
// another namespace, else the first of "tlmk1", "tlmk2", ... that none binds so.
std::u16string PrintSchemaXmlDocument::FreePrivatePrefix(std::u16string const& privateUri) {
  // The whole tree is searched and not just the root, since an inner element that binds the prefix
  // to another namespace would change the meaning of names renamed below it.
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::FreePrivatePrefix";
  std::set<std::u16string> taken;
  ForEachElement([&](IXMLDOMNode* element) {
    ComRef<IXMLDOMNamedNodeMap> attributes;
    // Returning from the lambda moves on to the next element; it does not end the walk.
    if (TLM_CHECK(element->get_attributes(attributes.Out())) != S_OK || !attributes) return;
    long count = 0;
    TLM_CHECK(attributes->get_length(&count));
    for (long i = 0; i < count; ++i) {
      ComRef<IXMLDOMNode> attribute;
      TLM_CHECK(attributes->get_item(i, attribute.Out()));
      CComBSTR name;
      TLM_CHECK(attribute->get_nodeName(&name));
      const std::u16string_view start(kDeclarationStart);
      if (name.View().substr(0, start.size()) != start) continue;
      VARIANT value;
      TLM_CHECK(attribute->get_nodeValue(&value));
      CComBSTR text;
      text.Attach(VariantTextOf(value));
      // A prefix already bound to the private URI is not taken, so a ticket that was fixed up
      // before gets the same prefix again.
      if (text.View() != privateUri) taken.insert(std::u16string(name.View().substr(start.size())));
    }
  });
  // Four characters are the prefix without its colon, the form in which the set holds its entries.
  const std::u16string base(std::u16string_view(kPrivatePrefix).substr(0, 4));
  if (!taken.count(base)) return base;
  // The set is finite, so some number is free and the loop ends.
  for (std::size_t n = 1;; ++n) {
    std::u16string candidate = base;
    for (char c : std::to_string(n)) candidate.push_back(static_cast<char16_t>(c));
    if (!taken.count(candidate)) return candidate;
  }
}

// Gives every name attribute whose prefix `oldLocal` stands, where it stands, for the private
// namespace the prefix `chosen` instead; a name where an inner declaration binds `oldLocal`
// to another namespace keeps its meaning and its text.
void PrintSchemaXmlDocument::RenamePrivateNames(std::u16string const& oldLocal, std::u16string const& chosen,
                                                std::u16string const& privateUri) {
  // Works on the text of the "name" attributes, which the DOM does not treat as qualified names;
  // element names and other attributes stay as they are.
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::RenamePrivateNames";
  const std::u16string oldPrefix = oldLocal + u":", declaration = kDeclarationStart + oldLocal;
  CComBSTR nameAttribute(u"name");
  ForEachElement([&](IXMLDOMNode* node) {
    ComRef<IXMLDOMElement> element;
    TLM_CHECK(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element.Out())));
    VARIANT nameValue;
    TLM_CHECK(element->getAttribute(nameAttribute, &nameValue));
    CComBSTR text;
    text.Attach(VariantTextOf(nameValue));
    // An element without a name attribute gives an empty text and leaves here, as the prefix
    // searched for has at least its colon. Comparing with the colon keeps "ns1" from matching
    // "ns10:Foo".
    if (text.View().substr(0, oldPrefix.size()) != oldPrefix) return;
    // The nearest declaration of the prefix, from the element up, says what it means here.
    std::optional<std::u16string> bound;
    ComRef<IXMLDOMNode> scope;
    node->AddRef();
    *scope.Out() = node;
    while (scope && !bound) {
      DOMNodeType type = NODE_INVALID;
      TLM_CHECK(scope->get_nodeType(&type));
      // The climb stops at the document node above the root, which has no declarations.
      if (type != NODE_ELEMENT) break;
      bound = DeclaredUri(scope.Get(), declaration);
      ComRef<IXMLDOMNode> parent;
      TLM_CHECK(scope->get_parentNode(parent.Out()));
      scope = std::move(parent);
    }
    // Leaves the name alone both when a nearer declaration gives another namespace and when none
    // is found at all.
    if (bound != std::optional<std::u16string>(privateUri)) return;
    CComBSTR renamed(chosen + u":" + std::u16string(text.View().substr(oldPrefix.size())));
    TLM_CHECK(element->setAttribute(nameAttribute, TextVariant(renamed)));
  });
}

// Moves the element's attributes that are no namespace declarations behind the declarations,
// each keeping its node and its order, when one of them stands before a declaration.
void PrintSchemaXmlDocument::MoveAttributesAfterDeclarations(IXMLDOMElement* element) {
  // For the order xmlns:a, version, xmlns:tlmk, the attribute version is taken out and set again,
  // which gives xmlns:a, xmlns:tlmk, version.
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::MoveAttributesAfterDeclarations";
  ComRef<IXMLDOMNamedNodeMap> attributes;
  TLM_CHECK(element->get_attributes(attributes.Out()));
  long count = 0;
  TLM_CHECK(attributes->get_length(&count));
  // Names are collected first and moved later, because removing an attribute during the indexed
  // loop would shift the ones after it.
  std::vector<CComBSTR> others;
  bool misplaced = false;
  for (long i = 0; i < count; ++i) {
    ComRef<IXMLDOMNode> attribute;
    TLM_CHECK(attributes->get_item(i, attribute.Out()));
    CComBSTR name;
    TLM_CHECK(attribute->get_nodeName(&name));
    const std::u16string_view text = name.View();
    if (text == u"xmlns" || text.substr(0, 6) == kDeclarationStart) {
      // A declaration met after some other attribute proves the order wrong; without such a case
      // the element is not touched.
      misplaced = misplaced || !others.empty();
    } else {
      others.push_back(name);
    }
  }
  if (!misplaced) return;
  for (auto const& name : others) {
    ComRef<IXMLDOMNode> removed;
    if (TLM_CHECK(attributes->removeNamedItem(name, removed.Out())) != S_OK || !removed) continue;
    ComRef<IXMLDOMAttribute> attribute;
    TLM_CHECK(removed->QueryInterface(IID_IXMLDOMAttribute, reinterpret_cast<void**>(attribute.Out())));
    // The removed node itself is put back instead of a new one, so references to it stay good.
    // Nothing is replaced, hence the null out argument.
    TLM_CHECK(element->setAttributeNode(attribute.Get(), nullptr));
  }
}

// The query must use the document's own framework prefix, as registered at the end of
// construction. The out pointer is overwritten without a release, so callers pass an empty one.
HRESULT PrintSchemaXmlDocument::GetNode(BSTR xpath, IXMLDOMNode** node) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::GetNode";
  if (!node) TLM_RAISE(E_POINTER);
  if (!m_document) TLM_RAISE(E_PENDING);
  *node = nullptr;
  if (IsEmpty(xpath)) TLM_RAISE(E_INVALIDARG);
  HRESULT hr = TLM_CHECK(m_document->selectSingleNode(xpath, node));
  // The pointer decides and not just the code: a success without a node is turned into S_FALSE, so
  // S_OK guarantees a node that the caller must release.
  return *node ? S_OK : (hr == S_OK ? S_FALSE : hr);
}

HRESULT PrintSchemaXmlDocument::GetNodes(BSTR localName, IXMLDOMNodeList** nodes) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::GetNodes";
  if (!nodes) TLM_RAISE(E_POINTER);
  if (IsEmpty(localName)) TLM_RAISE(E_FAIL);
  if (!m_document) TLM_RAISE(E_PENDING);
  // A prefix "psf:" and the name "Feature" give "//psf:Feature", which finds matches at any depth.
  CComBSTR query(u"//" + std::u16string(View(m_frameworkPrefix)) + std::u16string(View(localName)));
  return TLM_CHECK(m_document->selectNodes(query, nodes));
}

HRESULT PrintSchemaXmlDocument::GetAttributeValue(IXMLDOMNode* node, BSTR attributeName, BSTR* value) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::GetAttributeValue";
  if (!node || !value) TLM_RAISE(E_POINTER);
  if (IsEmpty(attributeName)) TLM_RAISE(E_INVALIDARG);
  ComRef<IXMLDOMNamedNodeMap> attributes;
  TLM_CHECK(node->get_attributes(attributes.Out()));
  // Nodes such as texts have no attribute map; they are answered like elements that lack the
  // attribute.
  if (!attributes) return S_FALSE;
  ComRef<IXMLDOMNode> attribute;
  if (TLM_CHECK(attributes->getNamedItem(attributeName, attribute.Out())) != S_OK || !attribute) return S_FALSE;
  // The out text is not freed first: callers pass an empty one.
  return TLM_CHECK(attribute->get_text(value));
}

// Reads a value in one of two forms: a Value child directly, or a ParameterRef child whose name
// leads to the ParameterInit of the same name elsewhere in the document. S_FALSE means that
// neither path led to a value.
HRESULT PrintSchemaXmlDocument::GetNodeValueOf(IXMLDOMNode* node, BSTR* value) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::GetNodeValue";
  const std::u16string fw(View(m_frameworkPrefix));
  CComBSTR text;
  ComRef<IXMLDOMNode> child;
  CComBSTR valueQuery(fw + u"Value");
  if (TLM_CHECK(node->selectSingleNode(valueQuery, child.Out())) == S_OK && child) {
    VARIANT typed;
    TLM_CHECK(child->get_nodeTypedValue(&typed));
    text.Attach(VariantTextOf(typed));
  } else {
    CComBSTR referenceQuery(fw + u"ParameterRef");
    if (TLM_CHECK(node->selectSingleNode(referenceQuery, child.Out())) != S_OK || !child) return S_FALSE;
    CComBSTR nameAttribute(u"name"), referenced;
    if (GetAttributeValue(child.Get(), nameAttribute, &referenced) != S_OK) return S_FALSE;
    ComRef<IXMLDOMNodeList> initialisers;
    CComBSTR initName(u"ParameterInit");
    // The initialisers are searched in the whole document, since they need not stand near the node
    // that refers to them.
    GetNodes(initName, initialisers.Out());
    bool found = false;
    for (;;) {
      ComRef<IXMLDOMNode> init;
      if (TLM_CHECK(initialisers->nextNode(init.Out())) != S_OK || !init) break;
      CComBSTR initialiserName;
      if (GetAttributeValue(init.Get(), nameAttribute, &initialiserName) != S_OK) continue;
      // Names are compared as text, prefix included, so a reference and its initialiser must write
      // the same prefix.
      if (initialiserName.View() != referenced.View()) continue;
      VARIANT typed;
      // The element's typed value is the text of its content, so the Value inside the initialiser
      // is read without a further query.
      TLM_CHECK(init->get_nodeTypedValue(&typed));
      text.Attach(VariantTextOf(typed));
      found = true;
      break;
    }
    if (!found) return S_FALSE;
  }
  // An empty value still returns S_OK but leaves the out text as it was. Callers therefore pass a
  // null one, and must accept S_OK with a null text.
  if (text.Length() > 0) *value = Duplicate(text.View(), true, kFunction);
  return S_OK;
}

HRESULT PrintSchemaXmlDocument::GetNodeValue(BSTR xpath, BSTR* value) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::GetNodeValue";
  if (!value) TLM_RAISE(E_POINTER);
  // Frees the earlier text, so the variable must hold null or a valid BSTR on entry.
  Store(value, nullptr);
  if (IsEmpty(xpath)) TLM_RAISE(E_INVALIDARG);
  ComRef<IXMLDOMNode> node;
  if (GetNode(xpath, node.Out()) != S_OK) return S_FALSE;
  return GetNodeValueOf(node.Get(), value);
}

HRESULT PrintSchemaXmlDocument::QueryNode(BSTR xpath) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::QueryNode";
  if (IsEmpty(xpath)) TLM_RAISE(E_INVALIDARG);
  ComRef<IXMLDOMNode> node;
  // Turns S_FALSE into a failure code, so callers of the Query methods can test with FAILED.
  return GetNode(xpath, node.Out()) == S_OK ? S_OK : kNotFound;
}

// The out text is set to null without being freed, unlike in GetNodeValue, so a caller must not
// pass one that still owns a text.
HRESULT PrintSchemaXmlDocument::QueryNodeValue(BSTR xpath, BSTR* value) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::QueryNodeValue";
  if (!value) TLM_RAISE(E_POINTER);
  *value = nullptr;
  if (IsEmpty(xpath)) TLM_RAISE(E_INVALIDARG);
  return GetNodeValue(xpath, value) == S_OK ? S_OK : kNotFound;
}

HRESULT PrintSchemaXmlDocument::QueryNodeValue(BSTR xpath, int* value) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::QueryNodeValue";
  if (!value) TLM_RAISE(E_POINTER);
  if (IsEmpty(xpath)) TLM_RAISE(E_INVALIDARG);
  CComBSTR text;
  HRESULT hr = QueryNodeValue(xpath, &text);
  // The number is written just on success, so a caller can preset a default. A value that is
  // present but empty gives 0.
  if (hr == S_OK) *value = LeadingInteger(text.View());
  return hr;
}

HRESULT PrintSchemaXmlDocument::QueryNodeValue(BSTR xpath, float* value) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::QueryNodeValue";
  if (!value) TLM_RAISE(E_POINTER);
  if (IsEmpty(xpath)) TLM_RAISE(E_INVALIDARG);
  CComBSTR text;
  HRESULT hr = QueryNodeValue(xpath, &text);
  if (hr == S_OK)
    *value = text.Length() == 0 ? 0.0f
                                : static_cast<float>(Number(CXString(text.m_str, static_cast<int>(text.Length())))
                                                         .GetDoubleValue());
  return hr;
}

HRESULT PrintSchemaXmlDocument::FeatureQuery(BSTR prefix, BSTR name, BSTR* query) const {
  // The builder receives the framework prefix with its colon, the same one that the XPath
  // registration knows.
  PrintTicketQueryBuilder builder(m_frameworkPrefix);
  builder.AddFeature(prefix, name);
  builder.GetQuery(query);
  return S_OK;
}

// An absent feature is an ordinary answer here, S_FALSE; GetFeatureNode is the form for features
// that must be there.
HRESULT PrintSchemaXmlDocument::GetFeatureNodeIfExists(BSTR prefix, BSTR name, IXMLDOMNode** node) {
  CComBSTR query;
  FeatureQuery(prefix, name, &query);
  return GetNode(query, node);
}

HRESULT PrintSchemaXmlDocument::GetFeatureNode(BSTR prefix, BSTR name, IXMLDOMNode** node) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::GetFeatureNode";
  // Raises where the softer form returns S_FALSE, so a normal return means that the node was
  // delivered.
  if (GetFeatureNodeIfExists(prefix, name, node) != S_OK) TLM_RAISE(E_FAIL);
  return S_OK;
}

HRESULT PrintSchemaXmlDocument::DeleteNode(IXMLDOMNode* node) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::DeleteNode";
  if (!node) TLM_RAISE(E_POINTER);
  ComRef<IXMLDOMNode> parent;
  TLM_CHECK(node->get_parentNode(parent.Out()));
  // A node without a parent, such as one already detached, has nothing to be removed from.
  if (!parent) return S_FALSE;
  ComRef<IXMLDOMNode> removed;
  // Removal detaches the node without destroying it; the caller's own reference stays usable.
  TLM_CHECK(parent->removeChild(node, removed.Out()));
  if (!removed) TLM_RAISE(E_FAIL);
  return S_OK;
}

HRESULT PrintSchemaXmlDocument::DeleteFeatureNodeIfExists(BSTR prefix, BSTR name) {
  ComRef<IXMLDOMNode> feature;
  if (GetFeatureNodeIfExists(prefix, name, feature.Out()) != S_OK) return S_FALSE;
  return DeleteNode(feature.Get());
}

// Takes out at most one node per call, the first match, so the later ones stay: two matches leave
// one and three leave two.
HRESULT PrintSchemaXmlDocument::DeleteFeatureNodeIfADuplicateExists(BSTR prefix, BSTR name) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::DeleteFeatureNodeIfADuplicateExists";
  if (!m_document) TLM_RAISE(E_PENDING);
  CComBSTR query;
  FeatureQuery(prefix, name, &query);
  ComRef<IXMLDOMNodeList> matches;
  TLM_CHECK(m_document->selectNodes(query, matches.Out()));
  long count = 0;
  TLM_CHECK(matches->get_length(&count));
  if (count < 2) return S_OK;
  ComRef<IXMLDOMNode> first;
  TLM_CHECK(matches->get_item(0, first.Out()));
  return DeleteNode(first.Get());
}

HRESULT PrintSchemaXmlDocument::DeletePropertyNodesIfExist(BSTR prefix, BSTR name) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::DeletePropertyNodesIfExist";
  if (IsEmpty(name)) TLM_RAISE(E_FAIL);
  if (!m_document) TLM_RAISE(E_PENDING);
  PrintTicketQueryBuilder builder(m_frameworkPrefix);
  builder.AddProperty(prefix, name);
  CComBSTR query;
  builder.GetQuery(&query);
  // With no query to run there is nothing to delete, which counts as success.
  if (query.Length() == 0) return S_OK;
  ComRef<IXMLDOMNodeList> matches;
  TLM_CHECK(m_document->selectNodes(query, matches.Out()));
  long count = 0;
  TLM_CHECK(matches->get_length(&count));
  // The count is taken once and the index runs on while nodes leave the tree, so this relies on
  // the selected list keeping its entries. A match inside one already deleted still has its parent
  // and is removed from there.
  for (long i = 0; i < count; ++i) {
    ComRef<IXMLDOMNode> match;
    TLM_CHECK(matches->get_item(i, match.Out()));
    DeleteNode(match.Get());
  }
  return S_OK;
}

HRESULT PrintSchemaXmlDocument::DeletePrivateFeatures(BSTR uri) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::DeletePrivateFeatures";
  if (IsEmpty(uri)) TLM_RAISE(E_INVALIDARG);
  CComBSTR prefix;
  // The prefix is read from the root again for the given URI; a namespace the root does not
  // declare can have no features to delete.
  if (GetPrefixFromURI(uri, &prefix) != S_OK) return S_FALSE;
  CComBSTR featureName(u"Feature"), nameAttribute(u"name");
  ComRef<IXMLDOMNodeList> features;
  GetNodes(featureName, features.Out());
  for (;;) {
    ComRef<IXMLDOMNode> feature;
    if (TLM_CHECK(features->nextNode(feature.Out())) != S_OK || !feature) break;
    CComBSTR name;
    if (GetAttributeValue(feature.Get(), nameAttribute, &name) != S_OK) continue;
    // The prefix includes its colon, so "tlmk:" matches "tlmk:Foo" but not "tlmk1:Foo".
    if (name.View().substr(0, prefix.Length()) == prefix.View()) DeleteNode(feature.Get());
  }
  return S_FALSE;
}

// Ignores both names and writes nothing, so calls to it have no effect on disk or tree.
HRESULT PrintSchemaXmlDocument::DebugDumpXmlToFileInTempDirectory(CXString const&, CXString const&) { return S_OK; }

// The element is created by the document but not placed in the tree; the caller has to append it.
HRESULT PrintSchemaXmlDocument::CreateXMLElement(const WCHAR* qualifiedName, const WCHAR* namespaceUri,
                                                 IXMLDOMElement** element) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::CreateXMLElement";
  if (!qualifiedName || !namespaceUri) TLM_RAISE(E_INVALIDARG);
  if (!m_document) TLM_RAISE(E_PENDING);
  VARIANT type;
  VariantInit(&type);
  type.vt = VT_I4;
  type.lVal = NODE_ELEMENT;
  CComBSTR name(qualifiedName), uri(namespaceUri);
  ComRef<IXMLDOMNode> node;
  TLM_CHECK(m_document->createNode(type, name, uri, node.Out()));
  // Without an out pointer the new element is released again on return.
  if (!element) return S_OK;
  return TLM_CHECK(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element)));
}

HRESULT PrintSchemaXmlDocument::AppendXMLAttribute(IXMLDOMElement* element, const WCHAR* qualifiedName,
                                                   const WCHAR* namespaceUri, const WCHAR* value) {
  constexpr const WCHAR* kFunction = u"PrintSchemaXmlDocument::AppendXMLAttribute";
  if (!element || !qualifiedName || !value) TLM_RAISE(E_INVALIDARG);
  if (!m_document) TLM_RAISE(E_PENDING);
  VARIANT type;
  VariantInit(&type);
  type.vt = VT_I4;
  type.lVal = NODE_ATTRIBUTE;
  // A null namespace is accepted and means none, while CreateXMLElement demands one.
  CComBSTR name(qualifiedName), uri(namespaceUri ? namespaceUri : u"");
  ComRef<IXMLDOMNode> node;
  TLM_CHECK(m_document->createNode(type, name, uri, node.Out()));
  ComRef<IXMLDOMAttribute> attribute;
  TLM_CHECK(node->QueryInterface(IID_IXMLDOMAttribute, reinterpret_cast<void**>(attribute.Out())));
  BSTR copy = SysAllocString(value);
  if (!copy) TLM_RAISE(E_OUTOFMEMORY);
  CComBSTR owned;
  owned.Attach(copy);
  // The value is set before the attribute joins the element, so a failure here leaves the element
  // unchanged.
  TLM_CHECK(attribute->put_value(TextVariant(owned)));
  ComRef<IXMLDOMAttribute> replaced;
  // An attribute of the same name is replaced and not doubled; the old node is released on return.
  TLM_CHECK(element->setAttributeNode(attribute.Get(), replaced.Out()));
  return S_OK;
}

// PrintTicketQueryBuilder: the location steps of the Print Schema queries.
#include "PrintTicketQueryBuilder.h"

#include <string>

#include "TicketDocResult.h"

namespace {

// Builds an XPath query by appending location steps to a BSTR, so the order of calls is the order
// of the steps. The named Add methods share AddNamedStep, which composes the framework prefix, an
// element name and a quoted @name test; AddValue and AddOption write their own steps. All of them
// end in Append, which swaps the query for a longer copy. The prefix is placed directly before
// element names and must bring its own colon: "psf:" gives "psf:Feature". Failures are raised, not
// returned, and empty strings are held as null.
std::u16string_view View(BSTR text) { return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view(); }

// A copy, null for an empty string; E_OUTOFMEMORY raised as `function`'s result.
BSTR Duplicate(std::u16string_view text, const char16_t* function) {
  if (text.empty()) return nullptr;
  BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!copy) RaiseTicketDocResult(E_OUTOFMEMORY, function, __LINE__);
  return copy;
}

}  // namespace

// XPath 1.0 literals have no escape character, so the quotes are chosen by content: abc becomes
// "abc", and a"b becomes 'a"b'. Text with both kinds is split: a"b'c becomes concat("a", '"',
// "b'c").
std::u16string XPathStringLiteral(std::u16string_view text) {
  const bool hasDouble = text.find(u'"') != std::u16string_view::npos;
  const bool hasSingle = text.find(u'\'') != std::u16string_view::npos;
  if (!hasDouble) return u"\"" + std::u16string(text) + u"\"";
  if (!hasSingle) return u"'" + std::u16string(text) + u"'";
  // Both kinds: the runs without a double quote in double quotes, each double quote in single ones.
  std::u16string literal = u"concat(";
  bool first = true;
  auto add = [&](std::u16string const& piece) {
    if (!first) literal += u", ";
    literal += piece;
    first = false;
  };
  std::size_t start = 0;
  // concat needs at least two arguments. Both kinds of quote are present here, so there is at
  // least one double quote and one run holding a single quote.
  while (start < text.size()) {
    std::size_t quote = text.find(u'"', start);
    if (quote == std::u16string_view::npos) quote = text.size();
    if (quote > start) add(u"\"" + std::u16string(text.substr(start, quote - start)) + u"\"");
    if (quote < text.size()) add(u"'\"'");
    start = quote + 1;
  }
  return literal + u")";
}

PrintTicketQueryBuilder::PrintTicketQueryBuilder(BSTR frameworkPrefix)
    : m_frameworkPrefix(Duplicate(View(frameworkPrefix), u"PrintTicketQueryBuilder::PrintTicketQueryBuilder")) {}

PrintTicketQueryBuilder::PrintTicketQueryBuilder(BSTR frameworkPrefix, BSTR initialQuery)
    : PrintTicketQueryBuilder(frameworkPrefix) {
  // The delegated constructor has already completed, so if this copy raises, the destructor still
  // runs and frees the prefix.
  m_query = Duplicate(View(initialQuery), u"PrintTicketQueryBuilder::PrintTicketQueryBuilder");
}

PrintTicketQueryBuilder::PrintTicketQueryBuilder(PrintTicketQueryBuilder const& other)
    : PrintTicketQueryBuilder(other.m_frameworkPrefix, other.m_query) {}

PrintTicketQueryBuilder& PrintTicketQueryBuilder::operator=(PrintTicketQueryBuilder const& other) {
  constexpr const char16_t* kFunction = u"PrintTicketQueryBuilder::operator=";
  // Each builder owns its copies, so equal pointers mean self-assignment or two null strings. The
  // new copy is made before the old string is freed, so a failed allocation leaves that member
  // intact.
  if (m_query != other.m_query) {
    BSTR copy = Duplicate(View(other.m_query), kFunction);
    SysFreeString(m_query);
    m_query = copy;
  }
  if (m_frameworkPrefix != other.m_frameworkPrefix) {
    BSTR copy = Duplicate(View(other.m_frameworkPrefix), kFunction);
    SysFreeString(m_frameworkPrefix);
    m_frameworkPrefix = copy;
  }
  return *this;
}

PrintTicketQueryBuilder::~PrintTicketQueryBuilder() {
  SysFreeString(m_query);
  SysFreeString(m_frameworkPrefix);
}

void PrintTicketQueryBuilder::Clear() {
  SysFreeString(m_query);
  m_query = nullptr;
}

// `*query` must be null or a valid BSTR on entry, because it is freed. The caller owns the copy it
// receives, which is null for an empty query.
void PrintTicketQueryBuilder::GetQuery(BSTR* query) const {
  constexpr const char16_t* kFunction = u"PrintTicketQueryBuilder::GetQuery";
  if (!query) RaiseTicketDocResult(E_POINTER, kFunction, __LINE__);
  BSTR copy = Duplicate(View(m_query), kFunction);
  SysFreeString(*query);
  *query = copy;
}

// The old query is freed only after the longer one exists, so running out of memory leaves the
// query as it was.
void PrintTicketQueryBuilder::Append(std::u16string_view text, const char16_t* function) {
  std::u16string joined(View(m_query));
  joined += text;
  BSTR longer = SysAllocStringLen(joined.data(), static_cast<UINT>(joined.size()));
  if (!longer) RaiseTicketDocResult(E_OUTOFMEMORY, function, __LINE__);
  SysFreeString(m_query);
  m_query = longer;
}

// With the prefix "psf:", AddFeature for "psk:" and "A" appends //psf:Feature[@name = "psk:A"].
// AddChildPropertyValue for the same name appends /psf:Property[@name = "psk:A"]/psf:Value.
void PrintTicketQueryBuilder::AddNamedStep(const char16_t* function, const char16_t* element, bool child,
                                           bool optional, BSTR prefix, BSTR name, bool thenValue) {
  const std::u16string_view fw = View(m_frameworkPrefix);
  if (fw.empty()) {
    // Without a framework prefix the property steps are left out silently and the query stays
    // unchanged, while the other steps raise E_FAIL.
    if (optional) return;
    RaiseTicketDocResult(E_FAIL, function, __LINE__);
  }
  std::u16string qualified(View(prefix));
  qualified += View(name);
  std::u16string step = child ? u"/" : u"//";
  step += fw;
  step += element;
  step += u"[@name = ";
  step += XPathStringLiteral(qualified);
  step += u"]";
  if (thenValue) {
    step += u"/";
    step += fw;
    step += u"Value";
  }
  Append(step, function);
}

void PrintTicketQueryBuilder::AddFeature(BSTR prefix, BSTR name) {
  AddNamedStep(u"PrintTicketQueryBuilder::AddFeature", u"Feature", false, false, prefix, name, false);
}
void PrintTicketQueryBuilder::AddProperty(BSTR prefix, BSTR name) {
  AddNamedStep(u"PrintTicketQueryBuilder::AddProperty", u"Property", false, true, prefix, name, false);
}
// The single slash matches direct children only, whereas AddProperty searches at any depth.
void PrintTicketQueryBuilder::AddChildProperty(BSTR prefix, BSTR name) {
  AddNamedStep(u"PrintTicketQueryBuilder::AddChildProperty", u"Property", true, true, prefix, name, false);
}
void PrintTicketQueryBuilder::AddChildPropertyValue(BSTR prefix, BSTR name) {
  AddNamedStep(u"PrintTicketQueryBuilder::AddChildPropertyValue", u"Property", true, true, prefix, name, true);
}
void PrintTicketQueryBuilder::AddScoredProperty(BSTR prefix, BSTR name) {
  AddNamedStep(u"PrintTicketQueryBuilder::AddScoredProperty", u"ScoredProperty", false, false, prefix, name, false);
}
void PrintTicketQueryBuilder::AddParameterRef(BSTR prefix, BSTR name) {
  AddNamedStep(u"PrintTicketQueryBuilder::AddParameterRef", u"ParameterRef", false, false, prefix, name, false);
}
void PrintTicketQueryBuilder::AddParameterDef(BSTR prefix, BSTR name) {
  AddNamedStep(u"PrintTicketQueryBuilder::AddParameterDef", u"ParameterDef", false, false, prefix, name, false);
}
void PrintTicketQueryBuilder::AddParameterInit(BSTR prefix, BSTR name) {
  AddNamedStep(u"PrintTicketQueryBuilder::AddParameterInit", u"ParameterInit", false, false, prefix, name, false);
}
// The one named step that is both required and limited to direct children.
void PrintTicketQueryBuilder::AddChildOptionName(BSTR prefix, BSTR name) {
  AddNamedStep(u"PrintTicketQueryBuilder::AddChildOptionName", u"Option", true, false, prefix, name, false);
}

void PrintTicketQueryBuilder::AddValue() {
  constexpr const char16_t* kFunction = u"PrintTicketQueryBuilder::AddValue";
  const std::u16string_view fw = View(m_frameworkPrefix);
  if (fw.empty()) RaiseTicketDocResult(E_FAIL, kFunction, __LINE__);
  Append(u"/" + std::u16string(fw) + u"Value", kFunction);
}

// Selects options and their scored names together. With the query Q and the prefixes "psf:" and
// "psk:", the result is Q/psf:Option | Q/psf:ScoredProperty[@name = "psk:OptionName"]/psf:Value. A
// step added afterwards extends only the branch right of the bar.
void PrintTicketQueryBuilder::AddOption(BSTR optionNamePrefix) {
  constexpr const char16_t* kFunction = u"PrintTicketQueryBuilder::AddOption";
  const std::u16string fw(View(m_frameworkPrefix));
  if (fw.empty()) RaiseTicketDocResult(E_FAIL, kFunction, __LINE__);
  // Copied before the first Append, which changes m_query; the second branch has to start from the
  // query as it was.
  const std::u16string soFar(View(m_query));
  Append(u"/" + fw + u"Option", kFunction);
  Append(u" | ", kFunction);
  Append(soFar, kFunction);
  std::u16string optionName(View(optionNamePrefix));
  optionName += u"OptionName";
  Append(u"/" + fw + u"ScoredProperty[@name = " + XPathStringLiteral(optionName) + u"]/" + fw + u"Value", kFunction);
}

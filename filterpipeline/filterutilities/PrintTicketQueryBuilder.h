// PrintTicketQueryBuilder: composes the XPath texts with which the Print Schema documents find
// features, properties, parameters, options and values, one location step per Add member.
#pragma once

#include "tlmwin/com.h"

/// A short-lived value: made with the document's framework prefix ("psf:"), extended, read with
/// GetQuery. Names go into the predicates as XPath string literals, so that a name holding a
/// quote character still selects exactly the element of that name. Failures raise a
/// TalmoComException carrying the HRESULT.
class PrintTicketQueryBuilder {
 public:
  explicit PrintTicketQueryBuilder(BSTR frameworkPrefix);
  /// The query starts as a copy of `initialQuery` ("." for queries relative to a node).
  PrintTicketQueryBuilder(BSTR frameworkPrefix, BSTR initialQuery);
  PrintTicketQueryBuilder(PrintTicketQueryBuilder const& other);
  PrintTicketQueryBuilder& operator=(PrintTicketQueryBuilder const& other);
  virtual ~PrintTicketQueryBuilder();

  /// Starts again from the empty query (not from the initial one).
  void Clear();
  /// Frees what `*query` holds and stores a copy of the query there (null when it is empty).
  void GetQuery(BSTR* query) const;

  /// //fw Feature[@name = prefix+name]; E_FAIL without a framework prefix.
  void AddFeature(BSTR prefix, BSTR name);
  /// //fw Property[@name = ...]; appends nothing without a framework prefix.
  void AddProperty(BSTR prefix, BSTR name);
  /// /fw Property[@name = ...]; appends nothing without a framework prefix.
  void AddChildProperty(BSTR prefix, BSTR name);
  /// /fw Property[@name = ...]/fw Value; appends nothing without a framework prefix.
  void AddChildPropertyValue(BSTR prefix, BSTR name);
  void AddScoredProperty(BSTR prefix, BSTR name);
  void AddParameterRef(BSTR prefix, BSTR name);
  void AddParameterDef(BSTR prefix, BSTR name);
  void AddParameterInit(BSTR prefix, BSTR name);
  void AddChildOptionName(BSTR prefix, BSTR name);
  /// /fw Value.
  void AddValue();
  /// Q/fw Option | Q/fw ScoredProperty[@name = p+"OptionName"]/fw Value, Q the query so far.
  void AddOption(BSTR optionNamePrefix);

 private:
  void AddNamedStep(const char16_t* function, const char16_t* element, bool child, bool optional, BSTR prefix,
                    BSTR name, bool thenValue);
  void Append(std::u16string_view text, const char16_t* function);

  BSTR m_query = nullptr;
  BSTR m_frameworkPrefix = nullptr;
};

/// `text` as an XPath 1.0 string literal: between double quotes, between single quotes when it
/// holds a double quote, and as a concat() of both kinds when it holds both.
std::u16string XPathStringLiteral(std::u16string_view text);

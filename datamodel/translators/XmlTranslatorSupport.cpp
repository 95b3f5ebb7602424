// XmlTranslatorSupport: the job-ticket exception, the trace scope and XML-safe text.
#include "XmlTranslatorSupport.h"

#include <memory>

#include "BasicExecutionContext.h"
#include "TalmoThrow.h"

namespace xml_translator {

namespace {

constexpr WCHAR kSourceFile[] = u"datamodel\\translators\\attributetranslatorforxml";

/// Whether `c` may stand in an XML 1.0 document by itself (surrogates are judged in pairs).
bool IsXmlChar(char16_t c) {
  if (c == u'\t' || c == u'\n' || c == u'\r') return true;
  if (c < 0x20) return false;
  return c != 0xFFFE && c != 0xFFFF;
}

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

void ThrowJotf(short code, WCHAR const* function, int line) {
  TalmoThrowSite::Throw(
      u"JotfParseException",
      [code](CXString const& m, CXString const& f, int l, CXString const& fn, ExecutionContextStack const* s) {
        return GetJotfParseException(m, f, l, fn, s, code);
      },
      kSourceFile, line, function, [] { return CXString(); });
}

ExecutionContextLifetime Trace(WCHAR const* function, int line) {
  return ExecutionContextLifetime(std::make_unique<BasicExecutionContext>(
      ECIE_NOT_SPECIFIED, CXString(kSourceFile), CXString(function), line, false, CXString()));
}

bool IsXmlSafeText(CXString const& text) {
  const int length = text.GetLength();
  for (int i = 0; i < length; ++i) {
    const char16_t c = text.GetAt(i);
    if (IsHigh(c) && i + 1 < length && IsLow(text.GetAt(i + 1))) {
      ++i;
      continue;
    }
    if (IsHigh(c) || IsLow(c) || !IsXmlChar(c)) return false;
  }
  return true;
}

CXString XmlSafeText(CXString const& text) {
  if (IsXmlSafeText(text)) return text;
  std::u16string kept;
  const int length = text.GetLength();
  for (int i = 0; i < length; ++i) {
    const char16_t c = text.GetAt(i);
    if (IsHigh(c) && i + 1 < length && IsLow(text.GetAt(i + 1))) {
      kept.push_back(c);
      kept.push_back(text.GetAt(++i));
      continue;
    }
    if (!IsHigh(c) && !IsLow(c) && IsXmlChar(c)) kept.push_back(c);
  }
  return CXString(kept.data(), static_cast<int>(kept.size()));
}

}  // namespace xml_translator

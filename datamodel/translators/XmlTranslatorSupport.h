// XmlTranslatorSupport: what the export and the import of the XML translators share: the
// job-ticket exception with its parse code, the trace scope, and text made fit for XML.
#pragma once

#include "ByteBuffer.h"
#include "CXString.h"
#include "ExecutionContextLifetime.h"

namespace xml_translator {

/// Raises JotfParseException with `code` and an empty message.
[[noreturn]] void ThrowJotf(short code, WCHAR const* function, int line);
/// Raises JotfParseException with `code` and `message`, which says what in the document failed.
[[noreturn]] void ThrowJotf(short code, CXString const& message, WCHAR const* function, int line);
/// Runs `body`; a JotfParseException passes unchanged, any other exception becomes one with `code`.
template <class Body>
void ConvertingFailures(short code, WCHAR const* function, int line, Body&& body);
/// Keeps a trace entry of `function` while it lives.
ExecutionContextLifetime Trace(WCHAR const* function, int line);
/// The text without the characters XML 1.0 cannot carry (controls other than tab, CR and LF,
/// unpaired surrogates, U+FFFE and U+FFFF).
CXString XmlSafeText(CXString const& text);
/// True when every character of the text can be carried by XML 1.0.
bool IsXmlSafeText(CXString const& text);
/// Writes `bytes` to the file at the Windows path `path`, readable by its owner only: into a new
/// temporary file beside it, which then takes the place of an existing file (a link is written
/// through; a folder, device or FIFO is refused). Raises ExceptionCreateFileForWriting or
/// ExceptionWriteFile; an existing file stays whole on failure.
void WriteOwnerOnlyFile(CXString const& path, ByteBuffer const& bytes);

}  // namespace xml_translator

#include "JotfParseException.h"

template <class Body>
void xml_translator::ConvertingFailures(short code, WCHAR const* function, int line, Body&& body) {
  try {
    body();
  } catch (JotfParseException const&) {
    throw;
  } catch (...) {
    ThrowJotf(code, function, line);
  }
}

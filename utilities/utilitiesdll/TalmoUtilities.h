// TalmoUtilities: the stateless helpers every deliverable uses (UI checks, conversions, formatting
// that never fails, string and path helpers, registry key names, Base64, debug texts).
#pragma once

#include <cstdarg>
#include <cstdint>
#include <vector>

#include "CXString.h"
#include "tlmwin/types.h"

class ByteBuffer;

struct DEVMODEW;

namespace TalmoUtilities {

/// Whether a leading "-" may be read by WalkBufferToParseWholeDecimalNumber.
enum NegativeNumAllowedEnum {
  NegativeNumNotAllowed = 1,
  NegativeNumAllowed = 2,
};

// ---- Process and UI -------------------------------------------------------------------------

/// True when the process may have no interactive desktop (a service, the spooler, no display).
bool MayBeANonInteractiveProcess();

/// Shows a message box that cannot hang a service and answers the button pressed. The box goes
/// only to the caller's own session; a process without one gets the text in the log.
int NoHangDebugMessageBox(HWND owner, WCHAR const* text, WCHAR const* caption, unsigned int type);

// ---- Conversion -----------------------------------------------------------------------------

/// The UTF-8 bytes of `count` UTF-16 units (0xFFFFFFFF: up to and with the terminator); empty on failure.
ByteBuffer UTF8_Encode(WCHAR const* text, DWORD count);

/// The UTF-16 units, as bytes, of `count` UTF-8 bytes; empty on failure. Never reads past `count`.
ByteBuffer UTF8_Decode(char const* text, DWORD count);

/// Converts a zero-terminated text into the ANSI code page; answers the units written with the
/// terminator, the size needed when `out` is null, 0 on failure or when `size` is 0.
int WideCharStrToMultiByteStr(WCHAR const* text, char* out, std::uint64_t size);

/// Converts a zero-terminated ANSI text into UTF-16; the same protocol as WideCharStrToMultiByteStr.
int MultiByteStrToWideCharStr(char const* text, WCHAR* out, std::uint64_t count);

// ---- Formatting -----------------------------------------------------------------------------

/// printf-style formatting into UTF-16 (%s a UTF-16 text, %S a narrow one); the narrow format is
/// read in the ANSI code page.
CXString formatString(char const* format, ...);
CXString formatString(WCHAR const* format, ...);
CXString formatString(WCHAR const* format, va_list arguments);

/// As formatString, but any failure yields the empty text instead of propagating. The formatter
/// of every message and exception text.
CXString SafeFormatString(char const* format, ...);
CXString SafeFormatString(WCHAR const* format, ...);
CXString SafeFormatString(WCHAR const* format, va_list arguments);

/// A copy of the text, or "!" when the pointer is null or the text cannot be read.
CXString GetFormatStringFromVariableArgList(char const* text);
CXString GetFormatStringFromVariableArgList(WCHAR const* text);

/// "GetLastError() = %lu/0x%lx: %s" with the system's text for `error` ("GetLastError(): %s" for 0).
CXString FormatLastErrorDisplayString(DWORD error);

// ---- Strings --------------------------------------------------------------------------------

/// The first occurrence of `pattern` lying within `length` bytes of `text` (the search also stops
/// at a zero byte); null when none; `text` itself for an empty pattern.
char* SafeStrStrA(char const* text, char const* pattern, std::uint64_t length);

/// The text with every occurrence of `pattern` replaced, including occurrences a replacement
/// creates; unchanged when the pattern is empty or the replacement contains it.
CXString replaceSubString(CXString const& text, CXString const& pattern, CXString const& replacement);

/// Appends `length` bytes of `source` to `out` with every `pattern` replaced by `replacement`;
/// answers the number of replacements.
unsigned int ReplaceAllOccurrencesOfAnsiStringAndAppendToByteBuffer(char const* source, DWORD length,
                                                                     char const* pattern,
                                                                     char const* replacement, ByteBuffer& out);

/// A writable pointer to the string's characters (the string is made unique first).
WCHAR* getCharPtr(CXString const& text);

/// Appends the non-empty parts of `text` split at `separator` to `out` (last part first unless
/// `inTextOrder`), trimmed when `trim`. `out` is not cleared.
void parseCharacterSeparatedStrings(std::vector<CXString>& out, CXString const& text, WCHAR separator,
                                    bool inTextOrder, bool trim);

/// Takes one character: false when nothing remains.
bool WalkBufferToGetNextCharacter(WCHAR const*& cursor, int& remaining, WCHAR& out);

/// Reads an optional sign and decimal digits; false when no digit was read or the number does not
/// fit in an int.
bool WalkBufferToParseWholeDecimalNumber(WCHAR const*& cursor, int& remaining, NegativeNumAllowedEnum allowed,
                                         int& out);

// ---- Paths and modules (backslash separated; only the last one counts) ----------------------

/// The part after the last backslash, or the whole text.
CXString getFileNameFromFullPath(CXString const& path);
/// The part up to and including the last backslash, or the empty text.
CXString getPathFromFileName(CXString const& path);
/// The part before the last dot anywhere in the text, or the whole text.
CXString GetNameWithoutExtension(CXString const& name);
/// The part from the last dot on, dot included, or the empty text.
CXString GetExtensionFromFileName(CXString const& name);
/// GetNameWithoutExtension with every blank removed.
CXString GetNameWithoutExtensionOrSpaces(CXString const& name);

/// The full path of a module's file; without argument the base library's own.
CXString getModuleName(HINSTANCE module);
CXString getModuleName();
/// The folder of a module's file with its trailing backslash; without argument the base library's.
CXString getModulePath(HINSTANCE module);
CXString getModulePath();

/// Appends the files matching `pattern` in `folder` and its subfolders to `out` (full paths or
/// bare names). Works on absolute paths and leaves the current directory alone; links to folders
/// are not followed.
bool FindFilesInSubdirectories(CXString const& folder, CXString const& pattern, bool fullPaths,
                               std::vector<CXString>& out);

// ---- Registry and names ---------------------------------------------------------------------

/// HKEY_LOCAL_MACHINE inside the spooler (or a print-isolation host acting as it), else HKEY_CURRENT_USER.
HKEY GetRegistryHiveByContext();

/// The registry key name of a printer: commas cut, backslashes turned into slashes.
CXString ConvertPrinterNameToRegistryKey(CXString const& printerName, void* const printer);
/// "PrinterPorts" and, when there is one, a backslash and the port's key name.
CXString ConvertPortNameToRegistryKey(CXString const& portName);
/// The printer key, a backslash and the port key; the port key alone when the printer key is empty.
CXString CombinePrinterNameAndPortIntoRegistryKey(CXString const& printerName, CXString const& portName,
                                                  void* const printer);
/// A file name made from a printer name: lower case, no path or reserved characters, never a
/// reserved device name or a name starting with a dot, so that it stays inside its folder.
CXString ConvertPrinterNameToFilenameCompatible(CXString const& printerName, void* const printer);

// ---- Debug texts ----------------------------------------------------------------------------

/// The name of a DeviceCapabilities index, or "Unknown capability".
WCHAR const* DeviceCapabilitiesString(DWORD index);
/// The name of a document event, or "Unknown Document Event".
WCHAR const* DocumentEventString(int event);
/// The name of an XPS document event, or "Unknown XPS Document Event".
WCHAR const* XpsDocumentEventString(int event);
/// The four 16-bit parts of a file version, highest first: "5.13.11.0".
CXString GetDisplayableFileVersion(std::uint64_t version);
/// The empty text.
CXString HkeyString(HKEY key);
/// The empty text.
CXString DevmodeModeString(DWORD mode);
/// The names of the set bits of the DEVMODE's dmFields, "|"-separated with a line break after
/// every eighth; "Undefined" for null.
CXString DevmodeDmFieldString(DEVMODEW const* devmode);

// ---- Base64 (RFC 4648 alphabet; flag 1: no padding, flag 2: no line breaks) -----------------

constexpr DWORD ATL_BASE64_FLAG_NOPAD = 1;
constexpr DWORD ATL_BASE64_FLAG_NOCRLF = 2;

/// Characters needed to encode `length` bytes; throws ExceptionInvalidArgument when 4 × length
/// exceeds the 32-bit signed range.
int Base64EncodeGetRequiredLength(int length, DWORD flags);
/// Encodes without terminator and stores the length written; 0 when a pointer is null or the
/// output does not fit.
int Base64Encode(unsigned char const* data, int length, WCHAR* out, int* outLength, DWORD flags);
/// The bytes at most needed to decode `length` characters.
int Base64DecodeGetRequiredLength(int length);
/// Decodes, storing the decoded length; 0 when a pointer is null or the output does not fit.
int Base64Decode(WCHAR const* text, int length, unsigned char* out, int* outLength);

}  // namespace TalmoUtilities

// TalmoException: construction, accessors, the identifier and description texts, what(), and the
// decision whether a caught failure is shown to the user.
#include "TalmoException.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <typeinfo>

#include "DriverLoadedContext.h"
#include "ExceptionClasses.h"
#include "JotfParseException.h"
#include "TalmoComException.h"
#include "TalmoUtilities.h"
#include "UserMessage.h"
#include "UserMessageTexts.h"
#include "tlmwin/text.h"
#include "tlmwin/ui.h"

namespace {

constexpr int kTextBufferSize = 2048;
constexpr int kWindowTitleMax = 255;

constexpr unsigned int kDefaultTitle = 35003;
constexpr unsigned int kFailureHeading = 35004;
constexpr unsigned int kOwnFailureExplanation = 35005;
constexpr unsigned int kForeignFailureExplanation = 35006;
constexpr unsigned int kOutOfMemoryMessage = 35007;
constexpr unsigned int kDataFileHeading = 35008;
constexpr unsigned int kDataFileExplanation = 35009;
constexpr unsigned int kJobTicketHeading = 35010;
constexpr unsigned int kJobTicketExplanation = 35011;

constexpr WCHAR kNoAdditionalInformation[] = u"\r\n\r\n\tNo additional information available.\r\n";

// "class " and the readable name of the object's dynamic type, as the description shows it.
std::string DynamicTypeName(std::exception const& exception) {
  char const* mangled = typeid(exception).name();
  int status = 0;
  char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && readable ? readable : mangled;
  std::free(readable);
  return "class " + name;
}

// The text of a window of the table, at most 255 characters; empty when there is none.
CXString WindowText(HWND window) {
  WCHAR text[kWindowTitleMax + 1] = {};
  int length = GetWindowTextW(window, text, kWindowTitleMax + 1);
  return length > 0 ? CXString(text, length) : CXString();
}

// Converts `text` into the ANSI code page into `out` of kTextBufferSize bytes, cutting it at a
// character boundary where it does not fit.
void ConvertToAnsi(CXString const& text, char* out) {
  out[0] = 0;
  int units = text.GetLength();
  LPCWSTR characters = text;
  while (units > 0) {
    int bytes = WideCharToMultiByte(CP_ACP, 0, characters, units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return;
    if (bytes < kTextBufferSize) {
      WideCharToMultiByte(CP_ACP, 0, characters, units, out, kTextBufferSize - 1, nullptr, nullptr);
      out[bytes] = 0;
      return;
    }
    units -= std::max(1, bytes - (kTextBufferSize - 1));
    if (units > 0 && characters[units - 1] >= 0xD800 && characters[units - 1] <= 0xDBFF) --units;
  }
}

}  // namespace

TalmoException::TalmoException(CXString const& message, CXString const& file, int line, CXString const& function,
                               ExecutionContextStack const* stack)
    : m_file(file), m_line(line), m_function(function), m_message(message) {
  if (stack) m_stack = *stack;
}

TalmoException::TalmoException(TalmoException const& other)
    : std::exception(other),
      m_file(other.m_file),
      m_line(other.m_line),
      m_function(other.m_function),
      m_message(other.m_message),
      m_stack(other.m_stack) {}

TalmoException::~TalmoException() = default;

char const* TalmoException::what() const noexcept {
  try {
    if (!m_textBuffer) m_textBuffer = std::make_unique<char[]>(kTextBufferSize);
    m_textBuffer[0] = 0;
    ConvertToAnsi(GetExceptionDescription(*this), m_textBuffer.get());
    return m_textBuffer.get();
  } catch (...) {
    return m_textBuffer ? m_textBuffer.get() : "TalmoException";
  }
}

void TalmoException::Dump() const {}

CXString TalmoException::GetExceptionMesage() const { return m_message; }

CXString TalmoException::GetExceptionLocationFileName() const { return m_file; }

CXString TalmoException::GetExceptionLocationFunctionName() const { return m_function; }

unsigned int TalmoException::GetExceptionLocationLineNumber() const { return static_cast<unsigned int>(m_line); }

ExecutionContextStack const& TalmoException::GetExecutionContextStack() const { return m_stack; }

CXString TalmoException::GetExceptionType() const { return CXString(DynamicTypeName(*this).c_str()); }

CXString TalmoException::GetExceptionIdentifierForUserDisplay() const {
  return GetExceptionTypeByNumericCode() +
         TalmoUtilities::SafeFormatString(u":%04u", static_cast<unsigned int>(m_line));
}

bool TalmoException::IsTalmoException(std::exception const& exception) {
  return dynamic_cast<TalmoException const*>(&exception) != nullptr;
}

CXString TalmoException::GetExceptionIdentifierForUserDisplay(std::exception const& exception) {
  if (auto const* own = dynamic_cast<TalmoException const*>(&exception))
    return own->GetExceptionIdentifierForUserDisplay();
  return CXString(u"000:000:000");
}

CXString TalmoException::GetExceptionDescription(std::exception const& exception) {
  CXString text(u"Object of std::exception");
  try {
    text = TalmoUtilities::SafeFormatString(u"Object of %S", DynamicTypeName(exception).c_str());
    if (auto const* own = dynamic_cast<TalmoException const*>(&exception)) {
      text += u" thrown from:\r\n\r\n";
      // An exception made without a stack shows no stack lines.
      ExecutionContextStack const* stack = own->m_stack.GetDepth() > 0 ? &own->m_stack : nullptr;
      text += GetLocationAndMessageDescription(own->m_message, own->m_file, own->m_line, own->m_function, stack);
      if (auto const* com = dynamic_cast<TalmoComException const*>(&exception)) {
        text += u"\n\t";
        text += TalmoComException::GetAdditionalExceptionDescription(com);
        text += u"\n\n";
      }
      return text;
    }
    char const* foreign = exception.what();
    if (foreign && *foreign)
      text += TalmoUtilities::SafeFormatString(u"\r\n\r\n\t%S\r\n", foreign);
    else
      text += kNoAdditionalInformation;
  } catch (...) {
    try {
      text += kNoAdditionalInformation;
    } catch (...) {
    }
  }
  return text;
}

CXString TalmoException::GetLocationAndMessageDescription(CXString const& message, CXString const& file, int line,
                                                          CXString const& function,
                                                          ExecutionContextStack const* stack) {
  using TalmoUtilities::SafeFormatString;
  CXString text = SafeFormatString(u"Path:\t%s\r\n", static_cast<LPCWSTR>(TalmoUtilities::getPathFromFileName(file)));
  text += SafeFormatString(u"File:\t%s\r\n", static_cast<LPCWSTR>(TalmoUtilities::getFileNameFromFullPath(file)));
  text += SafeFormatString(u"Method:\t%s()\r\n", static_cast<LPCWSTR>(function));
  text += SafeFormatString(u"Line:\t%u\r\n", static_cast<unsigned int>(line));
  if (stack) text += SafeFormatString(u"%s", static_cast<LPCWSTR>(stack->GetMultiLineDisplayString(true)));
  if (!message.IsEmpty()) {
    text += u"\r\nDetails:\r\n\t";
    text += message;
    text += u"\r\n";
  }
  return text;
}

void TalmoException::DisplayExceptionMessage(bool force, bool suppress, std::exception const* exception,
                                             CXString const&, int, CXString const&, ExecutionContextStack const*,
                                             HWND owner, CXString const& title, CXString const&) {
  try {
    if (exception && dynamic_cast<std::bad_alloc const*>(exception)) {
      // Out of memory is always shown, whatever the flags and the process.
      UserMessage outOfMemory(owner, LoadUserMessageText(kDefaultTitle), LoadUserMessageText(kOutOfMemoryMessage),
                              MB_OK, UserMessage::SeverityError);
      outOfMemory.Display();
      return;
    }

    CXString shownTitle = GetCustomerTitleString(owner, title);
    unsigned int first = 0;
    unsigned int second = 0;
    GetCustomerMessageIDsForException(exception, first, second);
    CXString message = LoadUserMessageText(first);
    if (second != 0) {
      message += u"\r\n\r\n";
      message += LoadUserMessageText(second);
    }

    DriverLoadedContext context;
    bool mayBeNonInteractive = TalmoUtilities::MayBeANonInteractiveProcess();
    if (suppress) return;
    if (!force && (mayBeNonInteractive || context.IsSpoolerOrFilterPipelineExeContext())) return;

    UserMessage box(owner, shownTitle, message, MB_OK, UserMessage::SeverityError);
    if (exception) box.SetAssociatedException(*exception);
    box.Display();
  } catch (...) {
    // Called from catch blocks: a failure to show the box is not reported further.
  }
}

void TalmoException::DisplayExceptionMessage(bool force, bool suppress, std::exception const* exception,
                                             CXString const& file, int line, CXString const& function,
                                             ExecutionContextStack const* stack, HWND owner, unsigned int,
                                             CXString const& text) {
  DisplayExceptionMessage(force, suppress, exception, file, line, function, stack, owner, CXString(), text);
}

bool TalmoException::AllowForExceptionDebug(CXString const&, CXString const&, CXString const&, int, CXString const&,
                                            bool, ExecutionContextStack const*, DebugMessageCategories const&) {
  return false;
}

bool TalmoException::ProcessFailedAssertion(CXString const&, CXString const&, CXString const&, bool, CXString const&,
                                            CXString const&, int, CXString const&, bool, ExecutionContextStack const*,
                                            DebugMessageCategories const&) {
  return false;
}

CXString TalmoException::GetCustomerTitleString(HWND owner, CXString const&) {
  if (owner) {
    CXString title = WindowText(owner);
    if (title.IsEmpty()) {
      if (HWND parent = GetParent(owner)) title = WindowText(parent);
    }
    if (!title.IsEmpty()) return title;
  }
  return LoadUserMessageText(kDefaultTitle);
}

CXString TalmoException::GetCustomerTitleString(HWND owner, unsigned int) {
  return GetCustomerTitleString(owner, CXString());
}

void TalmoException::GetCustomerMessageIDsForException(std::exception const* exception, unsigned int& first,
                                                       unsigned int& second) {
  if (exception && !IsTalmoException(*exception)) {
    first = kFailureHeading;
    second = kForeignFailureExplanation;
  } else if (dynamic_cast<JotfParseException const*>(exception)) {
    first = kJobTicketHeading;
    second = kJobTicketExplanation;
  } else if (dynamic_cast<ExceptionCreateFileForReading const*>(exception) ||
             dynamic_cast<ExceptionReadFile const*>(exception)) {
    first = kDataFileHeading;
    second = kDataFileExplanation;
  } else {
    first = kFailureHeading;
    second = kOwnFailureExplanation;
  }
}

// TalmoException: the base of every exception the system throws, its description texts, and the
// display decision that the outer edges of the deliverables call for a caught failure.
#pragma once

#include <exception>
#include <memory>

#include "CXString.h"
#include "ExecutionContextStack.h"
#include "tlmwin/types.h"

class DebugMessageCategories;

/// The base of the exception family. Concrete classes answer their type code; the message, the
/// throw site and a copy of the thread's execution-context stack travel with every object.
class TalmoException : public std::exception {
 public:
  /// Stores the four values; the context stack becomes a copy of `*stack` when one is given.
  TalmoException(CXString const& message, CXString const& file, int line, CXString const& function,
                 ExecutionContextStack const* stack);
  ~TalmoException() override;

  /// The description in the process's ANSI code page, at most 2,047 characters; the same buffer
  /// on every call.
  char const* what() const noexcept override;
  /// Diagnostic hook; does nothing.
  virtual void Dump() const;
  /// The type code: two groups of three decimal digits joined by a colon ("016:000").
  virtual CXString GetExceptionTypeByNumericCode() const = 0;

  /// The message of the thrower (may be empty). The name is spelled so.
  CXString GetExceptionMesage() const;
  CXString GetExceptionLocationFileName() const;
  CXString GetExceptionLocationFunctionName() const;
  unsigned int GetExceptionLocationLineNumber() const;
  ExecutionContextStack const& GetExecutionContextStack() const;
  /// "class " followed by the name of the object's dynamic type.
  CXString GetExceptionType() const;
  /// The type code followed by the line with ":%04u" ("016:000:0326").
  CXString GetExceptionIdentifierForUserDisplay() const;

  /// True when the object's dynamic type derives from TalmoException.
  static bool IsTalmoException(std::exception const& exception);
  /// The identifier of a TalmoException, else "000:000:000".
  static CXString GetExceptionIdentifierForUserDisplay(std::exception const& exception);
  /// The long description of any exception: its type, and where and why it was thrown.
  static CXString GetExceptionDescription(std::exception const& exception);

  /// Shows a caught failure to the user, or not: out of memory always; otherwise never when
  /// `suppress`, always when `force`, and else only in a process that may show UI and is neither
  /// the spooler nor the filter pipeline. `exception` may be null (a failure of unknown kind).
  /// `file`, `line`, `function` and `stack` name the catch site; `title` and `text` are unused.
  static void DisplayExceptionMessage(bool force, bool suppress, std::exception const* exception,
                                      CXString const& file, int line, CXString const& function,
                                      ExecutionContextStack const* stack, HWND owner, CXString const& title,
                                      CXString const& text);
  /// The same with the title given as a text id, which does not change the title shown.
  static void DisplayExceptionMessage(bool force, bool suppress, std::exception const* exception,
                                      CXString const& file, int line, CXString const& function,
                                      ExecutionContextStack const* stack, HWND owner, unsigned int titleId,
                                      CXString const& text);

  /// The debugger hook of every throw site: whether the throw should break into an attached
  /// debugger. No component creates a debug-message manager, so the answer is always false and
  /// the debug text is discarded.
  static bool AllowForExceptionDebug(CXString const& className, CXString const& debugText, CXString const& file,
                                     int line, CXString const& function, bool, ExecutionContextStack const* stack,
                                     DebugMessageCategories const& categories);
  /// The debugger hook of a failed assertion; always false, for the same reason.
  static bool ProcessFailedAssertion(CXString const&, CXString const&, CXString const&, bool, CXString const&,
                                     CXString const&, int, CXString const&, bool, ExecutionContextStack const*,
                                     DebugMessageCategories const&);

 protected:
  /// Copies everything but the text buffer.
  TalmoException(TalmoException const& other);

  /// The location block of a description: path, file, method, line, the stack and the details.
  static CXString GetLocationAndMessageDescription(CXString const& message, CXString const& file, int line,
                                                   CXString const& function, ExecutionContextStack const* stack);

 private:
  TalmoException& operator=(TalmoException const&) = delete;

  static CXString GetCustomerTitleString(HWND owner, CXString const& title);
  static CXString GetCustomerTitleString(HWND owner, unsigned int titleId);
  static void GetCustomerMessageIDsForException(std::exception const* exception, unsigned int& first,
                                                unsigned int& second);

  CXString m_file;
  int m_line;
  CXString m_function;
  CXString m_message;
  ExecutionContextStack m_stack;
  mutable std::unique_ptr<char[]> m_textBuffer;
};

// UserMessage: a message box prepared for the user, whose flags follow its severity and the kind
// of process, with an optional exception whose identifier ends the text.
#pragma once

#include <exception>

#include "CXString.h"
#include "tlmwin/types.h"

/// A message box: owner, title, text, style flags and severity. Every change applies the flag
/// rules: the icon follows the severity; a process that may be non-interactive gets a service
/// notification brought to the foreground without owner; no owner means task-modal.
class UserMessage {
 public:
  enum MessageSeverityEnum : int {
    SeverityInformation = 1,
    SeverityWarning = 2,
    SeverityError = 3,
    SeverityQuestion = 4,
  };

  /// Empty title and text, MB_OK, severity error, no exception.
  explicit UserMessage(HWND owner = nullptr);
  UserMessage(HWND owner, CXString const& title, CXString const& text, unsigned int flags,
              MessageSeverityEnum severity);
  UserMessage(CXString const& title, CXString const& text, unsigned int flags, MessageSeverityEnum severity);
  /// Title and text loaded by their ids.
  UserMessage(unsigned int titleId, unsigned int textId, unsigned int flags, MessageSeverityEnum severity);
  UserMessage(HWND owner, unsigned int titleId, unsigned int textId, unsigned int flags,
              MessageSeverityEnum severity);
  virtual ~UserMessage();

  void SetOwningWindow(HWND owner);
  void SetTitle(unsigned int titleId);
  void SetTitle(CXString const& title);
  /// The text, followed by the associated exception's identifier when there is one.
  void SetMessage(CXString const& text);
  void SetMessage(unsigned int textId);
  void SetMessageSeverity(MessageSeverityEnum severity);
  void SetMessageBoxFlags(unsigned int flags);
  /// Records the exception (not owned) and appends "\r\n\r\n" and its identifier to the text.
  void SetAssociatedException(std::exception const& exception);

  /// Shows the box (owner, text, title, flags) and answers the platform's answer (IDOK ...).
  int Display() const;
  /// Sets title and text, then flags, then severity, and shows the box.
  int Display(CXString const& title, CXString const& text, unsigned int flags, MessageSeverityEnum severity);
  int Display(unsigned int titleId, unsigned int textId, unsigned int flags, MessageSeverityEnum severity);
  /// The same after setting the owner.
  int Display(HWND owner, unsigned int titleId, unsigned int textId, unsigned int flags,
              MessageSeverityEnum severity);

 protected:
  /// Copies every field; the exception pointer is copied, not the exception.
  UserMessage(UserMessage const& other);
  UserMessage& operator=(UserMessage const& other);

  /// The text unchanged for a null exception, else the text, "\r\n\r\n" and the identifier.
  static CXString ModifyMessageWithExceptionInfo(CXString const& text, std::exception const* exception);

 private:
  void ApplyFlagRules();

  HWND m_owner;
  CXString m_title;
  CXString m_text;
  unsigned int m_flags;
  MessageSeverityEnum m_severity;
  std::exception const* m_exception;
};

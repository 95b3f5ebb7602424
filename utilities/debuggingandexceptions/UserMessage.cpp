// UserMessage: the fields of a prepared message box, the flag rules and showing the box.
#include "UserMessage.h"

#include "TalmoException.h"
#include "TalmoUtilities.h"
#include "UserMessageTexts.h"
#include "tlmwin/ui.h"

namespace {

constexpr unsigned int kIconBits = 0x70;

unsigned int IconOf(UserMessage::MessageSeverityEnum severity) {
  switch (severity) {
    case UserMessage::SeverityInformation: return MB_ICONINFORMATION;
    case UserMessage::SeverityWarning: return MB_ICONWARNING;
    case UserMessage::SeverityQuestion: return MB_ICONQUESTION;
    default: return MB_ICONERROR;
  }
}

}  // namespace

UserMessage::UserMessage(HWND owner)
    : m_owner(owner), m_flags(MB_OK), m_severity(SeverityError), m_exception(nullptr) {
  ApplyFlagRules();
}

UserMessage::UserMessage(HWND owner, CXString const& title, CXString const& text, unsigned int flags,
                         MessageSeverityEnum severity)
    : m_owner(owner), m_title(title), m_text(text), m_flags(flags), m_severity(severity), m_exception(nullptr) {
  ApplyFlagRules();
}

UserMessage::UserMessage(CXString const& title, CXString const& text, unsigned int flags,
                         MessageSeverityEnum severity)
    : UserMessage(nullptr, title, text, flags, severity) {}

UserMessage::UserMessage(unsigned int titleId, unsigned int textId, unsigned int flags, MessageSeverityEnum severity)
    : UserMessage(nullptr, titleId, textId, flags, severity) {}

UserMessage::UserMessage(HWND owner, unsigned int titleId, unsigned int textId, unsigned int flags,
                         MessageSeverityEnum severity)
    : UserMessage(owner, LoadUserMessageText(titleId), LoadUserMessageText(textId), flags, severity) {}

UserMessage::UserMessage(UserMessage const& other) = default;

UserMessage& UserMessage::operator=(UserMessage const& other) = default;

UserMessage::~UserMessage() = default;

void UserMessage::SetOwningWindow(HWND owner) {
  m_owner = owner;
  ApplyFlagRules();
}

void UserMessage::SetTitle(unsigned int titleId) { SetTitle(LoadUserMessageText(titleId)); }

void UserMessage::SetTitle(CXString const& title) {
  m_title = title;
  ApplyFlagRules();
}

void UserMessage::SetMessage(CXString const& text) {
  m_text = ModifyMessageWithExceptionInfo(text, m_exception);
  ApplyFlagRules();
}

void UserMessage::SetMessage(unsigned int textId) { SetMessage(LoadUserMessageText(textId)); }

void UserMessage::SetMessageSeverity(MessageSeverityEnum severity) {
  m_severity = severity;
  ApplyFlagRules();
}

void UserMessage::SetMessageBoxFlags(unsigned int flags) {
  m_flags = flags;
  ApplyFlagRules();
}

void UserMessage::SetAssociatedException(std::exception const& exception) {
  m_exception = &exception;
  m_text = ModifyMessageWithExceptionInfo(m_text, m_exception);
  ApplyFlagRules();
}

int UserMessage::Display() const { return MessageBoxW(m_owner, m_text, m_title, m_flags); }

int UserMessage::Display(CXString const& title, CXString const& text, unsigned int flags,
                         MessageSeverityEnum severity) {
  SetTitle(title);
  SetMessage(text);
  SetMessageBoxFlags(flags);
  SetMessageSeverity(severity);
  return Display();
}

int UserMessage::Display(unsigned int titleId, unsigned int textId, unsigned int flags,
                         MessageSeverityEnum severity) {
  return Display(LoadUserMessageText(titleId), LoadUserMessageText(textId), flags, severity);
}

int UserMessage::Display(HWND owner, unsigned int titleId, unsigned int textId, unsigned int flags,
                         MessageSeverityEnum severity) {
  SetOwningWindow(owner);
  return Display(titleId, textId, flags, severity);
}

CXString UserMessage::ModifyMessageWithExceptionInfo(CXString const& text, std::exception const* exception) {
  if (!exception) return text;
  return text + u"\r\n\r\n" + TalmoException::GetExceptionIdentifierForUserDisplay(*exception);
}

void UserMessage::ApplyFlagRules() {
  m_flags = (m_flags & ~kIconBits) | IconOf(m_severity);
  if (TalmoUtilities::MayBeANonInteractiveProcess()) {
    m_flags |= MB_SERVICE_NOTIFICATION | MB_SETFOREGROUND;
    m_owner = nullptr;
  }
  if (m_owner)
    m_flags &= ~MB_TASKMODAL;
  else
    m_flags |= MB_TASKMODAL;
}

// TalmoDebugMessage: the text and source place of one debug message.
#include "TalmoDebugMessage.h"

#include "TalmoUtilities.h"

TalmoDebugMessage::TalmoDebugMessage() : m_line(0) {}

TalmoDebugMessage::TalmoDebugMessage(CXString const& text, CXString const& pathAndFileName, unsigned int line,
                                     CXString const& methodName)
    : m_text(text), m_pathAndFileName(pathAndFileName), m_line(line), m_methodName(methodName) {}

TalmoDebugMessage::TalmoDebugMessage(TalmoDebugMessage const& other) = default;

TalmoDebugMessage& TalmoDebugMessage::operator=(TalmoDebugMessage const& other) = default;

TalmoDebugMessage::~TalmoDebugMessage() = default;

CXString TalmoDebugMessage::GetMessageText() const { return m_text; }

CXString TalmoDebugMessage::GetPathAndFileName() const { return m_pathAndFileName; }

CXString TalmoDebugMessage::GetFileName() const {
  CXString name = TalmoUtilities::getFileNameFromFullPath(m_pathAndFileName);
  // Sources compiled here name themselves (__FILE__) with POSIX paths, whose folders end in a slash.
  int slash = name.ReverseFind(u'/');
  return slash < 0 ? name : name.Mid(slash + 1);
}

CXString TalmoDebugMessage::GetMethodName() const { return m_methodName; }

unsigned int TalmoDebugMessage::GetLineNumber() const { return m_line; }

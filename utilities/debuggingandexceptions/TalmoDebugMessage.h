// TalmoDebugMessage: one debug message, its text with the source path, line and method that made it.
#pragma once

#include "CXString.h"

/// A plain value; a default-made message has empty texts and line 0 (no line).
class TalmoDebugMessage {
 public:
  TalmoDebugMessage();
  TalmoDebugMessage(CXString const& text, CXString const& pathAndFileName, unsigned int line,
                    CXString const& methodName);
  TalmoDebugMessage(TalmoDebugMessage const& other);
  TalmoDebugMessage& operator=(TalmoDebugMessage const& other);
  ~TalmoDebugMessage();

  CXString GetMessageText() const;
  CXString GetPathAndFileName() const;
  /// The file name without its path: the part after the last backslash or slash.
  CXString GetFileName() const;
  CXString GetMethodName() const;
  unsigned int GetLineNumber() const;

 private:
  CXString m_text;
  CXString m_pathAndFileName;
  unsigned int m_line;
  CXString m_methodName;
};

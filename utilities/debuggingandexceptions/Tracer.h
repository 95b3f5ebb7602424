// Tracer: the data of one traced block: place, categories, message and exit identifier.
#pragma once

#include "CXString.h"
#include "DebugMessageCategories.h"
#include "tlmwin/types.h"

/// Holds what a traced block was given; making and destroying it writes nothing.
class Tracer {
 public:
  Tracer(WCHAR const* file, unsigned int line, WCHAR const* function, DebugMessageCategories const& categories,
         DebugMessageCategories const& actions, WCHAR const* message, bool flag);
  ~Tracer();
  Tracer(Tracer const&) = delete;
  Tracer& operator=(Tracer const&) = delete;

  /// Marks the exit identifier as set and makes its text "(<n>)".
  void SetExitIdentifier(unsigned int identifier);

  bool IsExitIdentifierSet() const { return m_exitIdentifierSet; }
  CXString GetExitIdentifierText() const { return m_exitIdentifier; }
  CXString GetMessage() const { return m_message; }

 private:
  CXString m_file;
  [[maybe_unused]] unsigned int m_line;  // kept with the place as given; only the texts are read back
  CXString m_function;
  DebugMessageCategories m_categories;
  DebugMessageCategories m_actions;
  CXString m_message;
  [[maybe_unused]] bool m_flag;
  bool m_exitIdentifierSet = false;
  CXString m_exitIdentifier;
};

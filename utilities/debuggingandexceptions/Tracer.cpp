// Tracer: the recorded data of a traced block.
#include "Tracer.h"

#include "TalmoUtilities.h"

Tracer::Tracer(WCHAR const* file, unsigned int line, WCHAR const* function, DebugMessageCategories const& categories,
               DebugMessageCategories const& actions, WCHAR const* message, bool flag)
    : m_file(file),
      m_line(line),
      m_function(function),
      m_categories(categories),
      m_actions(actions),
      m_message(message),
      m_flag(flag) {}

Tracer::~Tracer() = default;

void Tracer::SetExitIdentifier(unsigned int identifier) {
  m_exitIdentifierSet = true;
  m_exitIdentifier = TalmoUtilities::SafeFormatString(u"(%lu)", static_cast<DWORD>(identifier));
}

// ExecutionContextBase: fields, comparison, locations and the names of the context ids.
#include "ExecutionContextBase.h"

#include <map>

#include "CriticalResource.h"
#include "TalmoUtilities.h"

namespace {

// The names of the context-id table in id order; the n-th has the id 31500 + n.
constexpr WCHAR const* kContextNames[] = {
#define TLM_CONTEXT_ID(name) u"" #name,
#include "ExecutionContextIds.inc"
#undef TLM_CONTEXT_ID
};
constexpr int kContextNameCount = static_cast<int>(sizeof kContextNames / sizeof kContextNames[0]);
static_assert(kContextNameCount == 148, "the context-id table has 148 rows");

constexpr int kPrefixLength = 5;  // "ECIE_"

// The id-to-name map, built on the first name request inside m_soStringMapResource.
std::map<int, CXString>& IdNames() {
  static std::map<int, CXString> names;
  return names;
}

}  // namespace

CriticalResource ExecutionContextBase::m_soStringMapResource(u"ExecutionContextIdStringMapResource");

ExecutionContextBase::ExecutionContextBase(int contextId, CXString const& file, CXString const& function, int line,
                                           bool locationEmbeddedInMsg, CXString const& message)
    : m_contextId(contextId),
      m_file(file),
      m_function(function),
      m_line(static_cast<unsigned int>(line)),
      m_locationEmbeddedInMsg(locationEmbeddedInMsg),
      m_message(message) {}

ExecutionContextBase::~ExecutionContextBase() = default;

ExecutionContextBase::ExecutionContextBase(ExecutionContextBase const& other) = default;

ExecutionContextBase& ExecutionContextBase::operator=(ExecutionContextBase const& other) = default;

bool ExecutionContextBase::operator==(ExecutionContextBase const& other) const {
  return m_contextId == other.m_contextId && m_file.Compare(other.m_file) == 0 &&
         m_function.Compare(other.m_function) == 0 && m_line == other.m_line &&
         m_locationEmbeddedInMsg == other.m_locationEmbeddedInMsg && m_message.Compare(other.m_message) == 0;
}

bool ExecutionContextBase::operator<(ExecutionContextBase const& other) const {
  if (m_contextId != other.m_contextId) return m_contextId < other.m_contextId;
  int byFile = m_file.Compare(other.m_file);
  if (byFile != 0) return byFile < 0;
  return m_line < other.m_line;
}

CXString ExecutionContextBase::GetContextDebugDisplayString(bool withPrefix) const {
  return GetDebugDisplayString(m_contextId, withPrefix, false);
}

CXString ExecutionContextBase::GetSingleLineLocationString() const {
  if (m_function.Find(u"::") >= 0)
    return TalmoUtilities::SafeFormatString(u"%s line %ld", static_cast<LPCWSTR>(m_function),
                                            static_cast<long>(m_line));
  return TalmoUtilities::SafeFormatString(u"%s, %s line %ld", static_cast<LPCWSTR>(m_file),
                                          static_cast<LPCWSTR>(m_function), static_cast<long>(m_line));
}

CXString ExecutionContextBase::GetDebugDisplayString(int contextId, bool withPrefix, bool) {
  OwnedCriticalResource guard(m_soStringMapResource, u"ExecutionContextIdStringMapResource", __LINE__, false);
  std::map<int, CXString>& names = IdNames();
  if (names.empty()) {
    for (int i = 0; i < kContextNameCount; ++i) names.emplace(ECIE_FIRST_ID + i, CXString(kContextNames[i]));
  }
  auto it = names.find(contextId);
  if (it == names.end()) return CXString();
  return withPrefix ? it->second : it->second.Mid(kPrefixLength);
}

bool ExecutionContextBase::AssertValidContextIdType(int contextId) {
  return contextId >= ECIE_NOT_SPECIFIED && contextId < ECIE_NO_MORE_ENUMS;
}

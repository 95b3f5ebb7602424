// ParentLists: the indexed access to the parent lists a translator has passed.
#include "ParentLists.h"

#include "ExceptionClasses.h"
#include "TalmoThrow.h"

namespace {

constexpr WCHAR kSourceFile[] = u"datamodel\\datamodeldll\\parentlists";
// The identifier of an index past the end names this fixed source line.
constexpr int kGetParentInformationByIndexLine = 61;

}  // namespace

ListValue* ParentLists::GetParentInformationByIndex(unsigned int index, SharedPath& path) const {
  if (index >= m_entries.size()) {
    TalmoThrowSite::Throw(u"ExceptionIndexOutOfBounds", &GetExceptionIndexOutOfBounds, kSourceFile,
                          kGetParentInformationByIndexLine, u"ParentLists::GetParentInformationByIndex",
                          [] { return CXString(); });
  }
  Entry const& entry = m_entries[index];
  path = entry.m_path;
  return entry.m_pList;
}

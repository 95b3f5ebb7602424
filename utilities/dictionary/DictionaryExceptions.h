// The two exceptions of the dictionary indexes, raised from the places the indexes name: an
// empty message, a fixed source and line, and the raising member with its template arguments.
#pragma once

#include <initializer_list>
#include <type_traits>
#include <typeinfo>

#include "CXString.h"
#include "tlmwin/types.h"

namespace DictionaryExceptions {

/// Sources of the raises, as the exceptions' identifiers carry them.
inline constexpr WCHAR kDictionarySource[] = u"utilities\\dictionary\\dictionary";
inline constexpr WCHAR kUniqueIndexSource[] = u"utilities\\dictionary\\dictionaryindexwithunique";
inline constexpr WCHAR kDuplicateIndexSource[] = u"utilities\\dictionary\\dictionaryindexwithduplicate";

/// One template argument of a raising member: its readable name and whether it is a class or an
/// enumeration, which the member's name spells out ("class CXString", "enum DataModelIds::...").
struct TemplateArgument {
  std::type_info const& type;
  bool isClass;
  bool isEnum;
};

template <class T>
TemplateArgument ArgumentOf() {
  return TemplateArgument{typeid(T), std::is_class_v<T>, std::is_enum_v<T>};
}

/// "Template<class A,class B,...>::Member".
CXString MemberName(WCHAR const* templateName, std::initializer_list<TemplateArgument> arguments, WCHAR const* member);

/// The readable run-time name of a type, which names a dictionary's lock.
CXString TypeName(std::type_info const& type);

/// Offer the throw to the debugger hook, then raise with an empty message.
[[noreturn]] void ThrowUnknownKeyRequest(WCHAR const* source, int line, CXString const& function);
[[noreturn]] void ThrowDuplicateDictionaryIndexEntry(WCHAR const* source, int line, CXString const& function);
/// A dictionary that is asked to store an entry before it has its primary index.
[[noreturn]] void ThrowNoPrimaryIndex(CXString const& function);

}  // namespace DictionaryExceptions

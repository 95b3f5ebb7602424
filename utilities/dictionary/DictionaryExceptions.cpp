// The raise sites of the dictionary indexes, kept out of the templates so that every
// instantiation raises through one place.
#include "DictionaryExceptions.h"

#include "ExceptionClasses.h"
#include "ReadableTypeName.h"
#include "TalmoThrow.h"

namespace DictionaryExceptions {

namespace {

// The line of the dictionary itself that refuses an entry while it has no index.
constexpr int kNoPrimaryIndexLine = 330;

CXString EmptyMessage() { return TalmoUtilities::SafeFormatString(u""); }

}  // namespace

CXString MemberName(WCHAR const* templateName, std::initializer_list<TemplateArgument> arguments, WCHAR const* member) {
  CXString name(templateName);
  name += u"<";
  bool first = true;
  for (TemplateArgument const& argument : arguments) {
    if (!first) name += u",";
    first = false;
    if (argument.isClass) name += u"class ";
    if (argument.isEnum) name += u"enum ";
    name += ReadableTypeName(argument.type);
  }
  name += u">::";
  name += member;
  return name;
}

CXString TypeName(std::type_info const& type) { return ReadableTypeName(type); }

void ThrowUnknownKeyRequest(WCHAR const* source, int line, CXString const& function) {
  TalmoThrowSite::Throw(u"ExceptionUnknownKeyRequest", &GetExceptionUnknownKeyRequest, source, line,
                        static_cast<LPCWSTR>(function), &EmptyMessage);
}

void ThrowDuplicateDictionaryIndexEntry(WCHAR const* source, int line, CXString const& function) {
  TalmoThrowSite::Throw(u"ExceptionDuplicateDictionaryIndexEntry", &GetExceptionDuplicateDictionaryIndexEntry, source,
                        line, static_cast<LPCWSTR>(function), &EmptyMessage);
}

void ThrowNoPrimaryIndex(CXString const& function) {
  ThrowUnknownKeyRequest(kDictionarySource, kNoPrimaryIndexLine, function);
}

}  // namespace DictionaryExceptions

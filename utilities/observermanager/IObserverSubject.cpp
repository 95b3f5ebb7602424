// IObserverSubject: the kind texts and dump text of subjects.
#include "IObserverSubject.h"

#include <typeinfo>

#include "ReadableTypeName.h"
#include "TalmoUtilities.h"

IObserverSubject::IObserverSubject(IObserverSubjectEnum type, bool hasWildcards)
    : m_eType(type), m_bHasWildcards(hasWildcards) {}

IObserverSubject::~IObserverSubject() = default;

IObserverSubject& IObserverSubject::operator=(IObserverSubject const& other) {
  m_bHasWildcards = other.m_bHasWildcards;
  return *this;
}

CXString IObserverSubject::GetDumpDisplayString(bool) const {
  CXString kind = GetTypeDebugDisplayString();
  CXString typeName = ReadableTypeName(typeid(*this));
  return TalmoUtilities::SafeFormatString(u"IObserverSubject(%s) %s", static_cast<LPCWSTR>(kind),
                                          static_cast<LPCWSTR>(typeName));
}

CXString IObserverSubject::GetTypeDebugDisplayString() const { return GetDebugDisplayString(m_eType); }

CXString IObserverSubject::GetDebugDisplayString(IObserverSubjectEnum type) {
  switch (type) {
    case IOSET_EVENT:
      return CXString(u"IOSET_EVENT");
    case IOSET_FEATURECHANGE:
      return CXString(u"IOSET_FEATURECHANGE");
  }
  return CXString(u"UNKNOWN!");
}

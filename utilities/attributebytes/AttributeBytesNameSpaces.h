// AttributeBytesNameSpaces: a set of attribute-bytes lists, each under a numbered name space,
// and its "ABNS" state (signature, writer's version, then the indexed list of name spaces).
#pragma once

#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesRawList.h"
#include "ByteBuffer.h"
#include "DriverVersion.h"
#include "tlmwin/types.h"

/// Name spaces kept in ascending number; each entry is a specified list value of kind 0.
class AttributeBytesNameSpaces {
 public:
  AttributeBytesNameSpaces() = default;
  /// Imports an "ABNS" state; `version`, when given, receives the writer's version.
  AttributeBytesNameSpaces(ByteBuffer const& state, DriverVersion* version);
  AttributeBytesNameSpaces(AttributeBytesNameSpaces const&) = default;
  AttributeBytesNameSpaces& operator=(AttributeBytesNameSpaces const&) = default;
  ~AttributeBytesNameSpaces() = default;

  bool Exists(AttributeBytesNameSpacesId const& id) const;
  /// The name space's list; raises ExceptionFeatureNotFound when absent and
  /// ExceptionAttributeValueTypeMismatch when its entry is not a list.
  void GetNameSpaceAttributes(AttributeBytesNameSpacesId const& id, AttributeBytesRawList& list) const;
  /// The list of the name space at `index` in ascending number; ExceptionIndexOutOfBounds past the end.
  void GetNameSpaceByIndex(unsigned int index, AttributeBytesRawList& list) const;
  /// The nested list of a name-space record; ExceptionAttributeValueTypeMismatch for a non-list.
  void GetAttributeBytesRawList(AttributeBytes const& record, AttributeBytesRawList& list) const;
  /// Replaces the name space's list.
  void SetNameSpaceAttributes(AttributeBytesNameSpacesId const& id, AttributeBytesRawList list);
  /// Removes the name space; an absent one is no error.
  void DeleteNameSpaceAttributes(AttributeBytesNameSpacesId const& id);
  DWORD GetNumberOfNameSpaces() const { return m_nameSpaces.GetNumberOfAttributeBytes(); }
  bool IsEmpty() const { return m_nameSpaces.IsEmpty(); }

  /// Replaces `state` with "ABNS", this build's version and the indexed-list state.
  void GetAttributeBytesNameSpacesState(ByteBuffer& state) const;
  /// Replaces the name spaces with those of an "ABNS" state; answers the writer's version.
  DriverVersion ImportAttributeBytesNameSpacesState(ByteBuffer const& state);

  /// The name spaces as an indexed list of name-space records.
  AttributeBytesIndexedList const& GetIndexedList() const { return m_nameSpaces; }
  void Dump(bool) const {}

 private:
  AttributeBytesIndexedList m_nameSpaces;
};

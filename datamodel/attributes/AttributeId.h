// AttributeId: the abstract base of the four identifier kinds of the data model (features,
// capabilities, list items, values), with the polymorphic comparisons and the total order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CXString.h"

class ListOfValuesItemId;

/// Names one thing of the data model; the kind is fixed by the concrete class.
class AttributeId {
 public:
  /// The kinds, in the order in which identifiers of different kinds sort.
  enum AttributeIdEnum : LONG {
    AIE_FEATUREID = 1,
    AIE_CAPABILITYID = 2,
    AIE_LISTOFVALUESITEMID = 3,
    AIE_VALUEID = 4,
  };

  virtual ~AttributeId();

  /// True for identifiers created at run time rather than by the generated dictionaries.
  virtual bool IsDynamicallyGeneratedAttributeId() const = 0;
  /// True when every key is the wildcard.
  virtual bool IsWildcard() const = 0;
  /// True when any key is the wildcard.
  virtual bool ContainsWildcard() const = 0;
  /// The number that checksums over sets of identifiers mix in.
  virtual std::uint32_t GetValueForChecksum() const = 0;
  /// The identifier's text in the job-ticket and capabilities formats.
  virtual CXString GetAsCpssString() const = 0;
  virtual std::unique_ptr<AttributeId> Clone() const = 0;
  /// Same kind and equal keys.
  virtual bool IsEqual(AttributeId const& other) const = 0;
  /// Same kind; key by key equal or the wildcard on either side.
  virtual bool IsEqualWithWildcards(AttributeId const& other) const = 0;
  /// Same kind; key by key equal or the wildcard in `other` only.
  virtual bool IsEqualWithWildcardsOnlyOnRight(AttributeId const& other) const = 0;
  /// Kind first, then the keys: a strict weak order over all kinds.
  virtual bool LessThan(AttributeId const& other) const = 0;
  /// Diagnostic text; the base gives the kind's name.
  virtual CXString GetDumpDisplayString(bool verbose) const;
  virtual void Dump(bool verbose) const = 0;

  AttributeIdEnum GetAttributeIdType() const { return m_eType; }
  CXString GetTypeDebugDisplayString() const { return GetDebugDisplayString(m_eType); }
  static CXString GetDebugDisplayString(AttributeIdEnum kind);

  /// For a list item with indices left: a list item of the first index, which leaves the vector.
  /// Otherwise a clone, and the vector is left as it is.
  std::unique_ptr<AttributeId> ResolveToSpecificAttributeId(std::vector<ListOfValuesItemId>& indices) const;

 protected:
  explicit AttributeId(AttributeIdEnum kind) : m_eType(kind) {}
  AttributeId(AttributeId const& other) = default;
  /// The kind is fixed by the class: assignment copies nothing.
  AttributeId& operator=(AttributeId const&) { return *this; }
  bool operator==(AttributeId const& other) const { return m_eType == other.m_eType; }
  bool operator<(AttributeId const& other) const { return m_eType < other.m_eType; }

 private:
  AttributeIdEnum m_eType;
};

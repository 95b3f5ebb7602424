// ListOfValuesItemId: the position of one item inside a list-valued setting, a component of
// setting paths.
#pragma once

#include "AttributeId.h"

/// An item index; never a wildcard.
class ListOfValuesItemId : public AttributeId {
 public:
  explicit ListOfValuesItemId(std::uint32_t index = 0) : AttributeId(AIE_LISTOFVALUESITEMID), m_uiIndex(index) {}
  ListOfValuesItemId(ListOfValuesItemId const& other) = default;
  ListOfValuesItemId& operator=(ListOfValuesItemId const& other) {
    m_uiIndex = other.m_uiIndex;
    return *this;
  }

  std::uint32_t GetItemIndex() const { return m_uiIndex; }
  void SetItemIndex(std::uint32_t index) { m_uiIndex = index; }

  bool operator==(ListOfValuesItemId const& other) const { return m_uiIndex == other.m_uiIndex; }
  bool operator<(ListOfValuesItemId const& other) const { return m_uiIndex < other.m_uiIndex; }

  bool IsDynamicallyGeneratedAttributeId() const override { return false; }
  bool IsWildcard() const override { return false; }
  bool ContainsWildcard() const override { return false; }
  /// The index times 4096, wrapping in 32 bits.
  std::uint32_t GetValueForChecksum() const override { return m_uiIndex * 4096u; }
  CXString GetAsCpssString() const override;
  std::unique_ptr<AttributeId> Clone() const override { return std::make_unique<ListOfValuesItemId>(*this); }
  bool IsEqual(AttributeId const& other) const override;
  bool IsEqualWithWildcards(AttributeId const& other) const override { return IsEqual(other); }
  bool IsEqualWithWildcardsOnlyOnRight(AttributeId const& other) const override { return IsEqual(other); }
  bool LessThan(AttributeId const& other) const override;
  CXString GetDumpDisplayString(bool verbose) const override;
  void Dump(bool verbose) const override {}

 private:
  std::uint32_t m_uiIndex;
};

// AttributeBytesListValue: the value that nests a whole raw list, with a kind-of-list byte, in one
// attribute-bytes record (how collections and name spaces are built).
#pragma once

#include <memory>

#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"

/// A nested list: kind byte, 32-bit length, then the nested raw-list state.
class AttributeBytesListValue
    : public AttributeBytesValueOfType<AttributeBytesListValue, AttributeBytesValue::ABVTE_LIST> {
 public:
  /// How deeply lists may nest in data from outside: settings trees nest a handful of lists
  /// deep, and walking deeper data recursively could exhaust the stack. The records of a list
  /// nested deeper are not ours. The outermost list is at depth 0.
  static constexpr unsigned kMaxNesting = 64;

  /// Kind 0, no records.
  AttributeBytesListValue() = default;
  AttributeBytesListValue(unsigned char kindOfList, AttributeBytesRawList const& list, bool isSpecified = true);
  AttributeBytesListValue(AttributeBytesListValue const&) = default;
  AttributeBytesListValue& operator=(AttributeBytesListValue const&) = default;

  bool operator==(AttributeBytesListValue const& other) const;
  /// No list orders before another.
  bool operator<(AttributeBytesListValue const&) const { return false; }
  void GetValue(AttributeBytesRawList& list) const { list = m_list; }
  void SetValue(AttributeBytesRawList const& list) { m_list = list; }
  unsigned char GetKindOfList() const { return m_kindOfList; }
  void SetKindOfList(unsigned char const& kindOfList) { m_kindOfList = kindOfList; }

  bool IsList() const override { return true; }
  CXString GetDumpDisplayString(bool flag = false) const override;

 protected:
  ByteBuffer GetValueState() const override;
  void WalkBufferToSetValue(unsigned char*& position, unsigned int& remaining) override;

 private:
  unsigned char m_kindOfList = 0;
  AttributeBytesRawList m_list;
};

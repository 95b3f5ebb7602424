// InsertPageMappingItem: one placement of an insert: after which page its sheets go, how many,
// and its place among the inserts that follow the same page.
#pragma once

#include <cstdint>

#include "CXString.h"
#include "SharedPtr.h"

class InsertItem;

class InsertPageMappingItem {
 public:
  /// `order` -1: not placed yet, the mapper puts it last after its page.
  InsertPageMappingItem(InsertItem& insert, std::uint32_t afterPage, std::uint32_t quantity,
                        std::uint32_t settingsIndex, std::int32_t order)
      : m_insert(&insert), m_afterPage(afterPage), m_quantity(quantity), m_settingsIndex(settingsIndex), m_order(order) {}

  InsertItem& GetInsertItem() const { return *m_insert; }
  std::uint32_t GetAfterPage() const { return m_afterPage; }
  std::uint32_t GetQuantity() const { return m_quantity; }
  std::uint32_t GetSettingsIndex() const { return m_settingsIndex; }
  void SetSettingsIndex(std::uint32_t index) { m_settingsIndex = index; }
  std::int32_t GetOrder() const { return m_order; }
  void SetOrder(std::int32_t order) { m_order = order; }

  /// Page, quantity and order equal; the insert is not compared.
  bool operator==(InsertPageMappingItem const& other) const {
    return m_afterPage == other.m_afterPage && m_quantity == other.m_quantity && m_order == other.m_order;
  }
  /// By page, then order.
  bool operator<(InsertPageMappingItem const& other) const {
    if (m_afterPage != other.m_afterPage) return m_afterPage < other.m_afterPage;
    return m_order < other.m_order;
  }
  CXString GetDumpDisplayString(bool verbose = false) const;

 private:
  InsertItem* m_insert;
  std::uint32_t m_afterPage;
  std::uint32_t m_quantity;
  std::uint32_t m_settingsIndex;
  std::int32_t m_order;
};

using SharedInsertPageMappingItem = SharedPtr<InsertPageMappingItem>;

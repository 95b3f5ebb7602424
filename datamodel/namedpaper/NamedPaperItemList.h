// NamedPaperItemList: a mirror of the printer's or the user's paper list of a settings tree,
// sorted by name without case: rebuilt from the settings, added to in name order, and deleted
// from with every remaining item kept on the entry that holds its own name.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "FeatureIdWithContext.h"
#include "NamedPaperItem.h"
#include "SharedPtr.h"

class FeatureServices;
class SelectedNamedPaperItems;
class Settings;

class NamedPaperItemList {
 public:
  using Item = SharedPtr<NamedPaperItem>;

  /// An empty list of the user's (`user`) or the printer's papers; nothing is read yet.
  NamedPaperItemList(FeatureServices& services, Settings& settings, bool user);
  /// Same references, deep copies of the items; the cursor starts over.
  NamedPaperItemList(NamedPaperItemList const& other);
  virtual ~NamedPaperItemList();

  bool IsUser() const { return m_user; }
  FeatureIdWithContext const& GetListPath() const { return m_path; }
  bool IsEmpty() const { return m_items.empty(); }
  unsigned long GetSize() const { return static_cast<unsigned long>(m_items.size()); }
  /// Whether `item` is one of this list's objects (identity, not name).
  bool ContainsItem(NamedPaperItem const* item) const;
  /// The item at `position` in display order.
  NamedPaperItem& GetItem(std::size_t position) const { return *m_items[position].Get(); }

  void ResetIndex() const { m_cursor = 0; }
  bool HasMoreItems() const { return m_cursor < m_items.size(); }
  /// Requires HasMoreItems.
  NamedPaperItem& GetNextItem() const { return *m_items[m_cursor++].Get(); }
  /// The next item, or null at the end.
  NamedPaperItem* GetNextItemPtr() const { return HasMoreItems() ? m_items[m_cursor++].Get() : nullptr; }

  /// Rebuilds from the settings: empty when the list path is not specified.
  void ReinitializeFromSettings();
  void SortList();
  /// Inserts a copy of `item` in name order, passing over temporary items; the settings stay.
  void AddNamedPaper(NamedPaperItem const& item);
  /// With exactly one paper selected: `item` gets `name` in its own entry, a copy of it takes
  /// the selected paper's place in name order and the selected paper's entry goes.
  void EditAndCreateNamedPaper(SelectedNamedPaperItems const& selection, ValueId const& name,
                               std::unique_ptr<NamedPaperItem> item);
  void DeleteItem(NamedPaperItem const* item);
  void DeleteItems(SelectedNamedPaperItems const& selection);
  void DeleteAllItems();
  /// Entry `removed` left the settings list: every item above it moves down one.
  void FixItemMappingsDueToDelete(std::uint32_t removed);
  /// The entries `removed` left the settings list at once.
  void FixItemMappings(std::vector<std::uint32_t> const& removed);

  bool IsEqual(NamedPaperItemList const& other) const;

  FeatureServices& GetFeatureServices() const { return m_services; }
  Settings& GetSettings() const { return m_settings; }
  void Dump(bool) const {}

 protected:
  NamedPaperItemList& operator=(NamedPaperItemList const& other);
  void AddItemToEndOfList(Item const& item) { m_items.push_back(item); }
  void InsertItemInSortedOrder(Item const& item);
  /// Removes the object from the vector; a cursor behind it stays on its item.
  bool RemoveItemFromList(NamedPaperItem const* item);
  /// Removes every selected object and answers the paths of those removed.
  std::vector<FeatureIdWithContext> RemoveItemsFromList(SelectedNamedPaperItems const& selection);
  void RemoveAllListItems();
  void DeleteItemsFromSettings(std::vector<FeatureIdWithContext> const& paths);
  void DeleteAllItemsFromSettings();
  static bool LessPaper(Item const& first, Item const& second) { return *first.Get() < *second.Get(); }

 private:
  void AssignNamedPaperItems(NamedPaperItemList const& other);
  std::vector<Item>::iterator FindItem(NamedPaperItem const* item);

  FeatureServices& m_services;
  Settings& m_settings;
  bool m_user;
  FeatureIdWithContext m_path;
  std::vector<Item> m_items;
  mutable std::size_t m_cursor = 0;
};

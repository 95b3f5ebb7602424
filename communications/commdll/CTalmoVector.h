// CTalmoVector and CTalmoMap: the container templates of the network library.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <vector>

/// A growable array of elements (the library keeps pointers in it). Growth is by half the
/// capacity, at least one element.
template <typename T>
class CTalmoVector {
 public:
  CTalmoVector() = default;
  virtual ~CTalmoVector() = default;

  int GetSize() const { return static_cast<int>(m_items.size()); }
  /// Appends the element.
  void AddItem(T const& item) {
    Grow();
    m_items.push_back(item);
  }
  /// Inserts the element before `position` (at most the size).
  void InsertAt(int position, T const& item) {
    Grow();
    m_items.insert(m_items.begin() + position, item);
  }
  /// Removes the element at `index` (below the size) without freeing it.
  void RemoveAt(int index) { m_items.erase(m_items.begin() + index); }
  T& operator[](int index) { return m_items[static_cast<std::size_t>(index)]; }
  T const& operator[](int index) const { return m_items[static_cast<std::size_t>(index)]; }
  /// Empties the array, keeping its storage.
  void Clear() { m_items.clear(); }

 private:
  void Grow() {
    if (m_items.size() < m_items.capacity()) return;
    m_items.reserve(m_items.capacity() + std::max<std::size_t>(1, m_items.capacity() / 2));
  }
  std::vector<T> m_items;
};

/// The less-than comparison of a key type.
template <typename K>
struct CompareObj {
  bool operator()(K const& a, K const& b) const { return a < b; }
};

/// An ordered map from keys to owned values: RemoveAll and the destructor delete them.
template <typename K, typename V, typename C = CompareObj<K>>
class CTalmoMap {
 public:
  CTalmoMap() = default;
  CTalmoMap(CTalmoMap const&) = delete;
  CTalmoMap& operator=(CTalmoMap const&) = delete;
  virtual ~CTalmoMap() { RemoveAll(); }

  /// Stores the value under the key and takes it; false (and nothing stored) when the key is there.
  bool InsertItem(K const& key, V* value) { return m_items.emplace(key, value).second; }
  /// The value of the key, or null.
  V* GetItem(K const& key) const {
    auto it = m_items.find(key);
    return it == m_items.end() ? nullptr : it->second;
  }
  /// Deletes every value and empties the map.
  void RemoveAll() {
    for (auto& item : m_items) delete item.second;
    m_items.clear();
  }
  int GetSize() const { return static_cast<int>(m_items.size()); }

 private:
  std::map<K, V*, C> m_items;
};

// InlineVector: a vector whose first N elements live inside the object itself, so that a short
// sequence (a setting path of a few elements, say) costs no heap block of its own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

/// The subset of std::vector the model's paths use, with room for N elements in place. Past N
/// the elements move to the heap, as a vector's do. Iterators are plain pointers; like a
/// vector's, they are invalidated by any change of size or capacity.
template <class T, std::size_t N>
class InlineVector {
  static_assert(N > 0, "an inline vector holds at least one element in place");

 public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = T const&;
  using pointer = T*;
  using const_pointer = T const*;
  using iterator = T*;
  using const_iterator = T const*;

  InlineVector() noexcept = default;
  InlineVector(InlineVector const& other) { assign(other.begin(), other.end()); }
  InlineVector(InlineVector&& other) noexcept(std::is_nothrow_move_constructible_v<T>) { TakeFrom(other); }
  ~InlineVector() {
    clear();
    FreeHeap();
  }

  InlineVector& operator=(InlineVector const& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  InlineVector& operator=(InlineVector&& other) noexcept(std::is_nothrow_move_constructible_v<T>) {
    if (this == &other) return *this;
    clear();
    FreeHeap();
    TakeFrom(other);
    return *this;
  }

  iterator begin() noexcept { return m_pData; }
  iterator end() noexcept { return m_pData + m_size; }
  const_iterator begin() const noexcept { return m_pData; }
  const_iterator end() const noexcept { return m_pData + m_size; }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }

  size_type size() const noexcept { return m_size; }
  size_type capacity() const noexcept { return m_capacity; }
  bool empty() const noexcept { return m_size == 0; }
  /// Whether the elements are in place (no heap block).
  bool IsInline() const noexcept { return m_pData == InlineData(); }

  T& operator[](size_type index) noexcept { return m_pData[index]; }
  T const& operator[](size_type index) const noexcept { return m_pData[index]; }
  T& front() noexcept { return m_pData[0]; }
  T const& front() const noexcept { return m_pData[0]; }
  T& back() noexcept { return m_pData[m_size - 1]; }
  T const& back() const noexcept { return m_pData[m_size - 1]; }
  T* data() noexcept { return m_pData; }
  T const* data() const noexcept { return m_pData; }

  void reserve(size_type wanted) {
    if (wanted > m_capacity) Reallocate(wanted);
  }

  void clear() noexcept {
    std::destroy(begin(), end());
    m_size = 0;
  }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (m_size == m_capacity) {
      // Built first: an argument may refer to an element that the growth moves.
      T made(std::forward<Args>(args)...);
      Reallocate(Grown(m_size + 1));
      ::new (static_cast<void*>(m_pData + m_size)) T(std::move(made));
    } else {
      ::new (static_cast<void*>(m_pData + m_size)) T(std::forward<Args>(args)...);
    }
    return m_pData[m_size++];
  }
  void push_back(T const& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }
  void pop_back() noexcept { std::destroy_at(m_pData + --m_size); }

  /// Shrinks to `count`, or grows with default-made elements.
  void resize(size_type count) {
    if (count <= m_size) {
      std::destroy(begin() + count, end());
      m_size = count;
      return;
    }
    reserve(count);
    while (m_size < count) {
      ::new (static_cast<void*>(m_pData + m_size)) T();
      ++m_size;
    }
  }

  template <class InputIt>
  void assign(InputIt first, InputIt last) {
    // Copied aside first: the range may be this vector's own.
    InlineVector copy;
    copy.AppendRange(first, last);
    *this = std::move(copy);
  }

  iterator insert(const_iterator position, T const& value) { return insert(position, &value, &value + 1); }
  iterator insert(const_iterator position, T&& value) {
    T moved(std::move(value));
    return insert(position, &moved, &moved + 1);
  }
  /// Inserts [first, last) before `position`; the range may be this vector's own.
  template <class InputIt>
  iterator insert(const_iterator position, InputIt first, InputIt last) {
    const size_type at = static_cast<size_type>(position - begin());
    InlineVector tail;
    tail.AppendRange(first, last);
    if (tail.empty()) return begin() + at;
    const size_type added = tail.size();
    InlineVector rebuilt;
    rebuilt.reserve(m_size + added);
    for (size_type i = 0; i < at; ++i) rebuilt.emplace_back(std::move(m_pData[i]));
    for (T& value : tail) rebuilt.emplace_back(std::move(value));
    for (size_type i = at; i < m_size; ++i) rebuilt.emplace_back(std::move(m_pData[i]));
    *this = std::move(rebuilt);
    return begin() + at;
  }

  iterator erase(const_iterator position) { return erase(position, position + 1); }
  iterator erase(const_iterator first, const_iterator last) {
    T* from = begin() + (first - begin());
    T* to = begin() + (last - begin());
    if (from == to) return from;
    T* kept = std::move(to, end(), from);
    std::destroy(kept, end());
    m_size = static_cast<std::uint32_t>(kept - begin());
    return from;
  }

  void swap(InlineVector& other) {
    if (this == &other) return;
    InlineVector held(std::move(other));
    other = std::move(*this);
    *this = std::move(held);
  }

  friend bool operator==(InlineVector const& a, InlineVector const& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  T* InlineData() noexcept { return std::launder(reinterpret_cast<T*>(m_inline)); }
  T const* InlineData() const noexcept { return std::launder(reinterpret_cast<T const*>(m_inline)); }

  static size_type Grown(size_type needed) { return std::max(needed, static_cast<size_type>(2 * N)); }

  template <class InputIt>
  void AppendRange(InputIt first, InputIt last) {
    if constexpr (std::is_base_of_v<std::forward_iterator_tag,
                                    typename std::iterator_traits<InputIt>::iterator_category>) {
      reserve(m_size + static_cast<size_type>(std::distance(first, last)));
    }
    for (; first != last; ++first) emplace_back(*first);
  }

  /// Moves the elements to a block of `wanted` (at least the size) elements.
  void Reallocate(size_type wanted) {
    if (wanted > UINT32_MAX) throw std::length_error("InlineVector: too many elements");
    T* fresh = static_cast<T*>(::operator new(wanted * sizeof(T)));
    size_type moved = 0;
    try {
      for (; moved < m_size; ++moved) ::new (static_cast<void*>(fresh + moved)) T(std::move_if_noexcept(m_pData[moved]));
    } catch (...) {
      std::destroy(fresh, fresh + moved);
      ::operator delete(fresh);
      throw;
    }
    std::destroy(begin(), end());
    FreeHeap();
    m_pData = fresh;
    m_capacity = static_cast<std::uint32_t>(wanted);
  }

  void FreeHeap() noexcept {
    if (!IsInline()) ::operator delete(m_pData);
    m_pData = InlineData();
    m_capacity = N;
  }

  /// Takes `other`'s elements (moved one by one when in place, the block itself otherwise);
  /// this vector is empty and in place on entry, `other` is left so.
  void TakeFrom(InlineVector& other) {
    if (other.IsInline()) {
      for (size_type i = 0; i < other.m_size; ++i) ::new (static_cast<void*>(InlineData() + i)) T(std::move(other.m_pData[i]));
      m_size = other.m_size;
      other.clear();
      return;
    }
    m_pData = other.m_pData;
    m_size = other.m_size;
    m_capacity = other.m_capacity;
    other.m_pData = other.InlineData();
    other.m_size = 0;
    other.m_capacity = N;
  }

  T* m_pData = InlineData();
  std::uint32_t m_size = 0;
  std::uint32_t m_capacity = N;
  alignas(T) unsigned char m_inline[N * sizeof(T)];
};

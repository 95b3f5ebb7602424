// SharedPtr: the shared-ownership pointer of the system, with a plain (single-thread) count and a
// comparison policy that compares the pointed-to objects.
#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <utility>

/// Comparison policy through the objects' own operator== and operator<.
template <class T>
struct SharedPtrCompare {
  static bool IsEqual(T const* left, T const* right) { return *left == *right; }
  static bool IsLess(T const* left, T const* right) { return *left < *right; }
};

/// Tag of the constructor that shares another SharedPtr's block under a statically cast type.
enum SharedPtrStaticCastEnum { SharedPtrStaticCast };
/// Tag of the constructor that shares a SharedPtr of a const object's block without the const.
enum SharedPtrConstCastEnum { SharedPtrConstCast };

/// The control block shared by a SharedPtr and its copies. The object is kept as the type it was
/// made for, and deleted as that type, whatever type the last sharer sees it as.
/// A block made together with its object (SharedPtr::Make) is one allocation: its deleter is
/// then given the block and destroys both.
struct SharedPtrInfoStruct {
  void* m_pObject;
  std::uint32_t m_uiRefCount;
  bool m_bOwned;
  bool m_bMadeWithObject;  // beside the other flag: the block stays 24 bytes
  void (*m_pfnDelete)(void*);
};
static_assert(sizeof(SharedPtrInfoStruct) <= 3 * sizeof(void*), "a shared pointer's block fits a minimal heap chunk");

// GCC 12 cannot see that a block shared by two pointers outlives the first release and
// warns of a use after free when both are inlined into one function; the count makes it safe.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
/// A pointer shared by copies; the object goes with the last copy when the block owns it.
/// A SharedPtr and all its copies stay on one thread.
template <class T, class Compare = SharedPtrCompare<std::remove_const_t<T>>>
class SharedPtr {
 public:
  /// A null pointer. A null pointer has no block: nothing is allocated for it, so that the many
  /// empty pointers of the model's nodes (backups, paths not yet known) cost no heap.
  SharedPtr() = default;
  /// A new block for `object` with count 1; `owned` says whether the last sharer deletes it.
  /// A null `object` gets no block.
  explicit SharedPtr(T* object, bool owned = true) : m_pInfo(NewInfo(object, owned)) {}

  /// A new U made from `args` in the same allocation as its block, count 1: one heap block
  /// instead of two. Such an object cannot be released (ReleaseOwnership throws
  /// std::logic_error); a U whose T part does not start it is refused with std::bad_cast.
  template <class U = std::remove_const_t<T>, class... Args>
  static SharedPtr Make(Args&&... args) {
    static_assert(std::is_base_of_v<std::remove_const_t<T>, U>, "SharedPtr::Make makes a T or a class derived from it");
    void* memory = ::operator new(sizeof(MadeBlock<U>));
    auto* block = ::new (memory) MadeBlock<U>;
    U* object = nullptr;
    try {
      object = ::new (static_cast<void*>(block->m_storage)) U(std::forward<Args>(args)...);
    } catch (...) {
      ::operator delete(memory);
      throw;
    }
    T* seen = object;
    if (static_cast<void const*>(seen) != static_cast<void const*>(object)) {
      DestroyMade<U>(block);
      throw std::bad_cast();
    }
    block->m_info = SharedPtrInfoStruct{const_cast<std::remove_const_t<T>*>(seen), 1, true, true, &DestroyMade<U>};
    return SharedPtr(&block->m_info, AdoptTag{});
  }

  /// Shares the block of `other`.
  SharedPtr(SharedPtr const& other) : m_pInfo(other.m_pInfo) {
    if (m_pInfo) ++m_pInfo->m_uiRefCount;
  }

  /// Shares the block of `other`, whose object is seen as a T. The cast must not move the
  /// pointer (single inheritance): a cast that does is refused with std::bad_cast.
  template <class U, class OtherCompare>
  SharedPtr(SharedPtr<U, OtherCompare> const& other, SharedPtrStaticCastEnum)
      : SharedPtr(CastInfo<U>(other.m_pInfo), InfoTag{}) {}

  /// Shares the block of `other`, a pointer to a const U, as a pointer to a U or a base of it
  /// (the cast must not move the pointer, as above). For an object its holders do not change.
  template <class U, class OtherCompare>
  SharedPtr(SharedPtr<U const, OtherCompare> const& other, SharedPtrConstCastEnum)
      : SharedPtr(CastInfo<U>(other.m_pInfo), InfoTag{}) {}

  /// Releases the block.
  ~SharedPtr() { Unshare(); }

  /// Releases this block and shares that of `other`; nothing for itself.
  SharedPtr& operator=(SharedPtr const& other) {
    if (this == &other) return *this;
    if (other.m_pInfo) ++other.m_pInfo->m_uiRefCount;  // raised first: the source may live inside the object released below
    Unshare();
    m_pInfo = other.m_pInfo;
    return *this;
  }

  /// Nothing when `object` is the one held (the owned flag stays); otherwise a new block.
  void Reset(T* object, bool owned = true) {
    if (object == Get()) return;
    SharedPtrInfoStruct* fresh = NewInfo(object, owned);
    Unshare();
    m_pInfo = fresh;
  }

  /// Clears the owned flag of the shared block and answers the object: no sharer deletes it.
  T* ReleaseOwnership() {
    if (m_pInfo && m_pInfo->m_bMadeWithObject) throw std::logic_error("SharedPtr: a made object cannot be released");
    if (m_pInfo) m_pInfo->m_bOwned = false;
    return Get();
  }

  /// The object, or null.
  T* Get() const { return m_pInfo ? static_cast<T*>(m_pInfo->m_pObject) : nullptr; }
  T* operator->() const { return Get(); }

  /// True when no other SharedPtr shares the block.
  bool IsUnshared() const { return !m_pInfo || m_pInfo->m_uiRefCount < 2; }

  /// The policy applied to the two objects; both must exist.
  bool operator==(SharedPtr const& other) const { return Compare::IsEqual(Get(), other.Get()); }
  bool operator<(SharedPtr const& other) const { return Compare::IsLess(Get(), other.Get()); }

 private:
  template <class, class>
  friend class SharedPtr;

  struct InfoTag {};
  struct AdoptTag {};

  // The block and the object of Make, in one allocation; the block comes first, so its address
  // is the allocation's.
  template <class U>
  struct MadeBlock {
    SharedPtrInfoStruct m_info;
    alignas(U) unsigned char m_storage[sizeof(U)];
  };

  /// Takes over `info`, whose count is already 1.
  SharedPtr(SharedPtrInfoStruct* info, AdoptTag) : m_pInfo(info) {}

  template <class U>
  static void DestroyMade(void* block) {
    auto* made = static_cast<MadeBlock<U>*>(block);
    std::launder(reinterpret_cast<U*>(made->m_storage))->~U();
    made->~MadeBlock();
    ::operator delete(block);
  }

  /// Shares `info` (count up by one); with none, a null pointer.
  SharedPtr(SharedPtrInfoStruct* info, InfoTag) : m_pInfo(info) {
    if (m_pInfo) ++m_pInfo->m_uiRefCount;
  }

  template <class U>
  static SharedPtrInfoStruct* CastInfo(SharedPtrInfoStruct* info) {
    if (info && info->m_pObject) {
      U* source = static_cast<U*>(info->m_pObject);
      T* target = static_cast<T*>(source);
      if (static_cast<void const*>(target) != static_cast<void const*>(source)) throw std::bad_cast();
    }
    return info;
  }

  static void DeleteObject(void* object) { delete static_cast<T*>(object); }

  static SharedPtrInfoStruct* NewInfo(T* object, bool owned) {
    if (object == nullptr) return nullptr;
    try {
      return new SharedPtrInfoStruct{const_cast<std::remove_const_t<T>*>(object), 1, owned, false, &DeleteObject};
    } catch (...) {
      if (owned) delete object;  // the object was handed over: it must not leak
      throw;
    }
  }

  /// Releases this block: at the last sharer the owned object is deleted and the block freed.
  void Unshare() {
    if (!m_pInfo) return;
    SharedPtrInfoStruct* info = m_pInfo;
    m_pInfo = nullptr;
    if (--info->m_uiRefCount != 0) return;
    if (info->m_bMadeWithObject) {
      info->m_pfnDelete(info);  // the block is the first member of the allocation
      return;
    }
    if (info->m_bOwned && info->m_pObject) info->m_pfnDelete(info->m_pObject);
    delete info;
  }

  SharedPtrInfoStruct* m_pInfo = nullptr;
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

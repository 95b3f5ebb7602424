// The open handles of cabinet file objects: the abstract instance, the disk file's and the
// memory file's (which also keeps a seek position).
#pragma once

#include <cstdint>
#include <memory>

/// One open handle of a file object; -1 means no handle.
class CabAbstractOpenFileInstance {
 public:
  explicit CabAbstractOpenFileInstance(std::int64_t handle) : m_handle(handle) {}
  virtual ~CabAbstractOpenFileInstance() = default;
  /// A copy of this instance.
  virtual std::unique_ptr<CabAbstractOpenFileInstance> Clone() const = 0;
  /// True when `other` is of the same class and describes the same open handle.
  virtual bool IsEqual(CabAbstractOpenFileInstance const& other) const = 0;
  /// Does nothing.
  virtual void Dump() const {}

  std::int64_t GetHandle() const { return m_handle; }

 private:
  std::int64_t m_handle;
};

/// A C run-time file descriptor.
class CabOpenFileInstance : public CabAbstractOpenFileInstance {
 public:
  using CabAbstractOpenFileInstance::CabAbstractOpenFileInstance;
  std::unique_ptr<CabAbstractOpenFileInstance> Clone() const override {
    return std::make_unique<CabOpenFileInstance>(GetHandle());
  }
  bool IsEqual(CabAbstractOpenFileInstance const& other) const override {
    return dynamic_cast<CabOpenFileInstance const*>(&other) && other.GetHandle() == GetHandle();
  }
};

/// A memory-file handle with its own position.
class CabOpenBufferAsFileInstance : public CabAbstractOpenFileInstance {
 public:
  using CabAbstractOpenFileInstance::CabAbstractOpenFileInstance;
  /// A copy of the handle, at position 0.
  std::unique_ptr<CabAbstractOpenFileInstance> Clone() const override {
    return std::make_unique<CabOpenBufferAsFileInstance>(GetHandle());
  }
  bool IsEqual(CabAbstractOpenFileInstance const& other) const override {
    auto const* same = dynamic_cast<CabOpenBufferAsFileInstance const*>(&other);
    return same && same->GetHandle() == GetHandle() && same->m_seekPosition == m_seekPosition;
  }
  bool operator==(CabOpenBufferAsFileInstance const& other) const { return IsEqual(other); }

  std::int32_t GetSeekPosition() const { return m_seekPosition; }
  void SetSeekPosition(std::int32_t position) { m_seekPosition = position; }

 private:
  std::int32_t m_seekPosition = 0;
};

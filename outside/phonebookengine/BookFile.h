// BookFile: the open file of one phonebook, read and written at offsets under whole-file record
// locks, over a descriptor (ANSI books) or a Win32 file handle (Unicode books).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "tlmwin/types.h"

namespace tlm::phonebook {

/// Positional I/O and locking of an open book; borrows the descriptor or handle, never closes it.
class BookFile {
 public:
  virtual ~BookFile() = default;
  /// Reads exactly `size` bytes at `offset`; false on an error or a short read.
  virtual bool Read(std::uint64_t offset, void* data, std::size_t size) = 0;
  /// Reads up to `size` bytes at `offset`; the count read (0 at the end or on an error).
  virtual std::size_t ReadUpTo(std::uint64_t offset, void* data, std::size_t size) = 0;
  /// Writes all `size` bytes at `offset`.
  virtual bool Write(std::uint64_t offset, const void* data, std::size_t size) = 0;
  /// The file's size; false on an error.
  virtual bool Size(std::uint64_t& size) = 0;
  /// Cuts the file at `size`.
  virtual bool Truncate(std::uint64_t size) = 0;
  /// Writes the file's data through to the disk.
  virtual bool Sync() = 0;
  /// Locks the whole file, shared or exclusive, waiting at most a bounded time.
  virtual bool Lock(bool exclusive) = 0;
  virtual void Unlock() = 0;

  /// Over a descriptor or a handle; null for a closed one.
  static std::unique_ptr<BookFile> OfDescriptor(int fd);
  static std::unique_ptr<BookFile> OfHandle(HANDLE handle);
};

/// Holds a lock of a BookFile for a scope.
class BookLock {
 public:
  BookLock(BookFile& file, bool exclusive) : file_(file), held_(file.Lock(exclusive)) {}
  ~BookLock() {
    if (held_) file_.Unlock();
  }
  BookLock(const BookLock&) = delete;
  BookLock& operator=(const BookLock&) = delete;
  bool Held() const { return held_; }

 private:
  BookFile& file_;
  bool held_;
};

}  // namespace tlm::phonebook

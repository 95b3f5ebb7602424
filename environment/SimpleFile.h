// SimpleFile: whole-file and byte-range reads and writes with one failure convention (typed
// exceptions), one sharing policy per operation and optional removal of a byte-order mark.
#pragma once

#include "ByteBuffer.h"
#include "CXString.h"
#include "tlmwin/types.h"

/// One file of the system, named by its full path; every operation opens and closes it again.
class SimpleFile {
 public:
  /// What whole-file reads do with a leading byte-order mark.
  enum _CharacterEncodingMode {
    ENCODING_AS_STORED = 0,
    ENCODING_WITHOUT_BOM = 1,
  };

  /// What writes and deletes do first; any other value behaves like KEEP_ATTRIBUTES.
  enum FileAttributeActionEnum {
    KEEP_ATTRIBUTES = 1,
    MAKE_WRITABLE = 2,
  };

  SimpleFile(CXString const& path, _CharacterEncodingMode mode);

  /// The path given at construction.
  CXString GetFullFileName() const { return m_fullFileName; }

  /// Replaces `buffer` with the whole file (without its byte-order mark in ENCODING_WITHOUT_BOM).
  /// Raises ExceptionCreateFileForReading or ExceptionReadFile; `buffer` is untouched then.
  void ReadTheFile(ByteBuffer& buffer) const;
  /// Replaces `buffer` with exactly `count` bytes read from `offset`, the file opened with
  /// `shareMode`. Raises ExceptionCreateFileForReading or ExceptionReadFile.
  void ReadFromTheFile(DWORD shareMode, DWORD offset, DWORD count, ByteBuffer& buffer) const;
  /// Replaces the file with `buffer`, creating it when needed. The old content stays whole until
  /// the new one is complete. Raises ExceptionCreateFileForWriting or ExceptionWriteFile.
  void WriteTheFile(ByteBuffer const& buffer, FileAttributeActionEnum action) const;
  /// Writes `count` bytes at `offset`, creating the file when needed and keeping the rest of it.
  /// Raises ExceptionCreateFileForWriting or ExceptionWriteFile.
  void WriteToTheFile(DWORD shareMode, DWORD offset, DWORD count, unsigned char const* bytes,
                      FileAttributeActionEnum action) const;

  /// Applies `action`, then deletes the file; true when it was deleted.
  static bool DeleteTheFile(CXString const& path, FileAttributeActionEnum action);
  /// Deletes this object's file; the action is not applied.
  bool DeleteTheFile(FileAttributeActionEnum action) const;

  /// False when the attributes cannot be read; true when the file is not read-only; otherwise
  /// clears the read-only attribute and answers whether that worked.
  static bool EnsureFileIsWritable(CXString const& path);
  bool EnsureFileIsWritable() const;

  /// Whether the file can be opened for reading with read sharing (a sharing violation counts
  /// as existing).
  bool FileExists() const;
  static bool DoesFileExist(CXString const& path);

 private:
  CXString m_fullFileName;
  _CharacterEncodingMode m_encodingMode;
};

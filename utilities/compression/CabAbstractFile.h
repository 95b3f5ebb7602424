// CabAbstractFile: a file of the cabinet library, known by its name and its open handles, with
// the text that collects descriptions of its failures.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CXString.h"
#include "CabAbstractOpenFileInstance.h"
#include "tlmwin/types.h"

/// The abstract file object served to the cabinet library's callbacks.
class CabAbstractFile {
 public:
  CabAbstractFile();
  CabAbstractFile(CXString* errorDetails, bool closeOnDestroy);
  CabAbstractFile(char const* name, CXString* errorDetails, bool closeOnDestroy);
  CabAbstractFile(CabAbstractOpenFileInstance const& instance, CXString* errorDetails, bool closeOnDestroy);
  virtual ~CabAbstractFile();
  CabAbstractFile(CabAbstractFile const&) = delete;
  CabAbstractFile& operator=(CabAbstractFile const&) = delete;

  /// Reads up to `count` bytes; answers the bytes read, or -1 as unsigned on failure.
  virtual unsigned int ReadCabFile(std::int64_t handle, void* destination, unsigned int count, int& error) = 0;
  /// Writes `count` bytes; answers the bytes written, or -1 as unsigned on failure.
  virtual unsigned int WriteCabFile(std::int64_t handle, void* source, unsigned int count, int& error) = 0;
  /// Moves the handle's position; answers the new position or -1.
  virtual LONG SeekCabFile(std::int64_t handle, LONG offset, int origin, int& error) = 0;
  /// Removes the file; 0 on success, -1 on failure.
  virtual int DeleteCabFile(int& error) = 0;
  /// A new temporary file of the same kind whose name is copied into `name`; null on failure.
  virtual std::unique_ptr<CabAbstractFile> GetTempCabFile(char* name, int size) = 0;
  /// Opens for reading and fills the DOS date, time and attributes; the handle or -1.
  virtual std::int64_t GetOpenInfo(unsigned short& date, unsigned short& time, unsigned short& attributes,
                                   int& error) = 0;
  /// Dumps every open instance.
  virtual void Dump() const;

  /// Opens the file; a handle other than -1 is registered. Answers the handle.
  std::int64_t OpenCabFile(int flags, int mode, int& error);
  /// Closes `handle` and forgets it; answers the close result.
  int CloseCabFile(std::int64_t handle, int& error);
  /// Closes every registered handle; `error` is -1 when any close failed, else 0.
  void CloseAllFileHandles(int& error);
  bool IsOpen() const { return !m_openInstances.empty(); }
  bool IsOpenFileInstance(std::int64_t handle) const;
  CabAbstractOpenFileInstance* GetOpenFileInstance(std::int64_t handle);
  CabAbstractOpenFileInstance const* FindOpenFileInstance(std::int64_t handle) const;
  /// True when `other` has a handle that this object registers too.
  bool ContainsMatchingFileHandle(CabAbstractFile const& other) const;

  /// Sets the name; false while the file is open.
  bool SetPathAndFileName(CXString const& name);
  bool SetPathAndFileName(char const* name);
  CXString GetPathAndFileName() const { return m_pathAndFileName; }
  CXString GetFilePath() const;
  CXString GetFileNameWithoutPath() const;
  /// The same as ANSI text in `buffer`; true when converted or when the text is empty.
  bool GetPathAndFileName(char* buffer, int size) const;
  bool GetFilePath(char* buffer, int size) const;
  bool GetFileNameWithoutPath(char* buffer, int size) const;

  /// Chooses the text that receives failure descriptions (null: the object's own).
  void SetErrorDetailsLocation(CXString* location) { m_errorDetailsLocation = location; }
  CXString GetErrorDetails() const { return GetErrorDetailsRef(); }
  CXString& GetErrorDetailsRef() const;
  void ResetErrorDetails() { GetErrorDetailsRef().Empty(); }
  /// Every handle as "0x%p" separated by " ", or "none".
  CXString CreateFileHandlesDebugDisplayString() const;

 protected:
  virtual std::unique_ptr<CabAbstractOpenFileInstance> DoOpenCabFile(int flags, int mode, int& error) = 0;
  virtual int DoCloseCabFile(std::int64_t handle, int& error) = 0;
  /// Appends a description to the error text in use.
  void AppendErrorDetails(CXString const& text) const;
  /// Closes all handles when the close-on-destroy flag is set; called by the destructors of the
  /// concrete kinds, which still can close.
  void CloseOnDestroy();

 private:
  static bool ToAnsi(CXString const& text, char* buffer, int size);

  CXString m_pathAndFileName;
  bool m_closeOnDestroy = false;
  std::vector<std::unique_ptr<CabAbstractOpenFileInstance>> m_openInstances;
  mutable CXString m_ownErrorText;
  CXString* m_errorDetailsLocation = nullptr;
};

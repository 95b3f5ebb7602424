// CabFile: a disk file of the cabinet library over the C run time's descriptor functions.
#pragma once

#include <cstdint>
#include <memory>

#include "CabAbstractFile.h"
#include "tlmwin/types.h"

/// A disk file named by a Windows path; its handles are file descriptors.
class CabFile : public CabAbstractFile {
 public:
  CabFile(char const* name, CXString* errorDetails, bool closeOnDestroy);
  /// A file object over a descriptor that is already open.
  CabFile(std::int64_t handle, CXString* errorDetails, bool closeOnDestroy);
  ~CabFile() override;

  unsigned int ReadCabFile(std::int64_t handle, void* destination, unsigned int count, int& error) override;
  unsigned int WriteCabFile(std::int64_t handle, void* source, unsigned int count, int& error) override;
  LONG SeekCabFile(std::int64_t handle, LONG offset, int origin, int& error) override;
  int DeleteCabFile(int& error) override;
  std::unique_ptr<CabAbstractFile> GetTempCabFile(char* name, int size) override;
  std::int64_t GetOpenInfo(unsigned short& date, unsigned short& time, unsigned short& attributes,
                           int& error) override;

 protected:
  std::unique_ptr<CabAbstractOpenFileInstance> DoOpenCabFile(int flags, int mode, int& error) override;
  int DoCloseCabFile(std::int64_t handle, int& error) override;
};

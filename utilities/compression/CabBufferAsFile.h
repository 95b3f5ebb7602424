// CabBufferAsFile: a byte buffer or a byte array posing as a file of the cabinet library, with
// handles and positions of its own.
#pragma once

#include <cstdint>
#include <memory>

#include "ByteBuffer.h"
#include "CabAbstractFile.h"
#include "tlmwin/types.h"

/// A memory file. Buffer mode grows the buffer on writes past its end; array mode has a fixed extent.
class CabBufferAsFile : public CabAbstractFile {
 public:
  /// Buffer mode over the caller's buffer.
  CabBufferAsFile(char const* name, ByteBuffer& buffer, CXString* errorDetails, bool closeOnDestroy);
  /// Array mode over the caller's bytes: `extent` available, `dataLength` of them holding data.
  CabBufferAsFile(char const* name, unsigned char* bytes, LONG extent, LONG dataLength, CXString* errorDetails,
                  bool closeOnDestroy);
  /// Buffer mode over an own, empty buffer with `reserve` bytes reserved (temporary files).
  CabBufferAsFile(char const* name, DWORD reserve, CXString* errorDetails, bool closeOnDestroy);
  ~CabBufferAsFile() override;

  unsigned int ReadCabFile(std::int64_t handle, void* destination, unsigned int count, int& error) override;
  unsigned int WriteCabFile(std::int64_t handle, void* source, unsigned int count, int& error) override;
  LONG SeekCabFile(std::int64_t handle, LONG offset, int origin, int& error) override;
  int DeleteCabFile(int& error) override;
  std::unique_ptr<CabAbstractFile> GetTempCabFile(char* name, int size) override;
  std::int64_t GetOpenInfo(unsigned short& date, unsigned short& time, unsigned short& attributes,
                           int& error) override;

  /// The end of the last write: the bytes that hold data.
  LONG GetDataLength() const { return m_dataLength; }
  /// A write that would end past `largest` bytes fails (buffer mode grows no further).
  void LimitGrowth(LONG largest) { m_largest = largest; }

  /// Source of memory-file handles; starts at the low 32 bits of its own address.
  static volatile LONG m_lUniqueFileHandle;

 protected:
  std::unique_ptr<CabAbstractOpenFileInstance> DoOpenCabFile(int flags, int mode, int& error) override;
  int DoCloseCabFile(std::int64_t handle, int& error) override;

 private:
  CabOpenBufferAsFileInstance& InstanceOf(std::int64_t handle);

  std::unique_ptr<ByteBuffer> m_ownBuffer;
  ByteBuffer* m_buffer = nullptr;
  unsigned char* m_bytes = nullptr;
  LONG m_extent = 0;
  LONG m_dataLength = 0;
  LONG m_largest = 0x7FFFFFFF;
};

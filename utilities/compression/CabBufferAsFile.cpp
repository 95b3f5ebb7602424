// CabBufferAsFile: reads, writes and seeks of a memory file, each handle with its own position.
#include "CabBufferAsFile.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

#include "CompressionThrow.h"
#include "TalmoUtilities.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"

volatile LONG CabBufferAsFile::m_lUniqueFileHandle =
    static_cast<LONG>(reinterpret_cast<std::uintptr_t>(&CabBufferAsFile::m_lUniqueFileHandle));

CabBufferAsFile::CabBufferAsFile(char const* name, ByteBuffer& buffer, CXString* errorDetails, bool closeOnDestroy)
    : CabAbstractFile(name, errorDetails, closeOnDestroy),
      m_buffer(&buffer),
      m_extent(static_cast<LONG>(buffer.size())),
      m_dataLength(static_cast<LONG>(buffer.size())) {}

CabBufferAsFile::CabBufferAsFile(char const* name, unsigned char* bytes, LONG extent, LONG dataLength,
                                 CXString* errorDetails, bool closeOnDestroy)
    : CabAbstractFile(name, errorDetails, closeOnDestroy), m_bytes(bytes), m_extent(extent), m_dataLength(dataLength) {}

CabBufferAsFile::CabBufferAsFile(char const* name, DWORD reserve, CXString* errorDetails, bool closeOnDestroy)
    : CabAbstractFile(name, errorDetails, closeOnDestroy), m_ownBuffer(std::make_unique<ByteBuffer>()) {
  m_ownBuffer->reserve(reserve);
  m_buffer = m_ownBuffer.get();
}

CabBufferAsFile::~CabBufferAsFile() { CloseOnDestroy(); }

std::unique_ptr<CabAbstractOpenFileInstance> CabBufferAsFile::DoOpenCabFile(int, int, int& error) {
  if (!m_buffer && !m_bytes) {
    error = 2;
    AppendErrorDetails(CXString(
        u"CabBufferAsFile::DoOpenCabFile(): There's no buffer specified to serve as the pseudo-file (all possible "
        u"buffer pointers are NULL)! "));
    return std::make_unique<CabOpenBufferAsFileInstance>(-1);
  }
  return std::make_unique<CabOpenBufferAsFileInstance>(InterlockedIncrement(&m_lUniqueFileHandle));
}

int CabBufferAsFile::DoCloseCabFile(std::int64_t, int&) { return 0; }

CabOpenBufferAsFileInstance& CabBufferAsFile::InstanceOf(std::int64_t handle) {
  auto* instance = dynamic_cast<CabOpenBufferAsFileInstance*>(GetOpenFileInstance(handle));
  if (!instance) TLM_COMPRESSION_THROW(ExceptionFileOperationCompression, u"CabBufferAsFile::InstanceOf");
  return *instance;
}

unsigned int CabBufferAsFile::ReadCabFile(std::int64_t handle, void* destination, unsigned int count, int&) {
  CabOpenBufferAsFileInstance& instance = InstanceOf(handle);
  LONG position = instance.GetSeekPosition();
  if (position >= m_dataLength) return 0;
  unsigned int available = static_cast<unsigned int>(m_dataLength - position);
  unsigned int copied = count < available ? count : available;
  unsigned char const* data = m_buffer ? m_buffer->data() : m_bytes;
  if (copied) std::memcpy(destination, data + position, copied);
  instance.SetSeekPosition(position + static_cast<LONG>(copied));
  return copied;
}

unsigned int CabBufferAsFile::WriteCabFile(std::int64_t handle, void* source, unsigned int count, int&) {
  CabOpenBufferAsFileInstance& instance = InstanceOf(handle);
  std::int64_t newEnd = static_cast<std::int64_t>(instance.GetSeekPosition()) + count;
  if (newEnd > 0x7FFFFFFF || newEnd > m_largest) return static_cast<unsigned int>(-1);
  if (newEnd > m_extent) {
    if (!m_buffer) return static_cast<unsigned int>(-1);
    m_extent = static_cast<LONG>(newEnd);
    m_buffer->resize(static_cast<std::size_t>(m_extent), 0);
  }
  unsigned char* data = m_buffer ? m_buffer->data() : m_bytes;
  if (count) std::memcpy(data + instance.GetSeekPosition(), source, count);
  instance.SetSeekPosition(static_cast<LONG>(newEnd));
  m_dataLength = static_cast<LONG>(newEnd);
  if (m_buffer && m_buffer->size() > static_cast<std::size_t>(m_extent)) m_buffer->resize(static_cast<std::size_t>(m_extent));
  return count;
}

LONG CabBufferAsFile::SeekCabFile(std::int64_t handle, LONG offset, int origin, int& error) {
  CabOpenBufferAsFileInstance& instance = InstanceOf(handle);
  std::int64_t base = origin == 0 ? 0 : origin == 1 ? instance.GetSeekPosition() : origin == 2 ? m_extent : -1;
  std::int64_t result = base + offset;
  if (base < 0 || result < 0 || result > 0x7FFFFFFF) {
    error = 9;
    AppendErrorDetails(TalmoUtilities::SafeFormatString(
        u"CabBufferAsFile::SeekCabFile(0x%p, %ld, 0x%x): illegal seek position results! ",
        reinterpret_cast<void*>(handle), static_cast<LONG>(offset), static_cast<unsigned>(origin)));
    return -1;
  }
  instance.SetSeekPosition(static_cast<LONG>(result));
  return static_cast<LONG>(result);
}

int CabBufferAsFile::DeleteCabFile(int&) { return 0; }

std::int64_t CabBufferAsFile::GetOpenInfo(unsigned short& date, unsigned short& time, unsigned short& attributes,
                                          int& error) {
  date = 0;
  time = 0;
  attributes = 0;
  return OpenCabFile(0, 0, error);
}

std::unique_ptr<CabAbstractFile> CabBufferAsFile::GetTempCabFile(char* name, int size) {
  // A locally unique pair: the process id and a process-wide counter.
  static std::atomic<DWORD> counter{0};
  DWORD low = ++counter;
  DWORD high = static_cast<DWORD>(getpid());
  CXString tempName = TalmoUtilities::SafeFormatString(u"cbaf0x%x0x%x", low, high);
  int needed = tempName.GetAsMultiByte(nullptr, 0);
  if (!name || size <= 0 || needed <= 0 || needed > size || tempName.GetAsMultiByte(name, size) <= 0) {
    AppendErrorDetails(TalmoUtilities::SafeFormatString(
        u"CabBufferAsFile::GetTempCabFile(): Failed to copy the temporary file name ('%s', size=%ld) into the buffer "
        u"(size=%ld)! %s ",
        static_cast<LPCWSTR>(tempName), static_cast<LONG>(tempName.GetLength()), static_cast<LONG>(size),
        static_cast<LPCWSTR>(TalmoUtilities::FormatLastErrorDisplayString(ERROR_INSUFFICIENT_BUFFER))));
    return nullptr;
  }
  return std::make_unique<CabBufferAsFile>(name, 0, &GetErrorDetailsRef(), false);
}

// VirtualizedPDevJobDataMgr: a job's numbered items passed from the driver's user-interface side
// to its rendering side: through private escapes on the device context, or, for XPS drivers, in
// a list of the process that every manager of the same key finds.
#pragma once

#include <cstdint>

#include "ByteBuffer.h"
#include "CXString.h"
#include "JobListRegistry.h"
#include "tlmwin/types.h"

class VirtualizedPDevJobDataMgr {
 public:
  /// The PDL bit of XPS drivers: their items stay in the process.
  static constexpr std::uint64_t kXpsPdl = 0x400;
  /// The device context that stands for "the printer itself": the printer handle becomes the key.
  static HDC PrinterKey() { return reinterpret_cast<HDC>(static_cast<std::intptr_t>(-1)); }

  /// Asks the driver's PDL kind when `dc` is not null; a null `dc` leaves a manager that does nothing.
  VirtualizedPDevJobDataMgr(HDC dc, HANDLE printer);
  /// The same with the PDL kind given and a store number of its own.
  VirtualizedPDevJobDataMgr(HDC dc, HANDLE printer, std::uint64_t pdl, std::uint32_t instance);
  virtual ~VirtualizedPDevJobDataMgr();
  VirtualizedPDevJobDataMgr(VirtualizedPDevJobDataMgr const&) = delete;
  VirtualizedPDevJobDataMgr& operator=(VirtualizedPDevJobDataMgr const&) = delete;

  /// Chooses the transport for `pdl` and finds the list in memory mode; true when that worked.
  bool OpenSharedJobData(std::uint64_t pdl);
  /// 0: escape mode, or the list found or made. 4: no list for the key (the manager does nothing).
  int AttachSharedJobList(std::uint64_t pdl, DWORD* lastError = nullptr);

  bool GetJobDataBytes(std::int32_t id, ByteBuffer& bytes);
  bool GetJobDataInt(std::int32_t id, DWORD& value);
  bool GetJobDataString(std::int32_t id, CXString& text);

  /// Stores the job's DEVMODE as item 1.
  bool SetJobDevmode(ByteBuffer const& devmode);
  bool SetJobDataInt(std::int32_t id, DWORD value);
  /// Stores the text with its terminating NUL.
  bool SetJobDataString(std::int32_t id, CXString const& text);

  JobDataRecord* FindJobRecord();
  JobDataItem* FindJobDataItem(std::int32_t id);
  JobDataItem* AddJobDataItem(std::int32_t id);
  /// Removes the key's record; the last record of the list takes the list with it.
  bool RemoveJobData();

  bool IsEscapeMode() const { return m_bEscapeMode; }
  HANDLE GetKey() const { return m_hKey; }
  JobListHeader const& GetHeader() const { return m_header; }
  bool WasCreatedHere() const { return m_bCreatedHere; }
  bool HasJobList() const { return m_pJobList != nullptr; }

 private:
  bool SetJobDataBytes(std::int32_t id, BYTE const* bytes, std::uint32_t count);
  HDC Dc() const { return reinterpret_cast<HDC>(m_hKey); }

  bool m_bEscapeMode = true;
  HANDLE m_hKey = nullptr;
  [[maybe_unused]] HANDLE m_hPrinter = nullptr;
  std::uint32_t m_instance = 0;
  JobListHeader m_header{};
  bool m_bCreatedHere = false;
  JobDataList* m_pJobList = nullptr;
};

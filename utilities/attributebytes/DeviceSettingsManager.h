// DeviceSettingsManager: the device settings of one printer, kept as persistent state data in the
// printer data value "TlmDeviceSettings", read as an indexed list and written back.
#pragma once

#include <memory>

#include "AttributeBytesIndexedList.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesReader.h"
#include "ByteBuffer.h"
#include "Printer.h"

/// Works on a Printer that holds an open handle; one manager per operation, on one thread.
class DeviceSettingsManager : public AttributeBytesReader {
 public:
  explicit DeviceSettingsManager(Printer& printer);
  ~DeviceSettingsManager() override;
  DeviceSettingsManager& operator=(DeviceSettingsManager const&) = delete;

  /// The decoded settings, read from storage on first use (empty when none are stored).
  AttributeBytesIndexedList const& GetAttributeBytesIndexedListRef() const override;
  AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() override;
  void Dump(bool) const override {}

  /// Reads the stored bytes and their CRC-32; false (empty buffer, CRC 0) when nothing is stored.
  bool GetDeviceSettingsDataFromStorage(ByteBuffer& bytes, unsigned long& crc) const;
  /// The stored settings (name space 1) into `list`; false and `list` untouched when none are
  /// stored; a malformed value raises the exceptions of PersistentAttributes.
  bool GetDeviceSettingsRawListForDataModel(AttributeBytesRawList& list) const;
  /// Saves `list`; on success the next read goes to storage again. False when the printer
  /// refused the write (the decoded list is kept and the spooler's code is the last error).
  bool SaveUpdatedDeviceSettingsFromDataModel(AttributeBytesRawList const& list);
  /// Saves the decoded list when there is one; false when the printer refused the write.
  bool SaveUpdatedAttributeBytesIndexedList();

  /// The CRC of the bytes last read (0 when nothing was stored).
  unsigned long GetStoredCrc() const { return m_crc; }
  /// Whether the last read found stored settings.
  bool WasStoredDataFound() const { return m_storedDataFound; }

 private:
  DeviceSettingsManager(DeviceSettingsManager const& other);

  bool SaveDeviceSettingsRawList(AttributeBytesRawList const& list);
  bool WriteDeviceSettingsDataToStorage(ByteBuffer const& bytes) const;
  bool GetDeviceSettingsCrcOnly(unsigned long& crc) const;

  Printer& m_printer;
  std::unique_ptr<AttributeBytesIndexedList> m_decoded;
  mutable bool m_storedDataFound = false;
  mutable unsigned long m_crc = 0;
};

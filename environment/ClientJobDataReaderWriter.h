// ClientJobDataReaderWriter: numbered items that travel with a print job inside the "parameters"
// text of the spooler's job, read, added, removed and written back.
#pragma once

#include "ByteBuffer.h"
#include "CXString.h"
#include "PrintJob.h"
#include "tlmwin/spooler.h"
#include "tlmwin/types.h"

/// The item list of one job: entries "S<n>=<encoded text>;" and "L<n>=<number>;", newest first.
/// Changes stay in the object until CommitAdditions. Used by one thread.
class ClientJobDataReaderWriter {
 public:
  /// Reads the job's level-2 information and its parameter text (white space left out).
  ClientJobDataReaderWriter(HANDLE printer, DWORD jobId);
  virtual ~ClientJobDataReaderWriter();
  ClientJobDataReaderWriter(ClientJobDataReaderWriter const&) = delete;
  ClientJobDataReaderWriter& operator=(ClientJobDataReaderWriter const&) = delete;

  /// Does nothing.
  virtual void Dump() const {}

  /// The decoded text of the newest text item `item`; false and an empty text when there is none.
  bool GetStringFromParameterList(int item, CXString& value) const;
  /// The newest number item `item`; false and 0 when there is none.
  bool GetLongFromParameterList(int item, LONG& value) const;
  /// The Base64-decoded bytes of the newest text item `item`; false when there is none (the
  /// buffer untouched) or when it is no valid Base64.
  bool GetByteBufferFromParameterList(int item, ByteBuffer& bytes) const;
  /// Puts a text item in front of the list.
  void AddToParameterList(int item, CXString const& value);
  /// Puts a number item in front of the list.
  void AddToParameterList(int item, LONG value);
  /// Puts a byte item (its Base64 form as text) in front of the list.
  void AddToParameterList(int item, ByteBuffer const& bytes);
  /// Removes the newest item `item` of either type; false when there is none.
  bool RemoveFromParameterList(int item);
  /// Writes the list into the spooler's job; nothing when the job could not be read.
  void CommitAdditions();

  /// The current parameter text.
  CXString const& GetParameterText() const { return m_parameters; }

 protected:
  /// The value encoding: no "=", ";", white space or NUL in the result.
  static CXString EncodeCharsDisallowedInValues(CXString const& value);
  /// The value decoding; also reads values written without the escapes.
  static CXString RestoreCharsDisallowedInValues(CXString const& value);

  /// The text with every white-space character left out.
  static CXString WithoutWhiteSpace(LPCWSTR text);
  /// The raw value of the newest entry "<type><item>=...;" in `text`; false when there is none.
  static bool FindValueInText(CXString const& text, WCHAR type, int item, CXString& value);
  /// A number value read as _wtoi reads it.
  static LONG ParseLong(CXString const& text);
  /// Cuts the newest entry of `item` (either type) out of `text`; false when there is none.
  static bool RemoveEntryFromText(CXString& text, int item);

 private:
  HANDLE m_hPrinter;
  DWORD m_jobId;
  PrintJob m_job;
  CXString m_parameters;
  JOB_INFO_2W* m_jobInfo;
};

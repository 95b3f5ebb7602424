// PrintTicketAttributeBytesReaderWriter: the driver's settings inside a print ticket: the private
// DEVMODE part of the ticket's DEVMODE snapshot found and checked, its attribute state unpacked into
// one attribute list per name space, and a changed list written back into the DEVMODE and the ticket.
#pragma once

#include <memory>

#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesReaderWriter.h"
#include "ByteBuffer.h"
#include "PersistentAttributes.h"
#include "tlmwin/spooler.h"

class PrintTicketXmlDocument;

/// One thread at a time. The list handed out by reference lives until the next read for another
/// name space, ClearCachedIndexedList, SetDevmode, assignment or destruction.
class PrintTicketAttributeBytesReaderWriter : public AttributeBytesReaderWriter {
 public:
  /// The private part's size, and the most bytes its attribute state (property 1) may take.
  static constexpr DWORD kOemDevmodeSize = 5956;
  static constexpr DWORD kMaxAttributeStateSize = 5400;

  PrintTicketAttributeBytesReaderWriter();
  /// `document` (not owned) supplies the DEVMODE on the first read; `bypassCache` leaves the
  /// thread's attribute-list cache unasked.
  PrintTicketAttributeBytesReaderWriter(PrintTicketXmlDocument* document, bool bypassCache);
  PrintTicketAttributeBytesReaderWriter(PrintTicketAttributeBytesReaderWriter const&) = delete;
  /// Copies the document, flag, cached name space and DEVMODE; moves the list and state out of `other`.
  PrintTicketAttributeBytesReaderWriter& operator=(PrintTicketAttributeBytesReaderWriter& other);
  ~PrintTicketAttributeBytesReaderWriter() override;

  AttributeBytesIndexedList const& GetAttributeBytesIndexedListRef() const override;
  AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() override;
  void Dump(bool) const override {}
  virtual AttributeBytesIndexedList const& GetAttributeBytesIndexedListRef(AttributeBytesNameSpacesId const& id) const;
  /// The list of name space `id`: empty without a private part, with a wrong CRC or without property 1.
  virtual AttributeBytesIndexedList& GetAttributeBytesIndexedListRef(AttributeBytesNameSpacesId const& id);

  /// The private part inside `devmode` (whose dmSize + dmDriverExtra bytes the caller vouches
  /// for), or null; a null `devmode` raises ExceptionInvalidArgumentNullPointer.
  static void* GetOemDevmodeFromDevmode(DEVMODEW* devmode);

  /// The held DEVMODE; null when none is held.
  DEVMODEW* GetPublicDevmodePtr();
  /// Holds a copy of `devmode` and drops what was cached.
  void SetDevmode(ByteBuffer const& devmode);
  void ClearCachedIndexedList();
  /// Whether the last read found an attribute state that a commit can write back.
  bool HasAttributeState() const { return m_attributes != nullptr || !m_pendingState.empty(); }
  /// Writes the cached list back into the DEVMODE and, when a document is held, its snapshot:
  /// S_OK when written; S_FALSE, changing nothing, without an attribute state, when the new state
  /// is over 5400 bytes, or when it and the properties after it do not fit the private part.
  HRESULT CommitChangesToPrintTicket();

 protected:
  /// Replaces property 1 of the held DEVMODE by `state`; false, changing nothing, when it does not fit.
  bool WritePersistedAttributesToDevmodePropertyBag(ByteBuffer const& state);

 private:
  /// The private part of the held bytes, checked to lie within them; null when there is none.
  unsigned char* HeldOemDevmode();
  /// Unpacks a state into m_attributes; false (nothing held) for malformed state data.
  bool UnpackState(ByteBuffer const& state);

  PrintTicketXmlDocument* m_document = nullptr;
  std::unique_ptr<AttributeBytesIndexedList> m_list;
  bool m_bypassCache = false;
  LONG m_cachedNameSpace = -1;
  ByteBuffer m_devmode;
  std::unique_ptr<PersistentAttributes> m_attributes;
  /// Property 1 of a list the thread's cache answered, unpacked only when a commit needs it.
  ByteBuffer m_pendingState;
};

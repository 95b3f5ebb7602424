// XpsPathDocumentEvents: the document events of a job printed through the XPS path (device
// context -1): the job's name, identifier and print ticket taken into its job data, and the
// start of the job when its first page comes.
#pragma once

#include <functional>

#include "ByteBuffer.h"
#include "CXString.h"
#include "VirtualizedPDevJobDataMgr.h"
#include "tlmwin/types.h"

class XpsPathDocumentEvents {
 public:
  /// The job data items the XPS path uses.
  enum Item : std::int32_t {
    kDevmodeItem = 1,
    kJobNameItem = 7,
    kJobIdItem = 16,
    kJobPendingItem = 35,
    kTicketBelowItem = 36,
  };
  /// The smallest print-ticket blob taken; smaller ones carry no settings of ours.
  static constexpr DWORD kMinTicketBytes = 2001;

  /// What the start of an XPS job does beyond the job data: the printer's default DEVMODE, then
  /// the start-document and start-of-job work of the DC-based path.
  struct JobStart {
    virtual ~JobStart() = default;
    virtual bool DefaultDevmode(ByteBuffer& devmode) = 0;
    virtual void StartDocument(ByteBuffer const& devmode, CXString const& documentName) = 0;
    virtual void StartJob(ByteBuffer const& devmode, DWORD jobId) = 0;
  };
  using TicketToDevmode = std::function<HRESULT(WCHAR const* ticket, ByteBuffer& devmode)>;

  XpsPathDocumentEvents(VirtualizedPDevJobDataMgr& channel, TicketToDevmode ticketToDevmode, JobStart& start)
      : m_channel(channel), m_ticketToDevmode(std::move(ticketToDevmode)), m_start(start) {}

  /// The event's result: 1 handled, 0 not one of ours.
  INT Handle(INT event, ULONG inSize, PVOID in, ULONG outSize, PVOID out);

 private:
  void ReadProperties(ULONG inSize, PVOID in);
  void ReadTicket(INT event, ULONG inSize, PVOID in);
  void StartXpsJob();
  void EmptyJobData();
  DWORD ItemInt(std::int32_t id, DWORD fallback);

  VirtualizedPDevJobDataMgr& m_channel;
  TicketToDevmode m_ticketToDevmode;
  JobStart& m_start;
};

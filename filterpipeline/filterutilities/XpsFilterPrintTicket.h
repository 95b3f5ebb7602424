// XpsFilterPrintTicket: the layout questions an XPS filter asks of a scope's print tickets:
// duplex, orientation, page and output size, scaling, pages per sheet and booklet binding, each
// with its default, each read once per set of tickets.
#pragma once

#include "PrintSchemaRecords.h"
#include "tlmwin/errors.h"
#include "XpsFilterPrintTicketWatermarkImpl.h"

/// Every getter answers found (the ticket or the driver's settings carry the answer) and status
/// (S_FALSE when nothing was found). Without a status pointer a failure is raised as a
/// TalmoComException.
class XpsFilterPrintTicket : public XpsFilterPrintTicketWatermarkImpl {
 public:
  XpsFilterPrintTicket() = default;
  ~XpsFilterPrintTicket() override = default;

  PrintSchema::JobDuplexAllDocumentsContiguously::EDuplexOption GetDuplex(bool* found, HRESULT* status);
  PrintSchema::PageOrientation::EOrientationOption GetOrientation(bool* found, HRESULT* status);
  PrintSchema::PageMediaSize::PageMediaSizeData GetPageMediaSize(bool* found, HRESULT* status);
  PrintSchema::PageScaling::PageScalingData GetPageScaling(bool* found, HRESULT* status);
  PrintSchema::NUp::NUpData GetNUp(bool* found, HRESULT* status);
  PrintSchema::Binding::BindingData GetBookletBinding(bool* found, HRESULT* status);
  PrintSchema::OutputPaperSize::OutputPaperSizeData GetOutputPaperSize(bool* found, HRESULT* status);

  /// How many times the getters went to the tickets (diagnostics).
  int GetTicketReads() const { return m_ticketReads; }

 private:
  /// A getter's answer and the change count it was read at.
  template <class T>
  struct Cached {
    LONG readAt = -1;
    T value{};
    bool found = false;
    HRESULT result = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
  };
  template <class T, class Read>
  T Answer(Cached<T>& cache, Read read, bool* found, HRESULT* status, int line);

  /// The option value of a driver feature, `fallback` when the settings lack it.
  LONG OptionOf(LONG feature, LONG fallback);
  LONG IntegerOf(LONG feature, LONG fallback);

  Cached<PrintSchema::JobDuplexAllDocumentsContiguously::EDuplexOption> m_duplex;
  Cached<PrintSchema::PageOrientation::EOrientationOption> m_orientation{
      -1, PrintSchema::PageOrientation::Portrait, false, HRESULT_FROM_WIN32(ERROR_NOT_FOUND)};
  Cached<PrintSchema::PageMediaSize::PageMediaSizeData> m_mediaSize;
  Cached<PrintSchema::PageScaling::PageScalingData> m_scaling;
  Cached<PrintSchema::NUp::NUpData> m_nup;
  Cached<PrintSchema::Binding::BindingData> m_binding;
  Cached<PrintSchema::OutputPaperSize::OutputPaperSizeData> m_outputSize;
  int m_ticketReads = 0;
};

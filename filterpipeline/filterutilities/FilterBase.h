// FilterBase: the base of a print-pipeline filter: the communicator, property bag and manager
// control the pipeline hands it, the printer handle and job id read from the bag, the filter's
// print-ticket manager, and telling the pipeline at most once that the filter finished.
#pragma once

#include <atomic>

#include "CUnknown.h"
#include "CXString.h"
#include "PrintTicketManager.h"
#include "tlmwin/xpsfilter.h"

class FilterBase : public CUnknown<IPrintPipelineFilter> {
 public:
  FilterBase();

  /// Takes the three objects (the control first); the first null one answers E_POINTER and is
  /// told to the control already held.
  HRESULT STDMETHODCALLTYPE InitializeFilter(IInterFilterCommunicator* communicator, IPrintPipelinePropertyBag* bag,
                                             IPrintPipelineManagerControl* control) override;
  /// Tells the pipeline that the filter finished; the part loop stops at its next part.
  HRESULT STDMETHODCALLTYPE ShutdownOperation() override;

  /// The "PrinterHandle" of the property bag, read until a read succeeds; the out-parameter
  /// always receives the value held (all bits set while nothing was read).
  HRESULT GetPrinterHandleFromPropertyBag(void** handle);
  /// The "PrintJobId" the same way (0xFFFFFFFF while nothing was read).
  HRESULT GetJobIdFromPropertyBag(ULONG* jobId);

 protected:
  ~FilterBase() override;

  void FilterFinished();
  void RequestShutdown(HRESULT reason);
  /// Loads the user's default ticket ("PerUserPrintTicket") for "PrinterName" as
  /// "UserSecurityToken"; E_PENDING without a property bag.
  HRESULT InitializePrintTicketManager();
  bool IsFinished() const { return m_finished.load(); }

  IInterFilterCommunicator* m_communicator = nullptr;
  IPrintPipelineManagerControl* m_control = nullptr;
  IPrintPipelinePropertyBag* m_propertyBag = nullptr;
  PrintTicketManager m_printTicketManager;

 private:
  HRESULT DoInitializeFilter(IInterFilterCommunicator* communicator, IPrintPipelinePropertyBag* bag,
                             IPrintPipelineManagerControl* control);

  // Written by ShutdownOperation on another thread, read by the part loop before each part.
  std::atomic<bool> m_finished{false};
  CXString m_printerName;
  void* m_printerHandle;
  ULONG m_jobId = 0xFFFFFFFFu;
};

// The filter base: taking the pipeline's objects, reading the property bag, starting the
// print-ticket manager with the user's default ticket, and the end of the filter.
#include "FilterBase.h"

#include <new>

#include "TalmoException.h"
#include "UtilitiesDllPerThreadStorage.h"
#include "tlmwin/errors.h"

namespace {

constexpr WCHAR kSourceFile[] = u"" __FILE__;
// The source lines the catch sites of the COM entries report.
constexpr int kInitializeFilterLine = 144;
constexpr int kShutdownOperationLine = 190;

void* const kNoPrinterHandle = reinterpret_cast<void*>(static_cast<intptr_t>(-1));
// A property that is absent, or holds another kind of value than the one read.
constexpr HRESULT kMissing = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

// Shows a failure caught at a COM entry (never in the pipeline's process) and answers E_FAIL.
HRESULT Caught(std::exception const* exception, const WCHAR* function, int line) {
  TalmoException::DisplayExceptionMessage(false, false, exception, CXString(kSourceFile), line, CXString(function),
                                          &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr, 0u,
                                          CXString());
  return E_FAIL;
}

template <class Body>
HRESULT Guarded(const WCHAR* function, int line, Body body) {
  try {
    return body();
  } catch (std::bad_alloc const& exception) {
    return Caught(&exception, function, line);
  } catch (std::exception const& exception) {
    return Caught(&exception, function, line);
  } catch (...) {
    return Caught(nullptr, function, line);
  }
}

// Holds `next` in `slot`: the same object is not taken again, another replaces the old one.
template <class T>
void Take(T*& slot, T* next) {
  if (slot == next) return;
  next->AddRef();
  if (slot) slot->Release();
  slot = next;
}

// A VARIANT cleared on every way out.
struct Property {
  VARIANT value;
  Property() { VariantInit(&value); }
  ~Property() { VariantClear(&value); }
  Property(Property const&) = delete;
  Property& operator=(Property const&) = delete;
};

// Reads a property that must hold `type`; another type counts as missing.
HRESULT Read(IPrintPipelinePropertyBag* bag, const WCHAR* name, VARTYPE type, Property& property) {
  const HRESULT hr = bag->GetProperty(name, &property.value);
  if (FAILED(hr)) return hr;
  return property.value.vt == type ? S_OK : kMissing;
}

}  // namespace

FilterBase::FilterBase() : CUnknown<IPrintPipelineFilter>(IID_IPrintPipelineFilter), m_printerHandle(kNoPrinterHandle) {}

FilterBase::~FilterBase() {
  FilterFinished();
  if (m_propertyBag) m_propertyBag->Release();
  if (m_control) m_control->Release();
  if (m_communicator) m_communicator->Release();
}

HRESULT FilterBase::InitializeFilter(IInterFilterCommunicator* communicator, IPrintPipelinePropertyBag* bag,
                                     IPrintPipelineManagerControl* control) {
  return Guarded(u"FilterBase::InitializeFilter", kInitializeFilterLine,
                 [&] { return DoInitializeFilter(communicator, bag, control); });
}

HRESULT FilterBase::DoInitializeFilter(IInterFilterCommunicator* communicator, IPrintPipelinePropertyBag* bag,
                                       IPrintPipelineManagerControl* control) {
  if (!communicator || !bag || !control) {
    RequestShutdown(E_POINTER);
    return E_POINTER;
  }
  Take(m_control, control);
  Take(m_communicator, communicator);
  Take(m_propertyBag, bag);
  return S_OK;
}

HRESULT FilterBase::ShutdownOperation() {
  return Guarded(u"FilterBase::ShutdownOperation", kShutdownOperationLine, [&] {
    FilterFinished();
    return S_OK;
  });
}

HRESULT FilterBase::GetPrinterHandleFromPropertyBag(void** handle) {
  HRESULT hr = S_OK;
  if (m_printerHandle == kNoPrinterHandle) {
    if (!m_propertyBag) {
      hr = E_POINTER;
    } else {
      Property property;
      hr = Read(m_propertyBag, u"PrinterHandle", VT_I8, property);
      if (SUCCEEDED(hr)) m_printerHandle = reinterpret_cast<void*>(static_cast<intptr_t>(property.value.llVal));
    }
  }
  if (handle) *handle = m_printerHandle;
  return handle ? hr : E_POINTER;
}

HRESULT FilterBase::GetJobIdFromPropertyBag(ULONG* jobId) {
  HRESULT hr = S_OK;
  if (m_jobId == 0xFFFFFFFFu) {
    if (!m_propertyBag) {
      hr = E_POINTER;
    } else {
      Property property;
      hr = Read(m_propertyBag, u"PrintJobId", VT_UI4, property);
      if (SUCCEEDED(hr)) m_jobId = property.value.ulVal;
    }
  }
  if (jobId) *jobId = m_jobId;
  return jobId ? hr : E_POINTER;
}

void FilterBase::FilterFinished() {
  if (!m_control) return;
  bool expected = false;
  if (m_finished.compare_exchange_strong(expected, true)) m_control->FilterFinished();
}

void FilterBase::RequestShutdown(HRESULT reason) {
  if (m_control) m_control->RequestShutdown(reason, nullptr);
}

HRESULT FilterBase::InitializePrintTicketManager() {
  if (!m_propertyBag) return E_PENDING;
  Property ticket, name, token;
  HRESULT hr = Read(m_propertyBag, u"PerUserPrintTicket", VT_UNKNOWN, ticket);
  if (SUCCEEDED(hr)) hr = Read(m_propertyBag, u"PrinterName", VT_BSTR, name);
  if (SUCCEEDED(hr)) hr = Read(m_propertyBag, u"UserSecurityToken", VT_I8, token);
  if (FAILED(hr)) return hr;
  if (!ticket.value.punkVal) return kMissing;
  m_printerName = CXString(name.value.bstrVal ? name.value.bstrVal : u"");
  ComRef<IPrintReadStreamFactory> factory;
  hr = ticket.value.punkVal->QueryInterface(IID_IPrintReadStreamFactory, reinterpret_cast<void**>(factory.Out()));
  if (FAILED(hr)) return hr;
  ComRef<IPrintReadStream> stream;
  hr = factory->GetStream(stream.Out());
  if (FAILED(hr)) return hr;
  if (!stream) return E_FAIL;
  return m_printTicketManager.Initialise(stream.Get(), m_printerName,
                                         reinterpret_cast<HANDLE>(static_cast<intptr_t>(token.value.llVal)));
}

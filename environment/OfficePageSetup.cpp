// OfficePageSetup: the automation walk to the page setup of the active document of the running word
// processor or presentation program, framed by the activation messages of the printing window.
#include "OfficePageSetup.h"

#include <cstdarg>
#include <cstring>
#include <new>
#include <vector>

#include "tlmwin/com.h"
#include "tlmwin/text.h"
#include "tlmwin/ui.h"

namespace {

// The printing application's main window (the parent of the foreground print dialog): told that
// it loses activation before the automation calls and that its application is active again after.
class ActivationMessages {
 public:
  ActivationMessages() : m_window(::GetParent(::GetForegroundWindow())) {
    if (!m_window) return;
    ::SendMessageW(m_window, WM_ACTIVATE, 0, 0);
    ::SendMessageW(m_window, WM_ACTIVATEAPP, 0, 0);
  }
  ~ActivationMessages() {
    if (m_window) ::SendMessageW(m_window, WM_ACTIVATEAPP, 1, 0);
  }
  ActivationMessages(ActivationMessages const&) = delete;
  ActivationMessages& operator=(ActivationMessages const&) = delete;

 private:
  HWND m_window;
};

// COM on the calling thread for the call; a thread already in another apartment keeps it.
class ComApartment {
 public:
  ComApartment() : m_initialized(SUCCEEDED(::CoInitialize(nullptr))) {}
  ~ComApartment() {
    if (m_initialized) ::CoUninitialize();
  }
  ComApartment(ComApartment const&) = delete;
  ComApartment& operator=(ComApartment const&) = delete;

 private:
  bool m_initialized;
};

// The running application and the objects reached from it, released in the reverse order of
// getting them.
class AutomationChain {
 public:
  AutomationChain() = default;
  ~AutomationChain() {
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) (*it)->Release();
  }
  AutomationChain(AutomationChain const&) = delete;
  AutomationChain& operator=(AutomationChain const&) = delete;

  /// Finds the running instance of the program id and its dispatch interface; null when the
  /// application is not running.
  IAutomationDispatch* Attach(LPCOLESTR progId) {
    CLSID clsid{};
    if (FAILED(::CLSIDFromProgID(progId, &clsid))) return nullptr;
    IUnknown* instance = nullptr;
    if (FAILED(::GetActiveObject(clsid, nullptr, &instance)) || !instance) return nullptr;
    Keep(instance);
    void* dispatch = nullptr;
    if (FAILED(instance->QueryInterface(IID_IDispatch, &dispatch)) || !dispatch) return nullptr;
    // Automation objects of this platform answer IID_IDispatch with their full dispatch interface.
    auto* object = static_cast<IAutomationDispatch*>(static_cast<IDispatch*>(dispatch));
    Keep(object);
    return object;
  }

  /// The object that property `name` of `parent` holds; null when the call fails or the result
  /// is no object (a result of another type would otherwise be used as a pointer).
  IAutomationDispatch* GetObject(IAutomationDispatch* parent, LPCOLESTR name) {
    VARIANT result;
    ::VariantInit(&result);
    if (FAILED(InvokeAutomationMember(DISPATCH_PROPERTYGET, &result, parent, name, 0))) return nullptr;
    if (result.vt != VT_DISPATCH || !result.pdispVal) {
      ::VariantClear(&result);
      return nullptr;
    }
    auto* object = static_cast<IAutomationDispatch*>(result.pdispVal);
    Keep(object);
    return object;
  }

 private:
  void Keep(IUnknown* object) {
    try {
      m_objects.push_back(object);
    } catch (...) {
      object->Release();
      throw;
    }
  }

  std::vector<IUnknown*> m_objects;
};

// The result of one property read. The value field is read as the type the application gives
// the property, without checking the variant type; whatever the variant holds (a text, an object)
// is freed before the next read and at the end, so that an unexpected type leaks nothing.
class PropertyValue {
 public:
  PropertyValue() { ::VariantInit(&m_value); }
  ~PropertyValue() { ::VariantClear(&m_value); }
  PropertyValue(PropertyValue const&) = delete;
  PropertyValue& operator=(PropertyValue const&) = delete;

  /// Reads property `name` of `object`; false when the call fails.
  bool Read(IAutomationDispatch* object, LPCOLESTR name) {
    ::VariantClear(&m_value);
    return SUCCEEDED(InvokeAutomationMember(DISPATCH_PROPERTYGET, &m_value, object, name, 0));
  }
  LONG Long() const { return m_value.lVal; }
  /// The 4-byte float of the value field, widened.
  double Float() const {
    float number = 0;
    std::memcpy(&number, &m_value.lVal, sizeof number);
    return number;
  }

 private:
  VARIANT m_value;
};

bool ReadWordPageSetup(std::int32_t* paperSize, double* width, double* height, bool* portrait) {
  ActivationMessages activation;
  ComApartment apartment;
  AutomationChain chain;
  IAutomationDispatch* application = chain.Attach(u"Word.Application");
  if (!application) return false;
  IAutomationDispatch* document = chain.GetObject(application, u"ActiveDocument");
  IAutomationDispatch* sections = document ? chain.GetObject(document, u"Sections") : nullptr;
  IAutomationDispatch* first = sections ? chain.GetObject(sections, u"First") : nullptr;
  IAutomationDispatch* pageSetup = first ? chain.GetObject(first, u"PageSetup") : nullptr;
  if (!pageSetup) return false;
  PropertyValue value;
  if (!value.Read(pageSetup, u"PageWidth")) return false;
  *width = value.Float();
  if (!value.Read(pageSetup, u"PageHeight")) return false;
  *height = value.Float();
  if (!value.Read(pageSetup, u"Orientation")) return false;
  *portrait = value.Long() == 0;
  if (!value.Read(pageSetup, u"PaperSize")) return false;
  *paperSize = value.Long();
  return true;
}

bool ReadPresentationOrientation(bool* portrait) {
  ActivationMessages activation;
  ComApartment apartment;
  AutomationChain chain;
  IAutomationDispatch* application = chain.Attach(u"PowerPoint.Application");
  if (!application) return false;
  IAutomationDispatch* presentation = chain.GetObject(application, u"ActivePresentation");
  IAutomationDispatch* pageSetup = presentation ? chain.GetObject(presentation, u"PageSetup") : nullptr;
  if (!pageSetup) return false;
  PropertyValue value;
  if (!value.Read(pageSetup, u"SlideOrientation")) return false;
  *portrait = value.Long() == 2;
  return true;
}

}  // namespace

bool GetWordPageSizeAndOrientation(std::int32_t* paperSize, double* width, double* height, bool* portrait) {
  if (!paperSize || !width || !height || !portrait) return false;
  try {
    return ReadWordPageSetup(paperSize, width, height, portrait);
  } catch (...) {
    return false;
  }
}

bool GetPowerPointOrientation(bool* portrait) {
  if (!portrait) return false;
  try {
    return ReadPresentationOrientation(portrait);
  } catch (...) {
    return false;
  }
}

HRESULT InvokeAutomationMember(WORD flags, VARIANT* result, IAutomationDispatch* object, LPCOLESTR name, int count,
                               ...) {
  if (!object) return E_FAIL;
  if (count < 0) return E_INVALIDARG;
  DISPID member = DISPID_UNKNOWN;
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member);
  if (FAILED(hr)) return hr;

  VARIANT* arguments = new (std::nothrow) VARIANT[static_cast<std::size_t>(count) + 1];
  if (!arguments) return E_OUTOFMEMORY;
  va_list list;
  va_start(list, count);
  for (int i = 0; i < count; ++i) arguments[i] = va_arg(list, VARIANT);
  va_end(list);

  DISPID namedArgument = DISPID_PROPERTYPUT;
  DISPPARAMS parameters{arguments, nullptr, static_cast<UINT>(count), 0};
  if (flags & DISPATCH_PROPERTYPUT) {
    parameters.cNamedArgs = 1;
    parameters.rgdispidNamedArgs = &namedArgument;
  }
  hr = object->Invoke(member, IID_NULL, LOCALE_SYSTEM_DEFAULT, flags, &parameters, result, nullptr, nullptr);
  delete[] arguments;
  return hr;
}

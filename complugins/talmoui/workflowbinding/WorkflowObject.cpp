// WorkflowObject: the choice of the printer's workflow library, its loading from the plug-in's
// own folder, the workflow object's creation and release, and the forwarding operations.
#include "WorkflowObject.h"

#include <cstring>
#include <exception>

#include "CXString.h"
#include "ExceptionClasses.h"
#include "PrintDriver.h"
#include "Printer.h"
#include "TalmoException.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"
#include "TextResourceLoader.h"
#include "WorkflowBase.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/registry.h"
#include "tlmwin/ui.h"

namespace {

constexpr WCHAR kChoiceValue[] = u"XWorkflowDLL";
/// The driver file kind that names the workflow library.
constexpr PrintDriver::FileType kWorkflowFile = 8;
/// The libraries by choice, in the order the choice looks for them.
constexpr WCHAR const* kLibraries[] = {u"tlmflow.dll", u"tlmwfwuKq.dll", u"tlmwfuvKq.dll"};
constexpr WCHAR kSource[] = u"complugins\\workflowobject";

// The module holding this code: the plug-in, or the program it is linked into.
HMODULE OwnModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&OwnModule), &module);
  return module;
}

// The stored choice; 0 when it is missing, of another type or still to be made.
DWORD StoredChoice(HANDLE printer) {
  Printer reader(printer);
  BYTE const* data = reader.GetPrinterDataW(printer, kChoiceValue);
  if (!data || reader.GetPrinterDataType() != REG_DWORD || reader.GetPrinterDataSize() != sizeof(DWORD)) return 0;
  DWORD choice = 0;
  std::memcpy(&choice, data, sizeof choice);
  return choice;
}

// An export of the library as the function type it is known by; null when missing.
template <class Function>
Function ExportOf(HMODULE library, char const* name) {
  FARPROC found = GetProcAddress(library, name);
  Function function = nullptr;
  static_assert(sizeof function == sizeof found);
  std::memcpy(&function, &found, sizeof function);
  return function;
}

[[noreturn]] void ThrowNotInitialized(int line) {
  TalmoThrowSite::Throw(u"ExceptionWorkflowObjectNotInitialized", &GetExceptionWorkflowObjectNotInitialized,
                        kSource, line, u"WorkflowObject", [] { return CXString(); });
}

}  // namespace

LPCWSTR WorkflowLibraryName(int choice) { return choice >= 1 && choice <= 3 ? kLibraries[choice - 1] : nullptr; }

int DetermineWorkflowDllType(HANDLE printer) {
  int choice = 0;
  try {
    CXString file = PrintDriver().GetDriverFiles(printer, kWorkflowFile, CXString());
    file.MakeLower();
    for (int i = 0; i < 3 && choice == 0; ++i) {
      CXString name(kLibraries[i]);
      name.MakeLower();
      if (file.Find(name) >= 0) choice = i + 1;
    }
  } catch (TalmoException const&) {
    return 0;
  }
  if (choice != 0) {
    DWORD const value = static_cast<DWORD>(choice);
    // A refused write leaves the choice uncached: it is made again on the next load.
    Printer(printer).SetPrinterDataW(printer, kChoiceValue, REG_DWORD, reinterpret_cast<BYTE const*>(&value),
                                     sizeof value);
  }
  return choice;
}

HMODULE LoadLibraryInOwnActivationContext(LPCWSTR path) {
  // The plug-in's own manifest when it has one; without one it runs in no context, as the base
  // library does.
  HANDLE context = INVALID_HANDLE_VALUE;
  if (HMODULE module = OwnModule()) {
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.hModule = module;
    request.lpResourceName = MAKEINTRESOURCEW(2);
    context = CreateActCtxW(&request);
  }
  HANDLE const active = context == INVALID_HANDLE_VALUE ? nullptr : context;
  ULONG_PTR cookie = 0;
  if (!ActivateActCtx(active, &cookie)) {
    if (active) ReleaseActCtx(active);
    return nullptr;
  }
  HMODULE library = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  DWORD const error = GetLastError();
  DeactivateActCtx(0, cookie);
  if (active) ReleaseActCtx(active);
  if (!library) SetLastError(error);
  return library;
}

void LoadWorkflowDllAndCreateWorkflowObject(HANDLE printer, HMODULE& library, WorkflowBase*& object) {
  if (object) return;
  // A printer whose own text library cannot be loaded leaves the thread unbound: the maker's
  // English texts serve it then, or the features it builds (the user's watermark file first
  // of all) would store empty texts.
  if (!TextResourceLoader::Initialize(printer, true)) TextResourceLoader::InitializeEnglishFromCurrentModulePath();
  DWORD choice = StoredChoice(printer);
  if (choice == 0) choice = static_cast<DWORD>(DetermineWorkflowDllType(printer));
  if (!library && choice != 0) {
    LPCWSTR name = WorkflowLibraryName(static_cast<int>(choice));
    HMODULE own = OwnModule();
    CXString folder = own ? TalmoUtilities::getPathFromFileName(TalmoUtilities::getModuleName(own)) : CXString();
    // Only an absolute path from the plug-in's folder: never a library found by a search.
    if (name && !folder.IsEmpty()) library = LoadLibraryInOwnActivationContext(folder + name);
  }
  if (library) {
    auto get = ExportOf<GetWorkflowObjectFunction>(library, "GetWorkflowObject");
    if (get) object = get(nullptr);
    if (object) object->SetPrinterHandle(printer);
  }
  if (!object && library) {
    FreeLibrary(library);
    library = nullptr;
  }
}

WorkflowObject::~WorkflowObject() {
  try {
    UnloadWorkflow();
  } catch (...) {
  }
}

bool WorkflowObject::LoadWorkflow(HANDLE printer) {
  if (m_open) return true;
  m_printer = printer;
  try {
    LoadWorkflowDllAndCreateWorkflowObject(printer, m_library, m_object);
  } catch (TalmoException const&) {
    // A printer failure on the way ends the binding.
  }
  if (!m_object && m_library) {
    FreeLibrary(m_library);
    m_library = nullptr;
  }
  m_open = m_object != nullptr;
  return m_open;
}

void WorkflowObject::UnloadWorkflow() {
  std::exception_ptr failure;
  if (m_object && m_library) {
    try {
      if (auto release = ExportOf<ReleaseWorkflowObjectFunction>(m_library, "ReleaseWorkflowObject"))
        release(m_object);
    } catch (TalmoException const&) {
    } catch (...) {
      failure = std::current_exception();
    }
  }
  m_object = nullptr;
  if (m_library) FreeLibrary(m_library);
  m_library = nullptr;
  m_printer = nullptr;
  m_open = false;
  if (failure) std::rethrow_exception(failure);
}

WorkflowBase& WorkflowObject::Object(int line) {
  if (!m_object) ThrowNotInitialized(line);
  return *m_object;
}

WorkflowBase* WorkflowObject::GetWorkflowPtr() { return &Object(243); }
ProductData* WorkflowObject::GetProductDataObj() { return Object(61).GetProductDataObj(); }
void WorkflowObject::SetMsFeatureManager(MsFeatureManager* manager) { Object(76).m_pMsFeatureManager = manager; }
void WorkflowObject::SetApplicationFeatureServicesBase(ApplicationFeatureServicesBase* services) {
  Object(91).m_pApplicationFeatureServices = services;
}
void WorkflowObject::SetDataSourceProviderPtr(DataSourceProvider* provider) {
  Object(109).m_pDataSourceProvider = provider;
}
void WorkflowObject::SetUserPrivileges(bool noPermission) { Object(124).m_bNoPermission = noPermission; }

void WorkflowObject::InstantiateDatamodel(int mode, int type) {
  WorkflowBase& object = Object(144);
  if (!object.GetDevmodeReader()) ThrowNotInitialized(137);
  object.InstantiateDatamodel(mode, type);
}

BOOL WorkflowObject::UpdateRegistryWithDataModelData(PVOID first, PVOID second, PVOID third) {
  return Object(158).UpdateRegistryWithDataModelData(first, second, third);
}
BOOL WorkflowObject::UpdatePublicAndPrivateDevmodeWithDataModelData() {
  return Object(172).UpdatePublicAndPrivateDevmodeWithDataModelData();
}
void WorkflowObject::LoadSettingsInitializeDataModelAndWriteDevmode(MsFeatureManager* manager, int mode, int flags) {
  Object(186).LoadSettingsInitializeDataModelAndWriteDevmode(manager, mode, flags);
}
bool WorkflowObject::LoadCommonlyUsedFeaturesFromXmlConfigFile() {
  return Object(200).LoadCommonlyUsedFeaturesFromXmlConfigFile() != FALSE;
}
int WorkflowObject::GetWorkFlowType() { return Object(228).GetWorkFlowType(); }

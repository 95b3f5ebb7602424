// WorkflowObjectWithReusableDataModel: the workflow bound with the plug-in's own data sources,
// the services and feature manager over a DEVMODE, the DEVMODE copy, and the use-count lock that
// releases the data model when its outermost holder ends.
#include "WorkflowObjectWithReusableDataModel.h"

#include "Printer.h"

#include <cstring>

#include "AdvSecurePrintVerticalFeature.h"
#include "ApplicationFeatureServices.h"
#include "ExceptionClasses.h"
#include "FinishingVerticalFeature.h"
#include "JobAccountingVerticalFeature.h"
#include "LanFaxVerticalFeature.h"
#include "LayoutFeatureManager.h"
#include "MSDeviceCapabilities.h"
#include "IPrintCoreHelperManager.h"
#include "MsDevmodeBase.h"
#include "MsFeatureManager.h"
#include "PrintWarningVerticalFeature.h"
#include "Printer.h"
#include "ProductData.h"
#include "TalmoThrow.h"
#include "WatermarkVerticalFeature.h"
#include "WorkflowBase.h"
#include "XDevmode.h"

namespace {

constexpr WCHAR kSource[] = u"complugins\\workflowobjectwithreusabledatamodel";
/// The session kind of the settings interface's printer-properties session.
constexpr unsigned kPrinterPropertiesSession = 1;

// The number comes from the call site as a constant and is passed on as the reported line, so
// moving code here does not change it.
[[noreturn]] void ThrowNotInitialized(int line) {
  TalmoThrowSite::Throw(u"ExceptionWorkflowObjectNotInitialized", &GetExceptionWorkflowObjectNotInitialized,
                        kSource, line, u"WorkflowObjectWithReusableDataModel", [] { return CXString(); });
}

[[noreturn]] void ThrowCreateFailed(int line) {
  TalmoThrowSite::Throw(u"ExceptionWorkflowObjectCreateMsFeatureMgrFailed",
                        &GetExceptionWorkflowObjectCreateMsFeatureMgrFailed, kSource, line,
                        u"WorkflowObjectWithReusableDataModel", [] { return CXString(); });
}

}  // namespace

// Defaulted here, not in the header, because IPrintCoreHelperManager is only declared there and
// its unique_ptr member needs the complete type.
WorkflowObjectWithReusableDataModel::WorkflowObjectWithReusableDataModel() = default;

// Releases while this class's members still live. Left to the base destructors, the helper manager
// member would be gone before the feature objects held by the provider base. No exception may
// leave a destructor, so a failed release is swallowed.
WorkflowObjectWithReusableDataModel::~WorkflowObjectWithReusableDataModel() {
  try {
    ReleaseDataModel();
  } catch (...) {
  }
}

bool WorkflowObjectWithReusableDataModel::LoadWorkflow(HANDLE printer) {
  if (!WorkflowObject::LoadWorkflow(printer)) return false;
  // Runs on every successful call, also when the workflow was open already. The cast selects the
  // provider base, whose address may differ from that of the whole object.
  SetDataSourceProviderPtr(static_cast<DataSourceProvider*>(this));
  return true;
}

ApplicationFeatureServices* WorkflowObjectWithReusableDataModel::GetApplicationFeatureServices(
    HANDLE printer, DEVMODEW const* devmode, MSDeviceCapabilities* capabilities) {
  // GetWorkflowPtr throws while no object exists, so the loader is asked for only when the
  // workflow is open and is null otherwise.
  ProductStringLoader* loader = IsWorkflowOpen() ? GetWorkflowPtr()->GetProductStringLoader() : nullptr;
  ApplicationFeatureServices* services = GetApplicationFeatureServicesPtr();
  if (!services) {
    SetApplicationFeatureServices(std::make_unique<ApplicationFeatureServices>(loader, devmode, printer, capabilities));
    return GetApplicationFeatureServicesPtr();
  }
  // Compares addresses and handles, not contents: a DEVMODE edited in place at the same address
  // causes no refresh. A workflow opened since the last call does, if it brings another loader.
  // The capabilities count only when the services are first made.
  if (loader != services->GetStringLoader() || devmode != services->GetDevmode() || printer != services->GetPrinter()) {
    services->SetSources(loader, devmode, printer);
    services->Refresh();
  }
  return services;
}

bool WorkflowObjectWithReusableDataModel::PrepareForPrinter(HANDLE printer, ApplicationFeatureServices* services,
                                                            bool metafile) {
  // This forwarding call throws unless a workflow object exists, so the workflow must be open
  // before this method is entered. The LoadWorkflow call below then only sets the provider again.
  SetApplicationFeatureServicesBase(services);
  LoadWorkflow(printer);
  WorkflowBase* workflow = GetWorkflowPtr();
  ProductData* product = GetProductDataObj();
  GetSecurePrintFeature()->Initialize(printer, product, workflow);
  GetPrintWarningFeature()->Initialize(printer, product);
  GetJobAccountingFeature()->Initialize(printer, product);
  GetFinishingFeature()->Initialize(printer);
  GetLayoutFeatureManager()->Initialize(printer, metafile, product);
  CreateUserPreferenceFeature(product ? product->GetControllerFamily() : 0);
  // The watermark feature takes only a real printer; without one it keeps its last binding.
  if (printer && printer != INVALID_HANDLE_VALUE) GetWatermarkFeature()->Initialize(printer, metafile, 0);
  GetLanFaxFeature()->Initialize(printer, product, metafile);
  return true;
}

bool WorkflowObjectWithReusableDataModel::PrepareForPrinterWithDevmode(unsigned kind, HANDLE printer,
                                                                       DEVMODEW* devmode, IPrintCoreHelper* helper) {
  m_sessionKind = kind;
  ApplicationFeatureServices* services = GetApplicationFeatureServices(printer, devmode, GetDeviceCapabilities());
  bool metafile = false;
  // A printer-properties session gets no feature manager here and keeps metafile false. Other
  // kinds reuse a feature manager that exists already, so a later DEVMODE does not rebuild it.
  if (kind != kPrinterPropertiesSession) {
    if (!GetMsFeatureManager()) CreateMsFeatureManagerFromDevmode(printer, devmode, helper, services);
    if (MsDevmodeBase* access = GetMsFeatureManager() ? GetMsFeatureManager()->GetMsDevmode() : nullptr)
      metafile = access->HasSetting(CXString(u"%MetafileSpooling"));
  }
  return PrepareForPrinter(printer, services, metafile);
}

bool WorkflowObjectWithReusableDataModel::CreateMsFeatureManagerFromDevmode(HANDLE printer, DEVMODEW* devmode,
                                                                            IPrintCoreHelper* helper,
                                                                            ApplicationFeatureServices* services) {
  if (!IsWorkflowOpen()) ThrowNotInitialized(252);
  XDevmode* xdevmode = GetXDevmode();
  bool const carried = xdevmode->AttachDevmode(devmode);
  // Three outcomes: the DEVMODE is attached and the result is true; it is not, but an earlier one
  // stays in use and the result is false; or nothing was attached, the user default steps in and
  // the result is still false.
  if (!carried && !xdevmode->GetDevmode()) AttachUserDefaultDevmode(printer, *xdevmode);
  // Without a helper from the caller, the one the base driver published for the printer. The
  // manager that found it keeps it (and the code behind it) while a feature manager uses it; the
  // one the previous feature manager used goes only after that feature manager.
  auto helpers = std::make_unique<IPrintCoreHelperManager>();
  if (!helper) helper = helpers->GetIPrintCoreHelper(printer);
  // Both base classes have a SetMsFeatureManager, so each call names its base. The provider takes
  // the manager first; the workflow gets the pointer read back from it, after the null check.
  DataSourceProviderWithDataSources::SetMsFeatureManager(MsFeatureManager::Create(printer, xdevmode, helper, services));
  m_pHelperManager = std::move(helpers);
  if (!GetMsFeatureManager()) ThrowCreateFailed(244);
  WorkflowObject::SetMsFeatureManager(GetMsFeatureManager());
  return carried;
}

void WorkflowObjectWithReusableDataModel::AttachUserDefaultDevmode(HANDLE printer, XDevmode& xdevmode) {
  try {
    m_oUserDefaultDevmode = Printer::GetRawUserDefaultDevmode(printer);
  } catch (TalmoException const&) {
    // An empty buffer fails the size check below, so a printer failure reaches the caller as the
    // creation failure.
    m_oUserDefaultDevmode.clear();
  }
  // The size must cover the public part before dmSize and dmDriverExtra can be read from the
  // buffer.
  if (m_oUserDefaultDevmode.size() < sizeof(DEVMODEW)) ThrowCreateFailed(234);
  // Points into m_oUserDefaultDevmode, so refilling or clearing that buffer makes it invalid.
  auto* devmode = reinterpret_cast<DEVMODEW*>(m_oUserDefaultDevmode.data());
  // The spooler's answer is checked against its own sizes before anything reads its parts.
  if (std::size_t{devmode->dmSize} + devmode->dmDriverExtra > m_oUserDefaultDevmode.size()) ThrowCreateFailed(234);
  xdevmode.AttachDevmode(devmode);
  // The caller comes here only while nothing is attached, so a DEVMODE found now is the one just
  // offered.
  if (!xdevmode.GetDevmode()) ThrowCreateFailed(234);
}

BYTE* WorkflowObjectWithReusableDataModel::KeepDevmodeCopy(DEVMODEW const* devmode) {
  // With dmSize 220 and dmDriverExtra 1000 the copy takes 1220 bytes, and all of them must be
  // readable at the source. A null DEVMODE or a dmSize of 0 gives an empty copy, whose returned
  // pointer must not be read.
  std::size_t const size = devmode && devmode->dmSize ? std::size_t{devmode->dmSize} + devmode->dmDriverExtra : 0;
  auto copy = std::make_unique<ByteBuffer>();
  copy->resize(size);
  if (size) std::memcpy(copy->data(), devmode, size);
  // Replaces the previous copy, so a pointer returned by an earlier call is no longer valid.
  m_pDevmodeCopy = std::move(copy);
  return m_pDevmodeCopy->data();
}

// The workflow goes first, while the objects it was given still exist. The feature objects go
// before the helper manager because the feature manager uses its helper.
void WorkflowObjectWithReusableDataModel::ReleaseDataModel() {
  UnloadWorkflow();
  ReleaseFeatureObjects();
  m_pHelperManager.reset();
  m_pDevmodeCopy.reset();
  m_oUserDefaultDevmode.clear();
}

WorkflowObjectWithReusableDataModelLock::WorkflowObjectWithReusableDataModelLock(
    WorkflowObjectWithReusableDataModel& object)
    : m_object(&object) {
  // The lock keeps only a pointer, so the object must outlive it.
  ++m_object->m_useCount;
}

WorkflowObjectWithReusableDataModelLock::~WorkflowObjectWithReusableDataModelLock() {
  try {
    // From a count of 0, two nested locks raise it to 2: the inner one ends at 2 and releases
    // nothing, the outer one ends at 1 and releases. An owner that set 1 beforehand makes a single
    // lock end at 2, so the data model stays.
    if (m_object->m_useCount == 1) m_object->ReleaseDataModel();
  } catch (...) {
  }
  // Lowered after the release and outside the try block, so the count stays balanced even when the
  // release throws.
  --m_object->m_useCount;
}

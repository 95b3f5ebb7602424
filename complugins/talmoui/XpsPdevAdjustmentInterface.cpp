// The XPS converter's plug-in: its identity, its count for unloading, and the imageable area.
#include "XpsPdevAdjustmentInterface.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include "LayoutFeatureManager.h"
#include "PluginServer.h"
#include "TalmoException.h"
#include "UtilitiesDllPerThreadStorage.h"
#include "XDevmode.h"
#include "tlmwin/errors.h"

namespace {

/// The layout feature and its two values whose pages take the layout's margins.
constexpr LONG kLayoutFeature = 311;
constexpr LONG kMarginValues[] = {8010, 5001};

}  // namespace

XpsPdevAdjustmentInterface::XpsPdevAdjustmentInterface() { ++PluginServer::Get().xpsObjects; }

XpsPdevAdjustmentInterface::~XpsPdevAdjustmentInterface() { --PluginServer::Get().xpsObjects; }

HRESULT XpsPdevAdjustmentInterface::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IPrintOemUIMXDC) {
    *ppv = static_cast<IPrintOemUIMXDC*>(this);
    AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

ULONG XpsPdevAdjustmentInterface::AddRef() { return ++references_; }

ULONG XpsPdevAdjustmentInterface::Release() {
  ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

// The DEVMODE is read from a copy of the bytes the caller says it holds, so neither its sizes nor
// the name terminations reach past them or change the caller's DEVMODE.
HRESULT XpsPdevAdjustmentInterface::AdjustImageableArea(HANDLE hPrinter, ULONG cbDevMode, const DEVMODEW* pDevMode,
                                                        ULONG, const void*, RECTL* rect) {
  try {
    workflow_.LoadWorkflow(hPrinter);
    if (!pDevMode || !rect) return E_FAIL;
    std::vector<unsigned char> copy(std::max<std::size_t>(cbDevMode, sizeof(DEVMODEW)), 0);
    std::memcpy(copy.data(), pDevMode, std::min<std::size_t>(cbDevMode, copy.size()));
    auto* devmode = reinterpret_cast<DEVMODEW*>(copy.data());
    if (static_cast<ULONG>(devmode->dmSize) + devmode->dmDriverExtra > copy.size()) devmode->dmDriverExtra = 0;
    XDevmode settings(devmode);
    LONG value = settings.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(kLayoutFeature), nullptr);
    if (std::find(std::begin(kMarginValues), std::end(kMarginValues), value) == std::end(kMarginValues)) return S_OK;
    LONG margins[4] = {0, 0, 0, 0};
    LayoutFeatureManager::GetImageableAreaMargins(hPrinter, devmode->dmPaperSize, margins);
    rect->left += margins[0];
    rect->top += margins[1];
    rect->right -= margins[2];
    rect->bottom -= margins[3];
    return S_OK;
  } catch (std::exception const& exception) {
    TalmoException::DisplayExceptionMessage(false, false, &exception, CXString(u"" __FILE__), __LINE__,
                                            CXString(u"XpsPdevAdjustmentInterface::AdjustImageableArea"),
                                            &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr, 0u,
                                            CXString());
  } catch (...) {
  }
  return E_FAIL;
}

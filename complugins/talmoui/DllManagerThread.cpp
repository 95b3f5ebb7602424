// The owner thread of the plug-in: its registry settings, its start when the first UI object is
// made, its passes of grace time and base-driver checks, and its end through
// FreeLibraryAndExitThread, which frees the plug-in's extra reference only after the thread's
// code has left the plug-in.
#include "DllManagerThread.h"

#include <exception>
#include <string>

#include "TalmoException.h"
#include "UtilitiesDllPerThreadStorage.h"
#include "tlmwin/errors.h"
#include "tlmwin/handles.h"
#include "tlmwin/registry.h"

namespace {

constexpr WCHAR kSettingsKey[] = u"Software\\Talmo\\PrinterDriver\\V5.0";
constexpr WCHAR kDisableValue[] = u"DisableUiPluginOwnerThread";
constexpr WCHAR kMaxMillisecondsValue[] = u"UiMaxMillisecondsForPluginOwnerThread";
constexpr WCHAR kCheckIntervalValue[] = u"UiCheckBaseDriverIntervalForPluginOwnerThread";
constexpr WCHAR const* kBaseDriverModules[] = {u"unidrvui.dll", u"ps5ui.dll"};
constexpr WCHAR kBaseLibrary[] = u"tlmbase.dll";
constexpr std::size_t kPathCapacity = 261;
constexpr std::size_t kModuleNameCapacity = 259;
constexpr DWORD kExitCode = 1;

// The process's owner thread, built when the plug-in loads.
DllManagerThread g_ownerThread;

// A REG_DWORD value of the key; false when it is missing or of another type.
bool ReadDword(HKEY key, WCHAR const* name, DWORD& value) {
  DWORD type = 0, size = sizeof value, read = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&read), &size) != ERROR_SUCCESS) return false;
  if (type != REG_DWORD || size != sizeof read) return false;
  value = read;
  return true;
}

// The plug-in's own file and folder.
std::u16string OwnFile(HMODULE& self) {
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&g_ownerThread), &self))
    return {};
  WCHAR file[kPathCapacity];
  DWORD length = GetModuleFileNameW(self, file, static_cast<DWORD>(kPathCapacity));
  if (length == 0 || length >= kPathCapacity) return {};
  return std::u16string(file, length);
}

void ShowException(std::exception const* exception) {
  TalmoException::DisplayExceptionMessage(false, false, exception, CXString(u"" __FILE__), __LINE__,
                                          CXString(u"ThreadFunctionForDllManagerThread"),
                                          &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr, 0u,
                                          CXString());
}

}  // namespace

DWORD ThreadFunctionForDllManagerThread(LPVOID parameter) {
  auto* self = static_cast<DllManagerThread*>(parameter);
  try {
    self->WorkerThread();
  } catch (std::exception const& exception) {
    ShowException(&exception);
  } catch (...) {
    ShowException(nullptr);
  }
  self->End();
}

DllManagerThread& DllManagerThread::Get() { return g_ownerThread; }

DllManagerThread::DllManagerThread() {
  ReadSettings();
  std::size_t next = 0;
  for (WCHAR const* name : kBaseDriverModules) {
    std::u16string_view module(name);
    if (module.size() <= kModuleNameCapacity && next < baseDriverModules_.size()) baseDriverModules_[next++] = module;
  }
  uiReleased_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  uiCreated_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

// A missing key or value keeps the defaults; the two timing values count only while the thread
// is explicitly enabled.
void DllManagerThread::ReadSettings() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  DWORD disabled = 0;
  if (ReadDword(key, kDisableValue, disabled)) {
    disabled_ = disabled != 0;
    if (disabled == 0) {
      DWORD value = 0;
      if (ReadDword(key, kMaxMillisecondsValue, value) && value != 0) maxMilliseconds_ = value;
      if (ReadDword(key, kCheckIntervalValue, value)) checkInterval_ = value;
    }
  }
  RegCloseKey(key);
}

DllManagerThread::~DllManagerThread() {
  std::lock_guard<std::mutex> guard(lock_);
  if (started_) {
    // Only the end of the process destroys this while the thread holds its reference: the thread
    // keeps its events and stops touching anything.
    exiting_ = true;
    return;
  }
  if (uiReleased_) CloseHandle(uiReleased_);
  if (uiCreated_) CloseHandle(uiCreated_);
  if (thread_) CloseHandle(thread_);
}

void DllManagerThread::UiCreated() {
  ++liveUiObjects_;
  if (disabled_) return;
  bool running = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    running = started_;
  }
  if (running)
    SetEvent(uiCreated_);
  else
    Start();
}

void DllManagerThread::UiDestroyed() {
  if (--liveUiObjects_ == 0 && !disabled_) SetEvent(uiReleased_);
}

bool DllManagerThread::Start() {
  std::lock_guard<std::mutex> guard(lock_);
  if (started_) return true;
  if (!uiReleased_ || !uiCreated_) return false;
  HMODULE self = nullptr;
  std::u16string file = OwnFile(self);
  if (file.empty()) return false;
  HMODULE reference = LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!reference) return false;
  HANDLE thread = CreateThread(nullptr, 0, &ThreadFunctionForDllManagerThread, this, 0, nullptr);
  if (!thread) {
    FreeLibrary(reference);
    return false;
  }
  if (thread_) CloseHandle(thread_);
  thread_ = thread;
  ownModule_ = reference;
  started_ = true;
  return true;
}

bool DllManagerThread::BaseDriverModuleLoaded() const {
  for (std::u16string_view module : baseDriverModules_)
    if (!module.empty() && GetModuleHandleW(module.data())) return true;
  return false;
}

bool DllManagerThread::WaitForUi() {
  DWORD remaining = maxMilliseconds_;
  while (remaining > 0) {
    if (exiting_) return false;
    if (checkInterval_ != 0 && !BaseDriverModuleLoaded()) return false;
    DWORD slice = checkInterval_ != 0 && checkInterval_ < remaining ? checkInterval_ : remaining;
    DWORD waited = WaitForSingleObject(uiCreated_, slice);
    if (waited == WAIT_OBJECT_0) return true;
    if (waited != WAIT_TIMEOUT) return false;
    remaining -= slice;
  }
  // The grace time is over; a UI object made meanwhile keeps the thread.
  return liveUiObjects_.load() > 0;
}

void DllManagerThread::WorkerThread() {
  HMODULE self = nullptr;
  std::u16string file = OwnFile(self);
  std::size_t slash = file.find_last_of(u'\\');
  std::u16string base = (slash == std::u16string::npos ? std::u16string() : file.substr(0, slash + 1)) + kBaseLibrary;
  if (base.size() < kPathCapacity) baseLibrary_ = LoadLibraryExW(base.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  for (;;) {
    ResetEvent(uiCreated_);
    if (liveUiObjects_.load() == 0 && !WaitForUi()) return;
    ResetEvent(uiReleased_);
    if (liveUiObjects_.load() > 0 && WaitForSingleObject(uiReleased_, INFINITE) != WAIT_OBJECT_0) return;
    if (exiting_) return;
  }
}

void DllManagerThread::End() {
  // At the end of the process the thread stays where it is until the process is gone.
  while (exiting_) Sleep(INFINITE);
  if (baseLibrary_) FreeLibrary(baseLibrary_);
  baseLibrary_ = nullptr;
  HMODULE own = nullptr;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (started_) {
      own = ownModule_;
      started_ = false;
      ownModule_ = nullptr;
    }
  }
  FreeLibraryAndExitThread(own, kExitCode);
}

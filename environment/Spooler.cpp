// Spooler: the print-to-file test and the capability query that is not supported.
#include "Spooler.h"

#include "ExceptionClasses.h"
#include "Printer.h"
#include "TalmoThrow.h"
#include "tlmwin/files.h"
#include "tlmwin/handles.h"

namespace {

constexpr WCHAR kSourceFile[] = u"environment\\spooler";

CXString EmptyMessage() { return CXString(); }

// True when the path is the port itself or one member of a comma-separated port list.
bool IsOneOfThePorts(CXString const& ports, CXString const& path) {
  if (ports.CompareNoCase(path) == 0) return true;
  return ports.Find(static_cast<LPCWSTR>(u"," + path)) >= 0 || ports.Find(static_cast<LPCWSTR>(path + u",")) >= 0;
}

}  // namespace

Spooler::Spooler() = default;

Spooler::~Spooler() = default;

void Spooler::GetCapabilities() {
  TalmoThrowSite::Throw(u"ExceptionSpoolerFailure", &GetExceptionSpoolerFailure, kSourceFile, 32,
                        u"Spooler::GetCapabilities", EmptyMessage);
}

bool Spooler::IsPrintToFile(HANDLE printer, CXString const& outputPath) {
  if (outputPath.IsEmpty()) return false;

  Printer shared(printer);
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(shared.GetPrinterInfo(printer, 2));
  if (info && info->pPortName && IsOneOfThePorts(CXString(info->pPortName), outputPath)) return false;

  HANDLE file = ::CreateFileW(outputPath, GENERIC_READ | GENERIC_WRITE | FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return false;
  // The file's information proves it is a file the spooler can write (a folder or device would
  // not answer); the platform's file layer answers it through the file's times.
  FILETIME created{}, accessed{}, written{};
  bool writable = ::GetFileTime(file, &created, &accessed, &written) != FALSE;
  ::CloseHandle(file);
  return writable;
}

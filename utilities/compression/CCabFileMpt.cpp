// CCabFileMpt: the setup library's cabinet walk with the target folders created and the
// replace-or-keep decision for files that exist already.
#include "CCabFileMpt.h"

#include <string>
#include <vector>

#include "OperatingSystem.h"
#include "RevertToPrinterSelfWrapper.h"
#include "TalmoException.h"
#include "TalmoUtilities.h"
#include "tlmwin/cabinet.h"
#include "tlmwin/errors.h"
#include "tlmwin/files.h"
#include "tlmwin/kernel.h"

namespace {

// What one extraction hands to the callback.
struct ExtractionContext {
  CXString targetFolder;
  CXString wantedName;
  unsigned char extractEverything = 1;
  LONG resultCode = 0;
  CCabFileMpt::_CAB_OverwriteFlags flags = CCabFileMpt::eNeverOverwrite;
  bool wantedFound = false;
};

// The DOS date and time of a file's last write, in local time; false when it cannot be had.
bool LastWriteDosTime(CXString const& path, WORD& date, WORD& time) {
  FILETIME written{}, local{};
  SYSTEMTIME st{};
  if (!OperatingSystem::GetFileModifiedTime(path, &written) || !FileTimeToLocalFileTime(&written, &local) ||
      !FileTimeToSystemTime(&local, &st) || st.wYear < 1980) {
    return false;
  }
  date = static_cast<WORD>(((st.wYear - 1980) << 9) | (st.wMonth << 5) | st.wDay);
  time = static_cast<WORD>((st.wHour << 11) | (st.wMinute << 5) | (st.wSecond / 2));
  return true;
}

// True when a folder on the way from the target folder to the entry is a link: it could lead
// anywhere, so nothing is made or written through it.
bool PassesThroughLink(CXString const& targetFolder, CXString const& nameInCabinet) {
  CXString path = targetFolder;
  CXString name = nameInCabinet;
  name.Replace(u"/", u"\\");
  std::vector<CXString> parts = name.Tokenize(u'\\');
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    path += u"\\" + parts[i];
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;  // made below, inside the target
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
  }
  return false;
}

UINT FileInCabinet(ExtractionContext& context, FILE_IN_CABINET_INFO_W& info) {
  CXString target = context.targetFolder + u"\\" + info.NameInCabinet;
  if (target.GetLength() >= MAX_PATH) {
    // A shortened name would write another file: refuse this one.
    context.resultCode = CCabFileMpt::kExtractionFailed;
    return FILEOP_SKIP;
  }
  std::u16string text(static_cast<LPCWSTR>(target), static_cast<std::size_t>(target.GetLength()));
  text.copy(reinterpret_cast<char16_t*>(info.FullTargetName), text.size());
  info.FullTargetName[text.size()] = 0;

  if (!context.extractEverything) {
    if (context.wantedFound) {
      info.Win32Error = ERROR_SUCCESS;
      return FILEOP_ABORT;
    }
    CXString lowerTarget = target;
    CXString lowerWanted = context.wantedName;
    lowerTarget.MakeLower();
    lowerWanted.MakeLower();
    if (lowerTarget.Find(static_cast<LPCWSTR>(lowerWanted)) < 0) return FILEOP_SKIP;
    context.wantedFound = true;
  }
  if (PassesThroughLink(context.targetFolder, CXString(info.NameInCabinet)) || !CCabFileMpt::CreateDirectoryW(target)) {
    context.resultCode = CCabFileMpt::kFolderCreationFailed;
    info.Win32Error = ERROR_CANNOT_MAKE;
    return FILEOP_ABORT;
  }
  if (GetFileAttributesW(target) == INVALID_FILE_ATTRIBUTES) {
    context.resultCode = 0;
    return FILEOP_DOIT;
  }
  if (context.flags == CCabFileMpt::eNeverOverwrite) return FILEOP_SKIP;
  if (context.flags == CCabFileMpt::eAlwaysOverwrite) {
    context.resultCode = 0;
    return FILEOP_DOIT;
  }
  WORD date = 0, time = 0;
  if (LastWriteDosTime(target, date, time) && date == info.DosDate && time == info.DosTime) {
    context.resultCode = CCabFileMpt::kUpToDate;
    return FILEOP_SKIP;
  }
  context.resultCode = 0;
  return FILEOP_DOIT;
}

UINT CabinetCallback(PVOID context, UINT notification, UINT_PTR param1, UINT_PTR) {
  // A file that could not be written ends the walk with its error, so that it is not reported as done.
  if (notification == SPFILENOTIFY_FILEEXTRACTED) return reinterpret_cast<PFILEPATHS_W>(param1)->Win32Error;
  if (notification != SPFILENOTIFY_FILEINCABINET) return ERROR_SUCCESS;
  try {
    return FileInCabinet(*static_cast<ExtractionContext*>(context), *reinterpret_cast<PFILE_IN_CABINET_INFO_W>(param1));
  } catch (...) {
    reinterpret_cast<PFILE_IN_CABINET_INFO_W>(param1)->Win32Error = ERROR_NOT_ENOUGH_MEMORY;
    return FILEOP_ABORT;
  }
}

int Extract(CXString& cabinet, ExtractionContext& context, int& result) {
  try {
    RevertToPrinterSelfWrapper revert;
    revert.RemoveImpersonationTokenOnlyIfInSpooler();
    BOOL iterated = SetupIterateCabinetW(cabinet, 0, CabinetCallback, &context);
    DWORD lastError = GetLastError();
    revert.RestoreImpersonationToken();
    // An iteration the callback ended without an error (the wanted file is done) is no failure.
    if (!iterated && lastError != ERROR_SUCCESS) {
      result = static_cast<int>(lastError);
      return 0;
    }
    result = context.resultCode;
    bool failed = result == CCabFileMpt::kFolderCreationFailed || result == CCabFileMpt::kNothingExtracted ||
                  result == CCabFileMpt::kExtractionFailed;
    return lastError == ERROR_SUCCESS && !failed ? 1 : 0;
  } catch (std::exception const& exception) {
    TalmoException::DisplayExceptionMessage(
        false, false, &exception, CXString(u"" __FILE__), __LINE__, CXString(u"CCabFileMpt::ExtractCabFile"), nullptr,
        nullptr, CXString(),
        TalmoUtilities::SafeFormatString(u"Exception thrown while trying to unpack the CAB file, %s to %s",
                                         static_cast<LPCWSTR>(cabinet), static_cast<LPCWSTR>(context.targetFolder)));
    return 0;
  }
}

}  // namespace

int CCabFileMpt::ExtractCabFile(CXString& cabinet, CXString& targetFolder, int& result, _CAB_OverwriteFlags flags) {
  ExtractionContext context;
  context.targetFolder = targetFolder.Left(MAX_PATH - 1);
  context.extractEverything = 1;
  context.resultCode = 0;
  context.flags = flags;
  return Extract(cabinet, context, result);
}

int CCabFileMpt::ExtractCabFile(CXString& cabinet, CXString& targetFolder, CXString& wantedName, int& result,
                                _CAB_OverwriteFlags flags) {
  ExtractionContext context;
  context.targetFolder = targetFolder.Left(MAX_PATH - 1);
  context.wantedName = wantedName.Left(MAX_PATH - 1);
  context.extractEverything = 0;
  context.resultCode = kNothingExtracted;
  context.flags = flags;
  return Extract(cabinet, context, result);
}

int CCabFileMpt::CreateDirectoryW(CXString& fullPath) {
  int slash = fullPath.ReverseFind(u'\\');
  if (slash <= 0) return 0;
  return OperatingSystem::CreateDirectoryW(fullPath.Left(slash)) ? 1 : 0;
}

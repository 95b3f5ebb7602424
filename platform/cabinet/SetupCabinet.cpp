// SetupIterateCabinetW: walks the files of a cabinet on disk and extracts those the caller's
// handler asks for, each written to a fresh temporary file below its target folder and renamed
// into place, never through a link met below that folder.
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cabinet/CabinetFormat.h"
#include "cabinet/ContainedFile.h"
#include "tlmwin/cabinet.h"
#include "tlmwin/errors.h"
#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"

namespace {

using namespace tlm::platform::cabinet;
namespace fs = std::filesystem;

// The UTF-16 form of a stored name: UTF-8 when flagged, else one character per byte.
std::u16string StoredName(FileRecord const& file) {
  if (file.attribs & _A_NAME_IS_UTF) return tlm::platform::Utf8ToUtf16(file.name);
  std::u16string name;
  for (unsigned char c : file.name) name.push_back(static_cast<char16_t>(c));
  return name;
}

// A stored name must stay below the folder it is extracted to: no root, no drive, no "..".
bool IsSafeName(std::u16string const& name) {
  if (name.empty() || name[0] == u'\\' || name[0] == u'/' || name.find(u':') != std::u16string::npos) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of(u"\\/", start);
    if (end == std::u16string::npos) end = name.size();
    if (name.compare(start, end - start, u"..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// The file's time from its DOS date and time, taken as local time; left as it is when invalid.
timespec DosTime(std::uint16_t date, std::uint16_t time) {
  std::tm local{};
  local.tm_year = ((date >> 9) & 0x7F) + 80;
  local.tm_mon = ((date >> 5) & 0x0F) - 1;
  local.tm_mday = date & 0x1F;
  local.tm_hour = (time >> 11) & 0x1F;
  local.tm_min = (time >> 5) & 0x3F;
  local.tm_sec = (time & 0x1F) * 2;
  local.tm_isdst = -1;
  std::time_t when = std::mktime(&local);
  if (when == static_cast<std::time_t>(-1)) return {0, UTIME_OMIT};
  return {when, 0};
}

// Splits a target into the folder the caller chose (with its closing separator) and the part
// below it that comes from the cabinet: the stored name when the target ends in it, else the
// target's last name.
void SplitTarget(std::u16string const& target, std::u16string const& stored, std::u16string& folder,
                 std::u16string& below) {
  auto isSeparator = [](char16_t c) { return c == u'\\' || c == u'/'; };
  std::size_t const n = target.size(), m = stored.size();
  std::size_t slash = target.find_last_of(u"\\/");
  if (m > 0 && n > m && target.compare(n - m, m, stored) == 0 && isSeparator(target[n - m - 1])) {
    folder = target.substr(0, n - m);
    below = stored;
  } else if (slash != std::u16string::npos) {
    folder = target.substr(0, slash + 1);
    below = target.substr(slash + 1);
  } else if (n > 2 && target[1] == u':') {
    folder = target.substr(0, 2);  // "C:name": the drive's current folder
    below = target.substr(2);
  } else {
    folder = u".";
    below = target;
  }
}

// Extracts one file to `target` below the folder the caller chose; a Win32 error code.
DWORD ExtractTo(CabinetImage const& image, std::vector<std::unique_ptr<FolderReader>>& readers, FileRecord const& file,
                std::u16string const& stored, std::u16string const& target) {
  fs::path mapped;
  DWORD error = ERROR_SUCCESS;
  if (!tlm::platform::MapPathChecked(target, mapped, error)) return error;  // names Windows refuses
  std::u16string folderName, below;
  SplitTarget(target, stored, folderName, below);
  fs::path folder;
  if (!tlm::platform::MapPathChecked(folderName, folder, error)) return error;
  ContainedFile out(folder, below);
  if (out.Error() != ERROR_SUCCESS) return out.Error();
  auto& reader = readers[file.folder];
  if (!reader) reader = std::make_unique<FolderReader>(image, file.folder);
  FDIERROR failure = FDIERROR_NONE;
  bool extracted = reader->Extract(
      file.folderOffset, file.size, [&](unsigned char const* data, std::size_t count) { return out.Write(data, count); },
      failure);
  if (out.Error() != ERROR_SUCCESS) return out.Error();
  if (!extracted) return failure == FDIERROR_TARGET_FILE ? ERROR_WRITE_FAULT : ERROR_INVALID_DATA;
  return out.Commit(DosTime(file.date, file.time));
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

TLM_API BOOL SetupIterateCabinetW(LPCWSTR CabinetFile, DWORD /*Reserved*/, PSP_FILE_CALLBACK_W MsgHandler,
                                  PVOID Context) {
  if (!CabinetFile || !MsgHandler) return Fail(ERROR_INVALID_PARAMETER);
  try {
    std::u16string cabinetName(tlm::platform::View16(CabinetFile));
    fs::path path;
    DWORD error = ERROR_SUCCESS;
    if (!tlm::platform::MapPathChecked(cabinetName, path, error)) return Fail(error);
    std::error_code code;
    if (!fs::is_regular_file(path, code)) return Fail(ERROR_FILE_NOT_FOUND);
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(ERROR_ACCESS_DENIED);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CabinetImage image;
    FDIERROR failure = FDIERROR_NONE;
    if (!image.Parse(std::move(bytes), failure)) return Fail(ERROR_INVALID_DATA);

    std::vector<std::u16string> names;
    for (FileRecord const& file : image.Files()) {
      names.push_back(StoredName(file));
      if (!IsSafeName(names.back())) return Fail(ERROR_INVALID_DATA);
      if (file.folder >= kContinuedFromPrev) return Fail(ERROR_INVALID_DATA);
    }

    std::size_t slash = cabinetName.find_last_of(u"\\/");
    std::u16string folder = slash == std::u16string::npos ? std::u16string() : cabinetName.substr(0, slash + 1);
    std::u16string file = slash == std::u16string::npos ? cabinetName : cabinetName.substr(slash + 1);
    std::u16string disk;
    CABINET_INFO_W cabinetInfo{folder.c_str(), file.c_str(), disk.c_str(), image.Info().setID, image.Info().iCabinet};
    UINT answer = MsgHandler(Context, SPFILENOTIFY_CABINETINFO, reinterpret_cast<UINT_PTR>(&cabinetInfo), 0);
    if (answer != ERROR_SUCCESS) return Fail(answer);

    std::vector<std::unique_ptr<FolderReader>> readers(image.Folders().size());
    for (std::size_t i = 0; i < image.Files().size(); ++i) {
      FileRecord const& record = image.Files()[i];
      FILE_IN_CABINET_INFO_W info{};
      info.NameInCabinet = names[i].c_str();
      info.FileSize = record.size;
      info.DosDate = record.date;
      info.DosTime = record.time;
      info.DosAttribs = record.attribs;
      UINT operation = MsgHandler(Context, SPFILENOTIFY_FILEINCABINET, reinterpret_cast<UINT_PTR>(&info),
                                  reinterpret_cast<UINT_PTR>(CabinetFile));
      if (operation == FILEOP_ABORT) return Fail(info.Win32Error != 0 ? info.Win32Error : ERROR_SUCCESS);
      if (operation != FILEOP_DOIT) continue;
      info.FullTargetName[MAX_PATH - 1] = 0;
      std::u16string target(info.FullTargetName);
      FILEPATHS_W paths{info.FullTargetName, info.NameInCabinet, 0, 0};
      paths.Win32Error = target.empty() ? ERROR_INVALID_NAME : ExtractTo(image, readers, record, names[i], target);
      UINT result = MsgHandler(Context, SPFILENOTIFY_FILEEXTRACTED, reinterpret_cast<UINT_PTR>(&paths), 0);
      if (result != ERROR_SUCCESS) return Fail(result);
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  } catch (std::exception const&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

// SetupIterateCabinetW: walks the files of a cabinet on disk and extracts those the caller's
// handler asks for, each written to a temporary file first and renamed into place.
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cabinet/CabinetFormat.h"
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

// The file's time from its DOS date and time, taken as local time.
void SetDosTime(fs::path const& path, std::uint16_t date, std::uint16_t time) {
  std::tm local{};
  local.tm_year = ((date >> 9) & 0x7F) + 80;
  local.tm_mon = ((date >> 5) & 0x0F) - 1;
  local.tm_mday = date & 0x1F;
  local.tm_hour = (time >> 11) & 0x1F;
  local.tm_min = (time >> 5) & 0x3F;
  local.tm_sec = (time & 0x1F) * 2;
  local.tm_isdst = -1;
  std::time_t when = std::mktime(&local);
  if (when == static_cast<std::time_t>(-1)) return;
  timeval times[2] = {{when, 0}, {when, 0}};
  utimes(path.c_str(), times);
}

// Extracts one file to `target` through a temporary file beside it; a Win32 error code.
DWORD ExtractTo(CabinetImage const& image, std::vector<std::unique_ptr<FolderReader>>& readers, FileRecord const& file,
                std::u16string const& target) {
  fs::path path;
  DWORD error = ERROR_SUCCESS;
  if (!tlm::platform::MapPathChecked(target, path, error)) return error;
  fs::path temporary = path;
  temporary += ".tlmpart";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  if (!out) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
  auto& reader = readers[file.folder];
  if (!reader) reader = std::make_unique<FolderReader>(image, file.folder);
  FDIERROR failure = FDIERROR_NONE;
  bool extracted = reader->Extract(
      file.folderOffset, file.size,
      [&](unsigned char const* data, std::size_t count) {
        out.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(count));
        return static_cast<bool>(out);
      },
      failure);
  out.close();
  std::error_code ignored;
  if (!extracted || !out) {
    fs::remove(temporary, ignored);
    return failure == FDIERROR_TARGET_FILE || !out ? ERROR_WRITE_FAULT : ERROR_INVALID_DATA;
  }
  SetDosTime(temporary, file.date, file.time);
  std::error_code renamed;
  fs::rename(temporary, path, renamed);
  if (renamed) {
    fs::remove(temporary, ignored);
    return ERROR_ACCESS_DENIED;
  }
  return ERROR_SUCCESS;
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
      paths.Win32Error = target.empty() ? ERROR_INVALID_NAME : ExtractTo(image, readers, record, target);
      UINT result = MsgHandler(Context, SPFILENOTIFY_FILEEXTRACTED, reinterpret_cast<UINT_PTR>(&paths), 0);
      if (result != ERROR_SUCCESS) return Fail(result);
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  } catch (std::exception const&) {
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

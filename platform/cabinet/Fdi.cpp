// FDI: reads a cabinet through the caller's file callbacks and hands each file's bytes to the
// handle that the caller's notification answers.
#include <algorithm>
#include <new>
#include <numeric>
#include <string>
#include <vector>

#include "cabinet/CabinetFormat.h"
#include "tlmwin/cabinet.h"

namespace {

using namespace tlm::platform::cabinet;

constexpr int kOpenFlagsRead = 0x8000 | 0x0020;  // binary, sequential, read-only

struct FdiContext {
  PFNOPEN open;
  PFNREAD read;
  PFNWRITE write;
  PFNCLOSE close;
  PFNSEEK seek;
  PERF erf;
};

BOOL Fail(FdiContext& context, FDIERROR code, int type = 0) {
  context.erf->erfOper = code;
  context.erf->erfType = type;
  context.erf->fError = TRUE;
  return FALSE;
}

// Reads the cabinet behind `hf` from its current position: the header, then at most the length
// the header records.
bool ReadImage(FdiContext& context, INT_PTR hf, std::vector<unsigned char>& bytes, FDIERROR& error) {
  bytes.resize(kHeaderSize);
  UINT got = context.read(hf, bytes.data(), static_cast<UINT>(kHeaderSize));
  FDICABINETINFO info{};
  if (got != kHeaderSize) {
    error = FDIERROR_NOT_A_CABINET;
    return false;
  }
  if (!CabinetImage::ParseHeader(bytes.data(), bytes.size(), info, error)) return false;
  auto const total = static_cast<std::size_t>(info.cbCabinet);
  // Grow as the bytes arrive, so that a header claiming a large size costs nothing.
  while (bytes.size() < total) {
    std::size_t piece = std::min<std::size_t>(total - bytes.size(), 0x10000);
    std::size_t at = bytes.size();
    bytes.resize(at + piece);
    got = context.read(hf, bytes.data() + at, static_cast<UINT>(piece));
    if (got == static_cast<UINT>(-1) || got > piece) {
      error = FDIERROR_CORRUPT_CABINET;
      return false;
    }
    bytes.resize(at + got);
    if (got == 0) break;
  }
  if (bytes.size() < total) {
    error = FDIERROR_CORRUPT_CABINET;
    return false;
  }
  return true;
}

}  // namespace

TLM_API HFDI FDICreate(PFNALLOC pfnalloc, PFNFREE pfnfree, PFNOPEN pfnopen, PFNREAD pfnread, PFNWRITE pfnwrite,
                       PFNCLOSE pfnclose, PFNSEEK pfnseek, int /*cpuType*/, PERF perf) {
  if (!perf) return nullptr;
  *perf = ERF{FDIERROR_NONE, 0, FALSE};
  if (!pfnalloc || !pfnfree || !pfnopen || !pfnread || !pfnwrite || !pfnclose || !pfnseek) {
    *perf = ERF{FDIERROR_ALLOC_FAIL, 0, TRUE};
    return nullptr;
  }
  auto* context = new (std::nothrow) FdiContext{pfnopen, pfnread, pfnwrite, pfnclose, pfnseek, perf};
  if (!context) *perf = ERF{FDIERROR_ALLOC_FAIL, 0, TRUE};
  return context;
}

TLM_API BOOL FDIIsCabinet(HFDI hfdi, INT_PTR hf, PFDICABINETINFO pfdici) {
  if (!hfdi || !pfdici) return FALSE;
  auto& context = *static_cast<FdiContext*>(hfdi);
  unsigned char header[kHeaderSize];
  UINT got = context.read(hf, header, sizeof header);
  FDIERROR error = FDIERROR_NOT_A_CABINET;
  FDICABINETINFO info{};
  if (got != sizeof header || !CabinetImage::ParseHeader(header, sizeof header, info, error)) {
    return Fail(context, error);
  }
  *pfdici = info;
  return TRUE;
}

TLM_API BOOL FDICopy(HFDI hfdi, char* pszCabinet, char* pszCabPath, int /*flags*/, PFNFDINOTIFY pfnfdin,
                     PFNFDIDECRYPT /*pfnfdid*/, void* pvUser) {
  if (!hfdi) return FALSE;
  auto& context = *static_cast<FdiContext*>(hfdi);
  if (!pszCabinet || !pfnfdin) return Fail(context, FDIERROR_CABINET_NOT_FOUND);
  try {
    std::string path = std::string(pszCabPath ? pszCabPath : "") + pszCabinet;
    INT_PTR hf = context.open(path.data(), kOpenFlagsRead, 0);
    if (hf == -1) return Fail(context, FDIERROR_CABINET_NOT_FOUND);
    std::vector<unsigned char> bytes;
    FDIERROR error = FDIERROR_NONE;
    bool read = ReadImage(context, hf, bytes, error);
    context.close(hf);
    if (!read) return Fail(context, error);
    CabinetImage image;
    if (!image.Parse(std::move(bytes), error)) return Fail(context, error);

    FDINOTIFICATION note{};
    note.pv = pvUser;
    note.psz1 = const_cast<char*>(image.NextCabinet().c_str());
    note.psz2 = const_cast<char*>(image.NextDisk().c_str());
    note.psz3 = pszCabPath ? pszCabPath : const_cast<char*>("");
    note.setID = image.Info().setID;
    note.iCabinet = image.Info().iCabinet;
    if (pfnfdin(fdintCABINET_INFO, &note) == -1) return Fail(context, FDIERROR_USER_ABORT);

    // Files of one folder are extracted in folder order, so each folder is read forwards once.
    std::vector<FileRecord> const& files = image.Files();
    std::vector<std::size_t> order(files.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return files[a].folder != files[b].folder ? files[a].folder < files[b].folder
                                                : files[a].folderOffset < files[b].folderOffset;
    });
    std::vector<std::unique_ptr<FolderReader>> readers(image.Folders().size());
    for (std::size_t index : order) {
      FileRecord const& file = files[index];
      FDINOTIFICATION fileNote{};
      fileNote.pv = pvUser;
      fileNote.psz1 = const_cast<char*>(file.name.c_str());
      fileNote.cb = static_cast<LONG>(file.size);
      fileNote.date = file.date;
      fileNote.time = file.time;
      fileNote.attribs = file.attribs;
      fileNote.iFolder = file.folder;
      fileNote.setID = image.Info().setID;
      fileNote.iCabinet = image.Info().iCabinet;
      if (file.folder >= kContinuedFromPrev) {
        // This cabinet set has only one cabinet: a file spanning cabinets cannot be completed.
        if (pfnfdin(fdintPARTIAL_FILE, &fileNote) == -1) return Fail(context, FDIERROR_USER_ABORT);
        continue;
      }
      INT_PTR out = pfnfdin(fdintCOPY_FILE, &fileNote);
      if (out == -1) return Fail(context, FDIERROR_USER_ABORT);
      if (out == 0) continue;
      auto& reader = readers[file.folder];
      if (!reader) reader = std::make_unique<FolderReader>(image, file.folder);
      bool extracted = reader->Extract(
          file.folderOffset, file.size,
          [&](unsigned char const* data, std::size_t count) {
            return context.write(out, const_cast<unsigned char*>(data), static_cast<UINT>(count)) == count;
          },
          error);
      fileNote.hf = out;
      fileNote.cb = (file.attribs & _A_EXEC) ? 1 : 0;
      if (!extracted) {
        context.close(out);
        return Fail(context, error);
      }
      if (!pfnfdin(fdintCLOSE_FILE_INFO, &fileNote)) return Fail(context, FDIERROR_USER_ABORT);
    }
    return TRUE;
  } catch (std::bad_alloc const&) {
    return Fail(context, FDIERROR_ALLOC_FAIL);
  }
}

TLM_API BOOL FDIDestroy(HFDI hfdi) {
  if (!hfdi) return FALSE;
  delete static_cast<FdiContext*>(hfdi);
  return TRUE;
}

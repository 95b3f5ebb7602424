// FCI: builds a one-cabinet set in memory from the files the caller adds and writes it through
// the caller's file callbacks when the cabinet is flushed.
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cabinet/CabinetFormat.h"
#include "cabinet/MsZipCodec.h"
#include "tlmwin/cabinet.h"

namespace {

using namespace tlm::platform::cabinet;

constexpr int kOpenFlagsCabinet = 0x8000 | 0x0100 | 0x0200 | 0x0002;  // binary, create, truncate, read-write
constexpr int kOpenModeCabinet = 0x0180;                             // read and write permission
constexpr std::uint64_t kMaxFolderBytes = 0x7FFF8000;

struct FciContext {
  PERF erf;
  PFNFCIFILEPLACED filePlaced;
  PFNFCIOPEN open;
  PFNFCIREAD read;
  PFNFCIWRITE write;
  PFNFCICLOSE close;
  CCAB ccab;
  void* pv;

  std::vector<FolderRecord> folders;
  std::vector<FileRecord> files;
  // The folder being filled: its compression, the bytes not yet in a block, its length so far.
  bool folderOpen = false;
  TCOMP folderCompression = tcompTYPE_MSZIP;
  std::unique_ptr<MsZipEncoder> encoder;
  std::vector<unsigned char> pending;
  std::uint64_t folderBytes = 0;
};

bool Fail(FciContext& context, int code, int type = 0) {
  context.erf->erfOper = code;
  context.erf->erfType = type;
  context.erf->fError = TRUE;
  return false;
}

// Turns the first `size` pending bytes into a data block of the open folder.
bool EmitBlock(FciContext& context, std::size_t size, PFNFCISTATUS status) {
  DataBlock block;
  block.uncompressedSize = static_cast<std::uint16_t>(size);
  if (context.folderCompression == tcompTYPE_MSZIP) {
    if (!context.encoder->EncodeBlock(context.pending.data(), size, block.bytes)) return Fail(context, FCIERR_MCI_FAIL);
  } else {
    block.bytes.assign(context.pending.begin(), context.pending.begin() + static_cast<std::ptrdiff_t>(size));
  }
  context.pending.erase(context.pending.begin(), context.pending.begin() + static_cast<std::ptrdiff_t>(size));
  ULONG compressed = static_cast<ULONG>(block.bytes.size());
  context.folders.back().blocks.push_back(std::move(block));
  if (status && status(statusFile, compressed, static_cast<ULONG>(size), context.pv) == -1) {
    return Fail(context, FCIERR_USER_ABORT);
  }
  return true;
}

bool OpenFolder(FciContext& context, TCOMP typeCompress) {
  if (context.folders.size() >= 0xFFFF) return Fail(context, FCIERR_CAB_FORMAT_LIMIT);
  context.folders.push_back(FolderRecord{typeCompress, {}});
  context.folderCompression = typeCompress;
  context.encoder.reset();
  if (typeCompress == tcompTYPE_MSZIP) {
    context.encoder = std::make_unique<MsZipEncoder>();
    if (!context.encoder->IsValid()) return Fail(context, FCIERR_ALLOC_FAIL);
  }
  context.pending.clear();
  context.folderBytes = 0;
  context.folderOpen = true;
  return true;
}

bool CloseFolder(FciContext& context, PFNFCISTATUS status) {
  if (!context.folderOpen) return true;
  if (!context.pending.empty() && !EmitBlock(context, context.pending.size(), status)) return false;
  context.folderOpen = false;
  context.encoder.reset();
  if (status && status(statusFolder, static_cast<ULONG>(context.folderBytes), 0, context.pv) == -1) {
    return Fail(context, FCIERR_USER_ABORT);
  }
  return true;
}

}  // namespace

TLM_API HFCI FCICreate(PERF perf, PFNFCIFILEPLACED pfnfcifp, PFNFCIALLOC pfna, PFNFCIFREE pfnf, PFNFCIOPEN pfnopen,
                       PFNFCIREAD pfnread, PFNFCIWRITE pfnwrite, PFNFCICLOSE pfnclose, PFNFCISEEK pfnseek,
                       PFNFCIDELETE pfndelete, PFNFCIGETTEMPFILE pfnfcigtf, PCCAB pccab, void* pv) {
  if (!perf) return nullptr;
  *perf = ERF{FCIERR_NONE, 0, FALSE};
  if (!pfna || !pfnf || !pfnopen || !pfnread || !pfnwrite || !pfnclose || !pfnseek || !pfndelete || !pfnfcigtf ||
      !pccab) {
    *perf = ERF{FCIERR_OPEN_SRC, 0, TRUE};
    return nullptr;
  }
  auto* context = new (std::nothrow) FciContext{perf, pfnfcifp, pfnopen, pfnread, pfnwrite, pfnclose, *pccab, pv};
  if (!context) *perf = ERF{FCIERR_ALLOC_FAIL, 0, TRUE};
  return context;
}

TLM_API BOOL FCIAddFile(HFCI hfci, char* pszSourceFile, char* pszFileName, BOOL fExecute,
                        PFNFCIGETNEXTCABINET /*pfnfcignc*/, PFNFCISTATUS pfnfcis, PFNFCIGETOPENINFO pfnfcigoi,
                        TCOMP typeCompress) {
  if (!hfci) return FALSE;
  auto& context = *static_cast<FciContext*>(hfci);
  try {
    TCOMP type = typeCompress & tcompMASK_TYPE;
    if (type != tcompTYPE_NONE && type != tcompTYPE_MSZIP) return Fail(context, FCIERR_BAD_COMPR_TYPE);
    if (!pszSourceFile || !pszFileName || !pfnfcigoi) return Fail(context, FCIERR_OPEN_SRC);
    std::string name = pszFileName;
    if (name.empty() || name.size() >= CB_MAX_FILENAME) return Fail(context, FCIERR_CAB_FORMAT_LIMIT);
    if (context.files.size() >= 0xFFFF) return Fail(context, FCIERR_CAB_FORMAT_LIMIT);
    if (context.folderOpen && context.folderCompression != type && !CloseFolder(context, pfnfcis)) return FALSE;
    if (!context.folderOpen && !OpenFolder(context, type)) return FALSE;

    FileRecord file;
    file.name = name;
    int err = 0;
    INT_PTR hf = pfnfcigoi(pszSourceFile, &file.date, &file.time, &file.attribs, &err, context.pv);
    if (hf == -1) return Fail(context, FCIERR_OPEN_SRC, err);
    file.attribs &= 0x27;  // read-only, hidden, system, archive
    if (fExecute) file.attribs |= _A_EXEC;
    for (unsigned char c : name) {
      if (c >= 0x80) file.attribs |= _A_NAME_IS_UTF;
    }
    file.folder = static_cast<std::uint16_t>(context.folders.size() - 1);
    file.folderOffset = static_cast<std::uint32_t>(context.folderBytes);

    std::vector<unsigned char> chunk(kMaxBlockSize);
    std::uint64_t total = 0;
    bool ok = true;
    for (;;) {
      UINT got = context.read(hf, chunk.data(), static_cast<UINT>(chunk.size()), &err, context.pv);
      if (got == static_cast<UINT>(-1)) {
        ok = Fail(context, FCIERR_READ_SRC, err);
        break;
      }
      if (got == 0) break;
      got = std::min<UINT>(got, static_cast<UINT>(chunk.size()));
      total += got;
      if (context.folderBytes + got > kMaxFolderBytes) {
        ok = Fail(context, FCIERR_CAB_FORMAT_LIMIT);
        break;
      }
      context.folderBytes += got;
      context.pending.insert(context.pending.end(), chunk.begin(), chunk.begin() + got);
      while (ok && context.pending.size() >= kMaxBlockSize) ok = EmitBlock(context, kMaxBlockSize, pfnfcis);
      if (!ok) break;
    }
    if (context.close(hf, &err, context.pv) == -1 && ok) ok = Fail(context, FCIERR_READ_SRC, err);
    if (!ok) return FALSE;
    file.size = static_cast<std::uint32_t>(total);
    context.files.push_back(file);
    if (context.filePlaced) context.filePlaced(&context.ccab, pszFileName, static_cast<LONG>(total), FALSE, context.pv);
    return TRUE;
  } catch (std::bad_alloc const&) {
    return Fail(context, FCIERR_ALLOC_FAIL);
  }
}

TLM_API BOOL FCIFlushFolder(HFCI hfci, PFNFCIGETNEXTCABINET /*pfnfcignc*/, PFNFCISTATUS pfnfcis) {
  if (!hfci) return FALSE;
  auto& context = *static_cast<FciContext*>(hfci);
  try {
    return CloseFolder(context, pfnfcis);
  } catch (std::bad_alloc const&) {
    return Fail(context, FCIERR_ALLOC_FAIL);
  }
}

TLM_API BOOL FCIFlushCabinet(HFCI hfci, BOOL /*fGetNextCab*/, PFNFCIGETNEXTCABINET /*pfnfcignc*/,
                             PFNFCISTATUS pfnfcis) {
  if (!hfci) return FALSE;
  auto& context = *static_cast<FciContext*>(hfci);
  try {
    if (!CloseFolder(context, pfnfcis)) return FALSE;
    std::vector<unsigned char> image;
    if (!WriteCabinet(context.ccab.setID, static_cast<std::uint16_t>(context.ccab.iCab > 0 ? context.ccab.iCab - 1 : 0),
                      context.folders, context.files, image)) {
      return Fail(context, FCIERR_CAB_FORMAT_LIMIT);
    }
    if (pfnfcis) pfnfcis(statusCabinet, static_cast<ULONG>(image.size()), static_cast<ULONG>(image.size()), context.pv);
    std::string path = std::string(context.ccab.szCabPath, strnlen(context.ccab.szCabPath, CB_MAX_CAB_PATH)) +
                       std::string(context.ccab.szCab, strnlen(context.ccab.szCab, CB_MAX_CABINET_NAME));
    int err = 0;
    INT_PTR hf = context.open(path.data(), kOpenFlagsCabinet, kOpenModeCabinet, &err, context.pv);
    if (hf == -1) return Fail(context, FCIERR_CAB_FILE, err);
    bool ok = true;
    for (std::size_t done = 0; done < image.size() && ok;) {
      UINT piece = static_cast<UINT>(std::min<std::size_t>(image.size() - done, 0x10000));
      UINT wrote = context.write(hf, image.data() + done, piece, &err, context.pv);
      if (wrote != piece) ok = Fail(context, FCIERR_CAB_FILE, err);
      done += piece;
    }
    if (context.close(hf, &err, context.pv) == -1 && ok) ok = Fail(context, FCIERR_CAB_FILE, err);
    if (!ok) return FALSE;
    context.folders.clear();
    context.files.clear();
    return TRUE;
  } catch (std::bad_alloc const&) {
    return Fail(context, FCIERR_ALLOC_FAIL);
  }
}

TLM_API BOOL FCIDestroy(HFCI hfci) {
  if (!hfci) return FALSE;
  delete static_cast<FciContext*>(hfci);
  return TRUE;
}

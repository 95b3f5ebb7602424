// tlmpack: packs the driver's product data sources into the product, DTD and archive cabinets of
// the driver package, with the project's own cabinet library, and writes the package's model list;
// with --cabinet, packs one folder tree as one cabinet (the language cabinet).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "CXString.h"
#include "MappingData.h"
#include "tlmwin/cabinet.h"
#include "tlmwin/unicode.h"

namespace fs = std::filesystem;

namespace {

// The suffix of a source folder that becomes a nested cabinet of the same name in its parent.
constexpr char kNestedSuffix[] = ".cabsrc";

// Builds one cabinet through FCI; the callbacks work on file descriptors and Linux paths.
class CabinetWriter {
 public:
  explicit CabinetWriter(fs::path output) : m_output(std::move(output)) {
    CCAB ccab{};
    ccab.cb = 0x7FFFFFFF;
    ccab.cbFolderThresh = 0x7FFFFFFF;
    std::strcpy(ccab.szCab, "out.cab");  // the open callback maps this name onto m_output
    m_hfci = FCICreate(&m_error, FilePlaced, Alloc, Free, Open, Read, Write, Close, Seek, Delete, TempFile, &ccab, this);
  }
  ~CabinetWriter() {
    if (m_hfci) FCIDestroy(m_hfci);
  }
  CabinetWriter(CabinetWriter const&) = delete;
  CabinetWriter& operator=(CabinetWriter const&) = delete;

  /// Adds a file under its name in the cabinet (backslashes between folders).
  bool Add(fs::path const& source, std::string const& storedName) {
    std::string from = source.string(), name = storedName;
    return m_hfci && FCIAddFile(m_hfci, from.data(), name.data(), FALSE, NextCabinet, Status, OpenInfo, tcompTYPE_MSZIP);
  }
  /// Writes the cabinet file.
  bool Finish() { return m_hfci && FCIFlushCabinet(m_hfci, FALSE, NextCabinet, Status); }

 private:
  static CabinetWriter& Self(void* pv) { return *static_cast<CabinetWriter*>(pv); }
  // FCI passes the C runtime's open flags (_O_WRONLY 1, _O_RDWR 2, _O_APPEND 8, _O_CREAT 0x100,
  // _O_TRUNC 0x200, _O_EXCL 0x400); the binary and text bits mean nothing here.
  static int LinuxOpenFlags(int flags) {
    int result = (flags & 2) ? O_RDWR : (flags & 1) ? O_WRONLY : O_RDONLY;
    if (flags & 0x8) result |= O_APPEND;
    if (flags & 0x100) result |= O_CREAT;
    if (flags & 0x200) result |= O_TRUNC;
    if (flags & 0x400) result |= O_EXCL;
    return result;
  }
  static int FilePlaced(PCCAB, char*, LONG, BOOL, void*) { return 0; }
  static void* Alloc(ULONG size) { return ::operator new(size, std::nothrow); }
  static void Free(void* memory) { ::operator delete(memory); }
  static INT_PTR Open(char* file, int flags, int mode, int* err, void* pv) {
    std::string path = std::strcmp(file, "out.cab") == 0 ? Self(pv).m_output.string() : std::string(file);
    int fd = ::open(path.c_str(), LinuxOpenFlags(flags) | O_CLOEXEC, mode ? 0644 : 0);
    if (fd < 0) *err = errno;
    return fd;
  }
  static UINT Read(INT_PTR fd, void* memory, UINT count, int* err, void*) {
    ssize_t n = ::read(static_cast<int>(fd), memory, count);
    if (n < 0) *err = errno;
    return n < 0 ? static_cast<UINT>(-1) : static_cast<UINT>(n);
  }
  static UINT Write(INT_PTR fd, void* memory, UINT count, int* err, void*) {
    ssize_t n = ::write(static_cast<int>(fd), memory, count);
    if (n < 0) *err = errno;
    return n < 0 ? static_cast<UINT>(-1) : static_cast<UINT>(n);
  }
  static int Close(INT_PTR fd, int*, void*) { return ::close(static_cast<int>(fd)); }
  static LONG Seek(INT_PTR fd, LONG distance, int origin, int*, void*) {
    return static_cast<LONG>(::lseek(static_cast<int>(fd), distance, origin));
  }
  static int Delete(char* file, int*, void*) { return ::unlink(file); }
  static BOOL TempFile(char*, int, void*) { return FALSE; }
  static BOOL NextCabinet(PCCAB, ULONG, void*) { return FALSE; }
  static LONG Status(UINT, ULONG, ULONG, void*) { return 0; }
  static INT_PTR OpenInfo(char* name, USHORT* date, USHORT* time, USHORT* attributes, int* err, void*) {
    // A fixed stamp (2010-06-07 12:00:00) keeps the cabinets of two builds identical.
    *date = static_cast<USHORT>(((2010 - 1980) << 9) | (6 << 5) | 7);
    *time = static_cast<USHORT>(12 << 11);
    *attributes = 0x20;
    int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) *err = errno;
    return fd;
  }

  fs::path m_output;
  ERF m_error{};
  HFCI m_hfci = nullptr;
};

// Every regular file below `root`, in name order, with its name relative to it.
std::vector<fs::path> FilesBelow(fs::path const& root) {
  std::vector<fs::path> files;
  for (auto const& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root));
  std::sort(files.begin(), files.end());
  return files;
}

std::string StoredName(fs::path const& relative) {
  std::string name;
  for (auto const& part : relative) name += (name.empty() ? "" : "\\") + part.string();
  return name;
}

bool PackFolder(fs::path const& folder, fs::path const& cabinet) {
  CabinetWriter writer(cabinet);
  for (fs::path const& file : FilesBelow(folder))
    if (!writer.Add(folder / file, StoredName(file))) return false;
  return writer.Finish();
}

// Replaces every nested-cabinet source folder (deepest first) by its cabinet.
bool PackNestedCabinets(fs::path const& tree) {
  std::vector<fs::path> sources;
  for (auto const& entry : fs::recursive_directory_iterator(tree)) {
    std::string name = entry.path().filename().string();
    if (entry.is_directory() && name.size() > std::strlen(kNestedSuffix) &&
        name.ends_with(kNestedSuffix))
      sources.push_back(entry.path());
  }
  std::sort(sources.begin(), sources.end(), [](fs::path const& a, fs::path const& b) {
    return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
  });
  for (fs::path const& source : sources) {
    std::string name = source.filename().string();
    fs::path cabinet = source.parent_path() / (name.substr(0, name.size() - std::strlen(kNestedSuffix)) + ".cab");
    if (!PackFolder(source, cabinet)) return false;
    fs::remove_all(source);
  }
  return true;
}

std::string ReadText(fs::path const& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Narrow(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text)); }

// The family's PDL command table, or a minimal valid table when it has not been written.
void CopyPdlTable(fs::path const& pdlFolder, std::string const& table, fs::path const& target) {
  fs::path source = pdlFolder / table;
  std::error_code error;
  if (fs::is_regular_file(source, error)) {
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    return;
  }
  std::ofstream(target) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<PDLCommands>\n</PDLCommands>\n";
}

// One model of the package's list: name, product unique id, data file, driver language and the
// workflow engine its driver depends on.
struct ModelLine {
  std::string model, productId, dataFile, language, workflow;
};

// Every sample model works in the traditional workflow.
constexpr char kTraditionalWorkflow[] = "tlmflow.dll";

// The product's INI file, which initialising a printer reads: its "Defs" values go into the
// printer's data (the product unique id and the driver language), and its models' names are
// mapped to their model ids (the name the product data's mappings know the model by).
void WriteProductIni(fs::path const& file, std::string const& id, bool postScript, std::vector<ModelLine> const& models) {
  std::ofstream ini(file, std::ios::binary);
  ini << "[Defs]\r\nxProdUID=" << id << "\r\nxPDL=" << (postScript ? "postscript" : "pclxl") << "\r\n";
  std::ostringstream names, ids;
  unsigned n = 0;
  for (ModelLine const& line : models) {
    if (line.productId != id) continue;
    ++n;
    names << "xModelName" << n << "=" << line.model << "\r\n";
    ids << "xModelId" << n << "=" << line.model << "\r\nxModelVersion" << n << "=1\r\n";
  }
  ini << "[ModelNames]\r\n" << names.str() << "[ModelIds]\r\n" << ids.str();
}

// Stages, post-packs and packs one product; adds its models to the list.
bool PackProduct(fs::path const& source, fs::path const& pdlFolder, fs::path const& staging, fs::path const& out,
                 std::vector<ModelLine>& models) {
  std::string id = source.filename().string();
  fs::path tree = staging / id;
  fs::remove_all(tree);
  fs::copy(source, tree, fs::copy_options::recursive);

  bool postScript = false;
  for (fs::path const& file : FilesBelow(tree)) {
    if (file.string().find(".map") == std::string::npos) continue;
    std::string text = ReadText(tree / file);
    std::map<CXString, CXString> mappings;
    MappingData::ParseMappingText(CXString(tlm::platform::Utf8ToUtf16(text).c_str()), mappings);
    for (auto const& [key, mapping] : mappings) {
      MappingData record(key, mapping);
      CXString table = record.GetData(u"PDL=", nullptr);
      if (!table.IsEmpty()) CopyPdlTable(pdlFolder, Narrow(table), tree / "V5.0" / Narrow(table));
      CXString languages = record.GetData(u"PRINTERLANG", nullptr);
      languages.MakeLower();
      bool ps = languages.Find(u"pscript") >= 0;
      postScript = postScript || ps;
      models.push_back({Narrow(record.GetModel()), id, "", ps ? "postscript" : "pclxl", kTraditionalWorkflow});
    }
  }
  std::string dataFile = "t" + id + "Kq5" + (postScript ? ".ppd" : ".gpd");
  for (ModelLine& line : models)
    if (line.productId == id) line.dataFile = dataFile;
  std::ofstream(out / dataFile) << "*% Driver data of the product " << id << "\n";
  WriteProductIni(out / ("t" + id + "Kq5.ini"), id, postScript, models);
  return PackNestedCabinets(tree) && PackFolder(tree, out / ("tlm" + id + "Kq.cab"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--cabinet") == 0) {
    fs::path folder = argv[2], cabinet = argv[3];
    std::error_code error;
    if (!fs::is_directory(folder, error) || FilesBelow(folder).empty() || !PackFolder(folder, cabinet)) {
      std::cerr << "tlmpack: cannot pack " << folder << " into " << cabinet << "\n";
      return 1;
    }
    return 0;
  }
  if (argc != 4 && argc != 5) {
    std::cerr << "usage: tlmpack SOURCE_FOLDER STAGING_FOLDER DRIVER_FOLDER [ARCHIVE_FOLDER]\n"
                 "       tlmpack --cabinet FOLDER CABINET\n";
    return 2;
  }
  fs::path source = argv[1], staging = argv[2], out = argv[3];
  // The archive cabinet's files: the built client programs when given, else the source's placeholder.
  fs::path archives = argc == 5 ? fs::path(argv[4]) : source / "jar";
  try {
    fs::create_directories(staging);
    fs::create_directories(out);
    std::vector<ModelLine> models;
    std::vector<fs::path> products;
    for (auto const& entry : fs::directory_iterator(source)) {
      std::string name = entry.path().filename().string();
      bool id = (name.size() == 3 || name.size() == 4) &&
                std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
      if (entry.is_directory() && id) products.push_back(entry.path());
    }
    std::sort(products.begin(), products.end());
    for (fs::path const& product : products) {
      if (!PackProduct(product, source / "pdl", staging, out, models)) {
        std::cerr << "tlmpack: cannot pack " << product << "\n";
        return 1;
      }
    }
    if (!PackFolder(source / "dtd", out / "tlmDTDKq.cab") || !PackFolder(archives, out / "tlmJARKq.cab")) {
      std::cerr << "tlmpack: cannot pack the DTD or archive cabinet\n";
      return 1;
    }
    std::ofstream list(out / "tlmmodels.tsv");
    list << "model\tproduct\tdatafile\tlanguage\tworkflow\n";
    for (ModelLine const& line : models)
      list << line.model << "\t" << line.productId << "\t" << line.dataFile << "\t" << line.language << "\t"
           << line.workflow << "\n";
  } catch (std::exception const& failure) {
    std::cerr << "tlmpack: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}

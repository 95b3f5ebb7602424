// libFuzzer target of the ".xps" package reader: the bytes are a package file as an application
// hands it to the pipeline. A package that reads is walked (every part it names must be there),
// written back and read again to the same structure.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tlmwin/unicode.h"
#include "tlmwin/xpspipeline.h"

namespace {

using namespace tlm::platform::xps;

void Check(bool condition) {
  if (!condition) std::abort();
}

// The one file this process fuzzes through, in a folder of its own removed at exit.
struct PackageFolder {
  std::filesystem::path folder;
  PackageFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "xpsfuzz.XXXXXX").string();
    Check(mkdtemp(name.data()) != nullptr);
    folder = name;
  }
  ~PackageFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

std::filesystem::path PackageFile() {
  static PackageFolder folder;
  return folder.folder / "package.xps";
}

void CheckNamed(XpsPackage const& package, std::u16string const& name, bool optional) {
  if (optional && name.empty()) return;
  Check(package.Find(name) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(PackageFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::u16string path = tlm::platform::Utf8ToUtf16(PackageFile().string());
  XpsPackage package;
  if (ReadXpsPackage(path, package) != 0) {
    Check(package.parts.empty() && package.documents.empty());
    return 0;
  }
  CheckNamed(package, package.sequence, false);
  CheckNamed(package, package.sequenceTicket, true);
  std::size_t pages = 0;
  for (auto const& document : package.documents) {
    CheckNamed(package, document.part, false);
    CheckNamed(package, document.ticket, true);
    for (auto const& page : document.pages) {
      CheckNamed(package, page.part, false);
      CheckNamed(package, page.ticket, true);
      ++pages;
    }
  }
  std::string bytes;
  Check(WriteXpsPackage(package, bytes) == 0);
  {
    std::ofstream out(PackageFile(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  XpsPackage again;
  Check(ReadXpsPackage(path, again) == 0);
  Check(again.parts.size() == package.parts.size() && again.documents.size() == package.documents.size());
  std::size_t pagesAgain = 0;
  for (auto const& document : again.documents) pagesAgain += document.pages.size();
  Check(pagesAgain == pages);
  return 0;
}

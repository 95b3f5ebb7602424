// ModelStateFile: saving a data model's state to a file and building a model from one.
#include "ModelStateFile.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "ByteBuffer.h"
#include "CXString.h"
#include "DataModelManager.h"
#include "TalmoException.h"
#include "tlmwin/unicode.h"

namespace tlm::host {

namespace {

// Everything the model holds: every feature, contexts included.
constexpr auto kKind = DataModelIds::FPE_ALL_FEATURES;
constexpr auto kContexts = DataModelIds::IOECONTEXT_INCLUSIVE;
constexpr auto kMeaning = DataModelIds::IOEFE_INCLUSIVE;
// A state file is no larger than this; anything bigger is not one of ours.
constexpr std::uintmax_t kMaxStateFileSize = 64u << 20;

// Removes the temporary file unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::filesystem::path path) : m_path(std::move(path)) {}
  ~TemporaryFile() {
    std::error_code ignored;
    if (!m_kept) std::filesystem::remove(m_path, ignored);
  }
  TemporaryFile(TemporaryFile const&) = delete;
  TemporaryFile& operator=(TemporaryFile const&) = delete;
  std::filesystem::path const& Path() const { return m_path; }
  void Keep() { m_kept = true; }

 private:
  std::filesystem::path m_path;
  bool m_kept = false;
};

[[noreturn]] void Fail(std::string const& what, std::string const& path) {
  throw std::runtime_error(what + ": " + path);
}

}  // namespace

void SaveModelState(DataModelManager& manager, std::string const& path) {
  ByteBuffer state;
  manager.ExportDataModelState(state, kKind, kContexts, kMeaning);

  TemporaryFile temporary(std::filesystem::path(path + ".partial"));
  {
    std::ofstream file(temporary.Path(), std::ios::binary | std::ios::trunc);
    if (!file) Fail("cannot write the state file", temporary.Path().string());
    file.write(reinterpret_cast<char const*>(state.data()), static_cast<std::streamsize>(state.size()));
    file.flush();
    if (!file) Fail("cannot write the state file", temporary.Path().string());
  }
  std::error_code error;
  std::filesystem::rename(temporary.Path(), path, error);
  if (error) Fail("cannot write the state file", path);
  temporary.Keep();
}

std::unique_ptr<DataModelManager> LoadModelState(std::string const& path, DataModelIds::DataModelModeEnum mode,
                                                 CXString const& dataFilesRoot, ProductStringLoader& loader,
                                                 ApplicationFeatureServicesBase* applicationServices) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) Fail("no such state file", path);
  std::uintmax_t const size = std::filesystem::file_size(path, error);
  if (error || size > kMaxStateFileSize) Fail("not a state file", path);
  std::ifstream file(path, std::ios::binary);
  if (!file) Fail("cannot read the state file", path);
  ByteBuffer state;
  state.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (file.bad()) Fail("cannot read the state file", path);
  try {
    return DataModelManager::CreateReadOnlyDataModelFromStateData(
        state, mode, dataFilesRoot, loader, applicationServices,
        AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, kKind, kContexts, kMeaning);
  } catch (TalmoException const& error) {
    // The data model's exceptions for malformed bytes carry no message: name the file and the
    // exception's identifier instead.
    CXString const identifier = error.GetExceptionIdentifierForUserDisplay();
    Fail("not a valid state file (" +
             tlm::platform::Utf16ToUtf8(std::u16string_view(identifier, identifier.GetLength())) + ")",
         path);
  }
}

}  // namespace tlm::host

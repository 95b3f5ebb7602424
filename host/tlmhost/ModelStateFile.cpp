// ModelStateFile: saving a data model's state to a file and building a model from one.
#include "ModelStateFile.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "DataModelManager.h"
#include "TalmoException.h"
#include "UserFile.h"
#include "tlmwin/unicode.h"

namespace tlm::host {

namespace {

// Everything the model holds: every feature, contexts included.
constexpr auto kKind = DataModelIds::FPE_ALL_FEATURES;
constexpr auto kContexts = DataModelIds::IOECONTEXT_INCLUSIVE;
constexpr auto kMeaning = DataModelIds::IOEFE_INCLUSIVE;
// The saved state is no larger than this; anything bigger is not one of ours.
constexpr std::size_t kMaxStateSize = 64u << 20;

[[noreturn]] void Fail(std::string const& what, std::string const& path) {
  throw std::runtime_error(what + ": " + path);
}

}  // namespace

void SaveModelState(DataModelManager& manager, std::string const& path) {
  ByteBuffer state;
  manager.ExportDataModelState(state, kKind, kContexts, kMeaning);
  if (state.size() > kMaxStateSize) Fail("the state is too large for a state file", path);

  std::vector<BYTE> const file(state.begin(), state.end());
  try {
    WriteFileWhole(CommandLinePath(path), file);
  } catch (FileError const& error) {
    throw std::runtime_error(std::string("cannot write the state file ") + error.what());
  }
}

std::unique_ptr<DataModelManager> LoadModelState(std::string const& path, DataModelIds::DataModelModeEnum mode,
                                                 CXString const& dataFilesRoot, ProductStringLoader& loader,
                                                 ApplicationFeatureServicesBase* applicationServices) {
  std::vector<BYTE> file;
  try {
    std::filesystem::path const mapped = CommandLinePath(path);
    std::error_code error;
    if (!std::filesystem::exists(mapped, error)) Fail("no such state file", path);
    file = ReadRegularFile(mapped, kMaxStateSize);
  } catch (FileError const& error) {
    throw std::runtime_error(std::string("cannot read the state file ") + error.what());
  }
  ByteBuffer state;
  state.assign(file.begin(), file.end());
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

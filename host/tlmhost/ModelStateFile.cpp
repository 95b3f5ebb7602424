// ModelStateFile: saving a data model's state to a file and building a model from one. The file
// is the saved-state bytes behind a short header of the host's own (magic, version, length and
// CRC-32 of the bytes), so that a damaged or foreign file is refused rather than loaded as
// another configuration.
#include "ModelStateFile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "Crc32.h"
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

// The header: magic, format version, length of the saved state that follows, its CRC-32; each a
// little-endian 32-bit number.
constexpr std::array<BYTE, 4> kMagic = {'T', 'L', 'M', 'S'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderSize = 16;

void PutNumber(std::vector<BYTE>& bytes, std::uint32_t number) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<BYTE>(number >> shift));
}

std::uint32_t NumberAt(std::vector<BYTE> const& bytes, std::size_t offset) {
  std::uint32_t number = 0;
  for (int i = 3; i >= 0; --i) number = (number << 8) | bytes[offset + static_cast<std::size_t>(i)];
  return number;
}

[[noreturn]] void Fail(std::string const& what, std::string const& path) {
  throw std::runtime_error(what + ": " + path);
}

// The saved state inside a state file's bytes, when the header checks.
bool Unwrap(std::vector<BYTE> const& file, ByteBuffer& state) {
  if (file.size() < kHeaderSize) return false;
  if (!std::equal(kMagic.begin(), kMagic.end(), file.begin())) return false;
  if (NumberAt(file, 4) != kVersion || NumberAt(file, 8) != file.size() - kHeaderSize) return false;
  std::uint32_t const length = static_cast<std::uint32_t>(file.size() - kHeaderSize);
  if (NumberAt(file, 12) != Crc32::GetCrc(file.data() + kHeaderSize, length)) return false;
  state.assign(file.begin() + kHeaderSize, file.end());
  return true;
}

}  // namespace

void SaveModelState(DataModelManager& manager, std::string const& path) {
  ByteBuffer state;
  manager.ExportDataModelState(state, kKind, kContexts, kMeaning);
  if (state.size() > kMaxStateSize) Fail("the state is too large for a state file", path);

  std::vector<BYTE> file(kMagic.begin(), kMagic.end());
  file.reserve(kHeaderSize + state.size());
  PutNumber(file, kVersion);
  PutNumber(file, static_cast<std::uint32_t>(state.size()));
  PutNumber(file, Crc32::GetCrc(state.data(), static_cast<std::uint32_t>(state.size())));
  file.insert(file.end(), state.begin(), state.end());
  try {
    WriteFileWhole(CommandLinePath(path), file);
  } catch (FileError const& error) {
    throw std::runtime_error(std::string("cannot write the state file ") + error.what());
  }
}

namespace {

// The state the file at `path` holds, its header checked.
ByteBuffer ReadModelState(std::string const& path) {
  std::vector<BYTE> file;
  try {
    std::filesystem::path const mapped = CommandLinePath(path);
    std::error_code error;
    if (!std::filesystem::exists(mapped, error)) Fail("no such state file", path);
    file = ReadRegularFile(mapped, kHeaderSize + kMaxStateSize);
  } catch (FileError const& error) {
    throw std::runtime_error(std::string("cannot read the state file ") + error.what());
  }
  ByteBuffer state;
  if (!Unwrap(file, state)) Fail("not a valid state file (damaged, or not written by tlmhost)", path);
  return state;
}

// The data model's exceptions for malformed bytes carry no message: names the file and the
// exception's identifier instead.
[[noreturn]] void FailInvalid(TalmoException const& error, std::string const& path) {
  CXString const identifier = error.GetExceptionIdentifierForUserDisplay();
  Fail("not a valid state file (" +
           tlm::platform::Utf16ToUtf8(std::u16string_view(identifier, identifier.GetLength())) + ")",
       path);
}

}  // namespace

std::unique_ptr<DataModelManager> LoadModelState(std::string const& path, DataModelIds::DataModelModeEnum mode,
                                                 CXString const& dataFilesRoot, ProductStringLoader& loader,
                                                 ApplicationFeatureServicesBase* applicationServices) {
  ByteBuffer const state = ReadModelState(path);
  try {
    return DataModelManager::CreateReadOnlyDataModelFromStateData(
        state, mode, dataFilesRoot, loader, applicationServices,
        AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, kKind, kContexts, kMeaning);
  } catch (TalmoException const& error) {
    FailInvalid(error, path);
  }
}

void ImportModelState(DataModelManager& manager, std::string const& path) {
  ByteBuffer const state = ReadModelState(path);
  // One change: the model's observers, its constraints among them, hear of it as it ends.
  manager.BeginMassSet();
  try {
    manager.ImportDataModelState(state, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                 AttributeTranslator::E_ACTION_REPLACE, kKind, kContexts, kMeaning);
  } catch (TalmoException const& error) {
    manager.EndMassSet();
    FailInvalid(error, path);
  }
  manager.EndMassSet();
}

}  // namespace tlm::host

// A data model for the state tests: the driver's own dictionaries, a fresh system root, and
// managers made on demand, empty until a test sets values or imports state; helpers that name
// paths and read the stored bytes of a registry value with sqlite3.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "ByteBuffer.h"
#include "CXString.h"
#include "CapabilityDictionary.h"
#include "CoreDllPerThreadStorage.h"
#include "DataModelManager.h"
#include "FeatureDictionary.h"
#include "FeatureIdWithContext.h"
#include "ProductData.h"
#include "ProductStringLoader.h"
#include "TempRoot.h"
#include "ValueDictionary.h"

namespace state_fixture {

using namespace DataModelIds;

constexpr LONG kCopies = 43;      // integer
constexpr LONG kSaveName = 65;    // string
constexpr LONG kPasscode = 847;   // bytes, a secret
constexpr LONG kCommunity = 259;  // string, a secret
constexpr LONG kJobPassword = 638;   // bytes, a secret: the secure-print PIN
constexpr LONG kLdapPassword = 905;  // string, a secret

inline FeatureIdWithContext Path(LONG feature) {
  return FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(feature)));
}

inline ByteBuffer Bytes(std::string const& text) {
  return ByteBuffer(reinterpret_cast<unsigned char const*>(text.data()), static_cast<DWORD>(text.size()));
}

/// Standard output of a command, trailing newlines removed.
inline std::string Run(std::string const& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

/// Upper-case hex of the bytes, as sqlite3's hex() writes them.
inline std::string Hex(ByteBuffer const& bytes) {
  std::string hex;
  char digits[3];
  for (unsigned char byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", byte);
    hex += digits;
  }
  return hex;
}

/// Hex of the UTF-16LE form of an ASCII text: how key and value names are stored.
inline std::string Hex16(std::string const& text) {
  ByteBuffer bytes;
  for (unsigned char c : text) {
    bytes.push_back(c);
    bytes.push_back(0);
  }
  return Hex(bytes);
}

class StateFixture {
 public:
  StateFixture() : m_storage(CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject()), m_loader(m_productData) {
    m_storage.SetFeatureDictionary(std::make_unique<FeatureDictionary>());
    m_storage.SetValueDictionary(std::make_unique<ValueDictionary>());
    m_storage.SetCapabilityDictionary(std::make_unique<CapabilityDictionary>());
  }

  std::unique_ptr<DataModelManager> MakeManager() {
    return std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CXString(u"/nonexistent"), m_loader, nullptr,
                                              false, false);
  }
  ProductStringLoader& Loader() { return m_loader; }
  std::filesystem::path const& Root() const { return m_root.Path(); }

  /// "hex of the data" of value `value` of the key whose last name is `key`, in the current
  /// user's hive as its file holds it; empty when there is none.
  std::string StoredValueHex(std::string const& key, std::string const& value) const {
    auto hive = m_root.Path() / "hives" / ("S-1-22-1-" + std::to_string(::geteuid())) / "ntuser.db";
    return Run("sqlite3 " + hive.string() +
               " \"SELECT 'x' || hex(v.data) FROM key_values v JOIN keys k ON v.key = k.id WHERE hex(k.name) = '" +
               Hex16(key) + "' AND hex(v.name) = '" + Hex16(value) + "'\"");
  }

 private:
  tlm::testing::TempRoot m_root;
  CoreDllPerThreadStorage& m_storage;
  ProductData m_productData;
  ProductStringLoader m_loader;
};

}  // namespace state_fixture

// DataEncrypter: sealing through CryptProtectData and the "Simple1" scrambling.
#include "DataEncrypter.h"

#include <cstring>

#include "DataProtectionSettings.h"
#include "ExceptionClasses.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"
#include "tlmwin/crypt.h"
#include "tlmwin/memory.h"

namespace {

constexpr WCHAR kSourceFile[] = u"utilities\\utilitiesdll\\dataencrypter";
constexpr WCHAR kDescription[] = u"QRT";

template <class Factory>
[[noreturn]] void Fail(WCHAR const* className, Factory factory, WCHAR const* function, int line) {
  TalmoThrowSite::Throw(className, factory, kSourceFile, line, function,
                        [] { return TalmoUtilities::SafeFormatString(u""); });
}

DATA_BLOB EntropyBlob() {
  auto const& entropy = DataProtectionSettings::Entropy();
  return DATA_BLOB{static_cast<DWORD>(entropy.size()), const_cast<BYTE*>(entropy.data())};
}

DATA_BLOB BlobOf(ByteBuffer const& bytes) {
  return DATA_BLOB{static_cast<DWORD>(bytes.size()), bytes.empty() ? nullptr : const_cast<BYTE*>(bytes.data())};
}

// The system's output block: copied out, wiped and freed on every path.
class LocalBlob {
 public:
  DATA_BLOB blob{};
  LocalBlob() = default;
  ~LocalBlob() {
    if (!blob.pbData) return;
    volatile BYTE* p = blob.pbData;
    for (DWORD i = 0; i < blob.cbData; ++i) p[i] = 0;
    LocalFree(blob.pbData);
  }
  LocalBlob(LocalBlob const&) = delete;
  LocalBlob& operator=(LocalBlob const&) = delete;
  ByteBuffer Bytes() const { return blob.cbData ? ByteBuffer(blob.pbData, blob.cbData) : ByteBuffer(); }
};

ByteBuffer Scramble(CXString const& text, WCHAR const* function, int line) {
  auto const& keys = DataProtectionSettings::Simple1Keys();
  if (static_cast<std::size_t>(text.GetLength()) > keys.size())
    Fail(u"ExceptionInvalidArgument", &GetExceptionInvalidArgument, function, line);
  ByteBuffer out;
  out.reserve(static_cast<std::size_t>(text.GetLength()));
  for (int i = 0; i < text.GetLength(); ++i)
    out.push_back(static_cast<unsigned char>((text[i] & 0xFF) ^ keys[static_cast<std::size_t>(i)]));
  return out;
}

}  // namespace

DataEncrypter::DataEncrypter() { DataProtectionSettings::Entropy(); }

DataEncrypter::~DataEncrypter() = default;

ByteBuffer DataEncrypter::EncryptBytes(ByteBuffer const& bytes) {
  DATA_BLOB in = BlobOf(bytes);
  DATA_BLOB entropy = EntropyBlob();
  LocalBlob out;
  if (!CryptProtectData(&in, kDescription, &entropy, nullptr, nullptr, 0, &out.blob))
    Fail(u"ExceptionDataEncrypterFailure", &GetExceptionDataEncrypterFailure, u"DataEncrypter::EncryptBytes",
         __LINE__);
  return out.Bytes();
}

ByteBuffer DataEncrypter::DecryptBytes(ByteBuffer const& sealed) {
  bool opened = false;
  LocalBlob out;
  try {
    DATA_BLOB in = BlobOf(sealed);
    DATA_BLOB entropy = EntropyBlob();
    opened = CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob) != 0;
  } catch (...) {
    opened = false;
  }
  if (!opened)
    Fail(u"ExceptionDataEncrypterFailure", &GetExceptionDataEncrypterFailure, u"DataEncrypter::DecryptBytes",
         __LINE__);
  return out.Bytes();
}

ByteBuffer DataEncrypter::EncryptString(CXString const& text) { return EncryptBytes(ByteBuffer(text)); }

CXString DataEncrypter::DecryptString(ByteBuffer const& sealed) { return DecryptBytes(sealed).getAsStringValue(); }

ByteBuffer DataEncrypter::EncryptStringWithTalmoSimple1(CXString const& text) {
  return Scramble(text, u"DataEncrypter::EncryptStringWithTalmoSimple1", __LINE__);
}

ByteBuffer DataEncrypter::DecryptStringWithTalmoSimple1(CXString const& text) {
  return Scramble(text, u"DataEncrypter::DecryptStringWithTalmoSimple1", __LINE__);
}

// AdsColorAuthorizationRecord: formatting, parsing and checking of the cached colour-printing
// answer, sealed for the user (bound to the user's SID and the value name) in the user's hive.
#include "AdsColorAuthorizationRecord.h"

#include <cstdio>
#include <ctime>
#include <memory>

#include "ByteBuffer.h"
#include "CActiveDirectoryGroup.h"
#include "CXString.h"
#include "RegistryKey.h"
#include "tlmwin/crypt.h"
#include "tlmwin/errors.h"
#include "tlmwin/handles.h"
#include "tlmwin/identity.h"
#include "tlmwin/kernel.h"
#include "tlmwin/memory.h"
#include "tlmwin/security.h"
#include "tlmwin/unicode.h"

namespace {

// The token statistics record (Windows layout) of which only the authentication id is read.
struct TokenStatisticsRecord {
  LUID TokenId;
  LUID AuthenticationId;
  LARGE_INTEGER ExpirationTime;
  DWORD TokenType;
  DWORD ImpersonationLevel;
  DWORD DynamicCharged;
  DWORD DynamicAvailable;
  DWORD GroupCount;
  DWORD PrivilegeCount;
  LUID ModifiedId;
};

std::u16string Decimal(std::uint32_t value) {
  return tlm::platform::Utf8ToUtf16(std::to_string(value));
}

// The unsigned decimal after `key` up to the next ";"; none when absent or not a number.
std::optional<std::uint32_t> NumberField(std::u16string const& text, std::u16string const& key) {
  std::size_t at = text.find(key);
  if (at == std::u16string::npos) return std::nullopt;
  std::size_t p = at + key.size();
  std::uint64_t value = 0;
  std::size_t digits = 0;
  for (; p < text.size() && text[p] >= u'0' && text[p] <= u'9' && digits < 10; ++p, ++digits)
    value = value * 10 + static_cast<std::uint64_t>(text[p] - u'0');
  if (digits == 0 || value > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// The entropy that binds a sealed record to its user and its value name.
std::u16string Entropy(std::u16string const& valueName) {
  return u"AdsColorAuthorization|" + tlm::platform::CurrentUserSid() + u"|" + valueName;
}

void DeleteRecord(RegistryKey& key, std::u16string const& valueName) { key.DeleteValue(valueName.c_str()); }

}  // namespace

std::uint32_t AdsColorAuthorizationRecord::CheckValue(std::u16string const& valueName,
                                                      std::u16string const& userName) const {
  std::u16string all = Decimal(session) + u"|" + Decimal(timeStamp) + u"|" + group + u"|" + Decimal(hresult) + u"|" +
                       valueName + u"|" + userName;
  return CActiveDirectoryGroup::HashString(all.c_str());
}

std::u16string AdsColorAuthorizationRecord::Format(std::u16string const& valueName,
                                                   std::u16string const& userName) const {
  return u"Ses:" + Decimal(session) + u"; TS:" + Decimal(timeStamp) + u"; Group:" + group + u"; HR:" +
         Decimal(hresult) + u"; Sec:" + Decimal(CheckValue(valueName, userName));
}

std::optional<AdsColorAuthorizationRecord> AdsColorAuthorizationRecord::Parse(std::u16string const& text,
                                                                              std::u16string const& valueName,
                                                                              std::u16string const& userName) {
  AdsColorAuthorizationRecord r;
  auto ses = NumberField(text, u"Ses:");
  auto ts = NumberField(text, u"TS:");
  auto sec = NumberField(text, u"Sec:");
  std::size_t g = text.find(u"Group:");
  if (!ses || !ts || !sec || g == std::u16string::npos) return std::nullopt;
  std::size_t end = text.find(u';', g + 6);
  r.group = text.substr(g + 6, end == std::u16string::npos ? std::u16string::npos : end - g - 6);
  r.session = *ses;
  r.timeStamp = *ts;
  if (auto hr = NumberField(text, u"HR:")) {
    r.hresult = *hr;
    r.hasHresult = true;
  }
  if (r.CheckValue(valueName, userName) != *sec) return std::nullopt;
  return r;
}

std::optional<AdsColorAuthorizationRecord> AdsColorAuthorizationRecord::Read(std::u16string const& valueName,
                                                                             std::u16string const& userName) {
  if (valueName.empty()) return std::nullopt;
  RegistryKey user(HKEY_CURRENT_USER, false);
  std::unique_ptr<RegistryKey> key = RegistryKey::OpenRegistryKey(user, CXString(kKeyPath), KEY_READ | KEY_WRITE);
  if (!key || !key->DoesValueExist(valueName.c_str())) return std::nullopt;
  ByteBuffer sealed = key->GetBytesValue(valueName.c_str(), ByteBuffer());
  std::u16string entropyText = Entropy(valueName);
  DATA_BLOB in{static_cast<DWORD>(sealed.size()), sealed.data()};
  DATA_BLOB entropy{static_cast<DWORD>(entropyText.size() * sizeof(char16_t)),
                    reinterpret_cast<BYTE*>(entropyText.data())};
  DATA_BLOB out{};
  std::optional<AdsColorAuthorizationRecord> record;
  if (in.cbData > 0 &&
      CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    std::u16string text(reinterpret_cast<const char16_t*>(out.pbData), out.cbData / sizeof(char16_t));
    while (!text.empty() && text.back() == 0) text.pop_back();
    LocalFree(out.pbData);
    if (!text.empty()) record = Parse(text, valueName, userName);
  }
  // A record that is not ours, was changed, or fails its check counts as absent.
  if (!record) DeleteRecord(*key, valueName);
  return record;
}

bool AdsColorAuthorizationRecord::Write(std::u16string const& valueName, std::u16string const& userName) const {
  if (valueName.empty()) return false;
  std::u16string text = Format(valueName, userName);
  std::u16string entropyText = Entropy(valueName);
  DATA_BLOB in{static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)), reinterpret_cast<BYTE*>(text.data())};
  DATA_BLOB entropy{static_cast<DWORD>(entropyText.size() * sizeof(char16_t)),
                    reinterpret_cast<BYTE*>(entropyText.data())};
  DATA_BLOB out{};
  if (!CryptProtectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
  ByteBuffer sealed;
  sealed.setWithLpbyte(out.pbData, out.cbData);
  LocalFree(out.pbData);
  RegistryKey user(HKEY_CURRENT_USER, false);
  CXString error;
  std::unique_ptr<RegistryKey> key =
      RegistryKey::CreateRegistryKey(user, CXString(kKeyPath), KEY_READ | KEY_WRITE, error, false);
  if (!key) return false;
  try {
    key->SetBytesValue(valueName.c_str(), sealed);
  } catch (...) {
    return false;
  }
  return true;
}

std::uint32_t AdsColorAuthorizationRecord::CurrentLogonSession() {
  HANDLE token = nullptr;
  std::uint32_t value = 0;
  if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) ||
      OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    TokenStatisticsRecord statistics{};
    DWORD length = 0;
    if (GetTokenInformation(token, TokenStatistics, &statistics, sizeof statistics, &length))
      value = static_cast<std::uint32_t>(statistics.AuthenticationId.HighPart) ^ statistics.AuthenticationId.LowPart;
    CloseHandle(token);
  }
  // Without token statistics: a value that changes about every 17 minutes.
  if (value == 0) value = GetTickCount() & ~0xFFFFFu;
  return value;
}

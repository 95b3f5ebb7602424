// AdsColorAuthorizationRecord: formatting, parsing and checking of the cached colour-printing
// answer, kept as a string value in the user's hive.
#include "AdsColorAuthorizationRecord.h"

#include <vector>

#include "CActiveDirectoryGroup.h"
#include "ThreadTokenManager.h"
#include "tlmwin/errors.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/registry.h"
#include "tlmwin/security.h"
#include "tlmwin/unicode.h"

namespace {

// An open registry key, closed on every path.
class Key {
 public:
  Key() = default;
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  Key(Key const&) = delete;
  Key& operator=(Key const&) = delete;
  HKEY* Out() { return &key_; }
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// The hive of the user the thread works for: the impersonated user's when it impersonates.
bool OpenUserHive(Key& hive) {
  if (ThreadTokenManager::IsThisThreadImpersonating())
    return RegOpenCurrentUser(KEY_READ | KEY_WRITE, hive.Out()) == ERROR_SUCCESS;
  *hive.Out() = HKEY_CURRENT_USER;  // a predefined root: closing it does nothing
  return true;
}

std::u16string Decimal(std::uint32_t value) { return tlm::platform::Utf8ToUtf16(std::to_string(value)); }

// The unsigned decimal after the first `key` at or after `from`; none when absent or not a number.
std::optional<std::uint32_t> NumberField(std::u16string const& text, std::u16string const& key, std::size_t from,
                                         std::size_t* end = nullptr) {
  std::size_t at = text.find(key, from);
  if (at == std::u16string::npos) return std::nullopt;
  std::size_t p = at + key.size();
  std::uint64_t value = 0;
  std::size_t digits = 0;
  for (; p < text.size() && text[p] >= u'0' && text[p] <= u'9' && digits < 10; ++p, ++digits)
    value = value * 10 + static_cast<std::uint64_t>(text[p] - u'0');
  if (digits == 0 || value > 0xFFFFFFFFull) return std::nullopt;
  if (end) *end = p;
  return static_cast<std::uint32_t>(value);
}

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
  // The fields come in their written order; HR and Sec are looked for after the group, whose
  // text could hold their key words.
  std::size_t afterSes = 0, afterTs = 0;
  auto ses = NumberField(text, u"Ses:", 0, &afterSes);
  auto ts = ses ? NumberField(text, u"TS:", afterSes, &afterTs) : std::nullopt;
  std::size_t g = ts ? text.find(u"Group:", afterTs) : std::u16string::npos;
  if (!ses || !ts || g == std::u16string::npos) return std::nullopt;
  std::size_t groupEnd = text.find(u';', g + 6);
  r.group = text.substr(g + 6, groupEnd == std::u16string::npos ? std::u16string::npos : groupEnd - g - 6);
  std::size_t rest = groupEnd == std::u16string::npos ? text.size() : groupEnd;
  auto sec = NumberField(text, u"Sec:", rest);
  if (!sec) return std::nullopt;
  r.session = *ses;
  r.timeStamp = *ts;
  if (auto hr = NumberField(text, u"HR:", rest)) {
    r.hresult = *hr;
    r.hasHresult = true;
  }
  if (r.CheckValue(valueName, userName) != *sec) return std::nullopt;
  return r;
}

std::optional<AdsColorAuthorizationRecord> AdsColorAuthorizationRecord::Read(std::u16string const& valueName,
                                                                             std::u16string const& userName) {
  if (valueName.empty()) return std::nullopt;
  Key hive, key;
  if (!OpenUserHive(hive) ||
      RegOpenKeyExW(hive.Get(), kKeyPath, 0, KEY_READ | KEY_WRITE, key.Out()) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD type = REG_NONE, size = 0;
  if (RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_SZ || size < sizeof(WCHAR))
    return std::nullopt;
  std::vector<WCHAR> text(size / sizeof(WCHAR) + 1, 0);
  DWORD room = static_cast<DWORD>(text.size() * sizeof(WCHAR));
  if (RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &room) !=
          ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  text.back() = 0;
  std::u16string value(text.data());
  if (value.empty()) return std::nullopt;
  auto record = Parse(value, valueName, userName);
  // A record that was changed by hand, or belongs to another user or list, counts as absent.
  if (!record) RegDeleteValueW(key.Get(), valueName.c_str());
  return record;
}

bool AdsColorAuthorizationRecord::Write(std::u16string const& valueName, std::u16string const& userName) const {
  if (valueName.empty()) return false;
  Key hive, key;
  if (!OpenUserHive(hive) || RegCreateKeyExW(hive.Get(), kKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                             KEY_READ | KEY_WRITE, nullptr, key.Out(), nullptr) != ERROR_SUCCESS)
    return false;
  std::u16string text = Format(valueName, userName);
  return RegSetValueExW(key.Get(), valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
}

std::uint32_t AdsColorAuthorizationRecord::CurrentLogonSession() {
  HANDLE token = nullptr;
  std::uint32_t value = 0;
  if (OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) ||
      OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    TOKEN_STATISTICS statistics{};
    DWORD length = 0;
    if (GetTokenInformation(token, TokenStatistics, &statistics, sizeof statistics, &length))
      value = static_cast<std::uint32_t>(statistics.AuthenticationId.HighPart) ^ statistics.AuthenticationId.LowPart;
    CloseHandle(token);
  }
  // Without token statistics: a value that changes about every 17 minutes.
  if (value == 0) value = GetTickCount() & ~0xFFFFFu;
  return value;
}

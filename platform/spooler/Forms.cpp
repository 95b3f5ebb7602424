// The forms database: EnumFormsW, GetFormW, AddFormW, SetFormW and DeleteFormW. The built-in forms
// come from StandardForms.tsv; user forms are values of ...\Control\Print\Forms.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "spooler/ApiGuard.h"
#include "spooler/BuiltinForms.h"
#include "spooler/InfoPacker.h"
#include "spooler/RegKey.h"
#include "spooler/SpoolerHandle.h"
#include "spooler/SpoolerState.h"
#include "tlmwin/errors.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::spooler {
namespace {

struct BuiltinForm {
  int paper;
  const char16_t* name;
  LONG width;
  LONG height;
};

constexpr BuiltinForm kBuiltinForms[] = {
#include "StandardForms.inc"
};

struct Form {
  std::u16string name;
  DWORD flags;
  SIZEL size;
  RECTL area;
};

// A user form's value: the size, the imageable area, then its place in the order of adding.
struct StoredForm {
  LONG cx, cy, left, top, right, bottom;
  DWORD order;
  DWORD flags;
};

// The stored user form of that value, or nothing when the value is not one.
std::optional<StoredForm> ReadStoredForm(const RegKey& key, const std::u16string& name) {
  auto bytes = key.Bytes(name.c_str());
  if (!bytes || bytes->size() != sizeof(StoredForm)) return std::nullopt;
  StoredForm s;
  std::memcpy(&s, bytes->data(), sizeof s);
  return s;
}

std::vector<Form> UserForms() {
  RegKey key = RegKey::Open(HKEY_LOCAL_MACHINE, kFormsKey);
  std::vector<std::pair<DWORD, Form>> forms;
  for (const auto& name : key.ValueNames()) {
    auto stored = ReadStoredForm(key, name);
    if (!stored) continue;
    const StoredForm& s = *stored;
    forms.push_back({s.order, Form{name, FORM_USER, {s.cx, s.cy}, {s.left, s.top, s.right, s.bottom}}});
  }
  std::sort(forms.begin(), forms.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Form> result;
  for (auto& f : forms) result.push_back(std::move(f.second));
  return result;
}

std::vector<Form> AllForms() {
  std::vector<Form> forms;
  for (const auto& b : kBuiltinForms) forms.push_back({b.name, FORM_BUILTIN, {b.width, b.height}, {0, 0, b.width, b.height}});
  auto user = UserForms();
  forms.insert(forms.end(), user.begin(), user.end());
  return forms;
}

std::optional<Form> FindForm(const std::u16string& name) {
  for (const auto& form : AllForms())
    if (SameName(form.name, name)) return form;
  return std::nullopt;
}

void PackForm(InfoPacker& p, const Form& form, DWORD level) {
  if (level == 1) {
    auto* info = p.Fixed<FORM_INFO_1W>();
    LPWSTR name = p.String(form.name);
    if (info) *info = {form.flags, name, form.size, form.area};
    return;
  }
  auto* info = p.Fixed<FORM_INFO_2W>();
  LPWSTR name = p.String(form.name);
  std::string keyword = Utf16ToUtf8(form.name);
  auto* keywordText = reinterpret_cast<LPCSTR>(p.Bytes(keyword.c_str(), keyword.size() + 1));
  LPWSTR display = p.String(form.name);
  if (!info) return;
  info->Flags = form.flags;
  info->pName = name;
  info->Size = form.size;
  info->ImageableArea = form.area;
  info->pKeyword = keywordText;
  info->StringType = STRING_NONE;
  info->pDisplayName = display;
}

// The form a caller gives (levels 1 and 2 share their first fields); false with the error set.
bool ReadForm(DWORD level, LPBYTE data, Form& form) {
  if (level != 1 && level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return false;
  }
  const auto* info = reinterpret_cast<const FORM_INFO_1W*>(data);
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  form.name = Text(info->pName);
  if (form.name.empty() || form.name.size() > 255) {
    SetLastError(ERROR_INVALID_FORM_NAME);
    return false;
  }
  form.size = info->Size;
  form.area = info->ImageableArea;
  form.flags = FORM_USER;
  const RECTL& a = form.area;
  if (form.size.cx <= 0 || form.size.cy <= 0 || a.left < 0 || a.top < 0 || a.right > form.size.cx ||
      a.bottom > form.size.cy || a.left >= a.right || a.top >= a.bottom) {
    SetLastError(ERROR_INVALID_FORM_SIZE);
    return false;
  }
  return true;
}

bool StoreForm(const Form& form, DWORD order) {
  StoredForm s{form.size.cx, form.size.cy, form.area.left, form.area.top, form.area.right, form.area.bottom,
               order, FORM_USER};
  RegKey key = RegKey::Create(HKEY_LOCAL_MACHINE, kFormsKey);
  LSTATUS status = key.Valid() ? key.SetBytes(form.name.c_str(), REG_BINARY, &s, sizeof s) : key.Status();
  return Succeeded(status);
}

// Checks the handle and the caller's right to change forms.
bool CheckFormChange(HANDLE hPrinter) {
  if (!FindHandle(hPrinter)) return false;
  if (!IsAdministrator()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return EnsureSpoolerReady();
}

bool IsBuiltin(const std::u16string& name) {
  for (const auto& b : kBuiltinForms)
    if (SameName(b.name, name)) return true;
  return false;
}

// The user form's stored order, or nothing.
std::optional<DWORD> StoredOrder(const std::u16string& name) {
  auto stored = ReadStoredForm(RegKey::Open(HKEY_LOCAL_MACHINE, kFormsKey), name);
  if (!stored) return std::nullopt;
  return stored->order;
}

}  // namespace

std::optional<SIZEL> BuiltinFormSize(int paper) {
  for (const BuiltinForm& form : kBuiltinForms)
    if (form.paper == paper) return SIZEL{form.width, form.height};
  return std::nullopt;
}

}  // namespace tlm::platform::spooler

using namespace tlm::platform::spooler;

BOOL EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
  return Guarded([&]() -> BOOL {
    if (!StartCount(pcReturned)) return FALSE;
    if (!FindHandle(hPrinter)) return FALSE;
    if (Level != 1 && Level != 2) {
      SetLastError(ERROR_INVALID_LEVEL);
      return FALSE;
    }
    std::shared_ptr<const std::vector<Form>> forms;
    {
      SpoolerLock lock;  // one state of the user forms
      forms = std::make_shared<const std::vector<Form>>(AllForms());
    }
    return PackListing(ListingId(u"forms", {}, {Level}), pForm, cbBuf, pcbNeeded, pcReturned, forms->size(),
                       [=](InfoPacker& p) {
                         for (const auto& form : *forms) PackForm(p, form, Level);
                       });
  });
}

BOOL GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded) {
  return Guarded([&]() -> BOOL {
    if (!FindHandle(hPrinter)) return FALSE;
    if (Level != 1 && Level != 2) {
      SetLastError(ERROR_INVALID_LEVEL);
      return FALSE;
    }
    auto form = pFormName ? FindForm(Text(pFormName)) : std::nullopt;
    if (!form) {
      SetLastError(ERROR_INVALID_FORM_NAME);
      return FALSE;
    }
    return PackAnswer(pForm, cbBuf, pcbNeeded, [&](InfoPacker& p) { PackForm(p, *form, Level); });
  });
}

BOOL AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm) {
  return Guarded([&]() -> BOOL {
    if (!CheckFormChange(hPrinter)) return FALSE;
    Form form;
    if (!ReadForm(Level, pForm, form)) return FALSE;
    SpoolerLock lock;
    if (FindForm(form.name)) {
      SetLastError(ERROR_FILE_EXISTS);
      return FALSE;
    }
    RegKey print = RegKey::Create(HKEY_LOCAL_MACHINE, kPrintKey);
    DWORD order = print.Dword(u"NextFormOrder", 1);
    if (print.SetDword(u"NextFormOrder", order + 1) != ERROR_SUCCESS) {
      SetLastError(ERROR_CANTWRITE);
      return FALSE;
    }
    return StoreForm(form, order) ? TRUE : FALSE;
  });
}

BOOL SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm) {
  return Guarded([&]() -> BOOL {
    if (!CheckFormChange(hPrinter)) return FALSE;
    Form form;
    if (!ReadForm(Level, pForm, form)) return FALSE;
    const std::u16string name = Text(pFormName);
    SpoolerLock lock;
    if (IsBuiltin(name)) {
      SetLastError(ERROR_INVALID_PARAMETER);  // the built-in forms cannot be changed
      return FALSE;
    }
    auto order = StoredOrder(name);
    if (!order) {
      SetLastError(ERROR_INVALID_FORM_NAME);
      return FALSE;
    }
    if (!SameName(name, form.name)) {
      SetLastError(ERROR_INVALID_PARAMETER);  // a form keeps its name
      return FALSE;
    }
    form.name = name;
    return StoreForm(form, *order) ? TRUE : FALSE;
  });
}

BOOL DeleteFormW(HANDLE hPrinter, LPWSTR pFormName) {
  return Guarded([&]() -> BOOL {
    if (!CheckFormChange(hPrinter)) return FALSE;
    const std::u16string name = Text(pFormName);
    SpoolerLock lock;
    if (IsBuiltin(name)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (!StoredOrder(name)) {
      SetLastError(ERROR_INVALID_FORM_NAME);
      return FALSE;
    }
    return Succeeded(RegKey::Open(HKEY_LOCAL_MACHINE, kFormsKey).Delete(name.c_str()));
  });
}

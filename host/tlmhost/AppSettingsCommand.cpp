// tlmhost app settings: plays one of the maker's applications that read and change a printer's
// driver settings without the driver's windows, through the plug-in's settings interface made by
// its class factory, one session a run; passcodes read are shown as "(hidden)".
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "AttributeStringConverter.h"
#include "FeatureIdWithContext.h"
#include "ITalmoDriverSettingsHelper.h"
#include "ModelAssignment.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "tlmwin/kernel.h"
#include "tlmwin/printoem.h"

namespace tlm::host {
namespace {

// Sent along with each SpoolerUsage below. Only set takes --apply; get and set need at least one
// name, and defaults takes none.
constexpr char kUsage[] =
    "app settings get PRINTER NAME... [--session KIND] [--read-only]\n"
    "app settings set PRINTER NAME=VALUE... [--apply] [--session KIND] [--read-only]\n"
    "app settings defaults PRINTER [--session KIND] [--read-only]";

constexpr CLSID kClsidOemUi = {0xABCE80D7, 0x9F46, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};
constexpr char16_t kPlugInFile[] = u"tlmplug.so";
// The scope codes the maker's applications pass for a writable and for a read-only session.
constexpr LONG kWritableScope = 3694, kReadOnlyScope = -4729;
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID, REFIID, LPVOID*);

// What the interface's own answers mean, for the messages of a refused call.
struct Meaning {
  // Compared whole with the HRESULT that came back, so facility and severity bits must match as
  // well as the low code.
  HRESULT result;
  char const* text;
};
// The casts are needed because 0x80580003 and its neighbours do not fit a signed 32-bit HRESULT,
// and a braced initializer rejects such a narrowing.
constexpr Meaning kMeanings[] = {
    {static_cast<HRESULT>(0x80580003), "the scope code is not one the driver accepts"},
    {static_cast<HRESULT>(0x80580004), "the driver met an error"},
    {static_cast<HRESULT>(0x80580005), "no session is open"},
    {static_cast<HRESULT>(0x80580006), "the session is read-only"},
    {static_cast<HRESULT>(0x80580007), "the printer's data model could not be built"},
    {static_cast<HRESULT>(0x80580008), "no feature has that name"},
    {static_cast<HRESULT>(0x80580009), "the printer does not support the feature"},
    {static_cast<HRESULT>(0x8058000a), "the feature has no value of that keyword"},
    {static_cast<HRESULT>(0x8058000b), "the printer does not support that value"},
    {static_cast<HRESULT>(0x8058000c), "the number is outside the feature's range"},
    {static_cast<HRESULT>(0x8058000d), "a custom colour output cannot be chosen here"},
    {static_cast<HRESULT>(0x8058000e), "the feature is neither an option nor a text"},
    {E_ACCESSDENIED, "access is denied"},
    {E_POINTER, "an argument is missing"},
    {E_FAIL, "the driver could not do it"},
};

// "0x8058000c (the number is outside the feature's range)".
std::string Explain(HRESULT result) {
  // Room for "0x", eight digits and the terminating NUL, 11 characters in all.
  char number[16];
  std::snprintf(number, sizeof number, "0x%08x", static_cast<unsigned>(result));
  // The first entry with this code supplies the words; a code missing from the table is still
  // reported, as the bare number.
  for (Meaning const& meaning : kMeanings)
    if (meaning.result == result) return std::string(number) + " (" + meaning.text + ")";
  return number;
}

// Throws on failure codes only, so a success code other than S_OK passes. The HRESULT goes into
// the message text, and the failure's numeric field, which elsewhere in this code holds a Win32
// error, stays 0.
void Check(HRESULT result, std::string const& what) {
  if (FAILED(result)) throw SpoolerFailure{what + ": " + Explain(result), 0};
}

// The kind of value a name is read or set as: "NAME" a keyword or text, "NAME:int" an integer,
// "NAME:bool" a boolean (true or false).
enum class ValueKind { kText, kInteger, kBoolean };

// One requested name in two encodings: name is the UTF-16 form handed to the interface, shown the
// form printed in output and messages. Both lack the kind suffix.
struct Name {
  std::u16string name;
  ValueKind kind = ValueKind::kText;
  std::string shown;
};

// Splits the kind suffix off a name: "Copies:int" gives "Copies" as an integer, and a name with no
// known suffix stays whole as text. Each suffix is tested against the original text, so at most
// one is removed: "X:bool:int" becomes the integer "X:bool".
Name ParseName(std::string const& text) {
  Name name{U16(text), ValueKind::kText, text};
  for (auto [suffix, kind] : {std::pair{":int", ValueKind::kInteger}, std::pair{":bool", ValueKind::kBoolean}}) {
    std::string const tail(suffix);
    if (text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0) {
      name.shown = text.substr(0, text.size() - tail.size());
      name.name = U16(name.shown);
      name.kind = kind;
    }
  }
  // Tested after the suffix is gone, so that ":int" alone is refused as well as an empty argument.
  if (name.shown.empty()) throw SpoolerUsage{kUsage, "a NAME is empty"};
  return name;
}

// The plug-in loaded by its full path beside the platform's libraries, and one object of its
// settings interface, both let go at the end of the run.
class SettingsInterface {
 public:
  // Finds the folder of the loaded kernel32.dll, loads the plug-in from there, and obtains the
  // settings object in the usual COM order: DllGetClassObject, class factory, CreateInstance. Each
  // step throws a SpoolerFailure of its own, so a constructed object always has its module loaded.
  SettingsInterface() {
    HMODULE platform = GetModuleHandleW(u"kernel32.dll");
    char16_t path[MAX_PATH] = {};
    DWORD const length = platform ? GetModuleFileNameW(platform, path, MAX_PATH) : 0;
    // GetModuleFileNameW returns the buffer size when the path was cut short. Such a path is
    // dropped for an empty one, which has no backslash and so ends in the failure below instead of
    // loading from a wrong folder.
    std::u16string folder(path, length < MAX_PATH ? length : 0);
    std::size_t const slash = folder.find_last_of(u'\\');
    if (slash == std::u16string::npos) throw SpoolerFailure{"cannot find the driver's plug-in", ERROR_MOD_NOT_FOUND};
    // The altered search path makes the plug-in's own dependencies resolve from its folder; that
    // flag requires a full path, hence the folder prefix.
    module_ = LoadLibraryExW((folder.substr(0, slash + 1) + kPlugInFile).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module_) FailWithLastError("cannot load the driver's plug-in");
    auto get = reinterpret_cast<DllGetClassObjectFunction>(
        reinterpret_cast<void*>(GetProcAddress(module_, "DllGetClassObject")));
    if (!get) throw SpoolerFailure{"the driver's plug-in has no class factory", ERROR_PROC_NOT_FOUND};
    IClassFactory* factory = nullptr;
    Check(get(kClsidOemUi, IID_IClassFactory, reinterpret_cast<void**>(&factory)), "no class factory");
    void* object = nullptr;
    // The result is kept and examined only after the factory is released, because Check may throw.
    HRESULT const made = factory->CreateInstance(nullptr, IID_ITalmoDriverSettingsHelper, &object);
    factory->Release();
    Check(made, "the driver's settings interface cannot be made");
    helper_ = static_cast<ITalmoDriverSettingsHelper*>(object);
  }
  // The object goes first: its Release runs code inside the module, which must still be loaded.
  ~SettingsInterface() {
    if (helper_) helper_->Release();
    if (module_) FreeLibrary(module_);
  }
  // A copy would release the same object and free the same module a second time.
  SettingsInterface(SettingsInterface const&) = delete;
  SettingsInterface& operator=(SettingsInterface const&) = delete;
  ITalmoDriverSettingsHelper& operator*() const { return *helper_; }
  ITalmoDriverSettingsHelper* operator->() const { return helper_; }

 private:
  HMODULE module_ = nullptr;
  ITalmoDriverSettingsHelper* helper_ = nullptr;
};

// Any kind other than the first two opens a printer properties session, so the caller must already
// have limited kind to the three accepted words.
HRESULT OpenSession(ITalmoDriverSettingsHelper& helper, std::string const& kind, LONG scope,
                    std::u16string const& printer) {
  if (kind == "preferences") return helper.CreatePrintingPreferencesSessionObject(scope, printer.c_str());
  if (kind == "defaults") return helper.CreatePrintingDefaultsSessionObject(scope, printer.c_str());
  return helper.CreatePrinterPropertiesSessionObject(scope, printer.c_str());
}

// Whether the name is a passcode or another secret, whose value is never shown.
bool IsSecretName(Name const& name) {
  // Both steps must succeed: a name that the converter cannot turn into a feature path counts as
  // not secret.
  FeatureIdWithContext path;
  return AttributeStringConverter().CreateFeatureIdWithContextFromAttributeString(CXString(name.name.c_str()), path) &&
         IsSecret(path);
}

// Reads one name and prints a line of name, value and whether it was specified, separated by tabs.
// The line is written only after the read succeeded, so a failing name prints nothing itself,
// while lines of earlier names are already out.
void Get(ITalmoDriverSettingsHelper& helper, Name const& name, std::ostream& out) {
  BOOL specified = FALSE;
  std::string value;
  switch (name.kind) {
    case ValueKind::kText: {
      LPCWSTR text = nullptr;
      Check(helper.GetStringOrKeywordValue(name.name.c_str(), &text, &specified), "cannot read " + ShownText(name.shown));
      value = U8(text);
      break;
    }
    case ValueKind::kInteger: {
      LONG number = 0;
      Check(helper.GetIntValue(name.name.c_str(), &number, &specified), "cannot read " + ShownText(name.shown));
      value = std::to_string(number);
      break;
    }
    case ValueKind::kBoolean: {
      BOOL flag = FALSE;
      Check(helper.GetBooleanValue(name.name.c_str(), &flag, &specified), "cannot read " + ShownText(name.shown));
      value = flag ? "true" : "false";
      break;
    }
  }
  // A secret's value is replaced here, but its last column still tells whether it is specified.
  out << ShownText(name.shown) << '\t' << (IsSecretName(name) ? std::string(kHidden) : ShownText(value)) << '\t'
      << (specified ? "specified" : "unspecified") << '\n';
}

// The integer of a value; a usage error for anything but a whole 32-bit decimal number.
LONG Integer(std::string const& value) {
  std::size_t used = 0;
  long long number = 0;
  try {
    number = std::stoll(value, &used, 10);
  } catch (...) {
    used = 0;
  }
  // Comparing used with the length refuses trailing characters: "12ab" stops at 2 of 4. The range
  // test is needed because 3000000000 fits a long long but not a LONG. Empty text and numbers too
  // large even for stoll arrive here with used at 0.
  if (used == 0 || used != value.size() || number < INT32_MIN || number > INT32_MAX)
    throw SpoolerUsage{kUsage, "'" + ShownText(value) + "' is no integer"};
  return static_cast<LONG>(number);
}

// A usage error unless the value fits the kind the name is set as.
void CheckValue(Name const& name, std::string const& value) {
  // Called only for the usage error it may throw; Set converts the text again later.
  if (name.kind == ValueKind::kInteger) Integer(value);
  if (name.kind == ValueKind::kBoolean && value != "true" && value != "false")
    throw SpoolerUsage{kUsage, "'" + ShownText(value) + "' is neither true nor false"};
}

// Expects a value that CheckValue has passed: a boolean other than "true" would be set as false
// without complaint. The failure message carries the name but not the value.
void Set(ITalmoDriverSettingsHelper& helper, Name const& name, std::string const& value) {
  std::string const what = "cannot set " + ShownText(name.shown);
  switch (name.kind) {
    case ValueKind::kText:
      Check(helper.SetStringOrKeywordValue(name.name.c_str(), U16(value).c_str()), what);
      return;
    case ValueKind::kInteger:
      Check(helper.SetIntValue(name.name.c_str(), Integer(value)), what);
      return;
    case ValueKind::kBoolean:
      Check(helper.SetBooleanValue(name.name.c_str(), value == "true" ? TRUE : FALSE), what);
      return;
  }
}

}  // namespace

int RunAppSettings(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("app settings", err, [&]() -> int {
    bool apply = false, readOnly = false;
    Args rest;
    // The two plain switches are taken out before Options parses the rest. A repeated one is not
    // swallowed but left in rest for Options to judge.
    for (std::string const& arg : args) {
      if (arg == "--apply" && !apply)
        apply = true;
      else if (arg == "--read-only" && !readOnly)
        readOnly = true;
      else
        rest.push_back(arg);
    }
    Options const options(rest, 0, {"--session"}, kUsage);
    std::string const kind = options.Value("--session", "preferences");
    if (kind != "preferences" && kind != "defaults" && kind != "properties")
      throw SpoolerUsage{kUsage, "--session is preferences, defaults or properties"};
    // Guards the two positions read below, action and printer, and keeps the unsigned subtraction
    // for given from wrapping.
    if (options.positional.size() < 2) throw SpoolerUsage{kUsage};
    std::string const& action = options.positional[0];
    std::size_t const given = options.positional.size() - 2;
    if ((action != "get" && action != "set" && action != "defaults") || (action == "defaults" && given != 0) ||
        (action != "defaults" && given == 0) || (apply && action != "set"))
      throw SpoolerUsage{kUsage};
    // Everything is read before the driver is reached: a wrong name changes nothing.
    std::vector<std::pair<Name, std::string>> requests;
    // Names begin after the action and the printer.
    for (std::size_t i = 2; i < options.positional.size(); ++i) {
      std::string const& text = options.positional[i];
      if (action == "get") {
        requests.emplace_back(ParseName(text), std::string());
        continue;
      }
      // The first equals sign splits, so a value may contain more: "Title=a=b" sets Title to
      // "a=b". An empty value passes for a text but not for an integer or a boolean.
      std::size_t const equals = text.find('=');
      if (equals == std::string::npos || equals == 0)
        throw SpoolerUsage{kUsage, "'" + ShownText(text) + "' is no NAME=VALUE"};
      requests.emplace_back(ParseName(text.substr(0, equals)), text.substr(equals + 1));
      CheckValue(requests.back().first, requests.back().second);
    }
    std::u16string const printer = U16(options.positional[1]);
    // Lives until the lambda ends, so the object and the plug-in are let go on a thrown failure
    // too.
    SettingsInterface helper;
    Check(OpenSession(*helper, kind, readOnly ? kReadOnlyScope : kWritableScope, printer),
          "cannot open a session on printer '" + ShownText(options.positional[1]) + "'");
    if (action == "get") {
      for (auto const& [name, value] : requests) Get(*helper, name, out);
      return 0;
    }
    if (action == "defaults") {
      // Restoring alone would not store anything, so this action calls Apply itself and needs no
      // --apply.
      Check(helper->RestoreDefaults(), "cannot restore the defaults");
      Check(helper->Apply(nullptr, nullptr, nullptr), "cannot store the defaults");
      return 0;
    }
    // Every value is set before the single Apply. If the third of five is refused, Check throws
    // and Apply is not reached. Without --apply the run ends here, having only tried the values in
    // the session.
    for (auto const& [name, value] : requests) Set(*helper, name, value);
    if (apply) Check(helper->Apply(nullptr, nullptr, nullptr), "cannot store the settings");
    return 0;
  });
}

}  // namespace tlm::host

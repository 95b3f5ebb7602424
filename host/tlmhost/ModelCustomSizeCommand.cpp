// tlmhost model custom-size: adds, modifies and deletes the current user's custom paper sizes by
// raising the driver UI's custom-size events on a printer's data model, in the UI's order.
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>

#include "ApplicationFeatureServices.h"
#include "DataModelManager.h"
#include "DimensionFeatureRef.h"
#include "EventWithFeatureNotification.h"
#include "ExceptionClasses.h"
#include "FeatureIdWithContext.h"
#include "OptionFeatureRef.h"
#include "PageSizeDictionary.h"
#include "PageSizeDictionaryEntry.h"
#include "PrinterModel.h"
#include "SpoolerClient.h"
#include "StringFeatureRef.h"
#include "TalmoException.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] =
    "model custom-size add PRINTER NAME WIDTH LENGTH [--inches]\n"
    "       tlmhost model custom-size modify PRINTER NAME NEW_NAME WIDTH LENGTH [--inches]\n"
    "       tlmhost model custom-size delete PRINTER NAME";

// The data model's features and events by their numbers.
constexpr LONG kSizeOption = 168, kMediaCol = 210, kCustomWidth = 434, kCustomLength = 435, kCustomUnits = 436,
               kCustomName = 437;
constexpr LONG kMillimetres = 7491, kInches = 7492;
constexpr LONG kAddInit = 21028, kEditInit = 21029, kSaveNew = 21030, kSaveModified = 21031, kDelete = 21032;

FeatureId F(LONG feature) { return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)); }
ValueId V(LONG value) { return ValueId(static_cast<DataModelIds::tagValueEnum>(value)); }
FeatureIdWithContext Option() { return FeatureIdWithContext(FeatureIdWithContext(F(kMediaCol)), F(kSizeOption)); }
CXString Wide(std::string const& text) {
  std::u16string const wide = U16(text);
  return CXString(wide.c_str(), static_cast<int>(wide.size()));
}
std::string Text(CXString const& text) {
  return tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength()));
}

struct Size {
  std::string name;
  double width = 0, length = 0;
};

// A side: a positive number of at most 100 m (or its inches).
double Side(std::string const& text, bool inches) {
  char* end = nullptr;
  double const value = std::strtod(text.c_str(), &end);
  double const mm = inches ? value * 25.4 : value;
  if (text.empty() || *end || !(mm > 0) || mm > 100000)
    throw SpoolerUsage{kUsage, "a side must be a positive number of " + std::string(inches ? "inches" : "millimetres")};
  return value;
}

// A size the data model keeps: no side below an inch.
void CheckLargeEnough(Size const& size, bool inches) {
  Dimension::UnitsEnum const units = inches ? Dimension::Inches : Dimension::MMs;
  if (PageSizeDictionary::IsLargeEnoughForACustomSize(Dimension(Number(size.width), units),
                                                       Dimension(Number(size.length), units)))
    return;
  LONG const smallest = PageSizeDictionary::GetSmallestSideInThousandthsOfMMs();
  throw SpoolerUsage{kUsage, "a side must be at least " + std::to_string(smallest / 1000) + "." +
                                 std::to_string(smallest % 1000 / 100) + " mm (1 inch), the smallest side of a custom size"};
}

void Raise(DataModelManager& model, LONG event) {
  model.ProcessEvent(EventWithFeatureNotification(EventId(static_cast<DataModelIds::EventEnum>(event)), Option(), nullptr));
}

// The UI's inputs, as the user types them.
void Type(DataModelManager& model, Size const& size, bool inches) {
  Dimension::UnitsEnum const units = inches ? Dimension::Inches : Dimension::MMs;
  model.GetStringFeature(FeatureIdWithContext(F(kCustomName))).SetValue(Wide(size.name));
  model.GetDimensionFeature(FeatureIdWithContext(F(kCustomWidth))).SetValue(Dimension(Number(size.width), units));
  model.GetDimensionFeature(FeatureIdWithContext(F(kCustomLength))).SetValue(Dimension(Number(size.length), units));
  model.GetOptionFeature(FeatureIdWithContext(F(kCustomUnits))).SetValue(V(inches ? kInches : kMillimetres), true, false);
}

// The user's saved size that `name` names, compared as the registry that keeps the sizes
// compares key names (without case: "POSTCARD" is the key of "Postcard"), or null.
PageSizeDictionaryEntry const* SavedSize(PageSizeDictionary const& dictionary, std::string const& name) {
  return PageSizeDictionary::IsValidCustomSizeName(Wide(name)) ? dictionary.FindCustomSize(Wide(name)) : nullptr;
}

// Selects the user's saved size of that name, as the UI's list does before an edit or a delete,
// and answers the name it was saved under.
std::string Select(PrinterModel& model, std::string const& name) {
  PageSizeDictionaryEntry const* const saved = SavedSize(model.application->GetPageSizeDictionary(), name);
  if (saved == nullptr) throw SpoolerFailure{"the current user has no custom size '" + name + "'", 0};
  model.manager->GetOptionFeature(Option()).SetValue(saved->GetValueId(), true, false);
  return Text(saved->GetOverrideDisplayString());
}

int Run(Args const& args, std::ostream& out) {
  Args rest;
  bool inches = false;
  for (std::string const& arg : args) {
    if (arg == "--inches" && !inches)
      inches = true;
    else
      rest.push_back(arg);
  }
  Options const options(rest, 0, {}, kUsage);
  std::vector<std::string> const& p = options.positional;
  if (p.empty()) throw SpoolerUsage{kUsage};
  std::string const& verb = p[0];
  std::size_t const expected = verb == "add" ? 5 : verb == "modify" ? 6 : verb == "delete" ? 3 : 0;
  if (expected == 0 || p.size() != expected) throw SpoolerUsage{kUsage};
  if (verb == "delete" && inches) throw SpoolerUsage{kUsage, "delete takes no --inches"};
  Size size;
  if (verb != "delete") {
    size.name = p[expected - 3];
    size.width = Side(p[expected - 2], inches);
    size.length = Side(p[expected - 1], inches);
    if (!PageSizeDictionary::IsValidCustomSizeName(Wide(size.name)))
      throw SpoolerFailure{"'" + size.name + "' cannot name a custom size: 1 to 31 characters, no backslash and no "
                           "control, bidirectional or zero-width character", 0};
  }

  PrinterModel model = BuildPrinterModel(p[1], std::string());
  DataModelManager& manager = *model.manager;
  // Saving a size under a name the user has already replaces that size: an add, or a modify that
  // renames another size, would lose it.
  PageSizeDictionary const& dictionary = model.application->GetPageSizeDictionary();
  if (verb == "add") {
    if (PageSizeDictionaryEntry const* const saved = SavedSize(dictionary, size.name))
      throw SpoolerFailure{"the current user has a custom size '" + Text(saved->GetOverrideDisplayString()) +
                               "' already (names are compared without case): model custom-size modify changes it",
                           0};
    CheckLargeEnough(size, inches);
    Raise(manager, kAddInit);
    Type(manager, size, inches);
    Raise(manager, kSaveNew);
    out << "added custom size " << size.name << "\n";
  } else if (verb == "modify") {
    std::string const selected = Select(model, p[2]);
    if (PageSizeDictionaryEntry const* const saved = SavedSize(dictionary, size.name);
        saved != nullptr && Text(saved->GetOverrideDisplayString()) != selected)
      throw SpoolerFailure{"the current user has another custom size '" + Text(saved->GetOverrideDisplayString()) +
                               "' (names are compared without case): delete it first or choose another name",
                           0};
    CheckLargeEnough(size, inches);
    Raise(manager, kEditInit);
    Type(manager, size, inches);
    Raise(manager, kSaveModified);
    out << "modified custom size " << selected << (selected == size.name ? "" : " as " + size.name) << "\n";
  } else {
    std::string const selected = Select(model, p[2]);
    Raise(manager, kDelete);
    out << "deleted custom size " << selected << "\n";
  }
  return 0;
}

}  // namespace

int RunModelCustomSize(Args const& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("model custom-size", err, [&]() -> int {
    try {
      return Run(args, out);
    } catch (ExceptionNotATlmCustomSize const&) {
      throw SpoolerFailure{"the size is no custom size of the current user: nothing was changed", 0};
    } catch (TalmoException const& failure) {
      throw SpoolerFailure{"the data model failed: " + Text(failure.GetExceptionMesage()), 0};
    } catch (std::runtime_error const& failure) {
      throw SpoolerFailure{failure.what(), 0};
    }
  });
}

}  // namespace tlm::host

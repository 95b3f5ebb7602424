// tlmhost ticket attributes: the settings a print ticket's DEVMODE carries (the attribute list of
// the document-properties name space in its attribute state), listed a line each, and changed by
// PATH=VALUE assignments committed into the snapshot and written with the ticket.
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesValue.h"
#include "AttributeValue.h"
#include "ByteBuffer.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "DataModelManager.h"
#include "ModelAssignment.h"
#include "ModelFailures.h"
#include "MsFeatureManager.h"
#include "PrinterDevmode.h"
#include "PrinterModel.h"
#include "PrintTicketAttributeBytesReaderWriter.h"
#include "PrintTicketXmlDocument.h"
#include "SavedStateSecrets.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "TicketCommand.h"
#include "TicketFile.h"
#include "TsvCell.h"
#include "ValueId.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

// Lists or changes the settings inside the DEVMODE that a print ticket carries. With only a file
// given, the attribute list is read and printed. With assignments, each is checked and set in the
// reader's list, the list is committed into the ticket, and the resulting DEVMODE goes through the
// printer's own data model to see what its driver keeps. The file is written after all of that
// succeeds, so a bad assignment or a driver's refusal leaves it as it was. Exit code 3 marks a
// refusal by the driver, apart from 1 for failures and 2 for usage errors.
constexpr char kUsage[] = "ticket attributes FILE [PATH=VALUE...] [--out OUT]";

// The dictionary's feature of an attribute-bytes record; none for an id of another kind or a
// number the dictionary does not know.
bool FeatureOf(AttributeBytes const& record, FeatureId& feature) {
  // The record's id is held through a base type, so the cast sorts out the ids that are not
  // feature ids. On a false answer `feature` may already be assigned, so callers must go by the
  // result alone.
  auto const* id = dynamic_cast<AttributeBytesFeatureId const*>(&record.GetAttributeBytesId());
  if (!id) return false;
  try {
    feature = FeatureId(static_cast<DataModelIds::tagFeatureEnum>(id->GetFeatureId()));
    return !feature.GetUniqueName().IsEmpty();
  } catch (std::exception const&) {
    return false;
  }
}

// Finds the value's concrete type by trying one cast after another. An option is shown by its
// dictionary name; if its id is of another kind or the dictionary throws on its number, control
// falls through to the dump text at the end, so one odd record does not stop the listing.
std::string ValueCell(AttributeBytesValue const& value) {
  if (auto const* integer = dynamic_cast<AttributeBytesIntegerValue const*>(&value))
    return std::to_string(integer->GetValue());
  if (auto const* boolean = dynamic_cast<AttributeBytesBooleanValue const*>(&value))
    return boolean->GetValue() ? "true" : "false";
  if (auto const* text = dynamic_cast<AttributeBytesStringValue const*>(&value)) return TsvCell(text->GetValue());
  if (auto const* option = dynamic_cast<AttributeBytesOptionValue const*>(&value)) {
    auto const* id = dynamic_cast<AttributeBytesValueId const*>(&const_cast<AttributeBytesOptionValue*>(option)->GetValue());
    if (id) {
      try {
        return TsvCell(ValueId(static_cast<DataModelIds::tagValueEnum>(id->GetValueId())).GetAsCpssString());
      } catch (std::exception const&) {
      }
    }
  }
  return TsvCell(value.GetDumpDisplayString());
}

// A line per record: feature, syntax, state, value ("(hidden)" for a secret).
void List(AttributeBytesIndexedList const& list, std::ostream& out) {
  // The loop header has no step because fetching a record also advances the iterator; a second
  // fetch in the body would skip a record.
  for (auto it = list.GetIndexedListIterator(); list.IsValidIndexedListIterator(it);) {
    AttributeBytes record = list.GetNextAttributeBytesFromIndexedListIterator(it);
    AttributeBytesValue const& value = record.GetAttributeBytesValue();
    FeatureId feature;
    const bool known = FeatureOf(record, feature);
    // The secret check sits inside the conditional, so ValueCell is not even called for a secret
    // feature's value. The state column is still printed for it, which shows whether a secret is
    // set without showing what it is.
    out << (known ? TsvCell(feature.GetUniqueName()) : TsvCell(record.GetAttributeBytesId().GetDumpDisplayString()))
        << '\t' << (known ? Text(AttributeValue::GetDebugDisplayString(feature.GetSyntax())) : std::string("-")) << '\t'
        << (value.IsSpecified() ? "specified" : "unspecified") << '\t'
        << (known && SavedStateSecrets::IsSecretFeature(feature.GetFeatureEnum()) ? std::string(kHidden)
                                                                                   : ValueCell(value))
        << '\n';
  }
}

// Sets one assignment into the list: a feature of the job's top level, a value of its syntax.
void Assign(AttributeBytesIndexedList& list, std::string const& text) {
  // The first equals sign splits the text, so a value may contain more of them: "A=b=c" sets A to
  // "b=c". "A=" gives an empty value, which the string case accepts and the integer and boolean
  // cases refuse.
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) throw SpoolerUsage{kUsage, "an assignment is PATH=VALUE"};
  Assignment assignment{ParsePath(text.substr(0, equals), kUsage), text.substr(equals + 1)};
  std::vector<FeatureIdWithContext> components;
  assignment.path.GetComponents(components);
  // A path of several components names a feature inside some context, while the id built below
  // carries the feature number alone and would lose that context.
  if (components.size() != 1)
    throw SpoolerFailure{"only features of the job's top level can be set in a ticket (" + PathText(assignment.path) + ")", 0};
  FeatureId const& feature = assignment.path.GetFeatureId();
  const AttributeBytesFeatureId id(feature.GetFeatureEnum());
  std::string const& value = assignment.value;
  // This lambda always throws, so the code after a call to it runs only for an accepted value.
  auto refuse = [&](const char* wanted) {
    throw SpoolerFailure{"the value '" + ShownText(value) + "' of " + PathText(assignment.path) + " is not " + wanted, 0};
  };
  switch (feature.GetSyntax()) {
    case AttributeValue::AVTE_OPTION: {
      LONG option = 0;
      try {
        // The name is looked up among the values of this very feature, and a name it cannot
        // resolve surfaces as an exception, reported below as a refusal.
        option = ValueId(feature, Wide(value)).GetValueEnum();
      } catch (std::exception const&) {
        refuse("one of its values");
      }
      list.SetAttributeBytes(id, AttributeBytesOptionValue(AttributeBytesValueId(option)));
      return;
    }
    case AttributeValue::AVTE_INTEGER: {
      std::size_t used = 0;
      long number = 0;
      try {
        number = std::stol(value, &used, 10);
      } catch (std::exception const&) {
        // Text that is no number, or one too large for long, ends here; zero can then not match
        // the length of a non-empty value, so the check below refuses it.
        used = 0;
      }
      // The used count catches trailing characters: "12x" reads 12 with 2 of 3 characters used and
      // is refused. The empty value needs its own test, since 0 used of 0 would match. The range
      // test matters where long is wider than 32 bits, as the number is narrowed to LONG next.
      if (value.empty() || used != value.size() || number < INT32_MIN || number > INT32_MAX) refuse("a whole number");
      list.SetAttributeBytes(id, AttributeBytesIntegerValue(static_cast<LONG>(number)));
      return;
    }
    case AttributeValue::AVTE_BOOLEAN:
      // The comparison is exact, so "True" and "1" are refused.
      if (value != "true" && value != "false") refuse("true or false");
      list.SetAttributeBytes(id, AttributeBytesBooleanValue(value == "true"));
      return;
    case AttributeValue::AVTE_STRING:
      list.SetAttributeBytes(id, AttributeBytesStringValue(Wide(value)));
      return;
    default:
      throw SpoolerFailure{"values of " + PathText(assignment.path) + "'s syntax cannot be set here", 0};
  }
}

// The DEVMODE the changed settings give: the printer the DEVMODE names maps it into its data
// model, takes the assignments there as devmode settings does, and writes the DEVMODE back, its
// public fields through the driver's value mapping as well as its attribute state. Each
// assignment the driver's merge of that DEVMODE does not keep goes into `refused`.
std::vector<BYTE> ThroughPrinter(std::vector<BYTE> const& devmode, std::vector<std::string> const& texts,
                                 std::vector<std::string>& refused) {
  // The buffer must hold a whole DEVMODE, public part and driver's part, since both are read from
  // here on.
  auto const* dm = reinterpret_cast<DEVMODEW const*>(devmode.data());
  std::u16string device;
  // The name field is a fixed array that may be filled to its end without a terminator, so the
  // loop is bounded by the array's length as well as by a zero.
  for (std::size_t i = 0; i < CCHDEVICENAME && dm->dmDeviceName[i]; ++i) device.push_back(dm->dmDeviceName[i]);
  const std::string printer = tlm::platform::Utf16ToUtf8(device);
  HANDLE probe = nullptr;
  // An empty name is tested first because opening it would address the print server rather than a
  // printer. This probe only asks whether the name opens; on failure each assignment gets its own
  // line in `refused` and the empty result must not be used.
  if (device.empty() || !OpenPrinterW(device.data(), &probe, nullptr)) {
    for (std::string const& text : texts)
      refused.push_back(ShownText(text, false) + " did not stand: the printer '" + ShownText(printer, false) +
                        "' the DEVMODE names, whose driver maps it into the DEVMODE's own fields, is not installed");
    return {};
  }
  ClosePrinter(probe);
  PrinterModel model = BuildDevmodePrinterModel(printer, devmode);
  std::vector<Assignment> assignments;
  for (std::string const& text : texts) {
    // The position needs no check here: Assign has already thrown for a text without an equals
    // sign, so it must run on the same texts first.
    const std::size_t equals = text.find('=');
    assignments.push_back({ParsePath(text.substr(0, equals), kUsage), text.substr(equals + 1)});
  }
  // All assignments are checked before the first is applied, so the model is not changed for a set
  // that contains a bad one.
  for (Assignment const& assignment : assignments) Check(model.manager->GetCapabilitiesManager(), assignment);
  ApplyTogether(*model.manager, assignments);
  // Taken after the assignments are applied and before the DEVMODE is written, this is the model's
  // own view of the result. Comparing it with a second listing, rather than with the typed text,
  // keeps differences of spelling from counting as refusals.
  const std::map<std::string, std::string> wanted = ListedSettings(model);
  model.devmode->Manager().WriteDevmode(model.manager->GetFeatureServices());
  std::vector<BYTE> written = model.devmode->Bytes();
  // What the driver keeps of it: its merge gives the public fields the last word.
  PrinterModel kept = BuildDevmodePrinterModel(printer, model.devmode->Merged(model.printer->Get(), printer));
  const std::map<std::string, std::string> keptLines = ListedSettings(kept);
  // A setting missing from either listing cannot be compared and is passed over. If the model
  // listed 3 after the assignment and the merged DEVMODE lists 1, the assignment is refused with
  // the kept value 1 in the message.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    auto const asked = wanted.find(PathText(assignments[i].path));
    auto const got = keptLines.find(PathText(assignments[i].path));
    if (asked == wanted.end() || got == keptLines.end() || asked->second == got->second) continue;
    refused.push_back(ShownText(texts[i], false) + " did not stand: the driver kept " +
                      ShownText(ListedValue(got->second), false));
  }
  // The result is the DEVMODE as the model wrote it; the merged one serves the comparison only.
  return written;
}

int Attributes(const Args& args, std::ostream& out, std::ostream& err) {
  Options options(args, 0, {"--out"}, kUsage);
  if (options.positional.empty()) throw SpoolerUsage{kUsage};
  // Value answers an empty string both for a missing option and for an empty one, so Has tells
  // them apart.
  if (options.Has("--out") && options.Value("--out").empty()) throw SpoolerUsage{kUsage, "--out needs a file"};
  // Declared before the file, the ticket and the readers, so it is destroyed after them on every
  // way out, exceptions included.
  TicketApartment apartment;
  TicketFile file(options.positional[0], true);
  PrintTicketXmlDocument ticket(file.Dom());
  {
    // The fetched bytes are dropped at the end of this block; the call is made for its result,
    // which tells a ticket without a DEVMODE from one whose DEVMODE does not check out.
    ByteBuffer devmode;
    const HRESULT hr = ticket.GetDevmodeFromPrintTicket(devmode);
    if (hr == S_FALSE) file.Fail("carries no DEVMODE");
    if (hr != S_OK)
      file.Fail("carries a DEVMODE that is not this driver's: its sizes or its private part do not check out (" +
                HexResult(hr) + ")");
  }
  PrintTicketAttributeBytesReaderWriter reader(&ticket, true);
  // This refers to the reader's own list, so what Assign sets in it is what the commit below
  // writes.
  AttributeBytesIndexedList& list = reader.GetAttributeBytesIndexedListRef();
  if (!reader.HasAttributeState()) file.Fail("carries a DEVMODE without settings (no intact attribute state)");
  if (options.positional.size() == 1) {
    List(list, out);
    return 0;
  }
  std::vector<std::string> texts(options.positional.begin() + 1, options.positional.end());
  // A throw from any assignment leaves before the commit, so a partly changed list goes nowhere.
  for (std::string const& text : texts) Assign(list, text);
  if (reader.CommitChangesToPrintTicket() != S_OK)
    file.Fail("cannot take the change: the settings would no longer fit the DEVMODE's private part; nothing was written");
  // The driver's merge gives the DEVMODE's public fields the last word: the change goes into
  // them too, through the driver's value mapping, or, where it cannot stand, nothing is written.
  DEVMODEW const* committed = reader.GetPublicDevmodePtr();
  // A DEVMODE is its public part followed by the driver's part, so both sizes are needed for the
  // copy: 220 and 1000 make 1220 bytes.
  auto const* bytes = reinterpret_cast<BYTE const*>(committed);
  std::vector<std::string> refused;
  std::vector<BYTE> devmode = ThroughPrinter(
      std::vector<BYTE>(bytes, bytes + committed->dmSize + committed->dmDriverExtra), texts, refused);
  // This has to come before `devmode` is used, because a printer that could not be opened leaves
  // it empty.
  if (!refused.empty()) {
    for (std::string const& why : refused) err << "tlmhost ticket attributes: " << why << "\n";
    err << "tlmhost ticket attributes: nothing was written\n";
    return 3;
  }
  // This replaces the snapshot the commit put into the ticket, which had the new settings but not
  // yet the public fields mapped by the driver.
  if (ticket.AddOrReplacePageDevmodeSnapshotInPrintTicket(reinterpret_cast<DEVMODEW*>(devmode.data())) != S_OK)
    file.Fail("cannot take the DEVMODE the driver wrote; nothing was written");
  // Without --out the input file itself is the target.
  file.WriteTo(options.Has("--out") ? options.Value("--out") : options.positional[0]);
  // The listing is read back from the bytes just written, not from `list`, so it shows the
  // settings after the driver's mapping.
  PrintTicketAttributeBytesReaderWriter written;
  written.SetDevmode(ByteBuffer(devmode.begin(), devmode.end()));
  List(written.GetAttributeBytesIndexedListRef(), out);
  return 0;
}

}  // namespace

// AsModelFailures runs inside RunSpoolerCommand, so a SpoolerUsage or SpoolerFailure leaving it
// still ends as a message with exit code 2 or 1.
int RunTicketAttributes(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("ticket attributes", err,
                           [&]() -> int { return AsModelFailures([&] { return Attributes(args, out, err); }); });
}

}  // namespace tlm::host

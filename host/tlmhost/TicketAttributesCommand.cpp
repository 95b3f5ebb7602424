// tlmhost ticket attributes: the settings a print ticket's DEVMODE carries (the attribute list of
// the document-properties name space in its attribute state), listed a line each, and changed by
// PATH=VALUE assignments committed into the snapshot and written with the ticket.
#include <ostream>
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
#include "ModelAssignment.h"
#include "PrintTicketAttributeBytesReaderWriter.h"
#include "PrintTicketXmlDocument.h"
#include "SavedStateSecrets.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "TicketCommand.h"
#include "TicketFile.h"
#include "TsvCell.h"
#include "ValueId.h"

namespace tlm::host {
namespace {

constexpr char kUsage[] = "ticket attributes FILE [PATH=VALUE...] [--out OUT]";

// The dictionary's feature of an attribute-bytes record; none for an id of another kind or a
// number the dictionary does not know.
bool FeatureOf(AttributeBytes const& record, FeatureId& feature) {
  auto const* id = dynamic_cast<AttributeBytesFeatureId const*>(&record.GetAttributeBytesId());
  if (!id) return false;
  try {
    feature = FeatureId(static_cast<DataModelIds::tagFeatureEnum>(id->GetFeatureId()));
    return !feature.GetUniqueName().IsEmpty();
  } catch (std::exception const&) {
    return false;
  }
}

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
  for (auto it = list.GetIndexedListIterator(); list.IsValidIndexedListIterator(it);) {
    AttributeBytes record = list.GetNextAttributeBytesFromIndexedListIterator(it);
    AttributeBytesValue const& value = record.GetAttributeBytesValue();
    FeatureId feature;
    const bool known = FeatureOf(record, feature);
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
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) throw SpoolerUsage{kUsage, "an assignment is PATH=VALUE"};
  Assignment assignment{ParsePath(text.substr(0, equals), kUsage), text.substr(equals + 1)};
  std::vector<FeatureIdWithContext> components;
  assignment.path.GetComponents(components);
  if (components.size() != 1)
    throw SpoolerFailure{"only features of the job's top level can be set in a ticket (" + PathText(assignment.path) + ")", 0};
  FeatureId const& feature = assignment.path.GetFeatureId();
  const AttributeBytesFeatureId id(feature.GetFeatureEnum());
  std::string const& value = assignment.value;
  auto refuse = [&](const char* wanted) {
    throw SpoolerFailure{"the value '" + ShownText(value) + "' of " + PathText(assignment.path) + " is not " + wanted, 0};
  };
  switch (feature.GetSyntax()) {
    case AttributeValue::AVTE_OPTION: {
      LONG option = 0;
      try {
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
        used = 0;
      }
      if (value.empty() || used != value.size() || number < INT32_MIN || number > INT32_MAX) refuse("a whole number");
      list.SetAttributeBytes(id, AttributeBytesIntegerValue(static_cast<LONG>(number)));
      return;
    }
    case AttributeValue::AVTE_BOOLEAN:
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

int Attributes(const Args& args, std::ostream& out) {
  Options options(args, 0, {"--out"}, kUsage);
  if (options.positional.empty()) throw SpoolerUsage{kUsage};
  if (options.Has("--out") && options.Value("--out").empty()) throw SpoolerUsage{kUsage, "--out needs a file"};
  TicketApartment apartment;
  TicketFile file(options.positional[0], true);
  PrintTicketXmlDocument ticket(file.Dom());
  {
    ByteBuffer devmode;
    const HRESULT hr = ticket.GetDevmodeFromPrintTicket(devmode);
    if (hr == S_FALSE) file.Fail("carries no DEVMODE");
    if (hr != S_OK)
      file.Fail("carries a DEVMODE that is not this driver's: its sizes or its private part do not check out (" +
                HexResult(hr) + ")");
  }
  PrintTicketAttributeBytesReaderWriter reader(&ticket, true);
  AttributeBytesIndexedList& list = reader.GetAttributeBytesIndexedListRef();
  if (!reader.HasAttributeState()) file.Fail("carries a DEVMODE without settings (no intact attribute state)");
  if (options.positional.size() == 1) {
    List(list, out);
    return 0;
  }
  for (std::size_t i = 1; i < options.positional.size(); ++i) Assign(list, options.positional[i]);
  if (reader.CommitChangesToPrintTicket() != S_OK)
    file.Fail("cannot take the change: the settings would no longer fit the DEVMODE's private part; nothing was written");
  file.WriteTo(options.Has("--out") ? options.Value("--out") : options.positional[0]);
  List(list, out);
  return 0;
}

}  // namespace

int RunTicketAttributes(const Args& args, std::ostream& out, std::ostream& err) {
  return RunSpoolerCommand("ticket attributes", err, [&]() -> int { return Attributes(args, out); });
}

}  // namespace tlm::host

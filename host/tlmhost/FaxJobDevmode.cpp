// FaxJobDevmode: the recipients of a fax job into the driver's fax data file and the fax job type
// into the printer's DEVMODE, through the printer's data model so that a printer without the fax
// job type refuses it.
#include "FaxJobDevmode.h"

#include <filesystem>
#include <string>
#include <vector>

#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "CXString.h"
#include "DataModelManager.h"
#include "FaxDataFile.h"
#include "LanFaxRecords.h"
#include "LanFaxVerticalFeature.h"
#include "ModelAssignment.h"
#include "PersistentAttributes.h"
#include "PrinterDevmode.h"
#include "PrinterModel.h"
#include "ShownText.h"
#include "SpoolerClient.h"
#include "XDevmode.h"
#include "tlmwin/paths.h"

namespace tlm::host {
namespace {

constexpr char kFaxNumberCharacters[] = "0123456789+-()#* ";
/// The version of the fax data file the driver's fax dialog writes.
constexpr long long kDataFileVersion = 5;
/// The job type and the fax settings the fax dialog gives a job: no cover sheet, the recipients
/// and the sender shown as the list gives them.
constexpr LONG kJobType = 36, kFax = 7894, kFaxOut = 332;
constexpr LONG kCoverSheet = 334, kCoverSheetOff = 8210, kRecipientInfo = 335, kRecipientInfoShown = 8360,
               kSenderInfo = 336, kSenderInfoShown = 8370;

/// Puts the fax job type and the fax dialog's settings into the DEVMODE's attribute state.
void SetFaxSettings(std::vector<BYTE>& devmode) {
  XDevmode part;
  part.AttachDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()));
  SharedPtr<ByteBuffer> const stored = part.GetPropertyBagValue(XDevmode::kPropertyAttributeState);
  if (!stored.Get()) throw SpoolerFailure{"the printer's DEVMODE holds no settings of the driver", 0};
  PersistentAttributes state(*stored.Get(), false, nullptr);
  AttributeBytesNameSpaces spaces = state.GetAttributeBytesNameSpaces();
  AttributeBytesRawList raw;
  spaces.GetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(), raw);
  AttributeBytesIndexedList list;
  list.ImportFromRawList(raw);
  list.SetAttributeBytes(AttributeBytesFeatureId(kJobType), AttributeBytesOptionValue(AttributeBytesValueId(kFax)));
  AttributeBytesRawList fax;
  for (auto [feature, value] : {std::pair<LONG, LONG>{kCoverSheet, kCoverSheetOff},
                                {kRecipientInfo, kRecipientInfoShown},
                                {kSenderInfo, kSenderInfoShown}})
    fax.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(feature), AttributeBytesOptionValue(AttributeBytesValueId(value))));
  list.SetAttributeBytes(AttributeBytesFeatureId(kFaxOut), AttributeBytesListValue(0, fax));
  raw.ImportFromIndexedList(list);
  spaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(), raw);
  part.SetPropertyBagValue(XDevmode::kPropertyAttributeState, PersistentAttributes(spaces).GetPersistentAttributesState());
  part.WritePropertyBag();
}

/// The printer's fax data file, as the driver names it for the user.
std::filesystem::path FaxDataFilePath(HANDLE printer) {
  LanFaxVerticalFeature fax;
  fax.Initialize(printer, nullptr, false);
  CXString const& path = fax.GetFaxDataFilePath();
  if (path.IsEmpty()) throw SpoolerFailure{"the printer's driver names no fax data file", 0};
  return tlm::platform::MapPath(static_cast<LPCWSTR>(path));
}

void WriteRecipients(HANDLE printer, std::vector<std::string> const& numbers) {
  FaxDataFile file;
  file.SetNumber("General", "Version", kDataFileVersion);
  file.SetNumber("General", "Recipients", static_cast<long long>(numbers.size()));
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    CXString const number(Wide(numbers[i]));
    RecipientRecord recipient;
    recipient.Set(RecipientRecord::kName, number);
    recipient.Set(RecipientRecord::kFaxNumber, number);
    file.SetStruct("Recipients", "Recipient_" + std::to_string(i + 1), recipient.data(), RecipientRecord::kSize);
  }
  std::filesystem::path const path = FaxDataFilePath(printer);
  if (!file.Save(path)) throw SpoolerFailure{"cannot write the fax data file " + ShownText(path.string()), 0};
  // The job's start deletes the recipients it took, which it cannot do to a file marked
  // read-only: this file is the one job's, so it stays writable for its owner alone.
  std::error_code error;
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
  if (error) throw SpoolerFailure{"cannot write the fax data file " + ShownText(path.string()), 0};
}

}  // namespace

std::vector<std::string> ParseFaxNumbers(std::string const& list, std::string const& usage) {
  std::vector<std::string> numbers;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t const end = std::min(list.find(',', start), list.size());
    std::string const number = list.substr(start, end - start);
    if (number.empty()) throw SpoolerUsage{usage, "--fax takes fax numbers separated by commas, none of them empty"};
    if (number.size() > kMaxFaxNumberLength || number.find_first_not_of(kFaxNumberCharacters) != std::string::npos)
      throw SpoolerUsage{usage, "'" + ShownText(number) + "' is no fax number: at most " +
                                    std::to_string(kMaxFaxNumberLength) + " digits, blanks and +-()#*"};
    if (numbers.size() == kMaxFaxRecipients)
      throw SpoolerUsage{usage, "--fax takes at most " + std::to_string(kMaxFaxRecipients) + " fax numbers"};
    numbers.push_back(number);
    start = end + 1;
  }
  return numbers;
}

std::vector<BYTE> FaxJobDevmode(std::string const& printer, std::vector<std::string> const& numbers) {
  PrinterModel model = BuildDevmodePrinterModel(printer);
  // The printer's data model decides whether it takes fax jobs.
  Check(model.manager->GetCapabilitiesManager(), {ParsePath("tlmd-job-type", "job print"), "fax"});
  std::vector<BYTE> devmode = model.devmode->Bytes();
  SetFaxSettings(devmode);
  WriteRecipients(model.printer->Get(), numbers);
  return devmode;
}

}  // namespace tlm::host

extern "C" void TlmhostFaxJobDevmode(std::string const& printer, std::string const& list, std::string const& usage,
                                     std::vector<BYTE>& devmode) {
  devmode = tlm::host::FaxJobDevmode(printer, tlm::host::ParseFaxNumbers(list, usage));
}

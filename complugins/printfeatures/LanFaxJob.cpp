// LanFaxVerticalFeature's fax job: the job's fax options and cover sheet read from its DEVMODE,
// the recipients kept in the fax data file between jobs, the private escapes that hand them to
// the rendering side, and the job held paused while that happens.
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "BooleanFeatureRef.h"
#include "FaxDataFile.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeatureServices.h"
#include "IntegerFeatureRef.h"
#include "LanFaxVerticalFeature.h"
#include "ListOfFeaturesRef.h"
#include "ListOfValuesRef.h"
#include "MassSetScope.h"
#include "MsFeatureManager.h"
#include "Number.h"
#include "OptionFeatureRef.h"
#include "StringFeatureRef.h"
#include "TalmoException.h"
#include "TextResourceLoader.h"
#include "ValueId.h"
#include "VirtualizedPDevJobDataMgr.h"
#include "XDevmode.h"
#include "tlmwin/errors.h"
#include "tlmwin/paths.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

namespace {

using namespace DataModelIds;

// Features of the job, of fax-out-col and of its collections.
constexpr LONG kJobType = 36, kFax = 7894, kJotf = 286, kGraphicsMode = 31;
constexpr LONG kFaxOut = 332, kCoverSheet = 334, kRecipientInfo = 335, kSenderInfo = 336, kConfirmation = 337,
               kOutputQuality = 348, kSendSpeed = 347, kHoldUntil = 827, kSenderCol = 823, kChargeNumber = 346;
constexpr LONG kUsePrefix = 2299, kUseCreditCard = 2300, kPrefix = 345, kPersistRecipients = 353, kPersistNotes = 354;
constexpr LONG kCoverSheetCol = 363, kCsText = 364, kCsWatermark = 365, kCsName = 366, kCsOrganization = 367,
               kCsVoice = 368, kCsFax = 369, kCsEmail = 370, kCsNotes = 371, kCsDrawMode = 372, kCsWidth = 375,
               kCsLength = 376;
constexpr LONG kRecipientsCol = 377, kRecipientId = 2316, kRecipientType = 2317, kRecipientName = 379,
               kRecipientFax = 380, kRecipientOrganization = 381, kRecipientVoice = 382, kRecipientEmail = 383,
               kRecipientMailbox = 384;
constexpr LONG kFamilyOlvarin = 8433;

// The driver's page-description languages the fax job knows.
constexpr std::uint64_t kPdlFax = 0x200 | 0x80 | 0x40;
// This is also one of the bits in kPdlFax, so a job in this language passes the fax check in
// FaxJob and has its graphics mode read in BuildFaxJobData.
constexpr std::uint64_t kPdlHpgl2 = 0x80;

// Per-job items: the cover-sheet job's skip mark, the spooler's job id, the LAN-fax marker.
constexpr std::int32_t kSkipItem = 11, kJobIdItem = 16, kMarkerItem = 19;
// FaxJob leaves a job alone unless its marker item holds exactly this value.
constexpr DWORD kMarker = 0x474B5321u;

// The private escapes to the rendering side.
constexpr int kFaxOptionsEscape = static_cast<int>(0xF43575CFu);
// FaxJob sends the recipients first, then the fax options, then the cover sheet.
constexpr int kRecipientsEscape = static_cast<int>(0xF43575CCu);
constexpr int kCoverSheetEscape = static_cast<int>(0xF43575CDu);

// The fax data file's names.
constexpr char kGeneral[] = "General", kVersion[] = "Version", kRecipients[] = "Recipients";
// Size counts bytes, not characters, and includes the two-byte terminator that NoteBytes adds.
constexpr char kNoteSection[] = "Cover Sheet Note", kNoteSize[] = "Size", kNoteText[] = "Text";
constexpr char kRecipientSection[] = "Recipients";
// ImportDataFile refuses a file with a lower version or with none, and accepts a higher one.
constexpr long long kFileVersion = 5;
/// The largest note kept: far beyond what the note field lets a user type.
constexpr long long kLargestNote = 64 * 1024;

// The texts of a fax job cancelled because it cannot be sent: the caption, and why.
constexpr ULONGLONG kFaxCaptionText = 1370, kNoRecipientsText = 1369, kRecipientsUnreadableText = 1371,
                    kTooManyRecipientsText = 1372, kNoUsableRecipientText = 1373, kFaxOptionsUnreadableText = 1374,
                    kCoverSheetUnreadableText = 1375;

AttributeBytesFeatureId A(LONG feature) { return AttributeBytesFeatureId(feature); }
FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }

// The outermost feature comes first: {kFaxOut, kCoverSheetCol, kCsNotes} leads from fax-out
// through its cover-sheet collection to the notes.
FeatureIdWithContext Path(std::initializer_list<LONG> features) {
  FeatureIdWithContext path;
  for (LONG feature : features) path.PushSetting(F(feature));
  return path;
}

std::string Key(char const* prefix, std::size_t number) { return std::string(prefix) + std::to_string(number); }

/// The job's DEVMODE as a private copy whose private part can be read.
struct JobDevmode {
  explicit JobDevmode(DEVMODEW const* devmode) {
    // dmSize has to reach dmFormName, because dmSize and dmDriverExtra, which give the length to
    // copy, lie before that field. A rejected DEVMODE leaves the part unattached, so HasAttributes
    // answers false.
    if (!devmode || devmode->dmSize < offsetof(DEVMODEW, dmFormName) || devmode->dmSize > sizeof(DEVMODEW)) return;
    auto const* bytes = reinterpret_cast<BYTE const*>(devmode);
    copy.assign(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
    part.AttachDevmode(reinterpret_cast<DEVMODEW*>(copy.data()));
  }
  bool HasAttributes() const { return part.IsAttached() && !part.IsAttributeBytesListEmpty(); }
  // The attached part points into these bytes. They are declared before it, so they are destroyed
  // after it, and they must not be resized once it is attached.
  ByteBuffer copy;
  XDevmode part;
};

/// The note as UTF-16 bytes with a terminator.
ByteBuffer NoteBytes(CXString const& note) {
  // Two bytes for each UTF-16 unit plus two zero bytes for the terminator: "Hi" becomes 48 00 69
  // 00 00 00, and an empty note still takes 2 bytes.
  ByteBuffer bytes(static_cast<std::size_t>(note.GetLength()) * 2 + 2, 0);
  LPCWSTR const units = note;
  for (int i = 0; i < note.GetLength(); ++i) {
    // The low byte goes first whatever the machine's byte order; NoteText puts the units together
    // the same way.
    bytes[2 * i] = static_cast<unsigned char>(units[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<unsigned char>(units[i] >> 8);
  }
  return bytes;
}

/// The text of `count` UTF-16 bytes up to the first NUL.
CXString NoteText(ByteBuffer const& bytes) {
  std::vector<WCHAR> units;
  // The bound i + 1 drops an odd last byte instead of reading past the end. The bytes 48 00 69 00
  // 00 00 give "Hi", and the zero unit ends the loop.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto const unit = static_cast<WCHAR>(bytes[i] | bytes[i + 1] << 8);
    if (unit == 0) break;
    units.push_back(unit);
  }
  return units.empty() ? CXString() : CXString(units.data(), static_cast<int>(units.size()));
}

/// An ANSI blob's text up to its first NUL, widened.
CXString Widened(ByteBuffer const& blob) {
  // The blob need not carry a terminator, so its size bounds the search as well.
  std::size_t length = 0;
  while (length < blob.size() && blob[length] != 0) ++length;
  if (length == 0) return CXString();
  return CXString(reinterpret_cast<LPCSTR>(blob.data()), static_cast<int>(length));
}

/// Shows a failure of a job-time call under the method's name, without a window.
void Report(WCHAR const* method, std::exception const* failure, int line) {
  try {
    TalmoException::DisplayExceptionMessage(false, false, failure, CXString(u"" __FILE__), line, CXString(method),
                                            nullptr, nullptr, CXString(), CXString());
  } catch (...) {
    // Reporting never raises out of a job-time call.
  }
}

/// Runs `body`; an exception of any kind is reported under `method`. Answers whether it ran through.
template <typename Body>
bool Guarded(WCHAR const* method, int line, Body&& body) {
  // A return inside the body ends only the body and still counts as having run through. Callers
  // therefore keep their outcome in variables captured by reference, which hold whatever was set
  // before an exception.
  try {
    body();
    return true;
  } catch (std::bad_alloc const& failure) {
    Report(method, &failure, line);
  } catch (std::exception const& failure) {
    Report(method, &failure, line);
  } catch (...) {
    // Something that is not a std::exception has no message to pass on, so it is reported with the
    // method and line alone.
    Report(method, nullptr, line);
  }
  return false;
}

std::filesystem::path Mapped(CXString const& path) {
  return tlm::platform::MapPath(std::u16string_view(path, static_cast<std::size_t>(path.GetLength())));
}

}  // namespace

// ---- The job ------------------------------------------------------------------------------------

bool LanFaxVerticalFeature::IsFaxJob(HDC dc, DEVMODEW const* devmode, bool& hasRecipients) {
  // Set before any early return, so a caller never reads a stale answer. A fax job without
  // recipients still answers true, and only this flag tells the difference.
  hasRecipients = false;
  JobDevmode const job(devmode);
  if (!job.HasAttributes()) return false;
  // The device context is optional; without one the skip mark cannot be looked up and the DEVMODE
  // alone decides.
  if (dc) {
    DWORD skip = 0;
    if (VirtualizedPDevJobDataMgr(dc, m_printer).GetJobDataInt(kSkipItem, skip) && skip != 0) return false;
  }
  bool specified = false;
  if (job.part.GetOptionValueFromAttributeBytes(A(kJobType), &specified) != kFax) return false;
  hasRecipients = CheckForRecipients();
  return true;
}

int LanFaxVerticalFeature::FaxJob(HDC dc, DEVMODEW const* devmode, MsFeatureManager* devmodeMapping,
                                  WorkflowBase* printFeatures) {
  // The answer is 0 on every path. A refused job shows in m_faxJobRefused, which CancelFaxJob
  // sets.
  if (!dc || !devmode) return 0;
  // Both variables live outside the guarded body, so that the code after it can resume the job
  // even when an exception cut the body short.
  DWORD jobId = 0;
  bool paused = false;
  m_faxJobRefused = false;
  Guarded(u"LanFaxVerticalFeature::FaxJob", __LINE__, [&] {
    VirtualizedPDevJobDataMgr jobData(dc, m_printer);
    DWORD marker = 0, skip = 0;
    if (!jobData.GetJobDataInt(kMarkerItem, marker) || marker != kMarker) return;
    // A job with the skip mark, such as the cover sheet's own job, must not be handled as a fax
    // again.
    if (jobData.GetJobDataInt(kSkipItem, skip) && skip != 0) return;
    // The result is not checked: without the item the id stays 0, and the steps that pause, resume
    // or cancel through the spooler are then left out.
    jobData.GetJobDataInt(kJobIdItem, jobId);

    // BuildFaxJobData reads the graphics mode through this pointer, so it has to be set first. It
    // belongs to the caller and is cleared again once the guarded body has ended.
    m_graphicsModeMapping = devmodeMapping;
    // False with a failure text of 0 means that this is no fax job, and it goes on untouched. A
    // text id means that fax data could not be read, and the job is cancelled with that reason.
    if (!BuildFaxJobData(devmode, true, printFeatures)) {
      // A fax job without its fax options or its cover sheet would go out without them, or as a
      // print on paper: neither.
      if (m_jobDataFailureText != 0) CancelFaxJob(jobId, m_jobDataFailureText);
      return;
    }
    if (!(m_pdlType & kPdlFax)) return;
    // For a job-ticket fax only the cover-sheet note is imported; the recipient list stays empty.
    if (!ImportDataFile(!m_jobTicketFax, false)) {
      // A job-ticket fax job carries its recipients itself; any other fax job without them
      // would come out on paper.
      if (!m_jobTicketFax) CancelFaxJob(jobId, m_importFailureText);
      return;
    }
    // An import can succeed and still leave no recipient, when the file lists none or none with
    // both a name and a fax number. ImportDataFile has then left the matching reason in
    // m_importFailureText. It deletes the file only when it fails, so that is done here.
    if (!m_jobTicketFax && m_importedRecipients.IsEmpty()) {
      DeleteDataFile();
      CancelFaxJob(jobId, m_importFailureText);
      return;
    }

    // The short circuit keeps a job-ticket fax from sending a recipient list, while still letting
    // it reach the cover-sheet step.
    bool const coverSheetStep = m_jobTicketFax || SendRecipientList(dc);
    // Only the part of the record from kRenderOffset, kRenderSize bytes long, goes to the
    // rendering side, not the whole record.
    if (!m_jobTicketFax && coverSheetStep && m_pFaxOptions) {
      char answer = 0;
      ::ExtEscape(dc, kFaxOptionsEscape, static_cast<int>(FaxOptionsRecord::kRenderSize),
                  reinterpret_cast<LPCSTR>(m_pFaxOptions->data() + FaxOptionsRecord::kRenderOffset), 1, &answer);
    }
    if (coverSheetStep) {
      // GetJobW puts the strings of the job behind the structure in the same buffer, hence the
      // extra 4096 bytes. If they do not fit, the call fails and the job goes on without being
      // paused.
      std::vector<BYTE> info(sizeof(JOB_INFO_1W) + 4096);
      DWORD needed = 0;
      if (jobId != 0 &&
          ::GetJobW(m_printer, jobId, 1, info.data(), static_cast<DWORD>(info.size()), &needed)) {
        auto const* job = reinterpret_cast<JOB_INFO_1W const*>(info.data());
        // Only a job paused here is resumed at the end; one that was already paused, by a user for
        // example, stays paused.
        if (!(job->Status & JOB_STATUS_PAUSED) && ::SetJobW(m_printer, jobId, 0, nullptr, JOB_CONTROL_PAUSE))
          paused = true;
      }
      // Cleared beforehand so that a cover sheet from an earlier job cannot be sent when this one
      // produces nothing.
      m_coverSheetStream.clear();
      if (SUCCEEDED(CreateCoverSheet(dc, devmode, devmodeMapping, printFeatures)) && !m_coverSheetStream.empty()) {
        char answer = 0;
        ::ExtEscape(dc, kCoverSheetEscape, static_cast<int>(m_coverSheetStream.size()),
                    reinterpret_cast<LPCSTR>(m_coverSheetStream.data()), 1, &answer);
      }
    }
    // The file goes only after the escapes have been issued. DeleteDataFile still keeps it when
    // the job asks for its recipients or notes to persist.
    if (!m_jobTicketFax) DeleteDataFile();
  });
  m_graphicsModeMapping = nullptr;
  // This stands outside the guarded body because an exception in there would otherwise leave the
  // job paused in the queue.
  if (paused) ::SetJobW(m_printer, jobId, 0, nullptr, JOB_CONTROL_RESUME);
  return 0;
}

void LanFaxVerticalFeature::AbortJob(DEVMODEW const* devmode, WorkflowBase* printFeatures) {
  Guarded(u"LanFaxVerticalFeature::AbortJob", __LINE__, [&] {
    // An aborted job may never have reached FaxJob. Building without recipients then reads just
    // enough to tell whether it is a fax and whether its file is to be kept; for any other job
    // nothing is built and the file stays.
    if (!m_jobDataBuilt) BuildFaxJobData(devmode, false, printFeatures);
    if (m_jobDataBuilt) DeleteDataFile();
  });
}

bool LanFaxVerticalFeature::BuildFaxJobData(DEVMODEW const* devmode, bool withRecipients, WorkflowBase*) {
  // True again only on the last line, so a build that stopped halfway never counts as built.
  m_jobDataBuilt = false;
  m_jobDataFailureText = 0;
  JobDevmode const job(devmode);
  bool specified = false;
  // The failure text is still 0 here, which tells FaxJob that the job is not a fax rather than a
  // damaged one.
  if (job.part.GetOptionValueFromAttributeBytes(A(kJobType), &specified) != kFax) return false;
  m_jobTicketFax = job.part.GetBooleanValueFromAttributeBytes(A(kJotf), &specified);
  if ((m_pdlType & kPdlHpgl2) && m_graphicsModeMapping)
    m_graphicsMode = m_graphicsModeMapping->GetMsFeatureEnumValue(kGraphicsMode);

  m_pFaxOptions = std::make_unique<FaxOptionsRecord>();
  if (withRecipients) {
    // The collection is read into a local object and handed over only when complete; a failed read
    // leaves m_pFaxOut empty instead of half filled.
    auto faxOut = std::make_unique<AttributeBytesIndexedList>();
    if (!job.part.GetCollectionFromAttributeBytes(A(kFaxOut), *faxOut)) {
      m_pFaxOut.reset();
      m_jobDataFailureText = kFaxOptionsUnreadableText;
      return false;
    }
    m_pFaxOut = std::move(faxOut);
  }
  // This may be null when the build runs without recipients, so every use below sits behind a
  // withRecipients check.
  AttributeBytesIndexedList const* faxOut = m_pFaxOut.get();

  if (withRecipients) {
    FaxOptionsRecord& r = *m_pFaxOptions;
    r.Set(FaxOptionsRecord::kCoverSheet, faxOut->GetOptionValue(A(kCoverSheet), &specified));
    r.Set(FaxOptionsRecord::kRecipientInfo, faxOut->GetOptionValue(A(kRecipientInfo), &specified));
    r.Set(FaxOptionsRecord::kSenderInfo, faxOut->GetOptionValue(A(kSenderInfo), &specified));
    r.Set(FaxOptionsRecord::kConfirmation, faxOut->GetOptionValue(A(kConfirmation), &specified));
    r.Set(FaxOptionsRecord::kOutputQuality, faxOut->GetOptionValue(A(kOutputQuality), &specified));
    r.Set(FaxOptionsRecord::kSendSpeed, faxOut->GetOptionValue(A(kSendSpeed), &specified));
    // Whether a hold-until time is specified is what makes the fax a delayed one; the time itself
    // is written to the record either way.
    bool delayed = false;
    UtcTime sendTime = faxOut->GetDateTimeValue(A(kHoldUntil), &delayed);
    r.SetByte(FaxOptionsRecord::kDelayedSend, delayed ? 1 : 0);
    r.SetByte(FaxOptionsRecord::kUsePrefix, job.part.GetBooleanValueFromAttributeBytes(A(kUsePrefix), &specified) ? 1 : 0);
    bool const creditCard = job.part.GetBooleanValueFromAttributeBytes(A(kUseCreditCard), &specified);
    // The credit-card flag counts only when the DEVMODE really specifies it.
    r.SetByte(FaxOptionsRecord::kUseCreditCard, specified && creditCard ? 1 : 0);
    r.Set(FaxOptionsRecord::kPrefix, job.part.GetStringValueFromAttributeBytes(A(kPrefix), &specified));
    AttributeBytesIndexedList sender;
    if (faxOut->GetCollection(A(kSenderCol), sender)) {
      // The charge number is stored as a blob of ANSI bytes, so Widened turns it into text, ending
      // at the first NUL.
      ByteBuffer charge;
      sender.GetDataBlobValue(A(kChargeNumber), charge, &specified);
      r.Set(FaxOptionsRecord::kChargeNumber, Widened(charge));
    }
    // The time has to be adjusted before it is formatted, because one of the two formats carries
    // only hours and minutes and cannot express another day.
    sendTime.EnsureTimeIsWithinOneDayAfterCurrentTime();
    r.Set(FaxOptionsRecord::kSendTime, FormatFaxSendTime(sendTime));
  }

  // Read with or without recipients, since DeleteDataFile depends on these flags in AbortJob as
  // well as in FaxJob.
  SetKeepFileFlags(job.part.GetBooleanValueFromAttributeBytes(A(kPersistRecipients), &specified),
                   job.part.GetBooleanValueFromAttributeBytes(A(kPersistNotes), &specified));

  // No cover sheet of an earlier job may survive; the pointer stays null when the sheet is off or
  // its collection cannot be read.
  m_pCoverSheet.reset();
  m_coverSheetWatermarkSpecified = false;
  if (withRecipients && m_pFaxOptions->CoverSheetOn()) {
    auto sheet = std::make_unique<CoverSheetRecord>();
    AttributeBytesIndexedList cover;
    if (!faxOut->GetCollection(A(kCoverSheetCol), cover)) {
      m_jobDataFailureText = kCoverSheetUnreadableText;
      return false;
    }
    sheet->Set(CoverSheetRecord::kName, cover.GetStringValue(A(kCsName), &specified));
    sheet->Set(CoverSheetRecord::kFaxNumber, cover.GetStringValue(A(kCsFax), &specified));
    sheet->Set(CoverSheetRecord::kOrganization, cover.GetStringValue(A(kCsOrganization), &specified));
    sheet->Set(CoverSheetRecord::kVoiceNumber, cover.GetStringValue(A(kCsVoice), &specified));
    sheet->Set(CoverSheetRecord::kEmail, cover.GetStringValue(A(kCsEmail), &specified));
    sheet->Set(CoverSheetRecord::kText, cover.GetStringValue(A(kCsText), &specified));
    CXString watermark;
    // A watermark can be a value the data model does not know yet, so it is taken as text, and the
    // number is derived from that text.
    cover.GetOptionValueOrNewId(A(kCsWatermark), watermark, &m_coverSheetWatermarkSpecified);
    if (m_coverSheetWatermarkSpecified) {
      sheet->Set(CoverSheetRecord::kWatermarkText, watermark);
      double const number = watermark.IsEmpty() ? 0.0 : Number(watermark).GetDoubleValue();
      // The limit of 2e9 lies below the largest 32-bit value, 2147483647, so the cast cannot
      // overflow. A value of 7.6 is rounded to 8; an infinite, not-a-number or larger value
      // becomes 0.
      sheet->Set(CoverSheetRecord::kWatermarkNumber,
                 std::isfinite(number) && std::fabs(number) < 2e9 ? static_cast<std::int32_t>(std::lround(number)) : 0);
    }
    // It has a flag of its own because here an absent value matters: the sheet then uses kBlended
    // instead of whatever the lookup answered.
    bool drawModeSpecified = false;
    LONG const drawMode = cover.GetOptionValue(A(kCsDrawMode), &drawModeSpecified);
    sheet->Set(CoverSheetRecord::kDrawMode, drawModeSpecified ? drawMode : CoverSheetRecord::kBlended);
    sheet->Set(CoverSheetRecord::kMediaWidth, cover.GetIntegerValue(A(kCsWidth), &specified));
    sheet->Set(CoverSheetRecord::kMediaLength, cover.GetIntegerValue(A(kCsLength), &specified));
    m_pCoverSheet = std::move(sheet);
  }
  m_jobDataBuilt = true;
  return true;
}

CXString LanFaxVerticalFeature::FormatFaxSendTime(UtcTime const& time) const {
  // tm_year counts from 1900 and tm_mon from 0, so 130 and 0 are written as 2030 and 01. Five past
  // nine gives "09:05" for kFamilyOlvarin; for the others the text starts with year, month and day
  // and ends in "090500", the seconds always being 00.
  std::tm const local = time.GetTimeInCurrentTimeZone();
  CXString text;
  if (m_controllerFamily == kFamilyOlvarin)
    text.Format(u"%2.2d:%2.2d", local.tm_hour, local.tm_min);
  else
    text.Format(u"%4.4d%2.2d%2.2d%2.2d%2.2d%2.2d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, 0);
  return text;
}

void LanFaxVerticalFeature::CancelFaxJob(DWORD jobId, ULONGLONG reasonText) {
  m_faxJobRefused = true;
  // The texts must be loaded before the reason is looked up; if the printer's own cannot be, the
  // English ones take their place.
  if (!TextResourceLoader::Initialize(m_printer, false)) TextResourceLoader::InitializeEnglishFromCurrentModulePath();
  // An import that failed on an error of its own (memory) named no reason: its file is unreadable.
  CXString const reason = TextResourceLoader::LoadStringW(reasonText != 0 ? reasonText : kRecipientsUnreadableText);
  // Without a job id there is nothing to cancel in the spooler, and only the message box below
  // tells the user.
  if (jobId != 0) {
    // The reason is the job's status while it goes, then the job is cancelled.
    JOB_INFO_1W status{};
    // The structure wants a writable pointer, but SetJobW only reads the text. The string in
    // `reason` has to live until that call is done.
    status.pStatus = const_cast<LPWSTR>(static_cast<LPCWSTR>(reason));
    // These two values tell the spooler to leave the job's priority and its place in the queue as
    // they are; the zeros of the structure would not.
    status.Priority = NO_PRIORITY;
    status.Position = JOB_POSITION_UNSPECIFIED;
    ::SetJobW(m_printer, jobId, 1, reinterpret_cast<LPBYTE>(&status), 0);
    ::SetJobW(m_printer, jobId, 0, nullptr, JOB_CONTROL_CANCEL);
  }
  ::MessageBoxW(m_ownerWindow, reason, TextResourceLoader::LoadStringW(kFaxCaptionText),
                MB_OK | MB_ICONWARNING | MB_TOPMOST);
}

bool LanFaxVerticalFeature::SendRecipientList(HDC dc) {
  // False means that there was nothing to send. Once the escape has been issued the answer is
  // true, whatever the escape itself returned.
  if (!dc || m_importedRecipients.IsEmpty()) return false;
  ByteBuffer const list = BuildRenderRecipientList(m_importedRecipients.Records());
  char answer = 0;
  ::ExtEscape(dc, kRecipientsEscape, static_cast<int>(list.size()), reinterpret_cast<LPCSTR>(list.data()), 1, &answer);
  return true;
}

// ---- The fax data file --------------------------------------------------------------------------

bool LanFaxVerticalFeature::CheckForRecipients() {
  // Only the count in the file is looked at, not the records, so a true answer does not promise a
  // usable recipient; ImportDataFile checks that later. A missing, unreadable or failing file
  // answers false.
  bool found = false;
  Guarded(u"LanFaxVerticalFeature::CheckForRecipients", __LINE__, [&] {
    if (m_faxDataFilePath.IsEmpty()) return;
    FaxDataFile file;
    if (!file.Load(Mapped(m_faxDataFilePath))) return;
    // A count past the bound names recipients too: the job goes on to be refused with the reason,
    // instead of asking for recipients as if there were none.
    found = file.GetNumber(kGeneral, kRecipients, 0) > 0;
  });
  return found;
}

bool LanFaxVerticalFeature::ImportDataFile(bool withRecipients, bool) {
  bool imported = false;
  Guarded(u"LanFaxVerticalFeature::ImportDataFile", __LINE__, [&] {
    // The results of an earlier import are dropped first, so that no early return can leave
    // another job's recipients or note behind.
    m_importedRecipients.Clear();
    m_coverSheetNote = CXString();
    // The reason is set ahead of the checks it belongs to, so each early return leaves the right
    // one: no path or no file means no recipients, and from the next assignment on the file counts
    // as unreadable.
    m_importFailureText = kNoRecipientsText;
    if (m_faxDataFilePath.IsEmpty()) return;
    std::filesystem::path const path = Mapped(m_faxDataFilePath);
    std::error_code ignored;
    // symlink_status does not follow links, so a dangling link counts as present and is reported
    // as unreadable rather than as missing. The error code keeps the check from throwing.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) return;
    m_importFailureText = kRecipientsUnreadableText;
    FaxDataFile file;
    if (!file.Load(path) || file.GetNumber(kGeneral, kVersion, -1) < kFileVersion) return;

    long long const noteSize = file.GetNumber(kNoteSection, kNoteSize, 0);
    // The size comes from the file, so it is bounded before a buffer of that size is allocated.
    if (noteSize < 0 || noteSize > kLargestNote) return;
    if (noteSize != 0) {
      ByteBuffer note(static_cast<std::size_t>(noteSize), 0);
      // A note that cannot be read does not fail the import; the fax goes on with an empty one.
      if (file.GetStruct(kNoteSection, kNoteText, note.data(), note.size())) m_coverSheetNote = NoteText(note);
    }

    if (withRecipients) {
      long long const count = file.GetNumber(kGeneral, kRecipients, 0);
      // A count beyond what any device takes is damage, not a list to allocate for.
      if (count < 0) return;
      if (count > ImportedRecipientList::kMaxRecipients) {
        m_importFailureText = kTooManyRecipientsText;
        return;
      }
      // The keys count from 1, as WriteDataFile numbers them. A missing or unreadable record is
      // skipped, so the list may end up shorter than the count.
      for (long long i = 1; i <= count; ++i) {
        RecipientRecord record;
        if (!file.GetStruct(kRecipientSection, Key("Recipient_", static_cast<std::size_t>(i)), record.data(),
                            RecipientRecord::kSize))
          continue;
        if (record.Get(RecipientRecord::kName).IsEmpty() || record.Get(RecipientRecord::kFaxNumber).IsEmpty()) continue;
        // The file holds the type as an index, from TypeIndexOf in WriteDataFile. It is turned
        // back here into the data model's value, which ApplyImportedRecipients needs.
        record.Set(RecipientRecord::kType, RecipientRecord::TypeValueOf(record.Get(RecipientRecord::kType)));
        m_importedRecipients.Add(record);
      }
    }
    imported = true;
    m_importFailureText = 0;
    // The import still succeeds with an empty list, but the reason is kept for FaxJob: a count of
    // 0 means nobody was entered, while a count of 3 with no record accepted means none was
    // usable.
    if (withRecipients && m_importedRecipients.IsEmpty())
      m_importFailureText = file.GetNumber(kGeneral, kRecipients, 0) == 0 ? kNoRecipientsText : kNoUsableRecipientText;
  });
  if (!imported) {
    // The deletion has a guard of its own, so that the list and the note are cleared even if it
    // throws.
    Guarded(u"LanFaxVerticalFeature::ImportDataFile", __LINE__, [&] { DeleteDataFile(); });
    m_importedRecipients.Clear();
    m_coverSheetNote = CXString();
  }
  return imported;
}

bool LanFaxVerticalFeature::WriteDataFile() {
  if (!m_pServices || m_faxDataFilePath.IsEmpty()) return false;
  // Without fax-out settings there is nothing to save, and the existing file is left as it is.
  if (!m_pServices->GetListOfFeatures(Path({kFaxOut})).IsSpecified()) return false;
  std::filesystem::path const path = Mapped(m_faxDataFilePath);
  FaxDataFile file;
  file.Load(path);  // what the file holds beyond this write stays; an unreadable one is replaced
  file.SetNumber(kGeneral, kVersion, kFileVersion);

  CXString note;
  m_pServices->GetStringFeature(Path({kFaxOut, kCoverSheetCol, kCsNotes})).GetValue(note, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
  m_coverSheetNote = note;
  ByteBuffer const noteBytes = NoteBytes(m_coverSheetNote);
  // The size includes the terminator, so even an empty note is written with size 2 and reads back
  // as empty text.
  file.SetNumber(kNoteSection, kNoteSize, static_cast<long long>(noteBytes.size()));
  file.SetStruct(kNoteSection, kNoteText, noteBytes.data(), noteBytes.size());

  // The file holds this write's recipients only: none of an earlier, longer list stays.
  file.RemoveSection(kRecipientSection);
  // The count goes along with the records; if the settings specify no list, the missing count
  // reads as 0 later.
  file.RemoveKey(kGeneral, kRecipients);
  FeatureIdWithContext const recipientsPath = Path({kFaxOut, kRecipientsCol});
  ListOfValuesRef const recipients = m_pServices->GetListOfValues(recipientsPath);
  if (recipients.IsSpecified()) {
    // The list is cut at the same limit that ImportDataFile enforces, so a file written here is
    // never refused for holding too many recipients.
    std::uint32_t const count = std::min<std::uint32_t>(recipients.GetNumItems(), ImportedRecipientList::kMaxRecipients);
    bool const mailboxSupported = m_pServices->IsFeatureSupported(Path({kFaxOut, kRecipientsCol, kRecipientMailbox}), true);
    file.SetNumber(kGeneral, kRecipients, count);
    for (std::uint32_t j = 0; j < count; ++j) {
      ListOfFeaturesRef const item = recipients.GetListOfFeatures(j);
      RecipientRecord record;
      int number = 0;
      CXString text;
      if (item.GetIntegerFeature(F(kRecipientId)).GetValue(number, FeatureRef::UFAE_IGNORE_UNSUPPORTED))
        record.Set(RecipientRecord::kId, number);
      struct TextMember {
        LONG feature;
        RecordTextField field;
      } const texts[] = {{kRecipientName, RecipientRecord::kName},
                         {kRecipientFax, RecipientRecord::kFaxNumber},
                         {kRecipientOrganization, RecipientRecord::kOrganization},
                         {kRecipientVoice, RecipientRecord::kVoiceNumber},
                         {kRecipientEmail, RecipientRecord::kEmail}};
      for (TextMember const& t : texts) {
        // Cleared for each member, because a value that cannot be read would otherwise leave the
        // previous member's text in this field.
        text = CXString();
        item.GetStringFeature(F(t.feature)).GetValue(text, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
        record.Set(t.field, text);
      }
      if (mailboxSupported && item.GetIntegerFeature(F(kRecipientMailbox)).GetValue(number, FeatureRef::UFAE_IGNORE_UNSUPPORTED))
        record.Set(RecipientRecord::kMailbox, number);
      ValueId type;
      item.GetOptionFeature(F(kRecipientType)).GetValue(type, FeatureRef::UFAE_IGNORE_UNSUPPORTED);
      // Stored as an index rather than as the data model's value; ImportDataFile converts it back.
      record.Set(RecipientRecord::kType, RecipientRecord::TypeIndexOf(type.GetValueEnum()));
      file.SetStruct(kRecipientSection, Key("Recipient_", j + 1), record.data(), RecipientRecord::kSize);
    }
  }
  bool const written = file.Save(path);
  // The file is now the only holder of the recipients and the note; the job reads them back
  // through ImportDataFile.
  m_importedRecipients.Clear();
  m_coverSheetNote = CXString();
  return written;
}

void LanFaxVerticalFeature::ApplyImportedRecipients(FeatureServices& services) {
  // An empty import leaves the recipients already in the settings alone instead of wiping them.
  if (m_importedRecipients.IsEmpty()) return;
  if (!services.GetListOfFeatures(Path({kFaxOut})).IsSpecified()) return;
  // One mass set: the settings' observers hear of the new list once, whole.
  MassSetScope const massSet(services);
  ListOfValuesRef recipients = services.GetListOfValues(Path({kFaxOut, kRecipientsCol}));
  // The imported list replaces the present one; without this the new items would be added after
  // the old.
  recipients.DeleteAllItems();
  for (RecipientRecord const& record : m_importedRecipients.Records()) {
    ListOfFeaturesRef item = recipients.CreateListOfFeatures();
    item.GetIntegerFeature(F(kRecipientId)).SetValue(record.Get(RecipientRecord::kId));
    item.GetStringFeature(F(kRecipientName)).SetValue(record.Get(RecipientRecord::kName));
    item.GetStringFeature(F(kRecipientFax)).SetValue(record.Get(RecipientRecord::kFaxNumber));
    item.GetStringFeature(F(kRecipientOrganization)).SetValue(record.Get(RecipientRecord::kOrganization));
    item.GetStringFeature(F(kRecipientVoice)).SetValue(record.Get(RecipientRecord::kVoiceNumber));
    item.GetStringFeature(F(kRecipientEmail)).SetValue(record.Get(RecipientRecord::kEmail));
    if (services.IsFeatureSupported(Path({kFaxOut, kRecipientsCol, kRecipientMailbox}), true))
      item.GetIntegerFeature(F(kRecipientMailbox)).SetValue(record.Get(RecipientRecord::kMailbox));
    // The cast relies on the type already being a data model value, which ImportDataFile sees to
    // when it reads the record.
    item.GetOptionFeature(F(kRecipientType))
        .SetValue(ValueId(static_cast<tagValueEnum>(record.Get(RecipientRecord::kType))), true, false);
  }
}

void LanFaxVerticalFeature::DeleteDataFile() {
  // Recipients and notes share one file, so a wish to keep either of them keeps the whole file.
  // SetKeepFileFlags has to have run for this job before.
  if (m_faxDataFilePath.IsEmpty() || KeepsRecipients() || KeepsCoverSheetNotes()) return;
  DeleteFaxDataFile();
}

// JobTicketUserMessage: the job-ticket message, its title and the text chosen from the failure.
#include "JobTicketUserMessage.h"

#include "ExceptionClasses.h"
#include "UserMessageTexts.h"

namespace {

constexpr unsigned int kTicketNotParsed = 576;
constexpr unsigned int kTicketNotRead = 577;
constexpr unsigned int kTicketNotWritten = 578;
constexpr unsigned int kTicketOtherFailure = 579;
constexpr unsigned int kTicketNotOpened = 580;
constexpr unsigned int kTicketNotCreated = 581;

}  // namespace

JobTicketUserMessage::JobTicketUserMessage(HWND owner, unsigned int titleId, CXString const& ticketName,
                                           unsigned int textId)
    : UserMessage(owner) {
  SetTitle(LoadUserMessageText(titleId) + ticketName);
  SetMessage(textId);
}

JobTicketUserMessage::JobTicketUserMessage(HWND owner, unsigned int titleId, CXString const& ticketName,
                                           std::exception const& exception)
    : UserMessage(owner) {
  SetTitle(LoadUserMessageText(titleId) + ticketName);
  SetMessage(GetMessageIdFromException(exception));
  SetAssociatedException(exception);
}

JobTicketUserMessage::JobTicketUserMessage(JobTicketUserMessage const& other) = default;

JobTicketUserMessage& JobTicketUserMessage::operator=(JobTicketUserMessage const& other) = default;

JobTicketUserMessage::~JobTicketUserMessage() = default;

std::unique_ptr<UserMessage> JobTicketUserMessage::Clone() const {
  return std::unique_ptr<UserMessage>(new JobTicketUserMessage(*this));
}

unsigned int JobTicketUserMessage::GetMessageIdFromJotfParseCode(JotfParseException::ExceptionCode code) {
  switch (code) {
    case JotfParseException::XMLEXCEPTION_RAISED_DURING_PARSE:
    case JotfParseException::ERROR_REPORTED_DURING_PARSE:
      return kTicketNotParsed;
    case JotfParseException::DOMEXCEPTION_DURING_NODE_CONVERSION:
    case JotfParseException::READFILE_FAILED:
    case JotfParseException::FAILED_ALLOCATION_OF_XML_FILE_BUFFER:
    case JotfParseException::FAILED_GETFILESIZE_DURING_READ:
      return kTicketNotRead;
    case JotfParseException::XMLEXCEPTION_RAISED_DURING_XML_GENERATION:
    case JotfParseException::HANDLEOUTPUT_METHOD_FAILED_IN_WRITECHARS:
    case JotfParseException::DOMEXCEPTION_DURING_NODE_CREATION:
    case JotfParseException::NO_CATEGORY_FOR_JOTF_ATTRIBUTE:
    case JotfParseException::WRITEFILE_FAILED:
      return kTicketNotWritten;
    case JotfParseException::FAILED_CREATFILE_DURING_READ:
    case JotfParseException::PARSE_RESULTED_IN_EMPTY_DOM_DOCUMENT:
      return kTicketNotOpened;
    case JotfParseException::FAILED_CREATFILE_DURING_WRITE:
      return kTicketNotCreated;
    default:
      return kTicketOtherFailure;
  }
}

unsigned int JobTicketUserMessage::GetMessageIdFromException(std::exception const& exception) {
  if (auto const* parse = dynamic_cast<JotfParseException const*>(&exception))
    return GetMessageIdFromJotfParseCode(parse->GetCode());
  if (dynamic_cast<ExceptionCreateFileForWriting const*>(&exception)) return kTicketNotCreated;
  if (dynamic_cast<ExceptionWriteFile const*>(&exception)) return kTicketNotWritten;
  if (dynamic_cast<ExceptionCreateFileForReading const*>(&exception)) return kTicketNotOpened;
  if (dynamic_cast<ExceptionReadFile const*>(&exception)) return kTicketNotRead;
  return kTicketOtherFailure;
}

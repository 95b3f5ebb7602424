// JobTicketUserMessage: the message shown for a job ticket that could not be read or written.
#pragma once

#include <exception>
#include <memory>

#include "CXString.h"
#include "JotfParseException.h"
#include "UserMessage.h"
#include "tlmwin/types.h"

/// A UserMessage whose title names the job ticket and whose text follows the kind of failure.
class JobTicketUserMessage : public UserMessage {
 public:
  /// Title: the text of `titleId` followed directly by the ticket's name; text: that of `textId`.
  JobTicketUserMessage(HWND owner, unsigned int titleId, CXString const& ticketName, unsigned int textId);
  /// The same title; the text chosen from the exception, followed by its identifier.
  JobTicketUserMessage(HWND owner, unsigned int titleId, CXString const& ticketName,
                       std::exception const& exception);
  JobTicketUserMessage(JobTicketUserMessage const& other);
  JobTicketUserMessage& operator=(JobTicketUserMessage const& other);
  ~JobTicketUserMessage() override;

  /// A new JobTicketUserMessage with the same fields.
  std::unique_ptr<UserMessage> Clone() const;

 private:
  static unsigned int GetMessageIdFromJotfParseCode(JotfParseException::ExceptionCode code);
  static unsigned int GetMessageIdFromException(std::exception const& exception);
};

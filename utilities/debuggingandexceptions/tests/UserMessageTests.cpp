// Tests of user messages: the flag rules, the appended exception identifier, the Display forms,
// and the texts of job-ticket messages, all seen through the recording message box.
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "ExceptionClasses.h"
#include "JobTicketUserMessage.h"
#include "JotfParseException.h"
#include "UserMessage.h"
#include "UserMessageTexts.h"
#include "tlmwin/ui.h"

namespace {

using tlm::platform::RecordingMessageBoxHost;

std::u16string Str(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

class UserMessageTest : public ::testing::Test {
 protected:
  void TearDown() override { tlm::platform::SetInteractiveOverride(std::nullopt); }

  // Shows the message and answers what the message box received.
  RecordingMessageBoxHost::Call Shown(UserMessage const& message) {
    host_->Clear();
    message.Display();
    auto calls = host_->Calls();
    EXPECT_EQ(calls.size(), 1u);
    return calls.empty() ? RecordingMessageBoxHost::Call{} : calls.front();
  }

  tlm::platform::ScopedRecordingMessageBoxHost host_;
};

TEST_F(UserMessageTest, FlagRulesFollowSeverityOwnerAndProcess) {
  HWND owner = tlm::platform::WindowTable::Create(u"App");
  struct Case {
    bool interactive;
    HWND owner;
    unsigned int flags;
    UserMessage::MessageSeverityEnum severity;
    HWND expectedOwner;
    unsigned int expectedFlags;
  } cases[] = {
      {true, owner, MB_OK, UserMessage::SeverityError, owner, MB_ICONERROR},
      {true, nullptr, MB_OK, UserMessage::SeverityError, nullptr, MB_ICONERROR | MB_TASKMODAL},
      {true, owner, MB_YESNO | MB_TASKMODAL, UserMessage::SeverityQuestion, owner, MB_YESNO | MB_ICONQUESTION},
      {true, nullptr, MB_OK | MB_ICONQUESTION, UserMessage::SeverityInformation, nullptr,
       MB_ICONINFORMATION | MB_TASKMODAL},
      {true, owner, MB_OKCANCEL, UserMessage::SeverityWarning, owner, MB_OKCANCEL | MB_ICONWARNING},
      {true, owner, MB_OK, static_cast<UserMessage::MessageSeverityEnum>(9), owner, MB_ICONERROR},
      {false, owner, MB_OK, UserMessage::SeverityError, nullptr,
       MB_ICONERROR | MB_SERVICE_NOTIFICATION | MB_SETFOREGROUND | MB_TASKMODAL},
      {false, nullptr, MB_YESNO, UserMessage::SeverityWarning, nullptr,
       MB_YESNO | MB_ICONWARNING | MB_SERVICE_NOTIFICATION | MB_SETFOREGROUND | MB_TASKMODAL},
  };
  for (const Case& c : cases) {
    tlm::platform::SetInteractiveOverride(c.interactive);
    UserMessage message(c.owner, CXString(u"Title"), CXString(u"Text"), c.flags, c.severity);
    auto call = Shown(message);
    EXPECT_EQ(call.owner, c.expectedOwner);
    EXPECT_EQ(call.type, c.expectedFlags) << std::hex << c.flags;
    EXPECT_EQ(call.caption, u"Title");
    EXPECT_EQ(call.text, u"Text");
  }
  tlm::platform::WindowTable::Destroy(owner);
}

TEST_F(UserMessageTest, SettersReapplyTheRules) {
  tlm::platform::SetInteractiveOverride(true);
  HWND owner = tlm::platform::WindowTable::Create(u"App");
  UserMessage message;  // no owner, MB_OK, error
  EXPECT_EQ(Shown(message).type, MB_ICONERROR | MB_TASKMODAL);
  message.SetMessageSeverity(UserMessage::SeverityInformation);
  message.SetMessageSeverity(UserMessage::SeverityWarning);
  EXPECT_EQ(Shown(message).type & MB_ICONMASK, MB_ICONWARNING);
  message.SetOwningWindow(owner);
  EXPECT_EQ(Shown(message).type, MB_ICONWARNING);
  message.SetMessageBoxFlags(MB_RETRYCANCEL | MB_ICONINFORMATION | MB_TASKMODAL);
  EXPECT_EQ(Shown(message).type, MB_RETRYCANCEL | MB_ICONWARNING);
  tlm::platform::SetInteractiveOverride(false);
  message.SetTitle(CXString(u"Now a service"));
  auto call = Shown(message);
  EXPECT_EQ(call.owner, nullptr);
  EXPECT_EQ(call.type, MB_RETRYCANCEL | MB_ICONWARNING | MB_SERVICE_NOTIFICATION | MB_SETFOREGROUND | MB_TASKMODAL);
  tlm::platform::WindowTable::Destroy(owner);
}

TEST_F(UserMessageTest, AssociatedExceptionAppendsItsIdentifier) {
  tlm::platform::SetInteractiveOverride(true);
  ExceptionSpoolerFailure spooler = GetExceptionSpoolerFailure(CXString(), CXString(u"f"), 42, CXString(u"f"), nullptr);
  UserMessage message(CXString(u"T"), CXString(u"Failed"), MB_OK, UserMessage::SeverityError);
  message.SetAssociatedException(spooler);
  EXPECT_EQ(Shown(message).text, u"Failed\r\n\r\n007:000:0042");
  message.SetAssociatedException(spooler);
  EXPECT_EQ(Shown(message).text, u"Failed\r\n\r\n007:000:0042\r\n\r\n007:000:0042");
  message.SetMessage(CXString(u"Again"));
  EXPECT_EQ(Shown(message).text, u"Again\r\n\r\n007:000:0042");

  std::runtime_error foreign("x");
  UserMessage other(CXString(u"T"), CXString(u"Other"), MB_OK, UserMessage::SeverityError);
  other.SetAssociatedException(foreign);
  EXPECT_EQ(Shown(other).text, u"Other\r\n\r\n000:000:000");
}

TEST_F(UserMessageTest, DisplayFormsSetThenShowAndAnswer) {
  tlm::platform::SetInteractiveOverride(true);
  HWND owner = tlm::platform::WindowTable::Create(u"App");
  UserMessage message;
  host_->Script({IDNO, IDRETRY});
  EXPECT_EQ(message.Display(CXString(u"Ask"), CXString(u"Continue?"), MB_YESNO, UserMessage::SeverityQuestion), IDNO);
  EXPECT_EQ(message.Display(owner, 35003, 35007, MB_RETRYCANCEL, UserMessage::SeverityWarning), IDRETRY);
  auto calls = host_->Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].caption, u"Ask");
  EXPECT_EQ(calls[0].text, u"Continue?");
  EXPECT_EQ(calls[0].type, MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL);
  EXPECT_EQ(calls[1].owner, owner);
  EXPECT_EQ(calls[1].caption, Str(LoadUserMessageText(35003)));
  EXPECT_EQ(calls[1].text, Str(LoadUserMessageText(35007)));
  EXPECT_EQ(calls[1].type, MB_RETRYCANCEL | MB_ICONWARNING);

  UserMessage byIds(35003, 35004, MB_OK, UserMessage::SeverityInformation);
  auto call = Shown(byIds);
  EXPECT_EQ(call.caption, Str(LoadUserMessageText(35003)));
  EXPECT_EQ(call.text, Str(LoadUserMessageText(35004)));
  tlm::platform::WindowTable::Destroy(owner);
}

std::unique_ptr<std::exception> Jotf(short code) {
  return std::make_unique<JotfParseException>(
      GetJotfParseException(CXString(), CXString(u"f"), 61, CXString(u"Jotf::Parse"), nullptr, code));
}

template <class E>
std::unique_ptr<std::exception> Own(E (*factory)(CXString const&, CXString const&, int, CXString const&,
                                                 ExecutionContextStack const*)) {
  return std::make_unique<E>(factory(CXString(), CXString(u"f"), 61, CXString(u"File::Op"), nullptr));
}

TEST_F(UserMessageTest, JobTicketTextFollowsTheFailure) {
  tlm::platform::SetInteractiveOverride(true);
  struct Case {
    std::unique_ptr<std::exception> exception;
    unsigned int textId;
  };
  Case cases[] = {
      {Jotf(0), 579},  {Jotf(1), 576},  {Jotf(2), 576},  {Jotf(3), 578},  {Jotf(4), 578},   {Jotf(5), 577},
      {Jotf(6), 578},  {Jotf(7), 578},  {Jotf(8), 579},  {Jotf(12), 577}, {Jotf(13), 577},  {Jotf(14), 577},
      {Jotf(15), 580}, {Jotf(16), 579}, {Jotf(17), 581}, {Jotf(19), 578}, {Jotf(25), 580},  {Jotf(26), 579},
      {Jotf(99), 579},
      {Own(&GetExceptionCreateFileForWriting), 581},
      {Own(&GetExceptionWriteFile), 578},
      {Own(&GetExceptionCreateFileForReading), 580},
      {Own(&GetExceptionReadFile), 577},
      {Own(&GetExceptionRegistryRequest), 579},
      {std::make_unique<std::logic_error>("x"), 579},
  };
  for (const Case& c : cases) {
    JobTicketUserMessage message(nullptr, 35010, CXString(u" ticket.xml"), *c.exception);
    auto call = Shown(message);
    EXPECT_EQ(call.caption, Str(LoadUserMessageText(35010)) + u" ticket.xml");
    EXPECT_EQ(call.text, Str(LoadUserMessageText(c.textId)) + u"\r\n\r\n" +
                             Str(TalmoException::GetExceptionIdentifierForUserDisplay(*c.exception)))
        << c.textId;
    EXPECT_EQ(call.type, MB_ICONERROR | MB_TASKMODAL);
  }
}

TEST_F(UserMessageTest, JobTicketByTextIdAndClone) {
  tlm::platform::SetInteractiveOverride(true);
  HWND owner = tlm::platform::WindowTable::Create(u"App");
  JobTicketUserMessage message(owner, 35010, CXString(u"job.jotf"), 578);
  std::unique_ptr<UserMessage> clone = message.Clone();
  auto original = Shown(message);
  auto copied = Shown(*clone);
  EXPECT_EQ(original.caption, Str(LoadUserMessageText(35010)) + u"job.jotf");
  EXPECT_EQ(original.text, Str(LoadUserMessageText(578)));
  EXPECT_EQ(original.owner, owner);
  EXPECT_EQ(copied.caption, original.caption);
  EXPECT_EQ(copied.text, original.text);
  EXPECT_EQ(copied.type, original.type);
  EXPECT_EQ(copied.owner, owner);
  tlm::platform::WindowTable::Destroy(owner);
}

}  // namespace

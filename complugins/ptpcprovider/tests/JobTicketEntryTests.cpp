// The provider library's job-ticket entry point refuses what is no request before it touches the
// printer: a missing output, an unknown form, bytes that are no DEVMODE or whose sizes point past
// the bytes given, a passcode longer than any; its buffer is given back through its own function,
// null included.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "JobTicketGenerator.h"
#include "tlmwin/errors.h"
#include "tlmwin/spooler.h"

namespace {

TEST(JobTicketEntry, WhatIsNoRequestIsRefusedWithNothingHandedOut) {
  // A handle no spooler gave: every case must be refused before it is used.
  HANDLE const printer = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x1));
  std::vector<BYTE> bytes(sizeof(DEVMODEW) + 64, 0);
  auto* devmode = reinterpret_cast<DEVMODEW*>(bytes.data());
  devmode->dmSize = sizeof(DEVMODEW);
  devmode->dmDriverExtra = 64;
  DWORD const whole = static_cast<DWORD>(bytes.size());
  struct Case {
    char const* what;
    HANDLE printer;
    DWORD size, form;
    WORD dmSize, extra;
    HRESULT result;
  } const cases[] = {
      {"no printer", nullptr, whole, kTalmoJobTicketPjl, sizeof(DEVMODEW), 64, E_INVALIDARG},
      {"form 0", printer, whole, 0, sizeof(DEVMODEW), 64, E_INVALIDARG},
      {"form 6", printer, whole, 6, sizeof(DEVMODEW), 64, E_INVALIDARG},
      {"fewer bytes than a public part", printer, 40, kTalmoJobTicketXml, sizeof(DEVMODEW), 64, E_INVALIDARG},
      {"a private part past the bytes", printer, whole - 1, kTalmoJobTicketXml, sizeof(DEVMODEW), 64, E_INVALIDARG},
      {"a public part larger than any", printer, whole, kTalmoJobTicketXml, sizeof(DEVMODEW) + 2, 62, E_INVALIDARG},
      {"a public part too short", printer, whole, kTalmoJobTicketXml, 20, 64, E_INVALIDARG},
      {"more bytes than any DEVMODE", printer, 0x30000, kTalmoJobTicketXml, sizeof(DEVMODEW), 64, E_INVALIDARG},
  };
  for (Case const& c : cases) {
    devmode->dmSize = c.dmSize;
    devmode->dmDriverExtra = c.extra;
    std::vector<BYTE> room;
    if (c.size > bytes.size()) {
      room = bytes;
      room.resize(c.size);
    }
    BYTE* ticket = reinterpret_cast<BYTE*>(&room);  // must be cleared
    DWORD size = 7;
    EXPECT_EQ(TalmoPtProviderGetJobTicket(c.printer, room.empty() ? devmode : reinterpret_cast<DEVMODEW*>(room.data()),
                                          c.size, c.form, &ticket, &size),
              c.result)
        << c.what;
    EXPECT_EQ(ticket, nullptr) << c.what;
    EXPECT_EQ(size, 0u) << c.what;
  }
  // A passcode longer than any job is asked with, unended in the first 257 characters.
  devmode->dmSize = sizeof(DEVMODEW);
  devmode->dmDriverExtra = 64;
  std::u16string const endless(257, u'7');
  BYTE* given = reinterpret_cast<BYTE*>(&bytes);
  DWORD givenSize = 7;
  EXPECT_EQ(TalmoPtProviderGetJobTicketWithPasscode(printer, devmode, whole, kTalmoJobTicketPjl, endless.c_str(), &given,
                                                    &givenSize),
            E_INVALIDARG);
  EXPECT_EQ(given, nullptr);
  EXPECT_EQ(givenSize, 0u);
  BYTE* ticket = nullptr;
  EXPECT_EQ(TalmoPtProviderGetJobTicket(printer, devmode, whole, kTalmoJobTicketXml, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(TalmoPtProviderGetJobTicket(printer, nullptr, whole, kTalmoJobTicketXml, &ticket, nullptr), E_POINTER);
  TalmoPtProviderFreeJobTicket(nullptr);
}

}  // namespace

// SIDs: text and binary forms, well-known abbreviations, copies and comparisons.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SidText.h"
#include "tlmwin/errors.h"
#include "tlmwin/memory.h"
#include "tlmwin/security.h"
#include "tlmwin/unicode.h"

namespace {

using tlm::testing::SidBytes;
using tlm::testing::SidText;

TEST(Sids, TextAndBinaryFormsRoundTrip) {
  struct Case {
    const char* text;
    std::vector<BYTE> bytes;
    const char* back;
  } cases[] = {
      {"S-1-1-0", {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, "S-1-1-0"},
      {"S-1-5-18", {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0}, "S-1-5-18"},
      {"S-1-5-32-544", {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 2, 0, 0}, "S-1-5-32-544"},
      {"S-1-22-1-1000", {1, 2, 0, 0, 0, 0, 0, 22, 1, 0, 0, 0, 0xE8, 3, 0, 0}, "S-1-22-1-1000"},
      {"S-1-22-2-4294967295", {1, 2, 0, 0, 0, 0, 0, 22, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, "S-1-22-2-4294967295"},
      {"s-1-16-12288", {1, 1, 0, 0, 0, 0, 0, 16, 0, 0x30, 0, 0}, "S-1-16-12288"},
      {"S-1-0x1234567890AB-7", {1, 1, 0x12, 0x34, 0x56, 0x78, 0x90, 0xAB, 7, 0, 0, 0}, "S-1-0x1234567890AB-7"},
      {"S-1-5", {1, 0, 0, 0, 0, 0, 0, 5}, "S-1-5"},
      {"WD", {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, "S-1-1-0"},
      {"BA", {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 2, 0, 0}, "S-1-5-32-544"},
      {"SY", {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0}, "S-1-5-18"},
  };
  for (auto& c : cases) {
    std::vector<BYTE> bytes = SidBytes(c.text);
    EXPECT_EQ(bytes, c.bytes) << c.text;
    if (bytes.empty()) continue;
    EXPECT_TRUE(IsValidSid(bytes.data())) << c.text;
    EXPECT_EQ(SidText(bytes.data()), c.back) << c.text;
  }
}

TEST(Sids, MalformedTextIsRefused) {
  const char* bad[] = {"",           "S",          "S-1",        "S-1-",        "S-2-5-18",
                       "S-1-5-",     "S-1-5--18",  "S-1-5-x",    "S-1-5-18 ",   "S-1-5-4294967296",
                       "S-1-281474976710656-1",    "S-1-5-1-2-3-4-5-6-7-8-9-10-11-12-13-14-15-16", "wd", "BAX"};
  for (const char* text : bad) {
    DWORD error = 0;
    EXPECT_TRUE(SidBytes(text, &error).empty()) << text;
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_INVALID_SID)) << text;
  }
  // Fifteen sub-authorities is the most a SID holds.
  EXPECT_EQ(SidBytes("S-1-5-1-2-3-4-5-6-7-8-9-10-11-12-13-14-15").size(), 8u + 60u);
}

TEST(Sids, AllocateCopyAndCompare) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                       0, &admins));
  EXPECT_EQ(SidText(admins), "S-1-5-32-544");
  EXPECT_EQ(GetLengthSid(admins), 16u);
  EXPECT_EQ(*GetSidSubAuthorityCount(admins), 2);
  EXPECT_EQ(*GetSidSubAuthority(admins, 1), DOMAIN_ALIAS_RID_ADMINS);

  std::vector<BYTE> copy(16);
  EXPECT_FALSE(CopySid(15, copy.data(), admins));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_TRUE(CopySid(16, copy.data(), admins));
  EXPECT_TRUE(EqualSid(copy.data(), admins));
  std::vector<BYTE> users = SidBytes("S-1-5-32-545");
  EXPECT_FALSE(EqualSid(users.data(), admins));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

  copy[0] = 2;  // another revision is not a SID
  EXPECT_FALSE(IsValidSid(copy.data()));
  EXPECT_FALSE(EqualSid(copy.data(), admins));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SID));
  EXPECT_EQ(FreeSid(admins), nullptr);
  PSID tooLong = nullptr;
  EXPECT_FALSE(AllocateAndInitializeSid(&nt, 9, 0, 0, 0, 0, 0, 0, 0, 0, &tooLong));
  EXPECT_EQ(tooLong, nullptr);
}

TEST(SecurityDescriptors, AccessListHoldsWhatFits) {
  std::vector<BYTE> everyone = SidBytes("S-1-1-0");
  DWORD room = sizeof(ACL) + offsetof(ACCESS_ALLOWED_ACE, SidStart) + static_cast<DWORD>(everyone.size());
  std::vector<DWORD> storage(room / 4 + 1);
  auto* acl = reinterpret_cast<PACL>(storage.data());
  ASSERT_TRUE(InitializeAcl(acl, room, ACL_REVISION));
  ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, SYNCHRONIZE | 0x0001u, everyone.data()));
  EXPECT_EQ(acl->AceCount, 1);
  EXPECT_FALSE(AddAccessAllowedAce(acl, ACL_REVISION, SYNCHRONIZE, everyone.data()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALLOTTED_SPACE_EXCEEDED));
  EXPECT_TRUE(IsValidAcl(acl));

  SECURITY_DESCRIPTOR descriptor;
  ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE));
  EXPECT_TRUE(IsValidSecurityDescriptor(&descriptor));
  EXPECT_EQ(descriptor.Dacl, acl);
  EXPECT_TRUE(descriptor.Control & SE_DACL_PRESENT);

  acl->AceCount = 2;  // an entry beyond the list's size
  EXPECT_FALSE(IsValidAcl(acl));
  EXPECT_FALSE(IsValidSecurityDescriptor(&descriptor));
  EXPECT_FALSE(InitializeSecurityDescriptor(&descriptor, 2));
}

}  // namespace

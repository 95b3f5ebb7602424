// Heavy areas: their outside libraries are loaded by the first call that needs them, not at start,
// and a missing area object is an error answer.
#include <gtest/gtest.h>
#include <link.h>

#include <cstring>
#include <string>

#include "KernelTestSupport.h"
#include "TempRoot.h"
#include "discovery/WsDiscovery.h"
#include "kernel/AreaModule.h"
#include "ldap/LdapClient.h"
#include "tlmwin/crypt.h"
#include "tlmwin/errors.h"
#include "tlmwin/memory.h"
#include "tlmwin/registry.h"
#include "xml/DomLoader.h"

namespace {

// Whether a loaded object's file name contains `part`.
bool IsLoaded(const char* part) {
  struct Search {
    const char* part;
    bool found;
  } search{part, false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (info->dlpi_name && std::strstr(info->dlpi_name, s->part)) s->found = true;
        return 0;
      },
      &search);
  return search.found;
}

// What each area needs and a call that needs it.
struct HeavyArea {
  const char* name;
  const char* object;
  const char* library;
  void (*call)();
};

const HeavyArea kAreas[] = {
    {"xml", "libtlmplatform_xml.so", "libxml2.so",
     [] {
       tlm::platform::xml::Node document(NODE_DOCUMENT, u"");
       tlm::platform::xml::ParseErrorInfo error;
       const unsigned char text[] = "<a/>";
       EXPECT_TRUE(tlm::platform::xml::LoadDocument(text, 4, {}, document, error));
     }},
    {"discovery", "libtlmplatform_discovery.so", "libxml2.so",
     [] { EXPECT_TRUE(tlm::platform::discovery::ParseMatches("<not-soap/>", "").empty()); }},
    {"ldap", "libtlmplatform_ldap.so", "libldap",
     [] { EXPECT_TRUE(tlm::platform::ldap::LdapClient::EncodePageRequest(10, "").has_value()); }},
    {"crypt", "libtlmplatform_crypt.so", "libcrypto.so",
     [] {
       BYTE plain[] = {1, 2, 3};
       DATA_BLOB in{sizeof plain, plain}, out{};
       ASSERT_TRUE(CryptProtectData(&in, u"", nullptr, nullptr, nullptr, 0, &out)) << GetLastError();
       LocalFree(out.pbData);
     }},
};

// Runs this program's child test for one area; its exit code.
int RunChild(const char* area) {
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=AreaModuleChild.LoadsOnItsFirstCall";
  std::string which = std::string("TLM_AREA_UNDER_TEST=") + area;
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back(which.data());
  env.push_back(nullptr);
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, env.data()) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// In a fresh process: registry work loads no heavy library; the area's first call loads its object
// and its library.
TEST(AreaModuleChild, LoadsOnItsFirstCall) {
  const char* wanted = std::getenv("TLM_AREA_UNDER_TEST");
  if (!wanted) GTEST_SKIP() << "started by AreaModule.HeavyLibrariesLoadWithTheFirstCallThatNeedsThem";
  tlm::testing::TempRoot root;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Probe", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  for (const char* heavy : {"libxml2.so", "libldap", "liblber", "libcrypto.so", "libssl.so", "libgnutls"})
    EXPECT_FALSE(IsLoaded(heavy)) << heavy;
  for (const HeavyArea& area : kAreas) {
    if (std::strcmp(area.name, wanted) != 0) continue;
    EXPECT_FALSE(IsLoaded(area.object));
    area.call();
    EXPECT_TRUE(IsLoaded(area.object));
    EXPECT_TRUE(IsLoaded(area.library));
  }
}

TEST(AreaModule, HeavyLibrariesLoadWithTheFirstCallThatNeedsThem) {
  for (const HeavyArea& area : kAreas) EXPECT_EQ(RunChild(area.name), 0) << area.name;
}

TEST(AreaModule, AMissingObjectOrEntryIsAnErrorAnswer) {
  struct Case {
    const char* file;
    const char* entry;
    DWORD error;
  };
  const Case cases[] = {
      {"libtlmplatform_none.so", "TlmPlatformNoneEntries", ERROR_MOD_NOT_FOUND},
      {"libtlmkerneltestmod.so", "TlmPlatformNoneEntries", ERROR_PROC_NOT_FOUND},  // an object without a table
  };
  for (const Case& c : cases) {
    tlm::platform::AreaModule module(c.file, c.entry);
    for (int attempt = 0; attempt < 2; ++attempt) {  // the failure is remembered and answered again
      SetLastError(0);
      EXPECT_EQ(module.Entries<int>(), nullptr) << c.file;
      EXPECT_EQ(GetLastError(), c.error) << c.file;
    }
  }
}

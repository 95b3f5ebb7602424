// Tests of the XML configuration files: the policy reduced for a model and queue, the name
// patterns, the normalised document, the data cache and the Sdr values as the registry holds
// them, and the merge of enforced settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ByteBuffer.h"
#include "CommonConfigurationDataManager.h"
#include "ConfigTestSupport.h"
#include "DataCache.h"
#include "ExceptionClasses.h"
#include "MicrosoftXmlParser.h"
#include "TempRoot.h"
#include "XMLConfigFileManager.h"
#include "XMLConfigFileParser.h"
#include "XmlDomDocument.h"
#include "XmlDomElement.h"
#include "XmlDomNode.h"
#include "tlmwin/ui.h"

namespace {

namespace fs = std::filesystem;

/// Entries as "feature=setting/behaviour".
std::vector<std::string> Texts(std::vector<ConfigDataStruct> const& entries) {
  std::vector<std::string> out;
  auto narrow = [](CXString const& s) {
    return std::string(static_cast<LPCWSTR>(s), static_cast<LPCWSTR>(s) + s.GetLength());
  };
  for (ConfigDataStruct const& e : entries)
    out.push_back(narrow(e.m_sFeatureName) + "=" + narrow(e.m_sSetting) + "/" + narrow(e.m_sBehavior));
  return out;
}

std::vector<ConfigDataStruct> ReadNormalised(ByteBuffer const& bytes) {
  std::vector<ConfigDataStruct> entries;
  MicrosoftXmlParser parser(u"xxx", false);
  parser.parse(bytes.data(), static_cast<unsigned long>(bytes.size()));
  auto document = parser.getDocument();
  auto root = document->getDocumentElement()->getAsDomNode();
  XMLConfigFileParser::ParseCachedData(*root, entries);
  return entries;
}

/// The policy reduced for the model and queue, read back from its normalised document; "FAIL"
/// when the policy breaks the form.
std::vector<std::string> Reduce(std::string const& policy, CXString const& model, CXString const& queue) {
  ByteBuffer output;
  try {
    MicrosoftXmlParser parser(u"xxx", false);
    parser.parse(reinterpret_cast<unsigned char const*>(policy.data()), static_cast<unsigned long>(policy.size()));
    auto document = parser.getDocument();
    auto root = document->getDocumentElement()->getAsDomNode();
    XMLConfigFileParser(model, queue).Parse(*root, output);
  } catch (ExceptionXMLConfigurationFileParseFailed const&) {
    return {"FAIL"};
  }
  if (output.empty()) return {};
  return Texts(ReadNormalised(output));
}

std::string Feature(std::string const& name, std::string const& rules) {
  return "<Feature Name=\"" + name + "\">" + rules + "</Feature>";
}
std::string Rule(std::string const& kind, std::string const& pattern, std::string const& setting,
                 std::string const& behavior = "") {
  std::string b = behavior.empty() ? "" : " Behavior=\"" + behavior + "\"";
  return "<" + kind + " Name=\"" + pattern + "\"><Setting Name=\"" + setting + "\"" + b + "/></" + kind + ">";
}
std::string Policy(std::string const& body) { return "<ConfigurationPolicy>" + body + "</ConfigurationPolicy>"; }

TEST(XmlConfigParser, ChoosesTheRuleThatApplies) {
  struct Case {
    std::string rules;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {Rule("Queue", "*", "A") + Rule("Model", "M1", "B"), {"F=A/Default"}},  // a queue rule beats a model rule
      {Rule("Queue", "Other*", "A") + Rule("Model", "*", "C", "EnforcedSetting"), {"F=C/EnforcedSetting"}},
      {Rule("Queue", "*", "A") + Rule("Queue", "*", "B"), {"F=B/Default"}},   // the later one wins
      {Rule("Queue", "q*", "") + Rule("Model", "*", "C"), {"F=C/Default"}},   // an empty setting is passed over
      {Rule("Queue", "*", "A") + Rule("Queue", "Q1", "S"), {"F=S/Default"}},  // a named queue before match-all
      {Rule("Model", "m1", "M") + Rule("Model", "*", "X"), {"F=M/Default"}},
      {"<Queue Name=\"nomatch\"/>" + Rule("Model", "*", "C"), {"F=C/Default"}},  // never looked into
      {"<Queue Name=\"Q1\"/>", {"FAIL"}},
      {Rule("Queue", "nomatch", "A"), {}},
      {"", {}},
      {"<Printer Name=\"*\"/>", {"FAIL"}},
      {"<Queue Name=\"*\"><Other/></Queue>", {"FAIL"}},
      {"<Queue Name=\"*\"><Setting/></Queue>", {"FAIL"}},
      {"<Queue><Setting Name=\"x\"/></Queue>", {"FAIL"}},
  };
  for (Case const& c : cases) EXPECT_EQ(Reduce(Policy(Feature("F", c.rules)), u"M1", u"Q1"), c.expected) << c.rules;
  EXPECT_EQ(Reduce(Policy("<!-- note -->" + Feature("F", Rule("Queue", "*", "A"))), u"M1", u"Q1"),
            std::vector<std::string>{"FAIL"});
  EXPECT_EQ(Reduce(Policy("<Feature>" + Rule("Queue", "*", "A") + "</Feature>"), u"M1", u"Q1"),
            std::vector<std::string>{"FAIL"});
  EXPECT_EQ(
      Reduce(Policy(Feature("B", Rule("Queue", "*", "1")) + Feature("A", Rule("Model", "*", "2", "X"))), u"M", u"Q"),
      (std::vector<std::string>{"B=1/Default", "A=2/X"}));
}

// The model and queue names live in a base constructed before the parser that is given them.
struct ProbeNames {
  CXString m_, q_;
};

class PatternProbe : private ProbeNames, public XMLConfigFileParser {
 public:
  PatternProbe() : XMLConfigFileParser(m_, q_) {}
  bool Matches(CXString const& name, CXString const& pattern) { return Match(name, pattern, true); }
};

TEST(XmlConfigParser, NamePatterns) {
  struct Case {
    char16_t const* name;
    char16_t const* pattern;
    bool matches;
  };
  const Case cases[] = {
      {u"ab x", u"AB*", true},    {u"b ab", u"AB*", false},     {u"any x here", u"*X*", true},
      {u"none", u"*X*", false},   {u"qux", u"*QU", false},      {u"AB", u"A*B", true},
      {u"AB", u"AB*AB", false},   {u"ABAB", u"*AB", true},      {u"whatever", u"*", true},
      {u"", u"*", true},          {u"Queue1", u"queue1", true}, {u"Queue1", u"Queue", false},
      {u"AxByC", u"A*B*C", true}, {u"AxCyB", u"A*B*C", false},  {u"ab", u"a**b", true},
  };
  PatternProbe probe;
  for (Case const& c : cases)
    EXPECT_EQ(probe.Matches(c.name, c.pattern), c.matches) << std::u16string(c.pattern).size();
}

TEST(XmlConfigParser, NormalisedDocumentRoundTripsAndIsStable) {
  std::string policy = Policy(Feature("Duplex", Rule("Queue", "*", "Long Edge", "EnforcedSetting")) +
                              Feature("Colour &amp; more", Rule("Model", "*", "\xc3\xa9t\xc3\xa9 &quot;q&quot;")));
  ByteBuffer first, second;
  for (ByteBuffer* out : {&first, &second}) {
    MicrosoftXmlParser parser(u"xxx", false);
    parser.parse(reinterpret_cast<unsigned char const*>(policy.data()), static_cast<unsigned long>(policy.size()));
    auto document = parser.getDocument();
    auto root = document->getDocumentElement()->getAsDomNode();
    XMLConfigFileParser(CXString(u"M"), CXString(u"Q")).Parse(*root, *out);
  }
  EXPECT_EQ(first, second);
  std::string text(first.begin(), first.end());
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  EXPECT_NE(text.substr(text.size() - 2), "\r\n");
  std::vector<ConfigDataStruct> entries = ReadNormalised(first);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].m_sFeatureName.Compare(u"Duplex"), 0);
  EXPECT_EQ(entries[0].m_sBehavior.Compare(u"EnforcedSetting"), 0);
  EXPECT_EQ(entries[1].m_sFeatureName.Compare(u"Colour & more"), 0);
  EXPECT_EQ(entries[1].m_sSetting.Compare(u"\u00e9t\u00e9 \"q\""), 0);
}

// ---- The managers, with the repository and the registry of a fresh root ----------------------

const std::u16string kMachineKey = std::u16string(configtest::kBase) + u"Configuration";
const std::u16string kUserKey = std::u16string(configtest::kBase) + u"PrivateConfiguration";
const std::u16string kSdrKey = std::u16string(configtest::kBase) + u"SdrConfiguration";
const std::u16string kCacheKey = std::u16string(configtest::kBase) + u"XMLConfiguration";
constexpr char16_t kPolicyFile[] = u"C:\\Repo\\CommonConfiguration.xml";

class ConfigManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(configtest::WriteString(HKEY_LOCAL_MACHINE, kMachineKey, u"RepositoryUNCPath", u"C:\\Repo"));
  }
  static void Publish(std::string const& policy) {
    configtest::WriteFile(kPolicyFile, policy);
    static int tick = 0;  // each version a later write time
    auto path = tlm::platform::MapPath(kPolicyFile);
    fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(++tick * 10));
  }
  tlm::testing::TempRoot root_;
};

TEST_F(ConfigManagerTest, CommonDataForAModelAndQueue) {
  Publish(Policy(Feature("Duplex", Rule("Queue", "Q1", "On", "EnforcedSetting")) +
                 Feature("Staple", Rule("Model", "*", "Off"))));
  std::vector<ConfigDataStruct> entries;
  CommonConfigurationDataManager common;
  EXPECT_TRUE(common.GetCommonConfigurationSettings(entries, u"M1", u"Q1", true));
  EXPECT_EQ(Texts(entries), (std::vector<std::string>{"Duplex=On/EnforcedSetting", "Staple=Off/Default"}));
  EXPECT_TRUE(configtest::ReadValue(HKEY_CURRENT_USER, kCacheKey, u"Data"));
  EXPECT_EQ(configtest::ReadValue(HKEY_CURRENT_USER, kCacheKey, u"Queue").has_value(), true);

  // A policy that yields nothing for this queue: true, the list untouched, the cached data gone.
  entries.clear();
  Publish(Policy(Feature("Duplex", Rule("Queue", "Q9", "On"))));
  EXPECT_TRUE(common.GetCommonConfigurationSettings(entries, u"M1", u"Q1", true));
  EXPECT_TRUE(entries.empty());
  EXPECT_FALSE(configtest::ReadValue(HKEY_CURRENT_USER, kCacheKey, u"Data"));
}

TEST_F(ConfigManagerTest, ABrokenPolicyClearsTheCacheAndShowsWhyWhenAsked) {
  Publish(Policy(Feature("Duplex", Rule("Queue", "*", "On"))));
  ByteBuffer out;
  ASSERT_TRUE(XMLConfigFileManager().GetCommonConfigurationData(out, u"M1", u"Q1", true));
  ASSERT_TRUE(configtest::ReadValue(HKEY_CURRENT_USER, kCacheKey, u"Data"));
  tlm::platform::ScopedRecordingMessageBoxHost boxes;
  struct Case {
    std::string policy;
    bool show;
    std::u16string text;
  };
  const Case cases[] = {
      {Policy("<!-- c -->"), false, u""},
      {Policy("<Other/>"), true, u""},  // the parse exception's message, which is empty
      {"<ConfigurationPolicy>", true, u"Unknown error parsing Configuration File"},
      {"", true, u"Unknown error parsing Configuration File"},
  };
  for (Case const& c : cases) {
    DWORD show = c.show ? 1 : 0;
    BYTE flag = static_cast<BYTE>(show);
    ASSERT_TRUE(configtest::WriteValue(HKEY_LOCAL_MACHINE, kMachineKey, u"ShowParseErrors", REG_BINARY, &flag, 1));
    boxes->Clear();
    Publish(c.policy);
    out.clear();
    EXPECT_FALSE(XMLConfigFileManager().GetCommonConfigurationData(out, u"M1", u"Q1", true)) << c.policy;
    EXPECT_FALSE(configtest::ReadValue(HKEY_CURRENT_USER, kCacheKey, u"Data"));
    auto calls = boxes->Calls();
    ASSERT_EQ(calls.size(), c.show ? 1u : 0u) << c.policy;
    if (c.show) {
      EXPECT_EQ(calls[0].caption, u"Configuration File Parse Error");
      EXPECT_EQ(calls[0].text, c.text);
      EXPECT_EQ(calls[0].owner, nullptr);
    }
  }
}

// The cached result lies in the user's hive; a result the user rewrote is not what applies.
TEST_F(ConfigManagerTest, AForgedCachedResultIsNotApplied) {
  Publish(Policy(Feature("Colour", Rule("Queue", "*", "Mono", "EnforcedSetting"))));
  ByteBuffer genuine;
  ASSERT_TRUE(XMLConfigFileManager().GetCommonConfigurationData(genuine, u"M1", u"Q1", true));
  // What a user could store: the same cache entry with a setting of their own, properly sealed.
  std::string forged(genuine.begin(), genuine.end());
  forged.replace(forged.find("Mono"), 4, "Full");
  {
    DataCache cache(HKEY_CURRENT_USER, u"XMLConfiguration", 0xFFFFFFFFu, true);
    ASSERT_TRUE(cache.SetCachedValue(
        u"Data", ByteBuffer(reinterpret_cast<unsigned char const*>(forged.data()), static_cast<DWORD>(forged.size())),
        false));
  }
  std::vector<ConfigDataStruct> entries;
  EXPECT_TRUE(CommonConfigurationDataManager().GetCommonConfigurationSettings(entries, u"M1", u"Q1", false));
  EXPECT_EQ(Texts(entries), std::vector<std::string>{"Colour=Mono/EnforcedSetting"});
}

TEST_F(ConfigManagerTest, SdrConfigurationIsStoredOnceAndReportedCurrent) {
  Publish(Policy(Feature("Duplex", Rule("Queue", "Talmo*", "On", "EnforcedSetting"))));
  ByteBuffer out;
  XMLConfigFileManager manager;
  EXPECT_EQ(manager.GetSdrConfigData(out), DefaultsConfigurationManager::CommonDefaultsFromFile);
  ASSERT_FALSE(out.empty());
  auto stored = configtest::ReadValue(HKEY_CURRENT_USER, kSdrKey, u"SdrConfigFile");
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored, std::vector<unsigned char>(out.begin(), out.end()));
  out.clear();
  EXPECT_EQ(XMLConfigFileManager().GetSdrConfigData(out), DefaultsConfigurationManager::CommonDefaultsStored);
  EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.end()), *stored);

  // Touched but unchanged: still current; the time stamps follow the file.
  auto low = configtest::ReadValue(HKEY_CURRENT_USER, kSdrKey, u"SdrConfigTimeStampLow");
  auto high = configtest::ReadValue(HKEY_CURRENT_USER, kSdrKey, u"SdrConfigTimeStampHigh");
  std::string same = configtest::ReadFile(kPolicyFile);
  Publish(same);
  ASSERT_TRUE(configtest::WriteValue(HKEY_CURRENT_USER, kUserKey, u"LastFileUpdateCheckTime", REG_BINARY, nullptr, 0));
  out.clear();
  EXPECT_EQ(XMLConfigFileManager().GetSdrConfigData(out), DefaultsConfigurationManager::CommonDefaultsStored);
  EXPECT_EQ(configtest::ReadValue(HKEY_CURRENT_USER, kSdrKey, u"SdrConfigFile"), stored);
  EXPECT_TRUE(configtest::ReadValue(HKEY_CURRENT_USER, kSdrKey, u"SdrConfigTimeStampLow") != low ||
              configtest::ReadValue(HKEY_CURRENT_USER, kSdrKey, u"SdrConfigTimeStampHigh") != high);

  // No policy any more: the three values go.
  fs::remove(tlm::platform::MapPath(kPolicyFile));
  EXPECT_EQ(XMLConfigFileManager().GetSdrConfigData(out), DefaultsConfigurationManager::NoCommonDefaults);
  EXPECT_FALSE(configtest::ReadValue(HKEY_CURRENT_USER, kSdrKey, u"SdrConfigFile"));
  EXPECT_FALSE(configtest::ReadValue(HKEY_CURRENT_USER, kSdrKey, u"SdrConfigTimeStampLow"));
}

ConfigDataStruct Entry(char16_t const* feature, char16_t const* setting, char16_t const* behavior) {
  return ConfigDataStruct{feature, setting, behavior};
}

TEST_F(ConfigManagerTest, SdrSettingsTakeOnlyEnforcedEntriesOfKnownFeatures) {
  CommonConfigurationDataManager common;
  std::vector<ConfigDataStruct> none;
  EXPECT_FALSE(common.GetSdrConfigurationSettings(none));  // no defaults, no policy
  EXPECT_TRUE(none.empty());

  common.PersistSdrDefaultsData({Entry(u"A", u"a", u"Default"), Entry(u"B", u"b", u"Default"),
                                 Entry(u"C", u"c", u"Default"), Entry(u"b", u"lower", u"Default")});
  Publish(Policy(Feature("B", Rule("Queue", "*", "admin-b", "EnforcedSetting")) +
                 Feature("D", Rule("Queue", "*", "admin-d", "EnforcedSetting")) +
                 Feature("C", Rule("Queue", "*", "admin-c", "Default")) +
                 Feature("A", Rule("Queue", "*", "admin-a", "enforcedsetting"))));
  std::vector<ConfigDataStruct> entries;
  EXPECT_TRUE(common.GetSdrConfigurationSettings(entries));
  EXPECT_EQ(Texts(entries),
            (std::vector<std::string>{"A=a/Default", "B=admin-b/EnforcedSetting", "C=c/Default", "b=lower/Default"}));

  // Without stored defaults the administrator's entries are the answer, appended as they are.
  ASSERT_TRUE(configtest::WriteValue(HKEY_CURRENT_USER, kSdrKey, u"SdrDefaultFile", REG_BINARY, nullptr, 0));
  entries.clear();
  EXPECT_TRUE(common.GetSdrConfigurationSettings(entries));
  EXPECT_EQ(entries.size(), 4u);
}

TEST_F(ConfigManagerTest, ABrokenStoredDocumentIsReportedAndKeepsWhatWasRead) {
  std::string broken =
      "<?xml version=\"1.0\"?><ConfigurationPolicy><Feature Name=\"A\"><Setting Name=\"1\"/></Feature>"
      "<Feature Name=\"B\"/></ConfigurationPolicy>";
  ASSERT_TRUE(configtest::WriteValue(HKEY_CURRENT_USER, kSdrKey, u"SdrDefaultFile", REG_BINARY, broken.data(),
                                     static_cast<DWORD>(broken.size())));
  std::vector<ConfigDataStruct> entries;
  EXPECT_TRUE(CommonConfigurationDataManager().GetSdrDefaultsData(entries));
  EXPECT_EQ(Texts(entries), std::vector<std::string>{"A=1/Default"});
}

}  // namespace

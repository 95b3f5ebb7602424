// The text libraries load by their Windows names, from the program's folder and from the English
// language folder, and answer every text of their table exactly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"
#include "tlmwin/resources.h"
#include "tlmwin/unicode.h"

namespace {

// The rows of a text table, read with its escapes (\n \r \t \\ \uXXXX).
std::map<UINT, std::u16string> ReadTable(const std::string& path) {
  // Keyed by id: a later row with the same id replaces the earlier one.
  std::map<UINT, std::u16string> rows;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::size_t tab = line.find('\t');
    EXPECT_NE(tab, std::string::npos) << line;
    // EXPECT_NE records the failure but does not stop, so the line must be skipped here: npos + 1
    // wraps to 0 and the whole line would pass as text.
    if (tab == std::string::npos) continue;
    std::u16string raw = tlm::platform::Utf8ToUtf16(line.substr(tab + 1));
    std::u16string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      // A backslash that ends the line has nothing to escape and is kept as it is.
      if (raw[i] != u'\\' || i + 1 >= raw.size()) {
        text += raw[i];
        continue;
      }
      char16_t code = raw[++i];
      if (code == u'n') text += u'\n';
      else if (code == u'r') text += u'\r';
      else if (code == u't') text += u'\t';
      else if (code == u'\\') text += u'\\';
      else if (code == u'u' && i + 4 < raw.size()) {
        text += static_cast<char16_t>(std::stoi(tlm::platform::Utf16ToUtf8(raw.substr(i + 1, 4)), nullptr, 16));
        i += 4;
      }
    }
    rows[static_cast<UINT>(std::stoul(line.substr(0, tab)))] = text;
  }
  return rows;
}

// With a buffer size of 0 LoadStringW stores a pointer to the resource text itself and returns its
// length. That text need not end in a null, so the length bounds the copy. A missing id gives an
// empty string.
std::u16string Load(HMODULE module, UINT id) {
  const WCHAR* text = nullptr;
  int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 ? std::u16string(text, static_cast<std::size_t>(length)) : std::u16string();
}

void ExpectEveryText(HMODULE module, const std::map<UINT, std::u16string>& rows, const std::string& what) {
  for (const auto& [id, text] : rows) EXPECT_EQ(Load(module, id), text) << what << " text " << id;
  // These ids must stay out of the table; a row with text for one of them would contradict this
  // check.
  for (UINT absent : {1u, 313u, 65535u}) EXPECT_EQ(Load(module, absent), u"") << what << " text " << absent;
}

}  // namespace

TEST(TextLibraries, LoadByNameAndAnswerEveryTextOfTheirTable) {
  tlm::testing::TempRoot root;
  const auto rows = ReadTable(TLM_TEXT_TABLE);
  // An unreadable table gives no rows, and the loop over them would then pass without comparing
  // anything.
  ASSERT_GT(rows.size(), 200u);
  for (const char16_t* name : {u"tlmtxtKq.dll", u"tlmftxtKq.dll", u"tlmdtxtKq.dll"}) {
    HMODULE module = LoadLibraryW(name);
    ASSERT_NE(module, nullptr) << GetLastError();
    ExpectEveryText(module, rows, tlm::platform::Utf16ToUtf8(name));
    FreeLibrary(module);
  }
}

TEST(TextLibraries, TheEnglishLibrariesLieInTheLanguageFolderBesideTheBaseLibrary) {
  tlm::testing::TempRoot root;
  const auto rows = ReadTable(TLM_TEXT_TABLE);
  const std::u16string folder =
      tlm::platform::UnmapPath(std::filesystem::path(TLM_BINARY_DIR) / "bin") + u"\\Talmo\\Language Data\\V5.0\\en-us\\";
  for (const char16_t* name : {u"tlmtxtKq.dll", u"tlmftxtKq.dll", u"tlmdtxtKq.dll"}) {
    std::u16string path = folder + name;
    // Checked before loading, so that a misplaced library fails with its path rather than with a
    // bare load error.
    ASSERT_TRUE(std::filesystem::is_regular_file(tlm::platform::MapPath(path))) << tlm::platform::Utf16ToUtf8(path);
    HMODULE module = LoadLibraryW(path.c_str());
    ASSERT_NE(module, nullptr) << GetLastError();
    ExpectEveryText(module, rows, tlm::platform::Utf16ToUtf8(path));
    FreeLibrary(module);
  }
}

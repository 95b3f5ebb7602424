// Tests of the GTK front end's helpers that need no display: dropped URIs and help pages
// checked before anything opens, menu labels and accelerators, the edit filter that refuses
// what a restricted field refuses as it is typed or pasted, and the kept column widths.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "ColumnWidthsFile.h"
#include "GtkText.h"
#include "LocalFiles.h"
#include "XEdit.h"

namespace {

using faxbook::gtk::FilterInsertion;
using faxbook::gtk::HelpPageUri;
using faxbook::gtk::LocalFileOfUri;
using faxbook::gtk::MenuAccelerator;
using faxbook::gtk::MenuLabel;

class LocalFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tlm-gtk-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::ofstream(dir_ / "book one.tpb") << "x";
    std::filesystem::create_directory(dir_ / "help");
    std::ofstream(dir_ / "help" / "index.html") << "x";
    std::ofstream(dir_ / "help" / "14130.html") << "x";
    std::ofstream(dir_ / "outside.html") << "x";
    std::filesystem::create_symlink(dir_ / "outside.html", dir_ / "help" / "link.html");
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Uri(std::string const& name) const { return "file://" + (dir_ / name).string(); }

  std::filesystem::path dir_;
};

TEST_F(LocalFilesTest, ADroppedUriOpensOnlyWhenItIsALocalRegularFile) {
  std::string book = (dir_ / "book one.tpb").string();
  struct {
    std::string uri;
    bool opens;
  } const cases[] = {
      {"file://" + dir_.string() + "/book%20one.tpb", true},
      {"file://localhost" + dir_.string() + "/book%20one.tpb", true},
      {"file://otherhost" + dir_.string() + "/book%20one.tpb", false},  // another machine
      {"http://example.invalid/book.tpb", false},
      {"sftp://host/book.tpb", false},
      {Uri("fifo"), false},  // opening a FIFO would block
      {Uri("help"), false},  // a folder
      {"file:///dev/null", false},
      {Uri("missing.tpb"), false},
      {"file://" + dir_.string() + "/book%00one.tpb", false},  // a NUL hidden in the path
      {"relative/book.tpb", false},
      {"", false},
      {"file://" + std::string(70000, 'a'), false},
  };
  for (auto const& c : cases) {
    auto local = LocalFileOfUri(c.uri);
    EXPECT_EQ(local.has_value(), c.opens) << c.uri.substr(0, 80);
    if (local && c.opens) {
      EXPECT_EQ(*local, book);
    }
  }
}

TEST_F(LocalFilesTest, HelpOpensOnlyPagesInTheFolderOfTheIndex) {
  std::string index = (dir_ / "help" / "index.html").string();
  EXPECT_EQ(HelpPageUri(index, index), "file://" + index);
  EXPECT_EQ(HelpPageUri((dir_ / "help" / "14130.html").string(), index), Uri("help/14130.html"));
  EXPECT_FALSE(HelpPageUri((dir_ / "outside.html").string(), index));
  EXPECT_FALSE(HelpPageUri((dir_ / "help" / ".." / "outside.html").string(), index));
  EXPECT_FALSE(HelpPageUri((dir_ / "help" / "link.html").string(), index));  // a link leading out
  EXPECT_FALSE(HelpPageUri((dir_ / "help" / "14140.html").string(), index));  // missing
  EXPECT_FALSE(HelpPageUri((dir_ / "help" / "14130.html").string(), ""));     // no -h page
  EXPECT_FALSE(HelpPageUri("relative.html", index));
}

// The widths come back as written; whatever else stands at the file's name or is in it gives no
// widths, at once (a FIFO is not waited on), and a write never leaves half a file.
TEST_F(LocalFilesTest, ColumnWidthsComeBackAndNothingElseDoes) {
  faxbook::gtk::ColumnWidthsFile file(dir_ / "config");
  EXPECT_TRUE(file.Read().empty());
  ASSERT_TRUE(file.Write({150, 140, 130}));
  EXPECT_EQ(file.Read(), (std::vector<int>{150, 140, 130}));
  struct stat st {};
  ASSERT_EQ(stat(file.Path().parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);  // the folder is its user's
  ASSERT_TRUE(file.Write({90, 80}));
  EXPECT_EQ(file.Read(), (std::vector<int>{90, 80}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.Path().parent_path()),
                          std::filesystem::directory_iterator()),
            1);  // no temporary left behind
  EXPECT_FALSE(file.Write({}));

  struct Case {
    char const* what;
    std::string text;
  } const cases[] = {
      {"not a key file", "\x01\x02garbage"},
      {"no widths", "[MainWindow]\n"},
      {"a width of 0", "[MainWindow]\nColumnWidths=100;0;\n"},
      {"a negative width", "[MainWindow]\nColumnWidths=100;-5;\n"},
      {"a width beyond any screen", "[MainWindow]\nColumnWidths=100;999999;\n"},
      {"not numbers", "[MainWindow]\nColumnWidths=wide;narrow;\n"},
      {"larger than any real file", "[MainWindow]\nColumnWidths=100;\n#" + std::string(100000, 'x') + "\n"},
  };
  for (auto const& c : cases) {
    std::ofstream(file.Path(), std::ios::binary | std::ios::trunc) << c.text;
    EXPECT_TRUE(file.Read().empty()) << c.what;
  }
  std::string many = "[MainWindow]\nColumnWidths=";
  for (int i = 0; i < 17; ++i) many += "10;";
  std::ofstream(file.Path(), std::ios::binary | std::ios::trunc) << many << "\n";
  EXPECT_TRUE(file.Read().empty()) << "17 columns";

  std::filesystem::remove(file.Path());
  ASSERT_EQ(mkfifo(file.Path().c_str(), 0600), 0);
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(file.Read().empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  std::filesystem::remove(file.Path());
  std::filesystem::create_directory(file.Path());
  EXPECT_TRUE(file.Read().empty());
  EXPECT_FALSE(file.Write({100}));  // a folder is not replaced
  EXPECT_TRUE(std::filesystem::is_directory(file.Path()));
}

TEST(GtkTextTest, MenuTextsBecomeMnemonicLabelsAndAccelerators) {
  struct {
    char16_t const* text;
    char const* label;
    char const* accelerator;
  } const cases[] = {
      {u"&New Phonebook...\tCtrl+N", "_New Phonebook...", "<Control>n"},
      {u"&Help Topics\tF1", "_Help Topics", "F1"},
      {u"E&xit", "E_xit", ""},
      {u"Fax && Phone_book", "Fax & Phone__book", ""},
      {u"Tab\t", "Tab", ""},
      {u"&Save\tCtrl+Shift+S", "_Save", "<Control><Shift>s"},
      {u"", "", ""},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(MenuLabel(CXString(c.text)), c.label);
    EXPECT_EQ(MenuAccelerator(CXString(c.text)), c.accelerator);
  }
}

TEST(GtkTextTest, AnInsertionKeepsOnlyWhatTheFieldAllows) {
  XEdit fax;
  CXString pattern(u"0-9\\-+() ");
  fax.Attach(&pattern);
  XEdit name;
  name.Attach(nullptr);
  name.SetCharacters(u"|", false);
  struct {
    XEdit const* edit;
    char const* inserted;
    char const* kept;
    bool refused;
  } const cases[] = {
      {&fax, "0711 123", "0711 123", false},
      {&fax, "12ab34", "1234", true},          // a paste of letters into the fax number
      {&fax, "abc", "", true},
      {&fax, "12\n34", "1234", false},          // a line break of a pasted text is no input
      {&name, "Anna|Berg", "AnnaBerg", true},   // the record separator
      {&name, "\xD7\xA9\xD7\xA8\xD7\x94", "\xD7\xA9\xD7\xA8\xD7\x94", false},  // Hebrew is kept
      {&name, "\xF0\x9F\x93\xA0", "\xF0\x9F\x93\xA0", false},                   // beyond the BMP
      {&fax, "\xF0\x9F\x93\xA0", "", true},
  };
  for (auto const& c : cases) {
    auto out = FilterInsertion(*c.edit, c.inserted);
    EXPECT_EQ(out.kept, c.kept) << c.inserted;
    EXPECT_EQ(out.refused, c.refused) << c.inserted;
  }
}

}  // namespace

// Tests of CSV import and export over real books: a table of file fixtures (delimiters, quotes,
// empty values, empty lines, byte-order marks, encodings), files of other code pages made with
// iconv, a full book written, read by Python's csv module and imported again, and the files an
// export must not write through.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "CImportExportDlg.h"
#include "FaxbookTestSupport.h"

using tlm::testing::EditorFixture;
using tlm::testing::Utf8;
using tlm::testing::WindowsName;
using Dlg = CImportExportDlg;

namespace {

std::string ReadFile(std::filesystem::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(std::filesystem::path const& path, std::string const& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The standard output of a command.
std::string Output(std::string const& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

// Checks exactly the fields named by letters (N name, 1 and 2 the name parts, F fax, O
// organisation, P phone, E e-mail, M mailbox), in the list's order.
void CheckFields(Dlg& dlg, std::string const& letters) {
  static const char kLetter[] = "N12FOPEM";
  for (int i = 0; i < static_cast<int>(dlg.GetFields().size()); ++i)
    dlg.SetChecked(i, letters.find(kLetter[dlg.GetFields()[static_cast<std::size_t>(i)].field]) != std::string::npos);
}

class CsvTest : public EditorFixture {
 protected:
  // Every record of the open book as "name|fax|organisation|phone|e-mail|mailbox" ("[name]" for a
  // group), sorted.
  std::vector<std::string> Dump() {
    std::vector<PhonebookEntry> all;
    book_->GetDB().SetPhonebookFilter(CXString());
    EXPECT_TRUE(book_->GetDB().LoadPhonebookEntries(all, true));
    std::vector<std::string> out;
    for (auto const& e : all)
      out.push_back(e.type == 2 ? "[" + Utf8(e.name) + "]"
                                : Utf8(e.name) + "|" + Utf8(e.faxNumber) + "|" + Utf8(e.organization) + "|" +
                                      Utf8(e.phoneNumber) + "|" + Utf8(e.emailAddress) + "|" +
                                      Utf8(book_->DisplayMailbox(e.mailbox)));
    std::sort(out.begin(), out.end());
    return out;
  }
  // Imports the bytes into a new book.
  Dlg::Counters Import(std::string const& bytes, std::string const& fields = "NFOPEM", CXString record = u"\r\n",
                       CXString field = u",", bool utf8 = true, bool unicode = true) {
    std::string number = std::to_string(++imports_);
    NewBook((unicode ? "import" + number + ".tpb" : "import" + number + ".pb"), unicode);
    WriteFile(books_.File("in.csv"), bytes);
    Dlg dlg(Dlg::ModeImport, *book_, unicode);
    CheckFields(dlg, fields);
    dlg.SetDelimiters(record, field);
    dlg.SetUtf8(utf8);
    EXPECT_TRUE(dlg.ImportFile(books_.Book("in.csv")));
    summary_ = Utf8(dlg.SummaryMessage());
    return dlg.GetCounters();
  }
  // Exports the main list.
  bool Export(std::string const& name, CXString record = u"\r\n", CXString field = u",", bool utf8 = true) {
    Dlg dlg(Dlg::ModeExport, *book_, book_->GetDB().IsPhonebookUnicode());
    dlg.SetDelimiters(record, field);
    dlg.SetUtf8(utf8);
    return dlg.ExportFile(books_.Book(name));
  }
  std::string summary_;
  int imports_ = 0;
};

}  // namespace

TEST_F(CsvTest, ImportsTheFixtures) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string fields;
    CXString record, field;
    bool utf8;
    std::vector<std::string> book;
    int processed, imported, refused, duplicates;
  } cases[] = {
      {"plain", "Anna,1,Org,2,a@x,3\r\nBert,2,,,,\r\n", "NFOPEM", u"\r\n", u",", true,
       {"Anna|1|Org|2|a@x|3", "Bert|2||||"}, 2, 2, 0, 0},
      {"a quoted field delimiter", "\"Smith, J\",5,,,,\r\n", "NFOPEM", u"\r\n", u",", true, {"Smith, J|5||||"}, 1, 1, 0, 0},
      {"doubled quotes", "\"say \"\"hi\"\"\",1,\"\",,,\r\n", "NFOPEM", u"\r\n", u",", true, {"say \"hi\"|1||||"}, 1, 1, 0, 0},
      {"leading quotes dropped", "\"\"Anna\",1,,,,\r\n", "NFOPEM", u"\r\n", u",", true, {"Anna|1||||"}, 1, 1, 0, 0},
      {"an inner quote ends the value", "\"ab\"cd,1,,,,\r\n", "NFOPEM", u"\r\n", u",", true, {"ab|1||||"}, 1, 1, 0, 0},
      {"a quoted line break", "\"two\r\nlines\",1,,,,\r\nB,2,,,,\r\n", "NFOPEM", u"\r\n", u",", true,
       {"B|2||||", "two\r\nlines|1||||"}, 2, 2, 0, 0},
      {"equal delimiters", "a;1;c;d;2;f;", "NFO", u";", u";", true, {"a|1|c|||", "d|2|f|||"}, 2, 2, 0, 0},
      {"custom delimiters", "Anna|1|||||##Bert|2|||||##", "NFOPEM", u"##", u"|", true, {"Anna|1||||", "Bert|2||||"}, 2, 2, 0, 0},
      // Delimiters of several bytes each in UTF-8: the records after them start where they should.
      {"custom delimiters beyond ASCII", "Anna\xC2\xA6" "1\xC2\xA6\xC2\xA6\xC2\xA6\xC2\xA6\xC2\xB6\xE2\x82\xAC"
       "Bert\xC2\xA6" "2\xC2\xA6\xC2\xA6\xC2\xA6\xC2\xA6\xC2\xB6\xE2\x82\xAC", "NFOPEM", u"\u00B6\u20AC", u"\u00A6", true,
       {"Anna|1||||", "Bert|2||||"}, 2, 2, 0, 0},
      {"tab and form feed", "Anna\t1\t\t\t\t\fBert\t2\t\t\t\t\f", "NFOPEM", u"\f", u"\t", true,
       {"Anna|1||||", "Bert|2||||"}, 2, 2, 0, 0},
      {"an empty fax value makes a group", "Team,,,,,\r\n", "NFOPEM", u"\r\n", u",", true, {"[Team]"}, 1, 1, 0, 0},
      {"no last record delimiter", "Anna,1,,,,\r\nBert,2,,,,", "NFOPEM", u"\r\n", u",", true,
       {"Anna|1||||", "Bert|2||||"}, 2, 2, 0, 0},
      {"a last record without all fields", "Anna,1", "NFOPEM", u"\r\n", u",", true, {"Anna|1||||"}, 1, 1, 0, 0},
      {"an empty line ends the import", "Anna,1,,,,\r\n\r\nBert,2,,,,\r\n", "NFOPEM", u"\r\n", u",", true,
       {"Anna|1||||"}, 2, 1, 1, 0},
      {"a record without a field delimiter ends it", "text\r\nBert,2\r\n", "NFOPEM", u"\r\n", u",", true, {}, 1, 0, 1, 0},
      {"a byte-order mark is skipped", "\xEF\xBB\xBF" "Anna,1,,,,\r\n", "NFOPEM", u"\r\n", u",", true,
       {"Anna|1||||"}, 1, 1, 0, 0},
      {"only the leading byte-order mark is skipped", "\xEF\xBB\xBF" "Anna,1,\xEF\xBB\xBF" "Org,,,\r\n", "NFOPEM",
       u"\r\n", u",", true, {"Anna|1|\xEF\xBB\xBF" "Org|||"}, 1, 1, 0, 0},
      // Records that end in LF alone, the form most programs here write, and files that mix both.
      {"LF between records", "Anna,1,,,,\nBert,2,,,,\n", "NFOPEM", u"\r\n", u",", true,
       {"Anna|1||||", "Bert|2||||"}, 2, 2, 0, 0},
      {"LF and CR LF mixed, a BOM first", "\xEF\xBB\xBF" "Anna,1,,,,\nBert,2,,,,\r\n\"Carl\",3,,,,\n", "NFOPEM",
       u"\r\n", u",", true, {"Anna|1||||", "Bert|2||||", "Carl|3||||"}, 3, 3, 0, 0},
      {"an empty LF line ends the import", "Anna,1,,,,\n\nBert,2,,,,\n", "NFOPEM", u"\r\n", u",", true,
       {"Anna|1||||"}, 2, 1, 1, 0},
      {"a quoted LF stays in its value", "\"two\nlines\",1,,,,\nB,2,,,,\n", "NFOPEM", u"\r\n", u",", true,
       {"B|2||||", "two\nlines|1||||"}, 2, 2, 0, 0},
      {"UTF-8 read as ANSI", "Jos\xC3\xA9,1,,,,\r\n", "NFOPEM", u"\r\n", u",", false, {"Jos\xC3\x83\xC2\xA9|1||||"}, 1, 1, 0, 0},
      {"ill-formed UTF-8 is refused", "Bad\xFF,1,,,,\r\nAnna,1,,,,\r\n", "NFOPEM", u"\r\n", u",", true,
       {"Anna|1||||"}, 2, 1, 1, 0},
      {"fax and mailbox characters", "X,12a,,,,\r\nY,1,,,,x\r\nZ,1,,,,\r\n", "NFOPEM", u"\r\n", u",", true,
       {"Z|1||||"}, 3, 1, 2, 0},
      {"name parts", "John,Smith,1,,,,\r\n", "12FOPEM", u"\r\n", u",", true, {"John Smith|1||||"}, 1, 1, 0, 0},
      {"duplicates", "Anna,1,,,,\r\nAnna,1,,,,\r\n", "NFOPEM", u"\r\n", u",", true, {"Anna|1||||"}, 2, 1, 0, 1},
      // A quote that never closes takes the rest of the file as one value: one refused record.
      {"an unclosed quote", "\"Anna,1,,,,\r\nBert,2,,,,\r\n", "NFOPEM", u"\r\n", u",", true, {}, 1, 0, 1, 0},
      {"only delimiters", "\r\n\r\n\r\n", "NFOPEM", u"\r\n", u",", true, {}, 1, 0, 1, 0},
      {"a truncated UTF-8 character", "Anna,1,,,,\r\nJos\xC3", "NFOPEM", u"\r\n", u",", true, {"Anna|1||||"}, 2, 1, 1, 0},
  };
  for (auto const& c : cases) {
    Dlg::Counters n = Import(c.bytes, c.fields, c.record, c.field, c.utf8);
    EXPECT_EQ(Dump(), c.book) << c.what;
    EXPECT_EQ(n.processed, c.processed) << c.what;
    EXPECT_EQ(n.imported, c.imported) << c.what;
    EXPECT_EQ(n.refused, c.refused) << c.what;
    EXPECT_EQ(n.duplicates, c.duplicates) << c.what;
  }
}

// A system whose ANSI code page is UTF-8 reads the mark as the UTF-8 choice does.
TEST_F(CsvTest, AnAnsiCodePageOfUtf8SkipsTheByteOrderMark) {
  tlm::platform::HostProfile::Set("locale", "ansi_code_page", "65001");
  Import("\xEF\xBB\xBF" "Jos\xC3\xA9,1,,,,\n", "NFOPEM", u"\r\n", u",", false);
  EXPECT_EQ(Dump(), (std::vector<std::string>{"Jos\xC3\xA9|1||||"}));
}

TEST_F(CsvTest, SummarySaysWhatWasNotImportedAndWhereItStopped) {
  Import("Anna,1,,,,\r\nAnna,1,,,,\r\nX,1a,,,,\r\n\r\nBert,2,,,,\r\n");
  EXPECT_NE(summary_.find("3 of 4 records were not imported."), std::string::npos) << summary_;
  EXPECT_NE(summary_.find("2 records were refused (of the 3 not imported), some of them because they were already"),
            std::string::npos) << summary_;
  EXPECT_NE(summary_.find("1 records were already in the phonebook"), std::string::npos) << summary_;
  EXPECT_NE(summary_.find("stopped at record 4 (byte 34 of the file)"), std::string::npos) << summary_;
  auto const& calls = port_.Calls();
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](std::string const& c) { return c.rfind("dialog Import", 0) == 0; }));
  EXPECT_EQ(port_.WaitDepth(), 0);
  // Everything imported: no summary.
  port_.ClearCalls();
  Import("Anna,1,,,,\r\n");
  EXPECT_TRUE(port_.Messages().empty());
}

TEST_F(CsvTest, LongRecordsImportWhole) {
  std::string organisation(5000, 'o');
  Dlg::Counters n = Import("Anna,1," + organisation + ",,,\r\nBert,2,,,,\r\n");
  EXPECT_EQ(n.imported, 2);
  EXPECT_EQ(Dump(), (std::vector<std::string>{"Anna|1|" + std::string(59, 'o') + "|||", "Bert|2||||"}));
}

TEST_F(CsvTest, AnsiFilesOfThreeCodePages) {
  struct Case {
    const char* page;
    const char* iconvName;
    std::string name;  // UTF-8
  } cases[] = {
      {"1252", "CP1252", "Jos\xC3\xA9 M\xC3\xBCller"},
      {"1255", "CP1255", "\xD7\x93\xD7\x95\xD7\x93"},
      {"932", "CP932", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
  };
  for (auto const& c : cases) {
    tlm::platform::HostProfile::Set("locale", "ansi_code_page", c.page);
    WriteFile(books_.File("utf8.csv"), c.name + ",1,,,,\r\nBert,2,,,,\r\n\r\nCarl,3,,,,\r\n");
    std::string bytes = Output("iconv -f UTF-8 -t " + std::string(c.iconvName) + " " + books_.File("utf8.csv").string());
    ASSERT_FALSE(bytes.empty()) << c.page;
    Import(bytes, "NFOPEM", u"\r\n", u",", false, false);
    // Every record after one of multi-byte characters starts where it should; the empty line
    // is reported at its byte offset in the file.
    EXPECT_EQ(Dump(), (std::vector<std::string>{"Bert|2||||", c.name + "|1||||"})) << c.page;
    std::size_t stop = bytes.find("\r\n\r\n") + 2;
    EXPECT_NE(summary_.find("(byte " + std::to_string(stop) + " of the file)"), std::string::npos)
        << c.page << " " << summary_;
    // And back: an export in the code page gives iconv's bytes.
    std::string out = std::string("out") + c.page + ".csv";
    book_->Reload(true);
    ASSERT_TRUE(Export(out, u"\r\n", u",", false));
    std::string exported = ReadFile(books_.File(out));
    EXPECT_NE(exported.find(bytes.substr(0, bytes.find("\r\n") + 2)), std::string::npos) << c.page << " " << exported;
  }
  tlm::platform::HostProfile::Set("locale", "ansi_code_page", "1252");
}

TEST_F(CsvTest, AFullBookRoundTripsThroughPythonsCsvModule) {
  NewBook("full.tpb", true);
  for (int i = 0; i < 1000; ++i) {
    std::string n = std::to_string(i);
    std::u16string name = tlm::platform::Utf8ToUtf16("P" + n + (i % 3 == 0 ? ", \"Jr\"" : i % 3 == 1 ? " \xC3\xBC" : " [x]"));
    std::u16string org = tlm::platform::Utf8ToUtf16(i % 5 == 0 ? "A\r\nB" : "Org;" + n);
    ASSERT_EQ(book_->AddNewEntry({name.c_str(), CXString(("+1 " + n).c_str()), org.c_str(), u"555", u"m@x",
                                  CXString(std::to_string(i % 1000 / 10).c_str())},
                                 false, false),
              0) << i;
  }
  book_->Reload(true);
  std::vector<std::string> before = Dump();
  ASSERT_EQ(before.size(), 1000u);
  ASSERT_TRUE(Export("full.csv"));

  // Python reads every record back with the same six values.
  std::string script =
      "import csv,sys\n"
      "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
      "sys.stdout.buffer.write('\\n'.join(sorted('|'.join(r) for r in rows)).encode())\n";
  WriteFile(books_.File("read.py"), script);
  std::string python = Output("python3 " + books_.File("read.py").string() + " " + books_.File("full.csv").string());
  // Values hold CR LF; compare as one text instead of by line.
  std::string expected;
  for (std::size_t i = 0; i < before.size(); ++i) expected += (i ? "\n" : "") + before[i];
  EXPECT_EQ(python, expected);

  // And the file imports again into an equal book.
  std::string bytes = ReadFile(books_.File("full.csv"));
  Dlg::Counters n = Import(bytes);
  EXPECT_EQ(n.imported, 1000);
  EXPECT_EQ(Dump(), before);
}

// A book with ten free slots takes ten records of a long file and stops at the first one it
// refuses as full, at once: the rest of the file is only counted for the message.
TEST_F(CsvTest, AnImportStopsAtTheFirstRecordAFullBookRefuses) {
  NewBook("nearly.tpb", true);
  for (int i = 0; i < 990; ++i)
    ASSERT_EQ(book_->AddNewEntry({CXString(("Kept " + std::to_string(i)).c_str()), u"1", u"", u"", u"", u""}, false,
                                 false),
              0) << i;
  std::string bytes;
  for (int i = 0; i < 2000; ++i) bytes += "New " + std::to_string(i) + ",2,,,,\n";
  WriteFile(books_.File("many.csv"), bytes);
  Dlg dlg(Dlg::ModeImport, *book_, true);
  CheckFields(dlg, "NFOPEM");
  dlg.SetDelimiters(u"\r\n", u",");
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(dlg.ImportFile(books_.Book("many.csv")));
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(1)) << std::chrono::duration<double>(took).count() << " s";
  Dlg::Counters n = dlg.GetCounters();
  EXPECT_EQ(n.imported, 10);
  EXPECT_EQ(n.processed, 11);  // the eleventh met the full book
  std::string summary = Utf8(dlg.SummaryMessage());
  EXPECT_NE(summary.find("The phonebook is full: 10 records were imported and 1990 were not."), std::string::npos)
      << summary;
  auto const& calls = port_.Calls();
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](std::string const& c) { return c.rfind("dialog Import", 0) == 0; }));
  book_->Reload(true);
  EXPECT_EQ(Dump().size(), 1000u);
}

// Cancel while a long import runs (ten new records, then thousands of duplicates that each
// read the whole book): the import stops at the next record, what came in stays in a book that
// reads back whole, and the message says how many came in and how many were not read.
TEST_F(CsvTest, ACancelledImportStopsAtTheNextRecordAndKeepsWhatCameIn) {
  NewBook("cancel.tpb", true);
  for (int i = 0; i < 900; ++i)
    ASSERT_EQ(book_->AddNewEntry({CXString(("Kept " + std::to_string(i)).c_str()), u"1", u"", u"", u"", u""}, false,
                                 false),
              0) << i;
  std::string bytes;
  for (int i = 0; i < 10; ++i) bytes += "New " + std::to_string(i) + ",2,,,,\r\n";
  constexpr int kDuplicates = 20000;
  for (int i = 0; i < kDuplicates; ++i) bytes += "Kept 899,1,,,,\r\n";
  WriteFile(books_.File("long.csv"), bytes);
  Dlg dlg(Dlg::ModeImport, *book_, true);
  CheckFields(dlg, "NFOPEM");
  dlg.SetDelimiters(u"\r\n", u",");
  port_.CancelProgressAt(20);
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(dlg.ImportFile(books_.Book("long.csv")));
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(2)) << std::chrono::duration<double>(took).count() << " s";
  auto const& calls = port_.Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "progress Import Phonebook"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "progress cancel"), calls.end());
  Dlg::Counters n = dlg.GetCounters();
  EXPECT_EQ(n.imported, 10);
  EXPECT_GE(n.processed, 20);
  EXPECT_LE(n.processed, 30);  // stopped at the next record, not at the end of the file
  std::string summary = Utf8(dlg.SummaryMessage());
  EXPECT_NE(summary.find("The import was cancelled: 10 records were imported and " +
                         std::to_string(10 + kDuplicates - n.processed) + " were not read."),
            std::string::npos)
      << summary;
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](std::string const& c) { return c.rfind("dialog Import", 0) == 0; }));
  // The book on disk reads back whole in a second view of it.
  book_->GetDB().ClosePhonebook();
  CPhonebook again(nullptr, port_);
  ASSERT_TRUE(again.GetDB().OpenPhonebook(books_.Book("cancel.tpb"), 0));
  std::vector<PhonebookEntry> all;
  ASSERT_TRUE(again.GetDB().LoadPhonebookEntries(all, true));
  EXPECT_EQ(all.size(), 910u);
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](PhonebookEntry const& e) { return Utf8(e.name).rfind("New ", 0) == 0; }),
            10);
}

TEST_F(CsvTest, ExportWritesEntriesNotGroupsAndQuotesRfcStyle) {
  NewBook("export.tpb", true,
          {{u"[Boss]", u"1", u"", u"", u"", u""}, {u"Smith, J", u"2", u"say \"hi\"", u"", u"", u"5"},
           {u"Team", u"", u"", u"", u"", u""}, {u"Multi", u"3", u"a##b", u"5#", u"", u""}});
  ASSERT_TRUE(Export("plain"));
  // A name with brackets is an entry and is written; the group is not.
  EXPECT_EQ(ReadFile(books_.File("plain.csv")),
            "[Boss],1,,,,\r\n\"Smith, J\",2,\"say \"\"hi\"\"\",,,5\r\nMulti,3,a##b,5#,,\r\n");
  // A value holding a custom record delimiter, or a character of it ("5#" before "##"), is
  // quoted and reads back whole.
  ASSERT_TRUE(Export("custom.csv", u"##", u";"));
  std::string custom = ReadFile(books_.File("custom.csv"));
  EXPECT_NE(custom.find("\"a##b\""), std::string::npos) << custom;
  Import(custom, "NFOPEM", u"##", u";");
  book_->Reload(true);
  EXPECT_EQ(Dump(), (std::vector<std::string>{"Multi|3|a##b|5#||", "Smith, J|2|say \"hi\"|||5", "[Boss]|1||||"}));
  Dlg dlg(Dlg::ModeExport, *book_, true);
  struct Quote {
    CXString value;
    const char* expected;
  } quotes[] = {{u"plain", "plain"}, {u"a,b", "\"a,b\""}, {u"q\"", "\"q\"\"\""}, {u"l\nf", "\"l\nf\""}, {u"", ""}};
  for (auto const& q : quotes) EXPECT_EQ(Utf8(dlg.QuoteField(q.value)), q.expected);
}

TEST_F(CsvTest, ExportPathsAndFilesItMustNotWrite) {
  struct Path {
    CXString given;
    const char* expected;
  } paths[] = {{u"list.txt", "list.txt.csv"}, {u"LIST.CSV", "LIST.CSV"}, {u"x.", "x.csv"}, {u"", ".csv"}};
  for (auto const& p : paths) EXPECT_EQ(Utf8(Dlg::ExportPath(p.given)), p.expected);

  NewBook("files.tpb", true, {{u"Anna", u"1", u"", u"", u"", u""}});
  // An existing file is replaced only after the question; its mode stays.
  WriteFile(books_.File("old.csv"), "keep");
  ::chmod(books_.File("old.csv").c_str(), 0640);
  port_.AnswerNextBoxes({IDNO});
  port_.ClearCalls();
  EXPECT_FALSE(Export("old.csv"));
  EXPECT_EQ(ReadFile(books_.File("old.csv")), "keep");
  // The question is the export's own: it replaces the file with the list, nothing converted.
  ASSERT_FALSE(port_.Messages().empty());
  EXPECT_EQ(port_.Messages().back(), "The file " + Utf8(books_.Book("old.csv")) +
                                         "\nReplace it with the phonebook entries being exported?");
  port_.AnswerNextBoxes({IDYES});
  EXPECT_TRUE(Export("old.csv"));
  EXPECT_EQ(ReadFile(books_.File("old.csv")), "Anna,1,,,,\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(books_.File("old.csv").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Through a link, to its target.
  std::filesystem::create_symlink(books_.File("old.csv"), books_.File("link.csv"));
  port_.AnswerNextBoxes({IDYES});
  EXPECT_TRUE(Export("link.csv"));
  EXPECT_TRUE(std::filesystem::is_symlink(books_.File("link.csv")));
  // A FIFO, a folder: refused with the warning, nothing written, no hang.
  ASSERT_EQ(::mkfifo(books_.File("fifo.csv").c_str(), 0600), 0);
  std::filesystem::create_directory(books_.File("folder.csv"));
  for (const char* name : {"fifo.csv", "folder.csv"}) {
    port_.ClearCalls();
    EXPECT_FALSE(Export(name)) << name;
    EXPECT_EQ(port_.Calls().front(), "beep 48") << name;
  }
  // Importing from them is refused as well.
  Dlg dlg(Dlg::ModeImport, *book_, true);
  EXPECT_FALSE(dlg.ImportFile(books_.Book("fifo.csv")));
  EXPECT_FALSE(dlg.ImportFile(books_.Book("missing.csv")));
  if (::geteuid() != 0) {
    ::chmod(books_.File("old.csv").c_str(), 0440);
    port_.ClearCalls();
    EXPECT_FALSE(Export("old.csv"));
    EXPECT_NE(port_.Messages().back().find("read-only"), std::string::npos);
    EXPECT_EQ(port_.Messages().back().find("convert"), std::string::npos) << port_.Messages().back();
  }
  // No temporary files are left beside the exports.
  for (auto const& e : std::filesystem::directory_iterator(books_.Folder()))
    EXPECT_EQ(e.path().extension(), e.path().extension() == ".tmp" ? ".none" : e.path().extension()) << e.path();
}

TEST_F(CsvTest, FilesTooLargeAreRefusedUnread) {
  NewBook("large.tpb", true);
  std::filesystem::path file = books_.File("large.csv");
  WriteFile(file, "Anna,1\r\n");
  std::filesystem::resize_file(file, CImportExportDlg::kMaxImportBytes + 1);  // sparse: no disk used
  Dlg dlg(Dlg::ModeImport, *book_, true);
  EXPECT_FALSE(dlg.ImportFile(books_.Book("large.csv")));
  EXPECT_EQ(port_.Messages(), (std::vector<std::string>{"The file could not be opened."}));
  EXPECT_EQ(dlg.GetCounters().processed, 0);
}

TEST_F(CsvTest, DelimitersFieldsAndOk) {
  NewBook("dlg.tpb", true);
  Dlg dlg(Dlg::ModeImport, *book_, false);
  EXPECT_EQ(dlg.GetFields().size(), 8u);
  EXPECT_FALSE(dlg.IsUtf8());  // not offered for an old book
  EXPECT_FALSE(dlg.IsUtf8BoxShown());
  EXPECT_EQ(Utf8(dlg.GetRecordDelimiter()), "\r\n");
  dlg.ChooseRecordDelimiter(3);
  EXPECT_TRUE(dlg.IsCustomRecordEditShown());
  dlg.SetCustomRecordDelimiter(u"abcdef");
  EXPECT_EQ(Utf8(dlg.GetRecordDelimiter()), "abcd");  // at most four characters
  dlg.SetCustomRecordDelimiter(u"");
  EXPECT_FALSE(dlg.IsCustomRecordEditShown());
  EXPECT_EQ(dlg.GetRecordChoice(), 0);
  EXPECT_EQ(Utf8(dlg.GetRecordDelimiter()), "\r");
  dlg.ChooseFieldDelimiter(1);
  EXPECT_EQ(Utf8(dlg.GetFieldDelimiter()), "\t");
  // Moving keeps the check mark; not past the ends.
  EXPECT_FALSE(dlg.MoveUp(0));
  EXPECT_FALSE(dlg.MoveDown(7));
  EXPECT_TRUE(dlg.MoveDown(0));
  EXPECT_EQ(dlg.GetFields()[1].field, Dlg::FieldName);
  EXPECT_TRUE(dlg.GetFields()[1].checked);
  // OK without a file, without a name, without the fax number.
  EXPECT_FALSE(dlg.OnOk(CXString()));
  CheckFields(dlg, "FO");
  EXPECT_FALSE(dlg.OnOk(u"x.csv"));
  CheckFields(dlg, "NO");
  EXPECT_FALSE(dlg.OnOk(u"x.csv"));
  EXPECT_EQ(port_.Messages(), (std::vector<std::string>{"Please enter a file name.",
                                                        "Please check the name, or the first and last name, among the fields.",
                                                        "Please check the fax number among the fields."}));
  EXPECT_EQ(Dlg(Dlg::ModeExport, *book_, true).GetFields().size(), 6u);
}

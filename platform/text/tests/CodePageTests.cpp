// Code pages: the profile's ANSI and OEM pages, round trips through single- and double-byte
// pages (checked against python3's codecs), invalid input, default characters, the size
// protocol and the flag and parameter checks.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TempRoot.h"
#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/text.h"
#include "tlmwin/unicode.h"

extern char** environ;

namespace {

using tlm::platform::Utf16ToUtf8;
using tlm::platform::Utf8ToUtf16;

std::u16string ToWide(UINT cp, const std::string& bytes, DWORD flags = 0) {
  int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return u"<error " + Utf8ToUtf16(std::to_string(GetLastError())) + u">";
  std::u16string out(static_cast<std::size_t>(n), u'\0');
  EXPECT_EQ(MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n), n);
  return out;
}

std::string ToBytes(UINT cp, const std::u16string& text, DWORD flags = 0) {
  int n = WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return "<error " + std::to_string(GetLastError()) + ">";
  std::string out(static_cast<std::size_t>(n), '\0');
  EXPECT_EQ(WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                                nullptr),
            n);
  return out;
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

// Closes a descriptor at the end of the scope.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

// Runs python3 -c `script` with `args` (an argument vector, no shell); its output lines, or
// nothing when python3 cannot be run.
std::optional<std::vector<std::string>> RunPython(const std::string& script, const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  Fd readEnd{fds[0]}, writeEnd{fds[1]};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, 1);
  posix_spawn_file_actions_addclose(&actions, readEnd.fd);
  std::vector<std::string> words = {"python3", "-c", script};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid;
  int spawned = posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  close(writeEnd.fd);
  writeEnd.fd = -1;
  std::string output;
  char chunk[4096];
  for (ssize_t n; (n = read(readEnd.fd, chunk, sizeof chunk)) > 0;) output.append(chunk, static_cast<std::size_t>(n));
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class CodePages : public ::testing::Test {
 protected:
  tlm::testing::TempRoot root_;
};

}  // namespace

TEST_F(CodePages, AnsiAndOemPagesComeFromTheProfile) {
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(GetOEMCP(), 437u);
  EXPECT_EQ(ToWide(CP_ACP, "\x80"), u"\u20AC");
  EXPECT_EQ(ToWide(CP_OEMCP, "\x82"), u"\u00E9");
  tlm::platform::HostProfile::Set("locale", "ansi_code_page", "932");
  tlm::platform::HostProfile::Set("locale", "oem_code_page", "850");
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_EQ(GetOEMCP(), 850u);
  EXPECT_EQ(ToWide(CP_ACP, "\x82\xA0"), u"\u3042");
  EXPECT_EQ(ToWide(CP_THREAD_ACP, "\x82\xA0"), u"\u3042");
  EXPECT_EQ(ToWide(CP_OEMCP, "\x9B"), u"\u00F8");
  tlm::platform::HostProfile::Set("locale", "ansi_code_page", "not a number");
  EXPECT_EQ(GetACP(), 1252u);
}

TEST_F(CodePages, RoundTrips) {
  struct Case {
    UINT cp;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {1252, "\x80", u"\u20AC"},
      {1252, "caf\xE9", u"caf\u00E9"},
      {1252, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},  // the page's free bytes
      {1250, "\x8A\xB9", u"\u0160\u0105"},
      {1251, "\xC0\xFF", u"\u0410\u044F"},
      // Pages whose converter composes a letter with the marks after it.
      {1255, "\xE3\xE5\xE3", u"\u05D3\u05D5\u05D3"},
      {1258, "\xC3", u"\u0102"},
      {437, "\x82\xB0", u"\u00E9\u2591"},
      {850, "\x9B", u"\u00F8"},
      {932, "\x82\xA0", u"\u3042"},
      {932, "A\x93\xFA\x96\x7B" "B", u"A\u65E5\u672CB"},
      {932, "\xB1", u"\uFF71"},
      {936, "\xC4\xE3\xBA\xC3", u"\u4F60\u597D"},
      {949, "\xC7\xD1\xB1\xDB", u"\uD55C\uAE00"},
      {950, "\xA4\xA4\xA4\xE5", u"\u4E2D\u6587"},
      {20127, "A~", u"A~"},
      {28591, "\xE9", u"\u00E9"},
      {54936, "\x81\x30\x81\x30", u"\u0080"},
      {CP_UTF8, "\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u20AC\U0001F600"},
      {CP_UTF8, std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToWide(c.cp, c.bytes), c.text) << c.cp << " " << Hex(c.bytes);
    EXPECT_EQ(Hex(ToBytes(c.cp, c.text)), Hex(c.bytes)) << c.cp << " " << Utf16ToUtf8(c.text);
  }
  // Stateful pages: UTF-7 and ISO-2022-JP (shifting into JIS X 0208 and back).
  EXPECT_EQ(ToWide(CP_UTF7, "Hi Mom -+Jjo--!"), u"Hi Mom -\u263A-!");
  EXPECT_EQ(ToWide(CP_UTF7, ToBytes(CP_UTF7, u"\u65E5\u672C x")), u"\u65E5\u672C x");
  EXPECT_EQ(Hex(ToBytes(50220, u"a\u3042b")), Hex("a\x1B$B$\"\x1B(Bb"));
  EXPECT_EQ(ToWide(50220, "a\x1B$B$\"\x1B(Bb"), u"a\u3042b");
}

// The encodings of python3's codecs (the Windows tables) agree with ours, both ways.
TEST_F(CodePages, AgreeWithPythonCodecs) {
  struct Case {
    UINT cp;
    const char* utf8;
  } cases[] = {
      {1252, "Stra\xC3\x9F" "e \xE2\x82\xAC 5 \xE2\x80\x9Cquoted\xE2\x80\x9D \xC5\x92"},
      {1250, "P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD"},
      {1251, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80"},
      {437, "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 \xC3\xA9\xC3\xA0"},
      {850, "\xC3\xB8\xC3\xA6\xC3\x85 \xC3\x9F"},
      {932, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88 ABC \xEF\xBD\xB1"},
      {936, "\xE4\xB8\xAD\xE6\x96\x87\xE6\xB5\x8B\xE8\xAF\x95"},
      {949, "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xED\x85\x8C\xEC\x8A\xA4\xED\x8A\xB8"},
      {950, "\xE4\xB8\xAD\xE6\x96\x87\xE6\xB8\xAC\xE8\xA9\xA6"},
  };
  std::vector<std::string> args;
  for (const auto& c : cases) args.push_back(std::to_string(c.cp) + ":" + Hex(c.utf8));
  auto lines = RunPython(
      "import sys\n"
      "for a in sys.argv[1:]:\n"
      "  cp, h = a.split(':')\n"
      "  print(bytes.fromhex(h).decode('utf-8').encode('cp' + cp).hex())\n",
      args);
  if (!lines) GTEST_SKIP() << "python3 is not available";
  ASSERT_EQ(lines->size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::u16string text = Utf8ToUtf16(cases[i].utf8);
    std::string bytes = ToBytes(cases[i].cp, text);
    EXPECT_EQ(Hex(bytes), (*lines)[i]) << cases[i].cp;
    EXPECT_EQ(ToWide(cases[i].cp, bytes), text) << cases[i].cp;
  }
}

// Invalid UTF-8 becomes one U+FFFD per maximal ill-formed part, as python3's "replace" does.
TEST_F(CodePages, InvalidUtf8AgreesWithPython) {
  const std::string inputs[] = {"a\xFF" "b", "\xE0\x80\x80", "\xE2\x82", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                "\xC0\xAF", "\xF0\x9F\x98", "\x80\x80", "ok\xE2\x82\xAC", "\xF8\x88\x80\x80\x80"};
  std::vector<std::string> args;
  for (const auto& s : inputs) args.push_back(Hex(s));
  auto lines = RunPython(
      "import sys\n"
      "for h in sys.argv[1:]:\n"
      "  print(bytes.fromhex(h).decode('utf-8', 'replace').encode('utf-16-le').hex())\n",
      args);
  if (!lines) GTEST_SKIP() << "python3 is not available";
  ASSERT_EQ(lines->size(), std::size(inputs));
  for (std::size_t i = 0; i < std::size(inputs); ++i) {
    std::u16string wide = ToWide(CP_UTF8, inputs[i]);
    std::string le;
    for (char16_t u : wide) {
      le.push_back(static_cast<char>(u & 0xFF));
      le.push_back(static_cast<char>(u >> 8));
    }
    EXPECT_EQ(Hex(le), (*lines)[i]) << Hex(inputs[i]);
    bool valid = inputs[i] == "ok\xE2\x82\xAC";
    SetLastError(0);
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, inputs[i].data(), static_cast<int>(inputs[i].size()),
                                nullptr, 0);
    EXPECT_EQ(n > 0, valid) << Hex(inputs[i]);
    if (!valid) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    }
  }
}

TEST_F(CodePages, InvalidInputOfOtherPages) {
  // A lead byte without its trail: the Japanese default, or a failure when asked.
  EXPECT_EQ(ToWide(932, "a\x82"), u"a\u30FB");
  EXPECT_EQ(ToWide(932, "a\x82", MB_ERR_INVALID_CHARS), u"<error 1113>");
  EXPECT_EQ(ToWide(936, "\x81"), u"?");
  EXPECT_EQ(ToWide(1253, "\xAA"), u"?");  // a byte the Greek page leaves undefined
  EXPECT_EQ(ToWide(1253, "\xAA", MB_ERR_INVALID_CHARS), u"<error 1113>");
  // Unpaired surrogates.
  EXPECT_EQ(Hex(ToBytes(CP_UTF8, u"a\xD800" "b")), Hex("a\xEF\xBF\xBD" "b"));
  EXPECT_EQ(ToBytes(CP_UTF8, u"\xDC00", WC_ERR_INVALID_CHARS), "<error 1113>");
  EXPECT_EQ(ToBytes(1252, u"\xD800"), "?");
}

TEST_F(CodePages, DefaultCharacterOfWideCharToMultiByte) {
  struct Case {
    UINT cp;
    std::u16string text;
    const char* defaultChar;
    std::string bytes;
    BOOL used;
  } cases[] = {
      {1252, u"a\u3042b", nullptr, "a?b", TRUE},
      {1252, u"a\u3042b", "*", "a*b", TRUE},
      {1252, u"\U0001F600", nullptr, "?", TRUE},  // one character, one default
      {1252, u"plain", nullptr, "plain", FALSE},
      {932, u"x\u00E9", nullptr, "x?", TRUE},
      {932, u"\u3042", nullptr, "\x82\xA0", FALSE},
  };
  for (const auto& c : cases) {
    char out[16] = {};
    BOOL used = 7;
    int n = WideCharToMultiByte(c.cp, 0, c.text.data(), static_cast<int>(c.text.size()), out, sizeof out,
                                c.defaultChar, &used);
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(n > 0 ? n : 0)), c.bytes) << Utf16ToUtf8(c.text);
    EXPECT_EQ(used, c.used) << Utf16ToUtf8(c.text);
  }
  BOOL used;
  char out[8];
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, out, 8, nullptr, &used), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, out, 8, "?", nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(CodePages, SizeProtocol) {
  // -1: the terminator is converted and counted.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, nullptr, 0), 3);
  char16_t wide[4] = {u'#', u'#', u'#', u'#'};
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, wide, 4), 3);
  EXPECT_EQ(std::u16string(wide, 4), std::u16string(u"ab\0#", 4));
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", 2, wide, 4), 2);
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, wide, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u3042", -1, nullptr, 0, nullptr, nullptr), 3);
  char narrow[4] = "##";
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u3042", -1, narrow, 3, nullptr, nullptr), 3);
  EXPECT_EQ(std::string(narrow, 3), std::string("\x82\xA0\0", 3));
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u3042", -1, narrow, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(CodePages, FlagAndParameterChecks) {
  char16_t wide[8];
  char narrow[8];
  struct Case {
    std::function<int()> call;
    DWORD error;
    const char* what;
  } cases[] = {
      {[&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, wide, 8); }, ERROR_INVALID_FLAGS,
       "utf-8 precomposed"},
      {[&] { return MultiByteToWideChar(1252, MB_PRECOMPOSED | MB_COMPOSITE, "a", 1, wide, 8); },
       ERROR_INVALID_FLAGS, "both forms"},
      {[&] { return MultiByteToWideChar(1252, 0x100, "a", 1, wide, 8); }, ERROR_INVALID_FLAGS, "unknown flag"},
      {[&] { return MultiByteToWideChar(CP_UTF7, MB_ERR_INVALID_CHARS, "a", 1, wide, 8); }, ERROR_INVALID_FLAGS,
       "utf-7 flags"},
      {[&] { return WideCharToMultiByte(1252, WC_ERR_INVALID_CHARS, u"a", 1, narrow, 8, nullptr, nullptr); },
       ERROR_INVALID_FLAGS, "error flag on 1252"},
      {[&] { return WideCharToMultiByte(CP_UTF8, WC_NO_BEST_FIT_CHARS, u"a", 1, narrow, 8, nullptr, nullptr); },
       ERROR_INVALID_FLAGS, "utf-8 best fit"},
      {[&] { return MultiByteToWideChar(1252, 0, nullptr, 1, wide, 8); }, ERROR_INVALID_PARAMETER, "null input"},
      {[&] { return MultiByteToWideChar(1252, 0, "a", 0, wide, 8); }, ERROR_INVALID_PARAMETER, "empty input"},
      {[&] { return MultiByteToWideChar(1252, 0, "a", -2, wide, 8); }, ERROR_INVALID_PARAMETER, "negative length"},
      {[&] { return MultiByteToWideChar(1252, 0, "a", 1, wide, -1); }, ERROR_INVALID_PARAMETER, "negative size"},
      {[&] { return MultiByteToWideChar(1252, 0, "a", 1, nullptr, 8); }, ERROR_INVALID_PARAMETER, "null output"},
      {[&] { return MultiByteToWideChar(12345, 0, "a", 1, wide, 8); }, ERROR_INVALID_PARAMETER, "unknown page"},
      {[&] { return MultiByteToWideChar(1200, 0, "a", 1, wide, 8); }, ERROR_INVALID_PARAMETER, "UTF-16 page"},
      {[&] { return WideCharToMultiByte(1252, 0, nullptr, 1, narrow, 8, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER, "null text"},
      {[&] { return WideCharToMultiByte(1252, 0, u"a", 1, narrow, -3, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER, "negative size"},
      {[&] { return WideCharToMultiByte(1252, 0, u"a", 0, narrow, 8, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER, "empty text"},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(c.call(), 0) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

// Each thread converts with its own iconv descriptors.
TEST_F(CodePages, ConvertsOnManyThreadsAtOnce) {
  const std::u16string text = u"\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8";
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        UINT cp = (i % 2) ? 932u : 936u;
        char bytes[64];
        int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), bytes, 64, nullptr, nullptr);
        char16_t back[32];
        int m = n > 0 ? MultiByteToWideChar(cp, 0, bytes, n, back, 32) : 0;
        if (cp == 932 && std::u16string(back, static_cast<std::size_t>(m > 0 ? m : 0)) != text) ++failures[t];
        if (n <= 0 || m <= 0) ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

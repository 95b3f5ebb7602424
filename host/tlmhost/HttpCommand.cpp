// tlmhost http get: one download through the driver's HTTP client, the body written to stdout
// as it arrives, so that the process holds no more than a block of it.
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>

#include "Command.h"
#include "DirectOutput.h"
#include "UserFile.h"
#include "XHttp.h"
#include "tlmwin/unicode.h"

namespace tlm::host {
namespace {

// Runs one HTTP GET and streams the body to standard output. RunHttp checks the command line
// through Parse, reads the password if one is asked for, and passes a StdoutSink to the client,
// which hands it the body block by block. The sink's byte count and failure flag are read after
// the download and, with its result, decide which message is shown. The exit status is 2 for a bad
// command line, 1 for a failure at run time and 0 for a complete download.
constexpr char kUsage[] =
    "usage: tlmhost http get HOST PATH [--protocol http|https|auto] [--user U --password-file F] [--limit MS]\n";

struct Options {
  std::string host, path, protocol = "auto", user, passwordFile, limit;
};

bool Parse(Args const& args, Options& options, std::ostream& err) {
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string* value = args[i] == "--protocol"        ? &options.protocol
                         : args[i] == "--user"          ? &options.user
                         : args[i] == "--password-file" ? &options.passwordFile
                         : args[i] == "--limit"         ? &options.limit
                                                        : nullptr;
    // An option takes the next argument whatever it looks like, and a repeated option keeps its
    // last value. One that stands last has no value to take, so it falls through to the refusal
    // below.
    if (value && i + 1 < args.size()) {
      *value = args[++i];
    } else if (args[i].rfind("--", 0) == 0) {
      err << "tlmhost http: unknown option " << args[i] << "\n";
      return false;
    } else {
      positional.push_back(args[i]);
    }
  }
  bool protocolKnown = options.protocol == "auto" || options.protocol == "http" || options.protocol == "https";
  bool limitKnown = options.limit.empty() || options.limit.find_first_not_of("0123456789") == std::string::npos;
  // User and password file come together or not at all. At most nine digits keep the limit within
  // a DWORD: 999999999 is below 4294967295, so the later std::stoul and cast cannot overflow.
  if (positional.size() != 3 || positional[0] != "get" || !protocolKnown || !limitKnown ||
      options.user.empty() != options.passwordFile.empty() || (!options.limit.empty() && options.limit.size() > 9)) {
    err << kUsage;
    return false;
  }
  options.host = positional[1];
  options.path = positional[2];
  return true;
}

// Standard output as the body's sink. Nothing can be taken back once written, so a failed
// attempt that wrote bytes ends the download (the automatic form tries no other protocol then).
class StdoutSink : public XHttp::BodySink {
 public:
  bool Append(unsigned char const* bytes, DWORD count) override {
    if (!WriteDirect(bytes, count)) {
      writeFailed_ = true;
      return false;
    }
    // Counts a block only after its write succeeded.
    written_ += count;
    return true;
  }
  bool Discard() override { return written_ == 0; }
  std::uint64_t Written() const { return written_; }
  bool WriteFailed() const { return writeFailed_; }

 private:
  std::uint64_t written_ = 0;
  bool writeFailed_ = false;
};

}  // namespace

int RunHttp(Args const& args, std::ostream&, std::ostream& err) {
  Options options;
  if (!Parse(args, options, err)) return 2;
  // The password comes from a file (its first line), never from the command line.
  std::string password;
  if (!options.passwordFile.empty()) {
    try {
      password = ReadPasswordFile(options.passwordFile);
    } catch (const FileError& error) {
      err << "tlmhost http: cannot read the password file " << error.what() << "\n";
      return 1;
    }
  }
  std::u16string user = tlm::platform::Utf8ToUtf16(options.user);
  std::u16string secret = tlm::platform::Utf8ToUtf16(password);
  std::fill(password.begin(), password.end(), '\0');
  bool credentials = !options.user.empty();
  XHttp http(nullptr, options.limit.empty() ? 0xFFFFFFFF : static_cast<DWORD>(std::stoul(options.limit)), nullptr);
  StdoutSink body;
  CXString host(tlm::platform::Utf8ToUtf16(options.host).c_str());
  CXString path(tlm::platform::Utf8ToUtf16(options.path).c_str());
  LPCWSTR userText = credentials ? user.c_str() : nullptr;
  LPCWSTR passwordText = credentials ? secret.c_str() : nullptr;
  // Parse let through only three protocol words, so what is left for the last branch is "https".
  XHttp::HTTP_DOWNLOAD_PROTOCOLS protocol = options.protocol == "auto"   ? XHttp::HTTP_DOWNLOAD_PROTOCOL_AUTOMATIC
                                            : options.protocol == "http" ? XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTP
                                                                         : XHttp::HTTP_DOWNLOAD_PROTOCOL_HTTPS;
  bool ok = http.DownloadHttpContentToSink(host, path, body, true, userText, passwordText, protocol);
  // Wiped only now because passwordText points into this string's buffer for the whole download.
  std::fill(secret.begin(), secret.end(), u'\0');
  // Tested before the download's result: a failed write may come after earlier blocks were
  // counted, and would otherwise be reported below as a broken download.
  if (body.WriteFailed()) {
    err << "tlmhost http: cannot write the output: " << std::strerror(errno) << "\n";
    return 1;
  }
  // Some of the body is already on standard output, so the message gives the count: two blocks of
  // 4096 bytes before the failure give 8192.
  if (!ok && body.Written() > 0) {
    err << "tlmhost http: the download failed after " << body.Written()
        << " bytes of the body (the output is incomplete: the time limit, a stalled or oversized body, or a "
           "broken connection ended it)\n";
    return 1;
  }
  if (!ok) {
    err << "tlmhost http: the download failed (no 200 answer, or the time limit, a stalled or oversized body or "
           "a certificate check ended it)\n";
    return 1;
  }
  return 0;
}

}  // namespace tlm::host

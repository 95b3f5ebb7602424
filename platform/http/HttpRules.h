// HttpRules: the WinHTTP rules the client keeps on top of libcurl: which proxy of a list serves a
// scheme, which hosts a bypass list sends direct, which answer heads are sound, and where a
// redirect may lead.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tlmwin/types.h"

namespace tlm::platform::http {

/// `text` in lower case (ASCII).
std::string Lower(std::string text);

/// The scheme of `url` in lower case ("http"), empty when it names none.
std::string UrlScheme(const std::string& url);

/// The proxy of a WinHTTP list ("host:port;host:port", or "http=host:port;https=host:port") for
/// one scheme: the first entry that serves it; empty when none does.
std::string ProxyFor(const std::string& list, bool secure);

/// Whether `host` is on a WinHTTP bypass list: "*", "<local>" (the loopback names and host names
/// without a dot), a name or address, "*.domain" or ".domain" for the names below a domain; a
/// name also covers the names below it. Entries are separated by ';', ',' or spaces.
bool Bypassed(const std::string& bypass, const std::string& host);

/// Whether `line` is a status line this client takes: "HTTP/<digit>[.<digit>] <3 digits>",
/// then a space and a reason, or the line's end.
bool SoundStatusLine(const std::string& line);

/// The body length the Content-Length fields of a head give: false when one is not a plain
/// decimal number of at most 19 digits or two disagree; `length` -1 when there is none.
bool ContentLength(const std::vector<std::pair<std::string, std::string>>& headers, long long& length);

/// The fields of a WinHTTP header text (lines ended by CRLF; the last one may end without), each
/// as its name and value, empty lines left out: false when a line is not "name: value" with a
/// token for its name and a value without control characters other than tabs, or names a field
/// the client writes itself (Host, Content-Length, Connection), or a Transfer-Encoding other than
/// "chunked".
bool RequestHeaderLines(const std::string& text, std::vector<std::pair<std::string, std::string>>& fields);

/// Whether a status with a Location is a redirect WinHTTP follows.
bool FollowedStatus(long status);

/// Where a redirect from `current` to `location` leads, as an absolute URL in `next`: 0, or
/// ERROR_WINHTTP_INVALID_URL for a location that holds control bytes or cannot be read, or
/// ERROR_WINHTTP_REDIRECT_FAILED for another scheme than http and https, or for http after a hop
/// over https (`wasSecure`). Relative locations are resolved as RFC 3986 says, dot segments
/// removed; the fragment is dropped.
DWORD RedirectTarget(const std::string& current, const std::string& location, bool wasSecure, std::string& next);

/// The parts of an absolute http or https URL; false when it is not one.
struct UrlOrigin {
  bool secure = false;
  std::string host;  // in lower case, without brackets
  unsigned port = 0;  // the scheme's own when the URL names none
  std::string target = "/";  // path and query
};
bool SplitUrl(const std::string& url, UrlOrigin& origin);

}  // namespace tlm::platform::http

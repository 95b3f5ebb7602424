// Why an HTTP download failed, as the network library hands it to the model's helpers, so that a
// command can name the cause instead of only saying that nothing came.
#pragma once

#include "tlmwin/types.h"

struct HttpDownloadFailure {
  enum class Kind {
    None,      ///< nothing failed (yet)
    Stopped,   ///< the caller's stop event ended the download
    Stalled,   ///< the peer sent nothing within the wait bound, or the time limit ran out
    TooLarge,  ///< the body grew past the download limit
    Status,    ///< the peer answered with a status other than 200 (`code`)
    Request,   ///< the request itself failed (`code`: the client's error, e.g. a refused connection)
  };
  Kind kind = Kind::None;
  DWORD code = 0;

  /// A failure from a peer that answered tells more than one from a peer that could not be
  /// reached: of two attempts (one per protocol), that one is kept.
  void Keep(HttpDownloadFailure const& attempt) {
    if (attempt.kind == Kind::None) return;
    if (kind == Kind::None || (kind == Kind::Request && attempt.kind != Kind::Request)) *this = attempt;
  }
};

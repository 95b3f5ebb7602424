// XHttp: one HTTP GET from a device's web server (or a download server) into a byte buffer or a
// file, over the platform's asynchronous WinHTTP client, bounded by a stop event and a time limit.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <map>

#include "ByteBuffer.h"
#include "CXString.h"
#include "HttpDownloadFailure.h"
#include "tlmwin/types.h"
#include "tlmwin/winhttp.h"

class CriticalResource;

/// Downloads one resource per call; one object serves one thread at a time.
class XHttp {
 public:
  enum HTTP_DOWNLOAD_PROTOCOLS {
    HTTP_DOWNLOAD_PROTOCOL_HTTP = 0,
    HTTP_DOWNLOAD_PROTOCOL_HTTPS = 1,
    HTTP_DOWNLOAD_PROTOCOL_AUTOMATIC = 3,
  };

  /// What one attempt shares with the WinHTTP callback; lives on the attempting thread. The
  /// error is atomic: a callback may still set it while a wait that ran out reads it.
  struct WINHTTP_REQUEST_CONTEXT {
    std::atomic<DWORD> dwError;
    WCHAR szPath[260];
    BOOL bEndOfData;
    DWORD dwBytesRead;
    HANDLE hSendCompleteEvent;
    HANDLE hHeadersAvailableEvent;
    HANDLE hReadCompleteEvent;
    HANDLE hHandleClosedEvent;
    HANDLE hErrorEvent;
  };

  /// Where a body goes as it arrives (the byte-buffer forms keep it in the caller's buffer).
  class BodySink {
   public:
    virtual ~BodySink() = default;
    /// Takes the next `count` bytes of the body; false ends the attempt as failed.
    virtual bool Append(unsigned char const* bytes, DWORD count) = 0;
    /// Drops what a failed attempt appended; false when that cannot be done (the bytes left).
    virtual bool Discard() = 0;
  };

  /// The bounds of every attempt, whatever the caller asks: the body's size, the wait for any
  /// progress, and the attempt's whole time. Read from HKLM\SOFTWARE\Talmo\utility\http
  /// ("MaximumBodySize" in bytes, "StallTimeout" and "DownloadDeadline" in milliseconds) once per
  /// object, by its first attempt while its request is on its way.
  static constexpr std::uint64_t kDefaultMaximumBodySize = std::uint64_t{64} << 20;
  static constexpr DWORD kDefaultStallTimeout = 30000;
  static constexpr DWORD kDefaultDownloadDeadline = 600000;

  explicit XHttp(HANDLE stopEvent = nullptr, HWND progressWindow = nullptr);
  XHttp(HANDLE stopEvent, DWORD timeLimit, HWND progressWindow);

  /// One attempt with `protocol` (0 or 1): true when the whole body of a 200 answer was appended
  /// to `buffer`; on failure `buffer` keeps the length it had.
  bool DownloadHttpContent(CXString const& host, CXString const& path, ByteBuffer& buffer, bool direct,
                           LPCWSTR userName, LPCWSTR password, HTTP_DOWNLOAD_PROTOCOLS protocol);
  /// The protocol that last worked for `host`, then the other one; the one that worked after a
  /// failure is remembered. With credentials, plain HTTP is tried only where the host's setting
  /// allows credentials in clear.
  bool DownloadHttpContent(CXString const& host, CXString const& path, ByteBuffer& buffer, bool direct,
                           LPCWSTR userName, LPCWSTR password);
  /// Protocol 3 takes the automatic form, any other the single attempt; success is a non-empty buffer.
  void DownloadHttpContentToByteBuffer(CXString const& host, CXString const& path, bool direct, LPCWSTR userName,
                                       LPCWSTR password, HTTP_DOWNLOAD_PROTOCOLS protocol, ByteBuffer& buffer);
  void DownloadHttpContentToByteBufferUsingFullURL(CXString const& url, bool direct, LPCWSTR userName,
                                                   LPCWSTR password, HTTP_DOWNLOAD_PROTOCOLS protocol,
                                                   ByteBuffer& buffer);
  /// Downloads into a buffer of its own and, on success, creates or replaces the file with it;
  /// raises ExceptionCreateFileForWriting when the file cannot be created.
  bool DownloadHttpContentToFile(CXString const& host, CXString const& path, CXString const& fileName, bool direct,
                                 LPCWSTR userName, LPCWSTR password, HTTP_DOWNLOAD_PROTOCOLS protocol);
  /// As the byte-buffer forms, the body handed to `sink` as it arrives. The automatic protocol
  /// (3) tries the other protocol only while the sink could drop what a failed attempt gave it.
  bool DownloadHttpContentToSink(CXString const& host, CXString const& path, BodySink& sink, bool direct,
                                 LPCWSTR userName, LPCWSTR password, HTTP_DOWNLOAD_PROTOCOLS protocol);
  bool DownloadHttpContentToFileUsingFullURL(CXString const& url, CXString const& fileName, bool direct,
                                             LPCWSTR userName, LPCWSTR password, HTTP_DOWNLOAD_PROTOCOLS protocol);

  /// Why the last download failed (of its attempts, the one that tells most); None after a success.
  HttpDownloadFailure LastFailure() const { return m_failure; }

 private:
  void ReadBounds();
  DWORD CalculateMaximumTimeToBlockOnWaitCall() const;
  bool BlockOnEvent(HANDLE completionEvent, HANDLE errorEvent) const;
  bool Automatic(CXString const& host, CXString const& path, BodySink& sink, bool direct, LPCWSTR userName,
                 LPCWSTR password);
  bool Worker(CXString const& host, CXString const& path, BodySink& sink, bool direct, LPCWSTR userName,
              LPCWSTR password, HTTP_DOWNLOAD_PROTOCOLS protocol, bool& bodyLeft);
  bool Attempt(CXString const& host, CXString const& path, BodySink& sink, bool direct, LPCWSTR userName,
               LPCWSTR password, HTTP_DOWNLOAD_PROTOCOLS protocol);
  // Why a wait of an attempt ended without its event: the client's error, the stop event, or the bound.
  HttpDownloadFailure WaitFailure(WINHTTP_REQUEST_CONTEXT const& context) const;

  static void Asynch_Http_Callback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID information,
                                   DWORD informationLength);
  // Closes an attempt's handles (request, connection, session; null ones skipped) and waits once,
  // for the last one's closing, which the client reports after those of the handles below it;
  // false when that closing did not come within `timeout`.
  static bool CloseInternetHandlesSafely(std::initializer_list<HINTERNET> handles, WINHTTP_REQUEST_CONTEXT* context,
                                         DWORD timeout);
  static void AddHandleToMap(HINTERNET handle, WINHTTP_REQUEST_CONTEXT* context);
  static void RemoveHandleFromMap(HINTERNET handle);
  static bool HandlesLeft(WINHTTP_REQUEST_CONTEXT* context);

  static std::map<HINTERNET, WINHTTP_REQUEST_CONTEXT*> m_smapHandleToContextMap;
  static CriticalResource m_scXHttpHandleMapResource;

  HANDLE m_hStopEvent;
  DWORD m_dwTimeLimit;
  HWND m_hwndProgress;
  DWORD m_dwContentLength;
  DWORD m_dwStartTick;
  int m_nHighestPercent;
  std::uint64_t m_maximumBodySize;
  DWORD m_dwStallTimeout;
  DWORD m_dwDownloadDeadline;
  bool m_bBoundsRead;
  HttpDownloadFailure m_failure;
};

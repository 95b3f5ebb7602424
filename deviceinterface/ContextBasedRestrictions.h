// ContextBasedRestrictions: the background helper that downloads the device's context-based
// restrictions document over HTTP for the current user and application.
#pragma once

#include "ByteBuffer.h"
#include "ThreadedBidi.h"

/// Whether a device with this product data's "CBR_SUPPORT" text, controller family and platform
/// version has context-based restrictions: the value is at least 0.9, or the family is 8430 with
/// platform 3.7 or later.
bool IsContextBasedRestrictionsDevice(CXString const& cbrSupport, int controllerFamily, double platformVersion);

class ContextBasedRestrictions : public ThreadedBidi {
 public:
  ContextBasedRestrictions();
  ~ContextBasedRestrictions() override;

  /// The downloaded document when there is one, else the cached one; true when not empty.
  bool GetCBRs(ByteBuffer& document);
  /// Whether the last download brought a non-empty document.
  bool HasDownloadedDocument();

  bool ProceedWithBidi() override;

  /// The request path for `user`: the plain device form, or on a VONT device the restrictions
  /// service's form with the calling application (left out for the job tracker). Each value is
  /// percent-encoded as UTF-8, so that no name can end its parameter or add one.
  static CXString BuildRequestPath(CXString const& user, CXString const& application, bool vont);
  /// Whether a downloaded answer is kept as the restrictions document: it names the
  /// restrictions' root element (read within its length).
  static bool IsRestrictionsDocument(ByteBuffer const& answer);

 protected:
  HANDLE RunDownloadThread() override;
  bool UpdateDataModelWithBidiInfo() override { return false; }
  bool UpdateDataModelWithCachedBidiInfo() override { return false; }
  bool ProvideCacheDataBytes(ByteBuffer& bytes) override;
  bool UnpackCachedDataBytes(ByteBuffer& bytes) override;

 private:
  bool LoadTCBRViaHTTP();

  bool m_downloaded = false;
  ByteBuffer m_downloadedDocument;
  ByteBuffer m_cachedDocument;
};

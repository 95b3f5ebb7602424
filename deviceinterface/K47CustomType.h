// K47CustomType: the background helper that fetches the names of a Pendra device's custom paper
// types from its web server and offers them as media types at the three places the model has them.
#pragma once

#include <set>
#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"
#include "ThreadedBidi.h"

class K47CustomType : public ThreadedBidi {
 public:
  K47CustomType();
  ~K47CustomType() override;

  /// Whether the product data's device reports custom paper types.
  bool ProceedWithBidi() override;
  /// Pendra controllers (8430) on platform 3.5 or later.
  static bool IsCustomTypeDevice(int controllerFamily, double platformVersion);

  /// Reads a custom-paper-types answer: false when it lacks "<customPaperTypes>" (or does not
  /// parse: the parser's exception); true otherwise, with the names appended to `names` only when
  /// its first "version" reads "0.1a".
  static bool ReadCustomPaperTypes(ByteBuffer const& answer, std::vector<CXString>& names);
  /// The names the last download brought.
  std::vector<CXString> GetDownloadedNames();

  /// The cache bytes of `names`: their count, then each name's persisted form.
  static void WriteCacheBytes(std::vector<CXString> const& names, ByteBuffer& bytes);
  /// The names of cache bytes, as far as whole entries lie within them.
  static void ReadCacheBytes(ByteBuffer const& bytes, std::vector<CXString>& names);

 protected:
  HANDLE RunDownloadThread() override;
  bool UpdateDataModelWithBidiInfo() override;
  bool UpdateDataModelWithCachedBidiInfo() override;
  bool ProvideCacheDataBytes(ByteBuffer& bytes) override;
  bool UnpackCachedDataBytes(ByteBuffer& bytes) override;

  /// Writes the media types of `names` at the three places (nothing without an integrator).
  void ApplyNames(std::vector<CXString> const& names);

 private:
  bool DownloadCustomTypes();

  std::vector<CXString> m_downloadedNames;
  std::vector<CXString> m_cachedNames;
  // The run-time values this helper put among the media types (and no one else had put there),
  // so that the next list replaces them and leaves the values of other sources alone.
  std::set<LONG> m_addedValues;
};

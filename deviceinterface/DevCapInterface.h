// DevCapInterface: the device-interface helper that supplies the model's device capabilities
// document (the product data's capabilities file); it never downloads.
#pragma once

#include "ByteBuffer.h"
#include "ThreadedBidi.h"

class DevCapInterface : public ThreadedBidi {
 public:
  DevCapInterface();
  ~DevCapInterface() override;

  /// Loads the capabilities file of the product data and answers false, which switches the
  /// download machinery off.
  bool ProceedWithBidi() override;
  /// Copies of the document and of its file's path (both empty before initialisation); true.
  bool GetVcdl(ByteBuffer& document, CXString& path);

 protected:
  HANDLE RunDownloadThread() override { return nullptr; }
  bool UpdateDataModelWithBidiInfo() override { return false; }
  bool UpdateDataModelWithCachedBidiInfo() override { return false; }
  /// The document.
  bool ProvideCacheDataBytes(ByteBuffer& bytes) override;
  bool UnpackCachedDataBytes(ByteBuffer&) override { return false; }

 private:
  ByteBuffer m_document;
  CXString m_path;
};

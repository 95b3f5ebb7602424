// BasicDeviceDetection: the background helper that identifies the device behind a port, so that
// the device interface knows whether a device answers and which model it is.
#pragma once

#include "ThreadedBidi.h"

class BasicDeviceDetection : public ThreadedBidi {
 public:
  explicit BasicDeviceDetection(CXString community);
  ~BasicDeviceDetection() override;

  /// Whether the last identification found a device.
  bool IsConnectionLive();
  /// Identifies the device at the port (on the calling thread); keeps its strings on success.
  void RunBasicDeviceDetection();
  /// The device's system object id and its model, from the last successful identification.
  CXString GetDeviceString();
  CXString GetModelString();
  /// The object that the device of the last identification answered with a value of another
  /// type than the object has; empty when there was none.
  CXString GetMistypedObject();

 protected:
  HANDLE RunDownloadThread() override;
  bool UpdateDataModelWithBidiInfo() override { return false; }
  bool UpdateDataModelWithCachedBidiInfo() override { return false; }
  bool ProvideCacheDataBytes(ByteBuffer&) override { return false; }
  bool UnpackCachedDataBytes(ByteBuffer&) override { return false; }

 private:
  /// The identification; true when a device answered.
  bool Detect();

  CXString m_deviceString;
  CXString m_modelString;
  CXString m_mistypedObject;
  bool m_connectionLive = false;
  CXString m_community;
};

// BasicDeviceDetection: the identification of the device behind the port on a download thread.
#include "BasicDeviceDetection.h"

#include "CriticalResource.h"
#include "NetworkLibrary.h"

BasicDeviceDetection::BasicDeviceDetection(CXString community)
    : ThreadedBidi(DataModelIds::EVENT_ANY, DATA_MODEL_MODE_NONE, CXString(u"XBasicDeviceDetection"),
                   kCommonCacheSeed, -1),
      m_community(std::move(community)) {}

BasicDeviceDetection::~BasicDeviceDetection() { ShutDownThreads(); }

HANDLE BasicDeviceDetection::RunDownloadThread() {
  return StartDownloadThread(CXString(u"RunBasicDeviceDetection_Thread"), [this] { return Detect(); });
}

void BasicDeviceDetection::RunBasicDeviceDetection() { Detect(); }

bool BasicDeviceDetection::Detect() {
  NetlinkEntries const* network = NetworkLibrary::Entries();
  CXString device, model, mistyped;
  bool live = network && network->getIdentification(GetPortName(), m_community, device, model, mistyped);
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  m_connectionLive = live;
  m_mistypedObject = mistyped;
  if (live) {
    m_deviceString = device;
    m_modelString = model;
  }
  return live;
}

bool BasicDeviceDetection::IsConnectionLive() {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  return m_connectionLive;
}

CXString BasicDeviceDetection::GetDeviceString() {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  return m_deviceString;
}

CXString BasicDeviceDetection::GetMistypedObject() {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  return m_mistypedObject;
}

CXString BasicDeviceDetection::GetModelString() {
  OwnedCriticalResource lock(m_criticalResource, __FILE__, __LINE__);
  return m_modelString;
}

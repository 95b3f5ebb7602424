// GlobalCaches: the per-thread caches reached through the thread's storage, and their factories.
#include "GlobalCaches.h"

#include <cstring>
#include <new>

#include "UtilitiesDllPerThreadStorage.h"

namespace {

// Every per-thread cache is bounded: a spooler's thread merges every user's DEVMODEs, and the
// keys come from the DEVMODEs themselves. Past the capacity the lowest-scored quarter goes.
GenericCacheSettings Bounded() {
  GenericCacheSettings settings;
  settings.limitEnabled = true;
  settings.capacity = 512;
  settings.evictionCount = 128;
  return settings;
}

template <class Cache>
GlobalCaches::OwnedCache Create(WCHAR const* /*diagnostic name*/) {
  return GlobalCaches::OwnedCache(new (std::nothrow) Cache(Bounded()),
                                  [](void* cache) { delete static_cast<Cache*>(cache); });
}

GlobalCaches::XDevmodePropertyBagCache& PropertyBagCache() {
  return *static_cast<GlobalCaches::XDevmodePropertyBagCache*>(
      UtilitiesDllPerThreadStorage::GetXDevmodePropertyBagCache());
}

GlobalCaches::XDevmodeAttributeBytesIndexedListCache& IndexedListCache() {
  return *static_cast<GlobalCaches::XDevmodeAttributeBytesIndexedListCache*>(
      UtilitiesDllPerThreadStorage::GetXDevmodeAttributeBytesIndexedListCache());
}

GlobalCaches::DeviceSettingsManagerCache& DeviceSettingsCache() {
  return *static_cast<GlobalCaches::DeviceSettingsManagerCache*>(
      UtilitiesDllPerThreadStorage::GetDeviceSettingsManagerCache());
}

GlobalCaches::PCLHalftonesCache& HalftonesCache() {
  return *static_cast<GlobalCaches::PCLHalftonesCache*>(UtilitiesDllPerThreadStorage::GetPCLHalftonesCache());
}

// A list of records made here, with the contents of `list`: a list's records carry the release
// code of the library that made them, and the plug-in that fills these caches can unload while
// the thread and its caches live on.
AttributeBytesIndexedList OwnCopy(AttributeBytesIndexedList const& list) {
  ByteBuffer state;
  list.GetAttributeBytesIndexedListState(state);
  return AttributeBytesIndexedList(state);
}

}  // namespace

namespace GlobalCaches {

XDevmodePropertyList const* CheckXDevmodePropertyBagCache(unsigned long crc) {
  XDevmodePropertyBag const* bag = PropertyBagCache().Find(crc);
  return bag ? &bag->properties : nullptr;
}

XDevmodePropertyList const* CheckXDevmodePropertyBagCache(unsigned long crc, unsigned char const* area,
                                                          std::size_t size) {
  XDevmodePropertyBag const* bag = PropertyBagCache().Find(crc);
  if (!bag || !area || bag->area.size() != size || std::memcmp(bag->area.data(), area, size) != 0) return nullptr;
  return &bag->properties;
}

void AddXDevmodePropertyBagCacheEntry(unsigned long crc, XDevmodePropertyList const& properties) {
  AddXDevmodePropertyBagCacheEntry(crc, properties, nullptr, 0);
}

// The list is kept as a copy made here: the caller's records carry the release code of the
// library that made them, and the plug-in that fills this cache can unload (and load again)
// while the thread and its caches live on.
void AddXDevmodePropertyBagCacheEntry(unsigned long crc, XDevmodePropertyList const& properties,
                                      unsigned char const* area, std::size_t size) {
  XDevmodePropertyBag own;
  if (area) own.area = ByteBuffer(area, static_cast<DWORD>(size));
  own.properties.reserve(properties.size());
  for (SharedPtr<XDevmodeProperty> const& property : properties) {
    if (!property.Get()) continue;
    ByteBuffer const* bytes = property->second.Get();
    own.properties.emplace_back(new XDevmodeProperty(
        property->first, SharedPtr<ByteBuffer>(bytes ? new ByteBuffer(*bytes) : nullptr)));
  }
  PropertyBagCache().Add(crc, own);
}

bool CheckXDevmodeAttributeBytesIndexedListCache(AttributeBytesNameSpacesId const& id, unsigned long crc,
                                                 AttributeBytesIndexedList& list) {
  MultipleCache::PerIdCache* cache = IndexedListCache().Find(id);
  return cache && cache->Lookup(crc, list);
}

void AddXDevmodeAttributeBytesIndexedListCacheEntry(CXString const&, AttributeBytesNameSpacesId const& id,
                                                    unsigned long crc, AttributeBytesIndexedList const& list) {
  IndexedListCache().GetOrCreate(id).Add(crc, OwnCopy(list));
}

bool CheckDeviceSettingsManagerAttributeBytesIndexedListCache(unsigned long crc, AttributeBytesIndexedList& list) {
  return DeviceSettingsCache().Lookup(crc, list);
}

void AddDeviceSettingsManagerAttributeBytesIndexedListCacheEntry(unsigned long crc,
                                                                 AttributeBytesIndexedList const& list) {
  DeviceSettingsCache().Add(crc, OwnCopy(list));
}

bool CheckPCLHalftonesCache(CXString name, PCLHalftone& halftone) { return HalftonesCache().Lookup(name, halftone); }

void AddPCLHalftonesCacheEntry(CXString name, PCLHalftone const& halftone) { HalftonesCache().Add(name, halftone); }

void DumpCacheStatistics(unsigned short const*) {}

OwnedCache CreateXDevmodePropertyBagCache() { return Create<XDevmodePropertyBagCache>(u"XDevmodePropertyBagCache"); }

OwnedCache CreateXDevmodeAttributeBytesIndexedListCache() {
  return Create<XDevmodeAttributeBytesIndexedListCache>(u"XDevmodeAttributeBytesIndexedListCache");
}

OwnedCache CreateDeviceSettingsManagerCache() {
  return Create<DeviceSettingsManagerCache>(u"DeviceSettingsManager Cache");
}

OwnedCache CreatePCLHalftonesCache() { return Create<PCLHalftonesCache>(u"PCL Halftones Cache"); }

}  // namespace GlobalCaches

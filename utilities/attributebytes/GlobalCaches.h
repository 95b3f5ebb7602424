// GlobalCaches: the calling thread's caches of decoded private-devmode properties, attribute-bytes
// lists, device-settings lists and prepared PCL halftones, and the factories of those caches.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "ByteBuffer.h"
#include "CXString.h"
#include "GenericCache.h"
#include "MultipleCache.h"
#include "SharedPtr.h"
#include "tlmwin/types.h"
#include "tlmwin/types.h"

namespace GlobalCaches {

/// One property of a private devmode: its id and its bytes.
using XDevmodeProperty = std::pair<unsigned short, SharedPtr<ByteBuffer>>;
/// The property list of a private devmode.
using XDevmodePropertyList = std::vector<SharedPtr<XDevmodeProperty>>;
/// A prepared halftone pattern: its size and its bytes.
using PCLHalftone = std::pair<tagSIZE, ByteBuffer>;

/// A cached property list and the bytes of the property area it was read from (none when the
/// caller gave none).
struct XDevmodePropertyBag {
  ByteBuffer area;
  XDevmodePropertyList properties;
};

using XDevmodePropertyBagCache = GenericCache<unsigned long, XDevmodePropertyBag>;
using XDevmodeAttributeBytesIndexedListCache = MultipleCache;
using DeviceSettingsManagerCache = GenericCache<unsigned long, AttributeBytesIndexedList>;
using PCLHalftonesCache = GenericCache<CXString, PCLHalftone>;

/// A cache owned by the per-thread storage, with the function that destroys it.
using OwnedCache = std::unique_ptr<void, void (*)(void*)>;

/// The cached property list for `crc`, or null. Valid until the next add on this thread.
XDevmodePropertyList const* CheckXDevmodePropertyBagCache(unsigned long crc);
/// The cached property list for `crc` when it was read from an area of exactly these `size`
/// bytes (an area already checked once need not be checked again), or null.
XDevmodePropertyList const* CheckXDevmodePropertyBagCache(unsigned long crc, unsigned char const* area,
                                                          std::size_t size);
void AddXDevmodePropertyBagCacheEntry(unsigned long crc, XDevmodePropertyList const& properties);
/// Adds the list with the bytes of the area it was read from.
void AddXDevmodePropertyBagCacheEntry(unsigned long crc, XDevmodePropertyList const& properties,
                                      unsigned char const* area, std::size_t size);

/// Copies the list cached under name space `id` and `crc` into `list`; false on a miss.
bool CheckXDevmodeAttributeBytesIndexedListCache(AttributeBytesNameSpacesId const& id, unsigned long crc,
                                                 AttributeBytesIndexedList& list);
/// Adds `list` under name space `id` and `crc`; the name is not used.
void AddXDevmodeAttributeBytesIndexedListCacheEntry(CXString const& name, AttributeBytesNameSpacesId const& id,
                                                    unsigned long crc, AttributeBytesIndexedList const& list);

bool CheckDeviceSettingsManagerAttributeBytesIndexedListCache(unsigned long crc, AttributeBytesIndexedList& list);
void AddDeviceSettingsManagerAttributeBytesIndexedListCacheEntry(unsigned long crc,
                                                                 AttributeBytesIndexedList const& list);

/// Copies the halftone cached under `name` into `halftone`; false on a miss.
bool CheckPCLHalftonesCache(CXString name, PCLHalftone& halftone);
void AddPCLHalftonesCacheEntry(CXString name, PCLHalftone const& halftone);

/// Diagnostic hook; does nothing.
void DumpCacheStatistics(unsigned short const* title);

/// Factories of the four caches with the default settings; empty only when out of memory.
OwnedCache CreateXDevmodePropertyBagCache();
OwnedCache CreateXDevmodeAttributeBytesIndexedListCache();
OwnedCache CreateDeviceSettingsManagerCache();
OwnedCache CreatePCLHalftonesCache();

}  // namespace GlobalCaches

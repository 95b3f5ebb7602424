// The device table of the system root (devices.ini): the plug-and-play devices that SetupAPI
// lists, their interfaces, and the files their device paths open.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tlmwin/types.h"

namespace tlm::platform::setupapi {

/// One device of the table: a section named by its instance id.
struct TableDevice {
  std::u16string instanceId;                ///< "USB\VID_0A5F&PID_00C1\5&2A3B&0&1"
  GUID setupClass{};                        ///< "class"; zero when not given
  std::vector<std::u16string> hardwareIds;  ///< "hardware-id", comma-separated
  std::u16string description;               ///< "description"
  bool hasInterface = false;
  GUID interfaceClass{};                    ///< "interface"
  std::u16string devicePath;                ///< "path": what SetupDiGetDeviceInterfaceDetailW answers
  std::filesystem::path file;               ///< "file": what the path opens (relative to the root)
  std::string deviceId;                     ///< "device-id": the IEEE 1284 id of a stand-in device
  /// The part of the instance id before its first "\".
  std::u16string Enumerator() const;
};

/// The devices of <root>/devices.ini in their order; none when the file is missing. Lines are
/// "key = value" under "[instance id]"; ";" starts a comment line.
std::vector<TableDevice> ReadDeviceTable();

/// A "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" text; false when it is none.
bool ParseGuid(std::string const& text, GUID& guid);

/// The file that a device path (or a path below one, "<path>\Pipe00") stands for: true with the
/// file when a table device has that path, without regard to case.
bool MapDevicePath(std::u16string_view path, std::filesystem::path& file);

/// The stand-in device id of the table device whose file is the open file `fd`; false when none is.
bool StandInDeviceId(int fd, std::string& deviceId);

}  // namespace tlm::platform::setupapi

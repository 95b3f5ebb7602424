// The resource directory that the build embeds into a module, and the search of its resources by
// type, name and language.
#pragma once

#include <string>

#include "tlmwin/resources.h"
#include "tlmwin/types.h"

namespace tlm::platform {

/// A resource type or name as FindResourceW takes it: an integer id, "#number" or a name.
struct ResourceKey {
  WORD id = 0;            ///< the integer id, 0 for a name
  std::u16string name;    ///< the name when `id` is 0
  bool valid = false;     ///< false for a null pointer, an id of 0 or an empty name

  /// The key of a MAKEINTRESOURCEW value or a name.
  static ResourceKey From(LPCWSTR value);
};

/// The user-interface language of the machine (the host profile's [locale] ui_language).
WORD UserInterfaceLanguage();

/// The embedded resources of one loaded module.
class ModuleResources {
 public:
  /// The resources of `module` (null: the program); Valid() is false when it has none.
  explicit ModuleResources(HMODULE module);

  /// True when the module has a resource directory.
  bool Valid() const { return directory_ != nullptr; }
  /// Why the module has no resource directory.
  DWORD Error() const { return error_; }

  /// The resource of that type and name in `language` (0: the user-interface language), else the
  /// nearest language: its neutral form, the same primary language, neutral, English, any.
  /// Null with ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND in `error`.
  const EmbeddedResource* Find(const ResourceKey& type, const ResourceKey& name, WORD language,
                               DWORD& error) const;

  /// True when `entry` is one of this module's resources (an HRSRC it handed out).
  bool Owns(const void* entry) const;

 private:
  const EmbeddedResourceDirectory* directory_ = nullptr;
  DWORD error_ = 0;
};

}  // namespace tlm::platform

// DCPUpdateHandler: updates of device compatibility packs: fetches the manifest of packs (from a
// configured local repository or the manifest address), finds the entries for one device by its
// system object id and stores their package files, each in a file of its own for the user.
#pragma once

#include <vector>

#include "ByteBuffer.h"
#include "CXString.h"

class DCPUpdateHandler {
 public:
  DCPUpdateHandler() = default;
  /// The handler of the device whose SNMP system object id this is.
  explicit DCPUpdateHandler(CXString const& deviceObjectId);

  /// The repository path when a local repository is configured, else the manifest address
  /// (the user setting "ManifestAddress", by default the maker's update address).
  void SetManifestPath();
  void SetManifestPath(CXString const& path) { m_manifestPath = path; }
  CXString const& GetManifestPath() const { return m_manifestPath; }

  /// Whether "RepositoryUNCPath" names a repository; sets the local-repository flag.
  bool CFSPathExist();
  CXString GetCFSPath();
  long GetUpdateInterval();
  void SetUpdateInterval(long minutes);
  bool GetShowParseErrors();

  /// Fetches the manifest: the repository's file, else the manifest address over plain HTTP.
  bool DownloadDCPManifest();
  /// The package locations of the device's products; true when one matched with content. With
  /// parse errors shown, a manifest that does not parse raises the platform's failure.
  bool ParseDCPManifest();
  /// Stores each package in a new file of the user's own; false when any of them failed. A
  /// package is copied from a local file only when it lies in the local repository the manifest
  /// came from; a manifest from the network names URLs only.
  bool DownloadDCP();

  std::vector<CXString> const& GetPackageLocations() const { return m_packageLocations; }
  /// Where DownloadDCP stored the packages, in the order of the locations.
  std::vector<CXString> const& GetPackageFiles() const { return m_packageFiles; }
  ByteBuffer const& GetManifest() const { return m_manifest; }

  /// The manifest's package locations for `deviceObjectId`; false when the manifest has no
  /// document element (`parsed` false) or no product matched with content.
  static bool FindPackageLocations(ByteBuffer const& manifest, CXString const& deviceObjectId,
                                   std::vector<CXString>& locations, bool& parsed);

 private:
  /// Whether `location` is a file inside the local repository (never outside it by "..").
  bool IsRepositoryFile(CXString const& location);

  ByteBuffer m_manifest;
  CXString m_manifestPath;
  CXString m_deviceObjectId;
  bool m_localRepository = false;
  bool m_manifestIsLocal = false;
  std::vector<CXString> m_packageLocations;
  std::vector<CXString> m_packageFiles;
};

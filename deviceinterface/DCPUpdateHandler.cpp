// DCPUpdateHandler: the settings of the pack updates, the manifest's fetch and its products, and
// the storing of the packages.
#include "DCPUpdateHandler.h"

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "MicrosoftComLibrary.h"
#include "MicrosoftXmlParser.h"
#include "NetworkLibrary.h"
#include "ExceptionClasses.h"
#include "TalmoThrow.h"
#include "User.h"
#include "XmlDomElement.h"
#include "tlmwin/files.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/paths.h"

namespace {

constexpr char16_t kUserStore[] = u"PrinterDriver";
constexpr char16_t kSettingsKey[] = u"DeviceCompatibilityPack";
constexpr char16_t kRepositoryValue[] = u"RepositoryUNCPath";
constexpr char16_t kIntervalValue[] = u"AutoUpdateIntervalInMinutes";
constexpr char16_t kShowErrorsValue[] = u"ShowParseErrors";
constexpr char16_t kManifestAddressValue[] = u"ManifestAddress";
constexpr char16_t kDefaultManifestAddress[] = u"http://dcp.talmo.com/manifest/DCPManifest.xml";
// The user's own folder of downloaded packs, below the user's application data.
constexpr char16_t kPackageFolder[] = u"\\Talmo\\DeviceCompatibilityPacks";
constexpr DWORD kTimeLimitMs = 120000;
// No manifest or pack of a real repository comes near this.
constexpr std::uint64_t kMaxFileBytes = 256ull * 1024 * 1024;

User Settings() { return User(CXString(kUserStore)); }

CXString Slashed(CXString path) {
  path.Replace(u'/', u'\\');
  return path;
}

// A regular file (through links): a FIFO or a device where a file belongs is never opened.
bool IsRegularFile(CXString const& path) {
  std::filesystem::path mapped;
  DWORD error = 0;
  std::error_code code;
  return tlm::platform::MapPathChecked(static_cast<LPCWSTR>(path), mapped, error) &&
         std::filesystem::is_regular_file(mapped, code);
}

bool IsFolder(CXString const& path) {
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The whole regular file, at most kMaxFileBytes; false when it cannot be read.
bool ReadWholeFile(CXString const& path, ByteBuffer& out) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 &&
            static_cast<std::uint64_t>(size.QuadPart) <= kMaxFileBytes;
  ByteBuffer bytes;
  if (ok) {
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
      DWORD got = 0;
      ok = ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr) && got > 0;
      done += got;
    }
  }
  CloseHandle(file);
  if (ok) out = std::move(bytes);
  return ok;
}

// A new file of the user's pack folder, made exclusively under an unpredictable name, holding
// `bytes`; its path, or empty when it could not be written (nothing is left behind then).
CXString StoreInNewFile(ByteBuffer const& bytes, std::size_t index) {
  CXString folder = User::GetUserApplicationDirectory();
  if (folder.IsEmpty()) return CXString();
  CreateDirectoryW(folder + u"\\Talmo", nullptr);
  folder += kPackageFolder;
  CreateDirectoryW(folder, nullptr);
  if (!IsFolder(folder)) return CXString();
  std::random_device random;
  for (int attempt = 0; attempt < 8; ++attempt) {
    CXString path;
    path.Format(u"%s\\pack%u-%08x%08x.zip", static_cast<LPCWSTR>(folder), static_cast<unsigned>(index), random(),
                random());
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
      DWORD wrote = 0;
      ok = WriteFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &wrote, nullptr) && wrote > 0;
      done += wrote;
    }
    CloseHandle(file);
    if (ok) return path;
    DeleteFileW(path);
    return CXString();
  }
  return CXString();
}

// The "Product" elements below `root` in document order, at most `limit` of them.
std::vector<std::unique_ptr<XmlDomNode>> Products(XmlDomNode& root, std::size_t limit) {
  std::vector<std::unique_ptr<XmlDomNode>> found;
  std::vector<std::unique_ptr<XmlDomNode>> pending;  // the next sibling to visit at each depth
  pending.push_back(root.getFirstChild());
  while (!pending.empty() && found.size() < limit) {
    std::unique_ptr<XmlDomNode> node = std::move(pending.back());
    pending.pop_back();
    if (!node || !*node) continue;
    pending.push_back(node->getNextSibling());
    if (!node->isElementNode()) continue;
    pending.push_back(node->getFirstChild());
    if (node->getNodeName().Compare(u"Product") == 0) found.push_back(std::move(node));
  }
  return found;
}

CXString FirstText(XmlDomNode& node, char16_t const* name, bool& present, std::unique_ptr<XmlDomNode>* out = nullptr) {
  std::unique_ptr<XmlDomNode> child = node.FindNamedChildElementNodeRecursive(CXString(name), 0);
  present = child && *child;
  CXString text = present ? child->GetTextValue() : CXString();
  if (out) *out = std::move(child);
  return text;
}

}  // namespace

DCPUpdateHandler::DCPUpdateHandler(CXString const& deviceObjectId) : m_deviceObjectId(deviceObjectId) {}

bool DCPUpdateHandler::CFSPathExist() {
  m_localRepository = !GetCFSPath().IsEmpty();
  return m_localRepository;
}

CXString DCPUpdateHandler::GetCFSPath() {
  return Settings().GetUserDataStringFromRegistry(CXString(kSettingsKey), CXString(kRepositoryValue), CXString(),
                                                  false);
}

long DCPUpdateHandler::GetUpdateInterval() {
  return Settings().GetUserDataLongFromRegistry(CXString(kSettingsKey), CXString(kIntervalValue), 0, false);
}

void DCPUpdateHandler::SetUpdateInterval(long minutes) {
  Settings().StoreUserDataLongInRegistry(CXString(kSettingsKey), CXString(kIntervalValue), false, minutes, false);
}

bool DCPUpdateHandler::GetShowParseErrors() {
  return !Settings().GetUserDataBytesFromRegistry(CXString(kSettingsKey), CXString(kShowErrorsValue), ByteBuffer(), false)
              .empty();
}

void DCPUpdateHandler::SetManifestPath() {
  if (CFSPathExist()) {
    m_manifestPath = GetCFSPath();
    return;
  }
  m_manifestPath = Settings().GetUserDataStringFromRegistry(CXString(kSettingsKey), CXString(kManifestAddressValue),
                                                            CXString(kDefaultManifestAddress), false);
}

bool DCPUpdateHandler::DownloadDCPManifest() {
  SetManifestPath();
  ByteBuffer buffer;
  m_manifestIsLocal = false;
  if (m_localRepository && IsRegularFile(m_manifestPath)) {
    m_manifestIsLocal = ReadWholeFile(m_manifestPath, buffer);
  } else {
    NetlinkEntries const* network = NetworkLibrary::Entries();
    if (network && network->downloadUrl) network->downloadUrl(m_manifestPath, nullptr, kTimeLimitMs, buffer);
  }
  if (buffer.empty()) return false;
  m_manifest = std::move(buffer);
  return true;
}

bool DCPUpdateHandler::FindPackageLocations(ByteBuffer const& manifest, CXString const& deviceObjectId,
                                            std::vector<CXString>& locations, bool& parsed) {
  parsed = false;
  bool matched = false;
  try {
    MicrosoftComLibrary com;
    MicrosoftXmlParser parser(u"DCPManifest", false);
    parser.parse(manifest.data(), static_cast<unsigned long>(manifest.size()));
    std::unique_ptr<XmlDomDocument> document = parser.getDocument();
    std::unique_ptr<XmlDomElement> element = document->getDocumentElement();
    std::unique_ptr<XmlDomNode> root = element && *element ? element->getAsDomNode() : nullptr;
    if (!root || !*root) return false;
    parsed = true;
    // As many products as the document element has child elements.
    std::size_t children = 0;
    for (std::unique_ptr<XmlDomNode> child = root->getFirstChild(); child && *child; child = child->getNextSibling())
      if (child->isElementNode()) ++children;
    for (std::unique_ptr<XmlDomNode> const& product : Products(*root, children)) {
      bool present = false;
      CXString id = FirstText(*product, u"SystemObjectId", present);
      if (!present || id.Compare(deviceObjectId) != 0) continue;
      std::unique_ptr<XmlDomNode> content;
      FirstText(*product, u"Content", present, &content);
      if (!present) continue;
      matched = true;
      CXString url = FirstText(*content, u"FileURL", present);
      if (present) locations.push_back(url);
    }
  } catch (...) {
    // A manifest that does not parse has no document element.
  }
  return matched;
}

bool DCPUpdateHandler::ParseDCPManifest() {
  bool showErrors = GetShowParseErrors();
  m_packageLocations.clear();
  bool parsed = false;
  bool matched = FindPackageLocations(m_manifest, m_deviceObjectId, m_packageLocations, parsed);
  if (!parsed && showErrors) {
    DWORD error = GetLastError();
    TLM_THROW_EXCEPTION(ExceptionOperatingSystemFailure, u"DCPUpdateHandler::ParseDCPManifest",
                        u"The manifest of device compatibility packs could not be read (error %lu).",
                        static_cast<unsigned long>(error));
  }
  return matched;
}

bool DCPUpdateHandler::IsRepositoryFile(CXString const& location) {
  if (!m_manifestIsLocal || !m_localRepository) return false;
  CXString file = Slashed(location);
  if (file.Find(u"\\..\\") >= 0 || file.Right(3).Compare(u"\\..") == 0 || file.Left(3).Compare(u"..\\") == 0)
    return false;
  // The repository's folder: the configured folder, or the folder of the configured manifest file.
  CXString folder = Slashed(m_manifestPath);
  if (!IsFolder(folder)) folder = folder.Left(folder.ReverseFind(u'\\') < 0 ? 0 : folder.ReverseFind(u'\\'));
  if (folder.IsEmpty()) return false;
  if (folder.Right(1).Compare(u"\\") != 0) folder += u"\\";
  return file.GetLength() > folder.GetLength() && file.Left(folder.GetLength()).CompareNoCase(folder) == 0 &&
         IsRegularFile(file);
}

bool DCPUpdateHandler::DownloadDCP() {
  bool allStored = true;
  m_packageFiles.clear();
  NetlinkEntries const* network = NetworkLibrary::Entries();
  for (std::size_t i = 0; i < m_packageLocations.size(); ++i) {
    CXString const& location = m_packageLocations[i];
    ByteBuffer package;
    bool fetched = false;
    if (IsRepositoryFile(location)) {
      fetched = ReadWholeFile(Slashed(location), package);
    } else if (location.Left(7).CompareNoCase(u"http://") == 0 && network && network->downloadUrl) {
      // Anything else (a local path in a manifest from the network) is refused.
      fetched = network->downloadUrl(location, nullptr, kTimeLimitMs, package) && !package.empty();
    }
    CXString stored = fetched ? StoreInNewFile(package, i) : CXString();
    m_packageFiles.push_back(stored);
    if (stored.IsEmpty()) allStored = false;
  }
  return allStored;
}

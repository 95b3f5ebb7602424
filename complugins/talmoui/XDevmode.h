// XDevmode: the plug-in's private part of the DEVMODE (5956 bytes in the driver-extra area): found,
// checked, parsed into properties by id, written back with a fresh CRC, and the four private-DEVMODE
// requests (size, default, convert, merge).
#pragma once

#include <initializer_list>
#include <map>
#include <vector>

#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesReader.h"
#include "ByteBuffer.h"
#include "CXString.h"
#include "SharedPtr.h"
#include "tlmwin/printoem.h"
#include "tlmwin/spooler.h"
#include "tlmwin/types.h"

class ApplicationFeatureServices;

/// The paper the default request gives a public DEVMODE for a country code.
struct LocalePaper {
  short paperSize;
  short paperWidth;   ///< tenths of a millimetre
  short paperLength;  ///< tenths of a millimetre
  WCHAR const* formName;
};

/// The private part of one DEVMODE. Belongs to one thread; never owns a DEVMODE it did not copy.
class XDevmode : public AttributeBytesReader {
 public:
  static constexpr DWORD kOemDevmodeSize = 5956;
  static constexpr DWORD kSignature = 0x544C4E31;
  static constexpr DWORD kVersion = 1;
  static constexpr DWORD kPropertyAreaSize = 5900;
  static constexpr DWORD kCrcOffset = 56;
  static constexpr DWORD kCountOffset = 60;
  static constexpr DWORD kPropertiesOffset = 62;
  /// The CRC covers the bytes from the count to the end of the part.
  static constexpr DWORD kCrcLength = kOemDevmodeSize - kCountOffset;

  // Property ids.
  static constexpr WORD kPropertyAttributeState = 1;
  static constexpr WORD kPropertyDataSourceText = 2;
  static constexpr WORD kPropertyUserName = 4;
  static constexpr WORD kPropertySavedSettingsPresent = 6;
  static constexpr WORD kPropertySavedSettingsHash = 12;
  static constexpr WORD kPropertyPaperSizeSnapshot = 13;
  static constexpr WORD kPropertyIcmMethod = 19;
  static constexpr WORD kPropertyNetworkInterface = 22;

  XDevmode();
  /// Attaches `devmode` at once; null raises ExceptionInvalidArgumentNullPointer.
  explicit XDevmode(DEVMODEW* devmode);
  XDevmode(XDevmode const&) = delete;
  XDevmode& operator=(XDevmode const&) = delete;
  ~XDevmode() override;

  /// The indexed list of the document-properties name space.
  AttributeBytesIndexedList const& GetAttributeBytesIndexedListRef() const override;
  AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() override;
  void Dump(bool) const override {}
  /// The indexed list of name space `id`: empty without a part or without property 1.
  virtual AttributeBytesIndexedList& GetAttributeBytesIndexedListRef(AttributeBytesNameSpacesId const& id);
  virtual AttributeBytesIndexedList GetAttributeBytesIndexedList(AttributeBytesNameSpacesId id);

  /// The private part of `devmode`, or null; null `devmode` raises ExceptionInvalidArgumentNullPointer.
  static void* GetOemDevmodeFromDevmode(DEVMODEW* devmode);
  /// Writes an empty part (header, zero reserved bytes, no properties, CRC 0); null raises.
  static void ClearOemDevmode(void* part);
  /// Copies `source` into `destination` (false when either is null); both hold 5956 bytes.
  static bool CopyOemDevmode(void const* source, void* destination);
  /// The same for parts in buffers of the given sizes: never reads or writes beyond either; false,
  /// with nothing written, when the destination cannot hold a part.
  static bool CopyOemDevmode(void const* source, DWORD sourceSize, void* destination, DWORD destinationSize);

  /// Attaches `devmode`; false when it has no private part. True when the part has properties to parse.
  bool AttachDevmode(DEVMODEW* devmode);
  /// Parses the part when it still needs it; false when its CRC is wrong or an entry or the count
  /// runs past the part (no properties then).
  bool LoadPropertyBag();
  /// Writes the properties back in id order with a fresh CRC; false when no part is attached or
  /// the properties do not fit the part (which then stays as it was).
  bool WritePropertyBag();
  /// WritePropertyBag for properties that must be kept: when they do not fit beside the others,
  /// the others go, the largest first, until they do (a part that cannot take the settings takes
  /// them in place of what it held). False when no part is attached or the kept ones alone do not fit.
  bool WritePropertyBagKeeping(std::initializer_list<WORD> kept);

  SharedPtr<ByteBuffer> GetPropertyBagValue(WORD id);
  bool GetStringPropertyValue(WORD id, CXString& value);
  bool GetLongPropertyValue(WORD id, LONG& value);
  bool HasProperty(WORD id);
  bool HasAttributeStateProperty();
  void SetPropertyBagValue(WORD id, ByteBuffer const& bytes);
  void SetStringPropertyValue(WORD id, CXString const& value);
  /// Removes a property (marks the bag changed when it was there).
  void RemoveProperty(WORD id);
  /// The ids of the properties, in id order (parses first).
  std::vector<WORD> GetPropertyIds();
  /// 62 plus 4 plus n for every property, at most 5956.
  DWORD GetUsedOemDevmodeSize();

  /// Moves property 19 into dmICMMethod of the attached DEVMODE and writes the bag.
  void MoveIcmMethodToPublicDevmode();
  /// Stores the paper of `devmode` as property 13 with `originCode` and writes the bag.
  void SavePaperSizeSnapshot(DEVMODEW const* devmode, DWORD originCode);

  /// Requests 1 (size) and 2 (default); E_FAIL with ERROR_INVALID_PARAMETER for anything else.
  static HRESULT SizeOrDefaultOemDevmode(DWORD request, OEMDMPARAM* param);
  /// Requests 3 (convert) and 4 (merge); E_FAIL with ERROR_INVALID_PARAMETER for anything else.
  static HRESULT ConvertOrMergeOemDevmode(DWORD request, OEMDMPARAM* param);

  /// Makes the paper fields of `devmode` name one paper the services know: the paper id wins over
  /// the form name, tabloid-extra (3) becomes tabloid (17), the sides go width before length, and
  /// the paper is looked up by its sides, else its id, else its form name; a paper of none of them
  /// becomes the default size of the current units (Letter for inches, else A4). A spreadsheet's
  /// user-defined form, where the printer's settings ask for it, becomes the country's paper.
  /// False, with nothing changed, without a DEVMODE of at least 220 bytes or without services.
  /// (Built into the plug-in, beside the services it asks.)
  static bool ResolvePaperSize(HANDLE printer, DEVMODEW* devmode, ApplicationFeatureServices* services);

  /// The paper of a country code: Letter for 0-2, 50-59 and 500-599, else A4.
  static LocalePaper LocalePaperForCountry(DWORD countryCode);
  /// Gives `devmode` the paper of the user's country.
  static void SetLocalePaper(DEVMODEW* devmode);

  bool IsAttached() const { return attached_; }
  DEVMODEW* GetDevmode() const { return devmode_; }
  void* GetOemDevmode() const { return part_; }

 private:
  using PropertyMap = std::map<WORD, SharedPtr<ByteBuffer>>;

  void DropCachedList();
  void BuildIndexedList(AttributeBytesNameSpacesId const& id);
  DWORD StoredCrc() const;
  WORD StoredCount() const;

  DEVMODEW* devmode_ = nullptr;
  unsigned char* part_ = nullptr;
  PropertyMap properties_;
  bool needsParse_ = false;
  bool changed_ = false;
  bool attached_ = false;
  ByteBuffer ownedDevmode_;
  AttributeBytesIndexedList cachedList_;
  LONG cachedNameSpace_ = -1;
};

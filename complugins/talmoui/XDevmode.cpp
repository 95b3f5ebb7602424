// The private DEVMODE part: where it lies in the driver-extra area, its header and CRC, the property
// bag, the indexed lists decoded from property 1, and the four private-DEVMODE requests.
#include "XDevmode.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "Crc32.h"
#include "ExceptionClasses.h"
#include "GlobalCaches.h"
#include "PersistentAttributes.h"
#include "TalmoException.h"
#include "TalmoThrow.h"
#include "tlmwin/errors.h"
#include "tlmwin/system.h"

namespace {

/// The public part a DEVMODE must have before its driver-extra area is looked at.
constexpr WORD kPublicSize = 220;
/// Where in the base driver's part the offset of the plug-in's part is kept: first, then second try.
constexpr WORD kFirstOffsetField = 114;
// Both fields are positions inside the driver-extra area, not inside the whole DEVMODE, and the
// WORD found there counts from the start of that area too.
constexpr WORD kSecondOffsetField = 8;
/// Header fields of the part.
constexpr DWORD kSizeOffset = 0;
constexpr DWORD kSignatureOffset = 4;
constexpr DWORD kVersionOffset = 8;
constexpr DWORD kAreaSizeOffset = 12;
constexpr DWORD kReservedOffset = 16;
// Bytes 16 to 55. They end where the CRC begins at 56, so the header, the reserved bytes and the
// 5900-byte property area add up to 5956.
constexpr DWORD kReservedLength = 40;
/// Every property carries a 16-bit id and a 16-bit length before its bytes.
constexpr DWORD kPropertyHeaderSize = 4;
/// The ICM method the default request gives a public DEVMODE.
constexpr DWORD kDefaultIcmMethod = 4;
/// The printer data value the default request reads, and its buffer.
constexpr WCHAR kPdlValueName[] = u"xPDL";
constexpr DWORD kPdlValueCapacity = 24;

// The part starts at whatever offset the driver-extra area names and properties have odd lengths,
// so values are copied bytewise instead of read through a pointer that may be misaligned.
DWORD ReadDword(unsigned char const* at) {
  DWORD value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

WORD ReadWord(unsigned char const* at) {
  WORD value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

void WriteDword(unsigned char* at, DWORD value) { std::memcpy(at, &value, sizeof value); }
void WriteWord(unsigned char* at, WORD value) { std::memcpy(at, &value, sizeof value); }

// Touches only the first 16 bytes. Reserved bytes, CRC and properties stay, and as the CRC starts
// its coverage at the count, stamping never invalidates it.
void StampHeader(unsigned char* part) {
  WriteDword(part + kSizeOffset, XDevmode::kOemDevmodeSize);
  WriteDword(part + kSignatureOffset, XDevmode::kSignature);
  WriteDword(part + kVersionOffset, XDevmode::kVersion);
  WriteDword(part + kAreaSizeOffset, XDevmode::kPropertyAreaSize);
}

// Ends both names of the public part at their 32nd character, so no read runs past them.
void TerminateNames(DEVMODEW* devmode) {
  // A shorter public part may end before these names, and writing to them would then change
  // driver-extra bytes.
  if (devmode->dmSize < kPublicSize) return;
  devmode->dmDeviceName[CCHDEVICENAME - 1] = 0;
  devmode->dmFormName[CCHFORMNAME - 1] = 0;
}

// The part at the offset stored at `field` of the driver-extra area, when it is one of ours.
unsigned char* CandidateAt(DEVMODEW* devmode, WORD field) {
  unsigned char* extra = reinterpret_cast<unsigned char*>(devmode) + devmode->dmSize;
  DWORD extraSize = devmode->dmDriverExtra;
  DWORD offset = ReadWord(extra + field);
  if (offset == 0 || offset + 12 >= extraSize) return nullptr;
  // The whole part must lie inside the area: at offset 100 the area needs at least 6056 bytes. The
  // offset comes from a WORD, so the sum cannot overflow a DWORD.
  if (extraSize < offset + XDevmode::kOemDevmodeSize) return nullptr;
  unsigned char* part = extra + offset;
  // Size and signature must both match exactly. The version field is not compared, so it plays no
  // role in recognising a part.
  if (ReadDword(part + kSizeOffset) != XDevmode::kOemDevmodeSize) return nullptr;
  if (ReadDword(part + kSignatureOffset) != XDevmode::kSignature) return nullptr;
  return part;
}

// Calls `visit` (id, length, bytes) for every stored property, in stored order; false, with no
// call made, when an entry or the count runs past the part: a count written that way is not
// damage the CRC would show, and such entries are never read.
template <class Visit>
bool ForEachStoredProperty(unsigned char const* part, Visit visit) {
  WORD count = ReadWord(part + XDevmode::kCountOffset);
  unsigned char const* end = part + XDevmode::kOemDevmodeSize;
  unsigned char const* at = part + XDevmode::kPropertiesOffset;
  // The first pass only measures. Of the 5956 bytes, 5894 are left for entries, so a single
  // property can hold at most 5890 bytes after its 4-byte header.
  for (WORD index = 0; index < count; ++index) {
    if (end - at < static_cast<std::ptrdiff_t>(kPropertyHeaderSize)) return false;
    WORD length = ReadWord(at + 2);
    // Compares the length with the bytes left before moving on, so the pointer never passes the
    // end of the part.
    if (end - at - static_cast<std::ptrdiff_t>(kPropertyHeaderSize) < length) return false;
    at += kPropertyHeaderSize + length;
  }
  at = part + XDevmode::kPropertiesOffset;
  for (WORD index = 0; index < count; ++index) {
    WORD length = ReadWord(at + 2);
    visit(ReadWord(at), length, at + kPropertyHeaderSize);
    at += kPropertyHeaderSize + length;
  }
  return true;
}

[[noreturn]] void ThrowNullPointer(WCHAR const* function) {
  TLM_THROW_EXCEPTION(ExceptionInvalidArgumentNullPointer, function, u"");
}

// Callers get E_FAIL, and the actual reason travels in the thread's last error.
HRESULT InvalidParameter() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return E_FAIL;
}

}  // namespace

XDevmode::XDevmode() = default;

// The result of attaching is not kept: a DEVMODE without a private part still gives a usable
// object, and IsAttached tells the two cases apart.
XDevmode::XDevmode(DEVMODEW* devmode) {
  if (!devmode) ThrowNullPointer(u"XDevmode::XDevmode");
  AttachDevmode(devmode);
}

XDevmode::~XDevmode() = default;

// The result points into the given DEVMODE, so it is valid only as long as that buffer is.
void* XDevmode::GetOemDevmodeFromDevmode(DEVMODEW* devmode) {
  if (!devmode) ThrowNullPointer(u"XDevmode::GetOemDevmodeFromDevmode");
  if (devmode->dmSize < kPublicSize) return nullptr;
  // The WORD at 114 takes bytes 114 and 115, so the area must reach beyond them before it is read.
  // The second try follows the same rule for bytes 8 and 9.
  if (devmode->dmDriverExtra > kFirstOffsetField + 2)
    if (unsigned char* part = CandidateAt(devmode, kFirstOffsetField)) return part;
  if (devmode->dmDriverExtra > kSecondOffsetField + 2)
    if (unsigned char* part = CandidateAt(devmode, kSecondOffsetField)) return part;
  return nullptr;
}

// The caller must supply 5956 writable bytes. The zero CRC together with the zero count is what
// AttachDevmode later takes as a part with nothing to parse.
void XDevmode::ClearOemDevmode(void* part) {
  if (!part) ThrowNullPointer(u"XDevmode::ClearOemDevmode");
  auto* bytes = static_cast<unsigned char*>(part);
  StampHeader(bytes);
  std::memset(bytes + kReservedOffset, 0, kReservedLength);
  std::memset(bytes + kCrcOffset, 0, kPropertyAreaSize);
}

bool XDevmode::CopyOemDevmode(void const* source, void* destination) {
  return CopyOemDevmode(source, kOemDevmodeSize, destination, kOemDevmodeSize);
}

// Clears the destination, then, when the source carries our signature, copies the smaller of the
// two parts' sizes, never more than either buffer holds, and stamps the header again.
bool XDevmode::CopyOemDevmode(void const* source, DWORD sourceSize, void* destination, DWORD destinationSize) {
  if (!source || !destination || destinationSize < kOemDevmodeSize) return false;
  auto const* from = static_cast<unsigned char const*>(source);
  auto* to = static_cast<unsigned char*>(destination);
  // The destination is emptied before the source is read, so the two buffers must not overlap. A
  // source without our signature leaves this empty part behind, and the result is still true.
  ClearOemDevmode(to);
  if (sourceSize >= kSignatureOffset + 4 && ReadDword(from + kSignatureOffset) == ReadDword(to + kSignatureOffset)) {
    // The source's own size field is one of the limits: if it says 5000, only 5000 bytes are
    // copied and the rest stays zero from the clearing.
    DWORD count = std::min({ReadDword(from + kSizeOffset), ReadDword(to + kSizeOffset), sourceSize, destinationSize});
    std::memcpy(to, from, count);
    // The copy brought the source's size and version along, so the header is set back to the
    // values CandidateAt and this code expect.
    StampHeader(to);
  }
  return true;
}

// False has two meanings: no part was found, or the part is empty. In the first case an earlier
// attachment stays in place; in the second the new part is attached. The names in the caller's
// DEVMODE are terminated either way.
bool XDevmode::AttachDevmode(DEVMODEW* devmode) {
  if (!devmode) ThrowNullPointer(u"XDevmode::AttachDevmode");
  TerminateNames(devmode);
  auto* part = static_cast<unsigned char*>(GetOemDevmodeFromDevmode(devmode));
  if (!part) return false;
  devmode_ = devmode;
  part_ = part;
  // Properties set for the previous DEVMODE but not yet written are dropped here, so
  // WritePropertyBag must come before attaching another one.
  properties_.clear();
  changed_ = false;
  attached_ = true;
  DropCachedList();
  needsParse_ = StoredCrc() != 0 || StoredCount() != 0;
  return needsParse_;
}

std::vector<WORD> XDevmode::GetPropertyIds() {
  LoadPropertyBag();
  std::vector<WORD> ids;
  for (auto const& entry : properties_) ids.push_back(entry.first);
  return ids;
}

DWORD XDevmode::StoredCrc() const { return ReadDword(part_ + kCrcOffset); }
WORD XDevmode::StoredCount() const { return ReadWord(part_ + kCountOffset); }

bool XDevmode::LoadPropertyBag() {
  if (!needsParse_) return true;
  // Cleared before the checks, so a part is parsed once at most. A damaged one makes only this
  // call return false; later calls return true over an empty bag.
  needsParse_ = false;
  DWORD crc = StoredCrc();
  // An area byte for byte the one a cached list was read from was checked then: its checksum
  // is not computed again.
  if (GlobalCaches::XDevmodePropertyList const* cached =
          GlobalCaches::CheckXDevmodePropertyBagCache(crc, part_ + kCountOffset, kCrcLength)) {
    // The map takes shared pointers, so several bags and the cache can hold the same buffers. With
    // a repeated id, emplace keeps the first entry.
    for (SharedPtr<GlobalCaches::XDevmodeProperty> const& property : *cached)
      properties_.emplace(property->first, property->second);
    return true;
  }
  if (Crc32::GetCrc(part_ + kCountOffset, kCrcLength) != crc) return false;
  GlobalCaches::XDevmodePropertyList list;
  bool whole = ForEachStoredProperty(part_, [&list](WORD id, WORD length, unsigned char const* bytes) {
    list.emplace_back(new GlobalCaches::XDevmodeProperty(id, SharedPtr<ByteBuffer>(new ByteBuffer(bytes, length))));
  });
  if (!whole) return false;
  for (SharedPtr<GlobalCaches::XDevmodeProperty> const& property : list)
    properties_.emplace(property->first, property->second);
  // Only an area that passed both the CRC and the bounds check gets here, which is what lets a
  // cache hit skip those checks.
  GlobalCaches::AddXDevmodePropertyBagCacheEntry(crc, list, part_ + kCountOffset, kCrcLength);
  return true;
}

bool XDevmode::WritePropertyBag() {
  if (!attached_) return false;
  if (!changed_) return true;
  DWORD used = kPropertiesOffset;
  for (auto const& [id, bytes] : properties_) used += kPropertyHeaderSize + bytes->getDword();
  // Tested before the first byte is cleared, so a refused write leaves the stored part intact and
  // changed_ still set. The count must also fit its 16-bit field.
  if (used > kOemDevmodeSize || properties_.size() > 0xFFFF) return false;
  // The CRC covers the unused tail as well. Zeroing it makes the same properties always give the
  // same bytes and CRC, which the caches use to find earlier results.
  std::memset(part_ + kCrcOffset, 0, kPropertyAreaSize);
  WriteWord(part_ + kCountOffset, static_cast<WORD>(properties_.size()));
  unsigned char* at = part_ + kPropertiesOffset;
  for (auto const& [id, bytes] : properties_) {
    WriteWord(at, id);
    WriteWord(at + 2, static_cast<WORD>(bytes->size()));
    if (!bytes->empty()) std::memcpy(at + kPropertyHeaderSize, bytes->data(), bytes->size());
    at += kPropertyHeaderSize + bytes->size();
  }
  // Must come last, since it covers the count and every property byte written above.
  WriteDword(part_ + kCrcOffset, Crc32::GetCrc(part_ + kCountOffset, kCrcLength));
  changed_ = false;
  return true;
}

bool XDevmode::WritePropertyBagKeeping(std::initializer_list<WORD> kept) {
  if (!attached_) return false;
  // Without parsing first, the stored properties would be missing from the bag and from the choice
  // of what to drop.
  LoadPropertyBag();
  auto keeps = [&kept](WORD id) { return std::find(kept.begin(), kept.end(), id) != kept.end(); };
  while (!WritePropertyBag()) {
    auto largest = properties_.end();
    // The comparison is strict and the map runs in id order, so of equally large properties the
    // one with the lowest id goes first. Every round removes one, so the loop ends.
    for (auto it = properties_.begin(); it != properties_.end(); ++it)
      if (!keeps(it->first) && (largest == properties_.end() || it->second->size() > largest->second->size()))
        largest = it;
    // Only kept properties are left. The part is unchanged, but the others are already gone from
    // the bag in memory.
    if (largest == properties_.end()) return false;
    properties_.erase(largest);
    changed_ = true;
  }
  return true;
}

// A missing id gives a null pointer. A found buffer is shared with the bag and perhaps the cache,
// so callers should read it and make changes through SetPropertyBagValue.
SharedPtr<ByteBuffer> XDevmode::GetPropertyBagValue(WORD id) {
  LoadPropertyBag();
  auto found = properties_.find(id);
  return found == properties_.end() ? SharedPtr<ByteBuffer>() : found->second;
}

bool XDevmode::GetStringPropertyValue(WORD id, CXString& value) {
  SharedPtr<ByteBuffer> bytes = GetPropertyBagValue(id);
  if (!bytes.Get()) return false;
  value = bytes->getAsStringValue();
  return true;
}

bool XDevmode::GetLongPropertyValue(WORD id, LONG& value) {
  SharedPtr<ByteBuffer> bytes = GetPropertyBagValue(id);
  // A longer property is accepted and its first four bytes are used. On false, value keeps what it
  // had.
  if (!bytes.Get() || bytes->size() < sizeof(LONG)) return false;
  value = static_cast<LONG>(ReadDword(bytes->data()));
  return true;
}

bool XDevmode::HasProperty(WORD id) { return GetPropertyBagValue(id).Get() != nullptr; }

// Stricter than HasProperty, which is true even for a property of zero length.
bool XDevmode::HasAttributeStateProperty() {
  SharedPtr<ByteBuffer> bytes = GetPropertyBagValue(kPropertyAttributeState);
  return bytes.Get() && !bytes->empty();
}

void XDevmode::SetPropertyBagValue(WORD id, ByteBuffer const& bytes) {
  LoadPropertyBag();
  // A new buffer replaces the old pointer instead of overwriting its bytes, because the old buffer
  // may also belong to the cache or another bag.
  properties_[id] = SharedPtr<ByteBuffer>(new ByteBuffer(bytes));
  // Only the bag in memory has changed; the part follows at the next WritePropertyBag.
  changed_ = true;
  // The indexed list is decoded from property 1, so a list built from the former bytes would be
  // stale.
  if (id == kPropertyAttributeState) DropCachedList();
}

void XDevmode::SetStringPropertyValue(WORD id, CXString const& value) {
  ByteBuffer bytes(value);
  // The terminator is stored as part of the property and counts towards its length.
  bytes.appendNullChar();
  SetPropertyBagValue(id, bytes);
  WritePropertyBag();
}

void XDevmode::RemoveProperty(WORD id) {
  LoadPropertyBag();
  // Removing an absent id leaves changed_ alone, so it causes no rewrite of the part.
  if (properties_.erase(id) == 0) return;
  changed_ = true;
  if (id == kPropertyAttributeState) DropCachedList();
}

DWORD XDevmode::GetUsedOemDevmodeSize() {
  DWORD used = kPropertiesOffset;
  if (!attached_) return used;
  if (!needsParse_) {
    for (auto const& [id, bytes] : properties_) used += kPropertyHeaderSize + bytes->getDword();
    return std::min(used, kOemDevmodeSize);
  }
  // An unparsed part is measured from its entry headers, with no CRC check and no parsing.
  // Properties of 10 and 20 bytes give 62 + 14 + 24 = 100; entries running past the part give 62.
  DWORD stored = kPropertiesOffset;
  bool whole = ForEachStoredProperty(part_, [&stored](WORD, WORD length, unsigned char const*) {
    stored += kPropertyHeaderSize + length;
  });
  return whole ? std::min(stored, kOemDevmodeSize) : used;
}

void XDevmode::MoveIcmMethodToPublicDevmode() {
  LONG method = 0;
  if (!attached_ || !GetLongPropertyValue(kPropertyIcmMethod, method)) return;
  devmode_->dmICMMethod = static_cast<DWORD>(method);
  // With the property gone, a later call finds nothing to move and does not overwrite dmICMMethod
  // again.
  RemoveProperty(kPropertyIcmMethod);
  WritePropertyBag();
}

void XDevmode::SavePaperSizeSnapshot(DEVMODEW const* devmode, DWORD originCode) {
  ByteBuffer snapshot(20, 0);
  // Paper id, width and length take bytes 0 to 5 and the origin code bytes 16 to 19. Without a
  // usable DEVMODE the paper stays zero, but the origin code is still stored.
  if (devmode && devmode->dmSize >= kPublicSize) {
    WriteWord(snapshot.data(), static_cast<WORD>(devmode->dmPaperSize));
    WriteWord(snapshot.data() + 2, static_cast<WORD>(devmode->dmPaperWidth));
    WriteWord(snapshot.data() + 4, static_cast<WORD>(devmode->dmPaperLength));
  }
  WriteDword(snapshot.data() + 16, originCode);
  SetPropertyBagValue(kPropertyPaperSizeSnapshot, snapshot);
  WritePropertyBag();
}

void XDevmode::DropCachedList() {
  cachedList_ = AttributeBytesIndexedList();
  cachedNameSpace_ = -1;
}

// The list of name space `id`: the thread's cache for the part's CRC when it holds one, else
// decoded from property 1. While changes are not yet written the CRC does not describe the
// properties, so the list is then decoded from the bag and not cached. A damaged state in
// property 1 counts as no settings.
void XDevmode::BuildIndexedList(AttributeBytesNameSpacesId const& id) {
  cachedList_ = AttributeBytesIndexedList();
  // Set before the early returns, so an empty result is remembered too and not rebuilt at every
  // request.
  cachedNameSpace_ = id.GetNameSpaceId();
  if (!attached_) return;
  bool cacheable = !changed_;
  DWORD crc = StoredCrc();
  if (cacheable && GlobalCaches::CheckXDevmodeAttributeBytesIndexedListCache(id, crc, cachedList_)) return;
  SharedPtr<ByteBuffer> state = GetPropertyBagValue(kPropertyAttributeState);
  if (!state.Get() || state->empty()) return;
  try {
    PersistentAttributes attributes;
    DriverVersion version;
    if (!attributes.ImportPersistentAttributesState(*state.Get(), version, false, false)) return;
    AttributeBytesRawList raw;
    attributes.GetAttributeBytesListForNameSpace(id, raw);
    cachedList_.ImportFromRawList(raw);
  } catch (TalmoException const&) {
    // The import may have stopped halfway, so whatever it left is replaced by an empty list.
    // Exceptions of other types pass to the caller.
    cachedList_ = AttributeBytesIndexedList();
    return;
  }
  if (!cacheable) return;
  bool deviceCaps = id == PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId();
  GlobalCaches::AddXDevmodeAttributeBytesIndexedListCacheEntry(
      deviceCaps ? u"XDevmodeDeviceCapsABILCache" : u"XDevmodeDocPropABILCache", id, crc, cachedList_);
}

AttributeBytesIndexedList& XDevmode::GetAttributeBytesIndexedListRef(AttributeBytesNameSpacesId const& id) {
  // There is one list for all name spaces. Asking for another one refills it, so a reference
  // obtained earlier then shows the new contents.
  if (cachedNameSpace_ == -1 || cachedNameSpace_ != id.GetNameSpaceId()) BuildIndexedList(id);
  return cachedList_;
}

AttributeBytesIndexedList XDevmode::GetAttributeBytesIndexedList(AttributeBytesNameSpacesId id) {
  return GetAttributeBytesIndexedListRef(id);
}

// The list is decoded on first use, so even this const accessor can change the object's members.
AttributeBytesIndexedList const& XDevmode::GetAttributeBytesIndexedListRef() const {
  return const_cast<XDevmode*>(this)->GetAttributeBytesIndexedListRef(
      PersistentAttributes::GetDataModelDocPropNameSpaceId());
}

AttributeBytesIndexedList& XDevmode::GetAttributeBytesIndexedListRef() {
  return GetAttributeBytesIndexedListRef(PersistentAttributes::GetDataModelDocPropNameSpaceId());
}

LocalePaper XDevmode::LocalePaperForCountry(DWORD code) {
  // Code 0 falls in the Letter range, and it is what SetLocalePaper passes when the locale cannot
  // be read. Code 52 also gives Letter, while 49 gives A4.
  bool letter = code <= 2 || (code >= 50 && code <= 59) || (code >= 500 && code <= 599);
  if (letter) return {DMPAPER_LETTER, 2159, 2794, u"Letter"};
  return {DMPAPER_A4, 2100, 2970, u"A4"};
}

void XDevmode::SetLocalePaper(DEVMODEW* devmode) {
  WCHAR text[16] = {};
  DWORD code = 0;
  // Reading stops at the first non-digit or once the code reaches 100000, which keeps it below a
  // million and free of overflow.
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 16) > 0)
    for (WCHAR const* c = text; *c >= u'0' && *c <= u'9' && code < 100000; ++c) code = code * 10 + (*c - u'0');
  LocalePaper paper = LocalePaperForCountry(code);
  devmode->dmPaperSize = paper.paperSize;
  devmode->dmPaperWidth = paper.paperWidth;
  devmode->dmPaperLength = paper.paperLength;
  std::memset(devmode->dmFormName, 0, sizeof devmode->dmFormName);
  for (int i = 0; paper.formName[i] && i < CCHFORMNAME - 1; ++i) devmode->dmFormName[i] = paper.formName[i];
  // Name, width and length are filled in, but only the paper id is flagged as set, so readers that
  // follow dmFields go by the id.
  devmode->dmFields = (devmode->dmFields & ~(DM_FORMNAME | DM_PAPERLENGTH | DM_PAPERWIDTH)) | DM_PAPERSIZE;
}

HRESULT XDevmode::SizeOrDefaultOemDevmode(DWORD request, OEMDMPARAM* param) {
  if (!param) return InvalidParameter();
  // Answered before the output pointers and buffer size are looked at, so a caller can ask for the
  // size before it has a buffer.
  if (request == OEMDM_SIZE) {
    param->cbBufSize = kOemDevmodeSize;
    return S_OK;
  }
  if (request != OEMDM_DEFAULT) return InvalidParameter();
  // Missing outputs raise an exception here, whereas ConvertOrMergeOemDevmode reports a missing
  // part through E_FAIL.
  if (!param->pOEMDMOut || !param->pPublicDMOut) ThrowNullPointer(u"XDevmode::SizeOrDefaultOemDevmode");
  if (param->cbBufSize < kOemDevmodeSize) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return E_FAIL;
  }
  ClearOemDevmode(param->pOEMDMOut);
  // The printer's page-description language; read as the base driver expects, not used further.
  WCHAR pdl[kPdlValueCapacity / sizeof(WCHAR)] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
  DWORD type = 0, needed = 0;
  // GetPrinterDataW takes a non-const name, so the constant is copied into a writable array.
  WCHAR name[sizeof kPdlValueName / sizeof(WCHAR)];
  std::memcpy(name, kPdlValueName, sizeof name);
  // The outcome is ignored: without a printer, or when the call fails, the defaults below are the
  // same.
  if (param->hPrinter)
    GetPrinterDataW(param->hPrinter, name, &type, reinterpret_cast<LPBYTE>(pdl), kPdlValueCapacity, &needed);
  SetLocalePaper(param->pPublicDMOut);
  param->pPublicDMOut->dmICMMethod = kDefaultIcmMethod;
  return S_OK;
}

HRESULT XDevmode::ConvertOrMergeOemDevmode(DWORD request, OEMDMPARAM* param) {
  if (!param || (request != OEMDM_CONVERT && request != OEMDM_MERGE)) return InvalidParameter();
  if (!param->pOEMDMIn || !param->pOEMDMOut) return InvalidParameter();
  if (param->cbBufSize < kOemDevmodeSize) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return E_FAIL;
  }
  // The one buffer size applies to both parts. The output is replaced whole, for convert and merge
  // alike, and input without our signature gives an empty part and S_OK.
  CopyOemDevmode(param->pOEMDMIn, param->cbBufSize, param->pOEMDMOut, param->cbBufSize);
  if (request == OEMDM_MERGE) StampHeader(static_cast<unsigned char*>(param->pOEMDMOut));
  return S_OK;
}

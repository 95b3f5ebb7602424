// PclHalftone: the choice of a job's halftone matrix (settings file, family tables, test override,
// default), the settings-file reader and the per-thread cache of its results.
#include "PclHalftone.h"

#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "GlobalCaches.h"
#include "MicrosoftXmlParser.h"
#include "PclHalftoneMatrices.h"
#include "Printer.h"
#include "XmlDomDocument.h"
#include "XmlDomElement.h"
#include "XmlDomNode.h"
#include "tlmwin/errors.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

namespace {

// Flag bits tested against PclHalftoneJob::pdlFlags. The code tests the HP-GL/2 bit first, so
// flags of 0xC0, with both bits set, count as PCL5 in the tables, in the settings file and in the
// cache key.
constexpr std::uint64_t kPdlHpgl2 = 0x80;
constexpr std::uint64_t kPdlPclXl = 0x40;
// Both bounds are inclusive and hold for each side of a settings-file matrix and of a test
// override matrix. They keep the cell count between 16 and 65536, so products of two checked sizes
// cannot overflow.
constexpr int kMinTestSize = 4;
constexpr int kMaxTestSize = 256;
// The two output qualities with a fax entry of their own; any other value, the job's initial 5001
// included, takes the third entry of kFax.
constexpr int kFaxQualityStandard = 8111;
constexpr int kFaxQualityFine = 8112;
// Settings files nest a handful of levels; a deeper walk is a crafted file.
constexpr int kMaxDepth = 64;

/// A table entry: sizes and the PCL5 (normal, hi-brightness, hi-contrast) then PCL6 matrices.
struct Entry {
  // The block handed out, which may be smaller than the named matrix but not larger: SelectByMode
  // refuses a matrix that is short on either side.
  int sizeX;
  int sizeY;
  // Indexed by language and halftone value: 0 to 2 for PCL5, 3 to 5 for PCL6. A null name means
  // that there is no matrix for that combination, and the selection then fails instead of
  // borrowing a neighbour.
  char const* matrices[6];
};

// Only PCL5 normal exists here, so a job without the HP-GL/2 bit finds nothing in this entry and
// goes on to the default.
constexpr Entry kZ109{96, 96, {"pcl5-96-normal", nullptr, nullptr, nullptr, nullptr, nullptr}};
constexpr Entry kFamily8432{12, 8, {"pcl5-12x8-normal", "pcl5-12x8-hi-brightness", "pcl5-12x8-hi-contrast",
                                    nullptr, nullptr, nullptr}};
// Also the last resort of SelectHalftoneForJob. It has no hi-brightness or hi-contrast names, so a
// job that asks for one of those gets no matrix from it.
constexpr Entry kLarge{256, 256, {"pcl5-256-normal", nullptr, nullptr, "pcl6-256-normal", nullptr, nullptr}};
// Names the same matrices as kLarge but asks for 128 x 128, which yields the top-left block of the
// larger matrix.
constexpr Entry kLargeHalved{128, 128, {"pcl5-256-normal", nullptr, nullptr, "pcl6-256-normal", nullptr, nullptr}};
// Indexed by output quality: standard, fine, then everything else. PCL5 and PCL6 share the
// matrices, and the two "hi" values share one.
constexpr Entry kFax[3] = {
    {16, 16, {"fax-0", "fax-1", "fax-1", "fax-0", "fax-1", "fax-1"}},
    {16, 16, {"fax-2", "fax-3", "fax-3", "fax-2", "fax-3", "fax-3"}},
    {16, 16, {"fax-4", "fax-5", "fax-5", "fax-4", "fax-5", "fax-5"}},
};

// Builds the six names by joining string literals, so `base` must be a literal: "16b" gives
// "pcl5-16b-normal" up to "pcl6-16b-hi-contrast". A name missing from the built-in table does not
// fail the build; the lookup returns null and the entry counts as having no matrix.
#define TLM_SET(x, y, base)                                                                          \
  Entry {                                                                                             \
    x, y, {"pcl5-" base "-normal", "pcl5-" base "-hi-brightness", "pcl5-" base "-hi-contrast",        \
           "pcl6-" base "-normal", "pcl6-" base "-hi-brightness", "pcl6-" base "-hi-contrast" }        \
  }
constexpr Entry kBaseA = TLM_SET(16, 16, "16");
constexpr Entry kBaseB = TLM_SET(16, 16, "16b");
// Speed entries by size S (16, 24): low, middle, high.
constexpr Entry kSpeed16[3] = {TLM_SET(16, 16, "16b"), TLM_SET(16, 16, "16c"), TLM_SET(16, 16, "16x16h")};
// The high-speed entry is not square: 24 columns by 16 rows.
constexpr Entry kSpeed24[3] = {TLM_SET(24, 24, "24"), TLM_SET(24, 24, "24b"), TLM_SET(24, 16, "24x16")};
#undef TLM_SET

bool Is(CXString const& text, char16_t const* other) { return text.Compare(other) == 0; }

bool OneOf(int value, std::initializer_list<int> values) {
  for (int v : values)
    if (v == value) return true;
  return false;
}

// The table choice, the settings-file lookup and the cache key all take the name from here, so an
// empty name and "ms-normal" mean the same job everywhere.
CXString HalftoneName(PclHalftoneJob const& job) {
  return job.halftoneName.IsEmpty() ? CXString(u"ms-normal") : job.halftoneName;
}

// Takes the entry's matrix for the driver's language and the halftone value; the sizes become 0
// when the entry has none. A matrix larger than the entry's sizes gives its top-left block.
bool SelectByMode(Entry const& entry, PclHalftoneJob const& job, CXString const& halftone, PclHalftoneChoice& out) {
  // Every job without the HP-GL/2 bit takes the PCL6 half, even one with neither language bit.
  // Example: PCL XL with "ms-hi-contrast" gives 3 + 2 = 5, while HP-GL/2 with "ms-hi-brightness"
  // gives 0 + 1 = 1. An unknown halftone name counts as normal.
  int index = (job.pdlFlags & kPdlHpgl2) ? 0 : 3;
  if (Is(halftone, u"ms-hi-contrast"))
    index += 2;
  else if (Is(halftone, u"ms-hi-brightness"))
    index += 1;
  // Cleared before the lookup, so a failed selection leaves an empty choice and not the bytes of
  // an earlier one. The caller sets `source`.
  out.bytes.clear();
  out.sizeX = out.sizeY = 0;
  PclHalftoneMatrix const* matrix = entry.matrices[index] ? FindPclHalftoneMatrix(entry.matrices[index]) : nullptr;
  if (!matrix || matrix->sizeX < entry.sizeX || matrix->sizeY < entry.sizeY) return false;
  out.bytes.reserve(static_cast<std::size_t>(entry.sizeX) * entry.sizeY);
  for (int row = 0; row < entry.sizeY; ++row) {
    // Rows are stepped by the matrix's own width, not the entry's. For a 128 x 128 block of a
    // 256-wide matrix, row 1 starts at byte 256 and 128 bytes are copied from there.
    unsigned char const* first = matrix->bytes + static_cast<std::size_t>(row) * matrix->sizeX;
    out.bytes.insert(out.bytes.end(), first, first + entry.sizeX);
  }
  out.sizeX = entry.sizeX;
  out.sizeY = entry.sizeY;
  return true;
}

// Picks the entry by product id and rated speed; null when the product is not listed or its speed
// is in no group. Example: "QKAC" at 45 with "1200 x 1200 x 3" gives kSpeed24[1], the same product
// at 60 gives null, and "QKAD" at 40 gives kBaseB.
Entry const* SpeedTableEntry(PclHalftoneJob const& job) {
  CXString const& id = job.productUniqueId;
  int const speed = job.ratedSpeed;
  Entry const* entry = nullptr;
  if (Is(id, u"QKAD") || Is(id, u"QKAN") || Is(id, u"QKAR"))
    entry = OneOf(speed, {32, 35, 38, 45, 55}) ? &kBaseA : &kBaseB;
  else if (Is(id, u"QKAE"))
    entry = &kBaseA;
  if (Is(id, u"QKAC") || Is(id, u"QKAO") || Is(id, u"QKAP")) {
    // The resolution name must match exactly; any other text, an empty one included, means the
    // size 16 entries.
    Entry const* sized = Is(job.resolutionName, u"1200 x 1200 x 3") ? kSpeed24 : kSpeed16;
    if (OneOf(speed, {30, 32, 35, 38}))
      entry = &sized[0];
    else if (OneOf(speed, {40, 45, 50, 55}))
      entry = &sized[1];
    else if (OneOf(speed, {65, 75, 87, 90}))
      entry = &sized[2];
  }
  return entry;
}

// Leaves `source` at None and the bytes empty when no entry fits, which is how
// SelectHalftoneForJob knows that it must still apply the default.
void SelectFromFamilyTable(PclHalftoneJob const& job, PclHalftoneChoice& out) {
  CXString const halftone = HalftoneName(job);
  bool found = false;
  switch (job.controllerFamily) {
    case 8430:
      // The job's halftone value is ignored for this product, since its entry holds a normal
      // matrix only.
      if (Is(job.productUniqueId, u"Z109")) found = SelectByMode(kZ109, job, u"ms-normal", out);
      break;
    case 8431:
      // Fax is decided before the speed tables, so for a fax job neither product id nor rated
      // speed matters in this family.
      if (job.fax) {
        Entry const& entry = job.outputQuality == kFaxQualityStandard ? kFax[0]
                             : job.outputQuality == kFaxQualityFine   ? kFax[1]
                                                                      : kFax[2];
        found = SelectByMode(entry, job, halftone, out);
      } else if (Entry const* entry = SpeedTableEntry(job)) {
        found = SelectByMode(*entry, job, halftone, out);
      }
      break;
    case 8432: found = SelectByMode(kFamily8432, job, halftone, out); break;
    case 8434:
      if (Is(job.productUniqueId, u"QKAA"))
        found = SelectByMode((job.pdlFlags & kPdlHpgl2) ? kLargeHalved : kLarge, job, halftone, out);
      break;
    default: break;
  }
  if (found) out.source = PclHalftoneSource::FamilyTable;
}

// ---- Settings file ---------------------------------------------------------------------------

CXString Text(XmlDomNode& node) {
  // Unreadable text comes back as an empty string, which the callers treat like an element without
  // text.
  CXString text;
  if (!node.GetWholeText(text)) return CXString();
  return text;
}

std::unique_ptr<XmlDomNode> Child(XmlDomNode& node, char16_t const* name) {
  return node.FindNamedChildElementNode(name);
}

// Tests both the pointer and the node it holds, because a lookup can hand back a wrapper around no
// node.
bool Present(std::unique_ptr<XmlDomNode> const& node) { return node && *node; }

// The "HalftoneSet" elements below `node` in document order, at most kMaxDepth deep.
void CollectSets(XmlDomNode& node, int depth, std::vector<std::unique_ptr<XmlDomNode>>& sets) {
  if (depth > kMaxDepth) return;
  std::unique_ptr<XmlDomNode> child = node.getFirstChild();
  while (child && *child) {
    // The sibling is fetched first, because `child` may be moved into `sets` below and can no
    // longer be asked afterwards.
    std::unique_ptr<XmlDomNode> next = child->getNextSibling();
    if (child->isElementNode()) {
      if (child->getNodeName().Compare(u"HalftoneSet") == 0) {
        sets.push_back(std::move(child));
        // Sets nested in a set are collected too, after the outer one. The recursion may grow the
        // vector, but the reference stays valid because it names the node on the heap and not the
        // vector's slot.
        CollectSets(*sets.back(), depth + 1, sets);
      } else {
        CollectSets(*child, depth + 1, sets);
      }
    }
    child = std::move(next);
  }
}

// A test of a switch that is on: a set without the element passes; "any" passes.
bool Passes(XmlDomNode& set, char16_t const* element, CXString const& wanted) {
  // Only direct children of the set count, so a condition inside a nested set does not affect the
  // outer one. An element that is present but empty passes only when the wanted value is empty as
  // well.
  std::unique_ptr<XmlDomNode> node = Child(set, element);
  if (!Present(node)) return true;
  CXString const text = Text(*node);
  return text.Compare(u"any") == 0 || text.Compare(wanted) == 0;
}

bool SpeedPasses(XmlDomNode& set, int ratedSpeed) {
  std::unique_ptr<XmlDomNode> node = Child(set, u"tlmd-rated-speed");
  if (!Present(node)) return true;
  CXString const text = Text(*node);
  if (text.Compare(u"any") == 0) return true;
  // Speeds are compared as text, not as numbers: for 35 the list "30, 35 ,40" passes after
  // trimming, but "035" does not.
  std::u16string const wanted = std::u16string(CXString(std::to_string(ratedSpeed).c_str()));
  for (CXString item : text.Tokenize(u',')) {
    item.TrimLeft();
    item.TrimRight();
    if (std::u16string(item) == wanted) return true;
  }
  return false;
}

// Cuts at the last dot only: "editor.exe" gives "editor", "a.b.exe" gives "a.b", and a name
// without a dot stays whole.
CXString WithoutExtension(CXString const& name) {
  int const dot = name.ReverseFind(u'.');
  return dot < 0 ? name : name.Left(dot);
}

bool IsSeparator(char16_t c) {
  return c == u' ' || c == u',' || c == u'\r' || c == u'\n' || c == u'\t' || c == u'{' || c == u'}';
}

// Numbers in C notation (decimal, 0x hexadecimal, leading 0 octal); each low byte fills a cell.
void ReadArray(CXString const& text, std::size_t cells, ByteBuffer& bytes) {
  // The result has exactly `cells` bytes whatever the text holds: missing numbers stay 0 and
  // surplus ones are dropped. With 4 cells, "{1, 0x1F, 010, }" gives 1, 31, 8, 0, and a value of
  // 300 is stored as 44.
  bytes.assign(cells, 0);
  std::size_t filled = 0;
  std::vector<char> token;
  auto flush = [&] {
    // An empty token comes from neighbouring separators, such as a comma and a space, and must not
    // use up a cell.
    if (token.empty() || filled >= cells) {
      token.clear();
      return;
    }
    // strtoll needs a terminated string. Base 0 makes it recognise the prefixes, and a token that
    // is no number reads as 0 but still fills its cell.
    token.push_back('\0');
    bytes[filled++] = static_cast<unsigned char>(std::strtoll(token.data(), nullptr, 0) & 0xFF);
    token.clear();
  };
  for (int i = 0; i < text.GetLength(); ++i) {
    char16_t const c = text[i];
    if (IsSeparator(c))
      flush();
    else if (c < 0x80 && token.size() < 64)
      token.push_back(static_cast<char>(c));
  }
  // Stores the last number when no separator follows it.
  flush();
}

bool SizeInRange(long value) { return value >= kMinTestSize && value <= kMaxTestSize; }

bool ReadSet(XmlDomNode& set, ByteBuffer& bytes, int& sizeX, int& sizeY) {
  std::unique_ptr<XmlDomNode> x = Child(set, u"HalftoneSizeX"), y = Child(set, u"HalftoneSizeY");
  // A set without both sizes, or with sizes no matrix has, gives nothing.
  if (!Present(x) || !Present(y)) return false;
  // These sizes fix the number of cells read from the array, so they are checked before ReadArray
  // allocates anything.
  long const matrixX = x->GetLongValue(), matrixY = y->GetLongValue();
  if (!SizeInRange(matrixX) || !SizeInRange(matrixY)) return false;
  std::unique_ptr<XmlDomNode> array = Child(set, u"HalftoneArray");
  CXString values;
  // An array whose text cannot be read whole (an entity never loaded) is not a matrix.
  if (Present(array) && !array->GetWholeText(values)) return false;
  // Without a HalftoneArray element `values` is empty, and the matrix consists of zeros.
  ReadArray(values, static_cast<std::size_t>(matrixX * matrixY), bytes);
  long outX = matrixX, outY = matrixY;
  std::unique_ptr<XmlDomNode> ox = Child(set, u"HalftoneOutputSizeX"), oy = Child(set, u"HalftoneOutputSizeY");
  if (Present(ox)) outX = ox->GetLongValue();
  if (Present(oy)) outY = oy->GetLongValue();
  // Output sizes may shrink the block (even to nothing) but never grow it past any matrix.
  if (outX < 0 || outY < 0 || outX > kMaxTestSize || outY > kMaxTestSize) return false;
  if (Present(ox) || Present(oy)) bytes.resize(static_cast<std::size_t>(outX * outY), 0);
  // An output size of 0 on either side ends here, so such a set gives no matrix although it was
  // well formed.
  if (bytes.empty()) return false;
  sizeX = static_cast<int>(outX);
  sizeY = static_cast<int>(outY);
  return true;
}

// Finds the job's matrix in three steps: the switches that say which conditions count, the element
// for the language and halftone value, and the first set below it that passes.
bool ReadDocument(XmlDomNode& root, PclHalftoneJob const& job, ByteBuffer& bytes, int& sizeX, int& sizeY) {
  std::unique_ptr<XmlDomNode> settings = root.FindNamedChildElementNodeRecursive(u"HalftoneSettings", 0);
  // Indexed like `switches`, and the loop over the sets uses the same numbers, so the two must
  // change together. Without a settings element all stay off, and the first set in the document is
  // taken whatever conditions it carries.
  bool on[6] = {};
  char16_t const* const switches[6] = {u"UseFaxHalftones",           u"UseRatedSpeedHalftones",
                                       u"UsePrintResolutionHalftones", u"UseFaxResolutionHalftones",
                                       u"UsePrintQualityHalftones",  u"UseApplicationHalftones"};
  if (Present(settings))
    for (int i = 0; i < 6; ++i) {
      std::unique_ptr<XmlDomNode> node = Child(*settings, switches[i]);
      on[i] = Present(node) && Text(*node).CompareNoCase(u"Yes") == 0;
    }
  char16_t const* language = (job.pdlFlags & kPdlHpgl2) ? u"PCL5" : (job.pdlFlags & kPdlPclXl) ? u"PCL6" : nullptr;
  // Unlike the built-in tables, the settings file gives nothing to a job with neither language
  // bit.
  if (!language) return false;
  std::unique_ptr<XmlDomNode> languageNode = root.FindNamedChildElementNodeRecursive(language, 0);
  if (!Present(languageNode)) return false;
  // The halftone value itself is the element name, for example an "ms-normal" element inside
  // "PCL5".
  std::unique_ptr<XmlDomNode> halftone = Child(*languageNode, HalftoneName(job));
  if (!Present(halftone)) return false;
  std::vector<std::unique_ptr<XmlDomNode>> sets;
  CollectSets(*halftone, 0, sets);
  // A condition counts only when its switch is on, and a set must pass all those that count. Sets
  // are tried in document order, so the more specific ones have to come before the general ones.
  for (std::unique_ptr<XmlDomNode>& set : sets) {
    if (on[0] && !Passes(*set, u"tlmd-job-type", job.fax ? CXString(u"fax") : CXString(u"print"))) continue;
    if (on[4] && !Passes(*set, u"print-quality-level", job.printQualityName)) continue;
    if (on[2] && !Passes(*set, u"tlmd-ms-resolution", job.resolutionName)) continue;
    if (on[3] && !Passes(*set, u"output-quality", job.outputQualityName)) continue;
    if (on[1] && !SpeedPasses(*set, job.ratedSpeed)) continue;
    if (on[5] && !Passes(*set, u"creator-name-pdl", WithoutExtension(job.applicationName))) continue;
    // The first passing set is final: when its sizes or its array are refused, later sets are not
    // tried.
    return ReadSet(*set, bytes, sizeX, sizeY);
  }
  return false;
}

// The common path for a parsed file and a parsed text; a parser without a document or a root
// element gives false.
bool ReadParsed(MicrosoftXmlParser& parser, PclHalftoneJob const& job, ByteBuffer& bytes, int& sizeX, int& sizeY) {
  std::unique_ptr<XmlDomDocument> document = parser.getDocument();
  std::unique_ptr<XmlDomElement> element = document ? document->getDocumentElement() : nullptr;
  if (!element || !*element) return false;
  std::unique_ptr<XmlDomNode> root = element->getAsDomNode();
  return root && *root && ReadDocument(*root, job, bytes, sizeX, sizeY);
}

// ---- Test override ---------------------------------------------------------------------------

bool ReadPrinterData(HANDLE printer, char16_t const* name, std::vector<BYTE>& bytes) {
  DWORD type = 0, needed = 0;
  LPWSTR const value = const_cast<LPWSTR>(name);
  // The first call passes no buffer and only learns the size. A value that is missing or holds no
  // bytes ends here.
  if (GetPrinterDataW(printer, value, &type, nullptr, 0, &needed) != ERROR_MORE_DATA && needed == 0) return false;
  bytes.assign(needed, 0);
  // A value that grew since the size was asked for makes this call fail, and the data then counts
  // as absent.
  if (GetPrinterDataW(printer, value, &type, bytes.data(), needed, &needed) != ERROR_SUCCESS) return false;
  bytes.resize(needed);
  return true;
}

bool ReadDword(HANDLE printer, char16_t const* name, DWORD& value) {
  std::vector<BYTE> bytes;
  // Only the size is checked, not the registry type, so any value of exactly four bytes is read as
  // a number.
  if (!ReadPrinterData(printer, name, bytes) || bytes.size() != sizeof(DWORD)) return false;
  std::memcpy(&value, bytes.data(), sizeof(DWORD));
  return true;
}

// Records the bytes in use (or the default record) for the printer's tester.
void RecordUse(HANDLE printer, PclHalftoneChoice const& choice) {
  // Opens the printer a second time by name, because writing printer data needs more access than
  // the job's handle may have. Every failure is silent, since the record must not stop the job.
  CXString name;
  if (!Printer().GetPrinterName(printer, name)) return;
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE full = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(static_cast<LPCWSTR>(name)), &full, &access) || !full) return;
  LPWSTR const value = const_cast<LPWSTR>(u"TestHalftoneOutput_Actual_Data_Used");
  if (!choice.bytes.empty()) {
    SetPrinterDataW(full, value, REG_BINARY, const_cast<BYTE*>(choice.bytes.data()),
                    static_cast<DWORD>(choice.bytes.size()));
  } else {
    std::u16string const text(PclHalftone::kDefaultRecord);
    // The size is in bytes and includes the terminator: three characters would be (3 + 1) * 2 = 8
    // bytes.
    SetPrinterDataW(full, value, REG_SZ, reinterpret_cast<BYTE*>(const_cast<char16_t*>(text.c_str())),
                    static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
  }
  ClosePrinter(full);
}

// Answers whether the override decided the matrix (value 2 leaves it empty on purpose).
bool ApplyTestOverride(HANDLE printer, PclHalftoneChoice& choice) {
  // A null printer, a missing value and any value other than 1 or 2 leave the choice untouched and
  // record nothing.
  DWORD enable = 0;
  if (!printer || !ReadDword(printer, u"TestHalftone_Enable", enable)) return false;
  bool decided = false;
  if (enable == 1) {
    DWORD x = 0, y = 0;
    std::vector<BYTE> data;
    // The sizes are checked before the data is read, and the data must match them exactly: 16 by 8
    // needs 128 bytes. If any part fails, the choice stays as it was and the caller carries on as
    // if there were no override.
    if (ReadDword(printer, u"TestHalftone_SizeX", x) && ReadDword(printer, u"TestHalftone_SizeY", y) &&
        SizeInRange(x) && SizeInRange(y) && ReadPrinterData(printer, u"TestHalftone_Data", data) &&
        data.size() == static_cast<std::size_t>(x) * y) {
      choice.bytes.assign(data.begin(), data.end());
      choice.sizeX = static_cast<int>(x);
      choice.sizeY = static_cast<int>(y);
      choice.source = PclHalftoneSource::Override;
      decided = true;
    }
  } else if (enable == 2) {
    choice.bytes.clear();
    choice.sizeX = choice.sizeY = 0;
    choice.source = PclHalftoneSource::Override;
    decided = true;
  } else {
    return false;
  }
  RecordUse(printer, choice);
  return decided;
}

}  // namespace

// Compares case-sensitively and returns a pointer into the built-in table, which the caller does
// not own. `name` must not be null, which is why SelectByMode tests it first.
PclHalftoneMatrix const* FindPclHalftoneMatrix(char const* name) {
  for (unsigned i = 0; i < kPclHalftoneMatrixCount; ++i)
    if (std::strcmp(kPclHalftoneMatrices[i].name, name) == 0) return &kPclHalftoneMatrices[i];
  return nullptr;
}

char const* PclHalftoneSourceName(PclHalftoneSource source) {
  switch (source) {
    case PclHalftoneSource::FamilyTable: return "family table";
    case PclHalftoneSource::SettingsFile: return "settings file";
    case PclHalftoneSource::Override: return "override";
    case PclHalftoneSource::Default: return "default";
    // None leaves the switch and shares the final return with any value outside the enumeration.
    case PclHalftoneSource::None: break;
  }
  return "none";
}

CXString PclHalftone::CacheKey(PclHalftoneJob const& job) {
  // Holds each job value that ReadDocument tests. A new condition there needs its value here too,
  // or a job would get the cached matrix of one that differs only in that value. An HP-GL/2 fax
  // job for "QKAC" without a halftone name starts "QKAC_PCL5_ms-normal_fax".
  CXString key = job.productUniqueId;
  if (job.pdlFlags & kPdlHpgl2)
    key += u"_PCL5";
  else if (job.pdlFlags & kPdlPclXl)
    key += u"_PCL6";
  key += u"_" + HalftoneName(job);
  key += job.fax ? u"_fax" : u"_print";
  key += u"_" + job.printQualityName;
  key += u"_" + job.resolutionName;
  key += u"_" + job.outputQualityName;
  key += u"_" + CXString(std::to_string(job.ratedSpeed).c_str());
  key += u"_" + job.applicationName;
  return key;
}

bool PclHalftone::ReadSettingsFile(unsigned char const* text, std::size_t length, PclHalftoneJob const& job,
                                   ByteBuffer& bytes, int& sizeX, int& sizeY) {
  bytes.clear();
  sizeX = sizeY = 0;
  // The parser takes the length as an unsigned long; the limit also keeps it within a signed
  // 32-bit count.
  if (!text || length == 0 || length > 0x7FFFFFFF) return false;
  try {
    MicrosoftXmlParser parser(CXString(), false);
    parser.parse(text, static_cast<unsigned long>(length));
    if (ReadParsed(parser, job, bytes, sizeX, sizeY)) return true;
  } catch (...) {
    // A text that does not parse gives no result.
  }
  // ReadSet fills the bytes before it checks the output sizes, so a refused set can leave data
  // behind. Clearing again keeps the promise that false comes with an empty result.
  bytes.clear();
  sizeX = sizeY = 0;
  return false;
}

PclHalftoneChoice PclHalftone::SelectHalftoneForJob(HANDLE printer, PclHalftoneJob const& job) {
  PclHalftoneChoice choice;
  // Colour jobs skip both the settings file and the tables, but the test override and the default
  // below still apply to them.
  if (job.monochrome) {
    // A settings file replaces the family tables altogether: when it gives no matrix, the job goes
    // on to the default and not to the tables.
    if (!job.settingsFile.IsEmpty()) {
      choice.cacheKey = CacheKey(job);
      GlobalCaches::PCLHalftone cached;
      if (GlobalCaches::CheckPCLHalftonesCache(choice.cacheKey, cached)) {
        choice.sizeX = cached.first.cx;
        choice.sizeY = cached.first.cy;
        choice.bytes = cached.second;
      } else {
        try {
          MicrosoftXmlParser parser(job.settingsFile, false);
          if (parser.parse(job.settingsFile)) ReadParsed(parser, job, choice.bytes, choice.sizeX, choice.sizeY);
        } catch (...) {
          // A parser exception is swallowed so that a bad settings file costs the job only its
          // custom matrix.
          choice.bytes.clear();
        }
        if (choice.bytes.empty()) choice.sizeX = choice.sizeY = 0;
        // An empty result is stored as well, so a file with nothing for this job need not be
        // parsed again for the same key. The entry is added before the override is applied, which
        // keeps test matrices out of the cache.
        GlobalCaches::AddPCLHalftonesCacheEntry(choice.cacheKey,
                                                GlobalCaches::PCLHalftone({choice.sizeX, choice.sizeY}, choice.bytes));
      }
      if (!choice.bytes.empty()) choice.source = PclHalftoneSource::SettingsFile;
    } else {
      SelectFromFamilyTable(job, choice);
    }
  }
  // The override's value 2 asks for the device's own default: the buffer stays empty.
  if (ApplyTestOverride(printer, choice)) return choice;
  if (choice.bytes.empty()) {
    // HP-GL/2 takes the 128 x 128 block, everything else 256 x 256. Both entries hold normal
    // matrices only, so a job with "ms-hi-contrast" that reaches this point ends with no bytes,
    // sizes of 0 and the source None.
    SelectByMode((job.pdlFlags & kPdlHpgl2) ? kLargeHalved : kLarge, job, HalftoneName(job), choice);
    if (!choice.bytes.empty()) choice.source = PclHalftoneSource::Default;
  }
  return choice;
}

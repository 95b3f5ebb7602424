// PdlCommandTable: reading the feature sets, feature items and instruction/language-set pairs of a
// PDL command table, and finding the record of a request.
#include "PdlCommandTable.h"

#include <cstddef>
#include <string_view>

namespace {

using PdlInstruction = ProductData::PdlInstruction;

constexpr WCHAR kFeatureSetOpen[] = u"<FeatureSet>";
constexpr WCHAR kFeatureSetClose[] = u"</FeatureSet>";
constexpr WCHAR kFeatureItemOpen[] = u"<FeatureItem>";
constexpr WCHAR kFeatureItemClose[] = u"</FeatureItem>";
constexpr WCHAR kDescriptionOpen[] = u"<Description>";
constexpr WCHAR kDescriptionClose[] = u"</Description>";
constexpr WCHAR kInstructionOpen[] = u"<Instruction>";
constexpr WCHAR kInstructionClose[] = u"</Instruction>";
constexpr WCHAR kPdlSetOpen[] = u"<PDLSet>";
constexpr WCHAR kPdlSetClose[] = u"</PDLSet>";
constexpr WCHAR kPdlOpen[] = u"<PDL>";
constexpr WCHAR kPdlClose[] = u"</PDL>";
constexpr WCHAR kQualifierOpen[] = u"<Qualifier>";
constexpr WCHAR kQualifierClose[] = u"</Qualifier>";

template <std::size_t N>
constexpr int Length(WCHAR const (&)[N]) {
  return static_cast<int>(N) - 1;
}

// A range [begin, end) of a text.
struct Span {
  int begin = -1;
  int end = -1;
  bool Found() const { return begin >= 0; }
};

// The position of `tag` inside [from, limit) of `text`, or -1.
template <std::size_t N>
int FindIn(CXString const& text, WCHAR const (&tag)[N], int from, int limit) {
  if (from < 0 || limit > text.GetLength() || from >= limit) return -1;
  std::u16string_view range(static_cast<LPCWSTR>(text) + from, static_cast<std::size_t>(limit - from));
  std::size_t at = range.find(std::u16string_view(tag, N - 1));
  return at == std::u16string_view::npos ? -1 : from + static_cast<int>(at);
}

// The first element `open`...`close` that lies wholly inside [from, limit): the span of its
// content; not found when either tag is missing there.
template <std::size_t N, std::size_t M>
Span FindElement(CXString const& text, WCHAR const (&open)[N], WCHAR const (&close)[M], int from, int limit) {
  Span content;
  int start = FindIn(text, open, from, limit);
  if (start < 0) return content;
  int stop = FindIn(text, close, start + Length(open), limit);
  if (stop < 0) return content;
  content.begin = start + Length(open);
  content.end = stop;
  return content;
}

CXString Content(CXString const& text, Span span) { return text.Mid(span.begin, span.end - span.begin); }

// The next feature set at or after `from`: from the start of its opening tag up to the start of
// the closing tag that follows it.
Span FindFeatureSet(CXString const& text, int from) {
  Span set = FindElement(text, kFeatureSetOpen, kFeatureSetClose, from, text.GetLength());
  if (set.Found()) set.begin -= Length(kFeatureSetOpen);
  return set;
}

// One record of an instruction and its language set, read inside [from, limit) of the item.
// Answers where reading goes on, or -1 when no further pair stands in the item.
int ReadPair(CXString const& item, int from, int limit, CXString const& feature, CXString const& value,
             bool appendLineEnds, PdlCommandTable::Records& records) {
  Span instruction = FindElement(item, kInstructionOpen, kInstructionClose, from, limit);
  if (!instruction.Found()) return -1;
  Span pdlSet = FindElement(item, kPdlSetOpen, kPdlSetClose, instruction.end + Length(kInstructionClose), limit);
  if (!pdlSet.Found()) return -1;

  PdlInstruction record;
  record.feature = feature;
  record.value = value;
  // Only elements inside this language set count: a set without a "<PDL>" is of no language.
  Span pdl = FindElement(item, kPdlOpen, kPdlClose, pdlSet.begin, pdlSet.end);
  record.pdlType = pdl.Found() ? PdlCommandTable::TypeOf(Content(item, pdl)) : ProductData::PDL_TYPE_UNKNOWN;
  Span qualifier = FindElement(item, kQualifierOpen, kQualifierClose, pdlSet.begin, pdlSet.end);
  if (qualifier.Found()) record.qualifier = Content(item, qualifier);
  record.instruction = Content(item, instruction);
  record.instruction.Remove(u'"');
  if (appendLineEnds && record.pdlType != ProductData::PDL_TYPE_PCL5 && record.pdlType != ProductData::PDL_TYPE_PCL6)
    record.instruction += u"\r\n";
  records.push_back(record);
  return pdlSet.end + Length(kPdlSetClose);
}

// The records of one feature set's text (which begins with its "<FeatureSet>").
void ReadFeatureSet(CXString const& set, bool appendLineEnds, PdlCommandTable::Records& records) {
  int const length = set.GetLength();
  int firstItem = set.Find(kFeatureItemOpen);
  // The feature is the set's first description, wherever it stands: a set that lacks its own
  // takes the first item's.
  Span description = FindElement(set, kDescriptionOpen, kDescriptionClose, 0, length);
  if (!description.Found() || firstItem < 0) return;
  CXString const feature = Content(set, description);

  CXString value;
  for (int itemStart = firstItem; itemStart >= 0;) {
    int const contentStart = itemStart + Length(kFeatureItemOpen);
    int nextItem = set.Find(kFeatureItemOpen, contentStart);
    int itemEnd = nextItem;
    if (itemEnd < 0) {
      itemEnd = set.Find(kFeatureItemClose, contentStart);
      if (itemEnd < 0) itemEnd = length;
    }
    int from = contentStart;
    Span itemDescription = FindElement(set, kDescriptionOpen, kDescriptionClose, contentStart, itemEnd);
    if (itemDescription.Found()) {
      value = Content(set, itemDescription);
      from = itemDescription.end + Length(kDescriptionClose);
    }
    // Pairs are read only inside the item, so an item without instructions takes none of the next one's.
    while (from >= 0) from = ReadPair(set, from, itemEnd, feature, value, appendLineEnds, records);
    itemStart = nextItem;
  }
}

}  // namespace

void PdlCommandTable::Read(CXString const& text, bool appendLineEnds, Records& records) {
  for (Span set = FindFeatureSet(text, 0); set.Found(); set = FindFeatureSet(text, set.end + Length(kFeatureSetClose)))
    ReadFeatureSet(text.Mid(set.begin, set.end - set.begin), appendLineEnds, records);
}

ProductData::PdlInstruction const* PdlCommandTable::Find(Records const& records, CXString const& feature,
                                                         CXString const& value, ProductData::PdlType type,
                                                         CXString const& qualifier) {
  for (PdlInstruction const& record : records) {
    if (record.pdlType != type || record.feature.Compare(feature) != 0 || record.value.Compare(value) != 0) continue;
    if (record.qualifier.IsEmpty() || (!qualifier.IsEmpty() && record.qualifier.Compare(qualifier) == 0))
      return &record;
  }
  return nullptr;
}

bool PdlCommandTable::CutFeatureSet(CXString& source, CXString& out) {
  Span set = FindFeatureSet(source, 0);
  if (!set.Found()) return false;
  out = source.Mid(set.begin, set.end - set.begin);
  source = source.Mid(set.end + Length(kFeatureSetClose));
  return !out.IsEmpty();
}

bool PdlCommandTable::CutLine(CXString& source, CXString& out) {
  int lineFeed = source.Find(u'\n');
  if (lineFeed < 0) {
    out = source;
    source.Empty();
  } else {
    out = source.Left(lineFeed);
    source = source.Mid(lineFeed + 1);
  }
  out.TrimRight();
  return !out.IsEmpty();
}

ProductData::PdlType PdlCommandTable::TypeOf(CXString const& text) {
  struct Language {
    WCHAR const* text;
    ProductData::PdlType type;
  };
  static constexpr Language kLanguages[] = {{u"PCL", ProductData::PDL_TYPE_PCL},
                                            {u"PJL", ProductData::PDL_TYPE_PCL},
                                            {u"PCL5", ProductData::PDL_TYPE_PCL5},
                                            {u"PCL6", ProductData::PDL_TYPE_PCL6},
                                            {u"PS", ProductData::PDL_TYPE_PS}};
  for (Language const& language : kLanguages)
    if (text.CompareNoCase(language.text) == 0) return language.type;
  return ProductData::PDL_TYPE_UNKNOWN;
}

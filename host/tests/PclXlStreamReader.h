// A reader of a PCL XL printer job, of its own, from the public protocol reference: the PJL lines
// before the language switch, the stream header, then every operator of the binary little-endian
// stream with its attributes (by id) and the length of the data embedded after it. It knows only
// the tags and ids a job of the driver uses; anything else is damage.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tlm::testing {

/// One operator of the stream: its tag, the attributes before it (each as numbers, or as the
/// bytes of an array) and the bytes of data embedded after it.
struct PclXlOperator {
  std::uint8_t tag = 0;
  std::map<unsigned, std::vector<double>> attributes;
  std::map<unsigned, std::string> arrays;
  std::size_t embedded = 0;

  bool Has(unsigned id) const { return attributes.count(id) || arrays.count(id); }
  /// The attribute's first number, -1 when it has none.
  double Number(unsigned id) const {
    auto const it = attributes.find(id);
    return it == attributes.end() || it->second.empty() ? -1 : it->second.front();
  }
  std::string Array(unsigned id) const {
    auto const it = arrays.find(id);
    return it == arrays.end() ? std::string() : it->second;
  }
};

/// A whole job: the PJL lines, the stream header, the operators and what follows the session.
struct PclXlJob {
  std::vector<std::string> pjl;
  std::string header;
  std::vector<PclXlOperator> operators;
  std::string trailer;

  std::vector<PclXlOperator const*> All(std::uint8_t tag) const {
    std::vector<PclXlOperator const*> found;
    for (PclXlOperator const& op : operators)
      if (op.tag == tag) found.push_back(&op);
    return found;
  }
};

namespace pclxlref {
// Operators (the protocol's operator tag table).
constexpr std::uint8_t kBeginSession = 0x41, kEndSession = 0x42, kBeginPage = 0x43, kEndPage = 0x44,
                       kComment = 0x47, kOpenDataSource = 0x48, kCloseDataSource = 0x49,
                       kBeginStream = 0x5B, kReadStream = 0x5C, kEndStream = 0x5D, kExecStream = 0x5E,
                       kRemoveStream = 0x5F, kPopGS = 0x60, kPushGS = 0x61, kSetBrushSource = 0x63,
                       kSetClipToPage = 0x69, kSetColorSpace = 0x6A, kSetCursor = 0x6B, kSetFont = 0x6F,
                       kSetPageOrigin = 0x75, kSetROP = 0x7B, kText = 0xA8;
// Attribute ids.
constexpr unsigned kColorSpace = 3, kGrayLevel = 9, kRgbColor = 11, kMediaDestination = 36, kMediaSize = 37,
                   kMediaSource = 38, kMediaType = 39, kOrientation = 40, kPageOrigin = 42, kRop3 = 44,
                   kCustomMediaSize = 47, kCustomMediaSizeUnits = 48, kPageCopies = 49, kSimplexPageMode = 52,
                   kDuplexPageMode = 53, kDuplexPageSide = 54, kPoint = 76, kCommentData = 129, kDataOrg = 130,
                   kMeasure = 134, kSourceType = 136, kUnitsPerMeasure = 137, kStreamName = 139,
                   kStreamDataLength = 140, kErrorReport = 143, kCharSize = 166, kFontName = 168,
                   kSymbolSet = 170, kTextData = 171;
// Values.
constexpr int kPortrait = 0, kLandscape = 1, kHorizontalBinding = 0, kVerticalBinding = 1, kFrontSide = 0,
              kBackSide = 1, kLetter = 0, kA4 = 2, kAutoSelect = 1;
}  // namespace pclxlref

class PclXlStreamReader {
 public:
  /// The job, or none when it is not one: PJL lines ended by CR LF up to "@PJL ENTER
  /// LANGUAGE=PCLXL", a header ") HP-PCL XL;M;N..." ended by LF, operators until the universal
  /// exit after EndSession.
  static std::optional<PclXlJob> Read(std::string const& bytes) {
    PclXlStreamReader reader(bytes);
    return reader.Run();
  }

 private:
  explicit PclXlStreamReader(std::string const& bytes) : b_(bytes) {}

  static bool KnownOperator(std::uint8_t tag) {
    using namespace pclxlref;
    for (std::uint8_t known : {kBeginSession, kEndSession, kBeginPage, kEndPage, kComment, kOpenDataSource,
                               kCloseDataSource, kBeginStream, kReadStream, kEndStream, kExecStream, kRemoveStream,
                               kPopGS, kPushGS, kSetBrushSource, kSetClipToPage, kSetColorSpace, kSetCursor, kSetFont,
                               kSetPageOrigin, kSetROP, kText})
      if (tag == known) return true;
    return false;
  }
  bool Need(std::size_t n) const { return at_ + n <= b_.size(); }
  std::uint32_t Unsigned(int size) {
    std::uint32_t v = 0;
    for (int k = 0; k < size; ++k) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b_[at_ + k])) << (8 * k);
    at_ += static_cast<std::size_t>(size);
    return v;
  }
  // Element types 0..5: ubyte, uint16, uint32, sint16, sint32, real32.
  static int Size(int type) { return type == 0 ? 1 : (type == 1 || type == 3) ? 2 : 4; }
  double Element(int type) {
    std::uint32_t const v = Unsigned(Size(type));
    if (type == 3) return static_cast<std::int16_t>(v);
    if (type == 4) return static_cast<std::int32_t>(v);
    if (type == 5) {
      float f;
      std::memcpy(&f, &v, 4);
      return f;
    }
    return v;
  }

  std::optional<PclXlJob> Run() {
    PclXlJob job;
    constexpr char kExit[] = "\x1b%-12345X";
    if (b_.compare(0, 9, kExit) != 0) return std::nullopt;
    at_ = 9;
    for (;;) {
      std::size_t const end = b_.find("\r\n", at_);
      if (end == std::string::npos || b_.compare(at_, 5, "@PJL ") != 0) return std::nullopt;
      job.pjl.push_back(b_.substr(at_, end - at_));
      at_ = end + 2;
      if (job.pjl.back() == "@PJL ENTER LANGUAGE=PCLXL") break;
    }
    std::size_t const headerEnd = b_.find('\n', at_);
    if (headerEnd == std::string::npos || b_.compare(at_, 12, ") HP-PCL XL;") != 0) return std::nullopt;
    job.header = b_.substr(at_, headerEnd - at_);
    at_ = headerEnd + 1;
    PclXlOperator pending;
    std::optional<std::vector<double>> value;
    std::optional<std::string> array;
    bool sessionEnded = false;
    while (!sessionEnded) {
      if (!Need(1)) return std::nullopt;
      auto const tag = static_cast<std::uint8_t>(b_[at_++]);
      if (tag >= 0xC0 && tag <= 0xC5) {  // a single value
        if (value || array || !Need(static_cast<std::size_t>(Size(tag - 0xC0)))) return std::nullopt;
        value = std::vector<double>{Element(tag - 0xC0)};
      } else if ((tag >= 0xD0 && tag <= 0xD5) || (tag >= 0xE0 && tag <= 0xE5)) {  // xy and box
        int const type = tag & 0x0F, count = tag >= 0xE0 ? 4 : 2;
        if (value || array || !Need(static_cast<std::size_t>(Size(type) * count))) return std::nullopt;
        value.emplace();
        for (int k = 0; k < count; ++k) value->push_back(Element(type));
      } else if (tag >= 0xC8 && tag <= 0xCD) {  // an array: its length as a ubyte or uint16 value
        int const type = tag - 0xC8;
        if (value || array || !Need(1)) return std::nullopt;
        auto const lengthTag = static_cast<std::uint8_t>(b_[at_++]);
        if ((lengthTag != 0xC0 && lengthTag != 0xC1) || !Need(lengthTag == 0xC0 ? 1 : 2)) return std::nullopt;
        std::uint32_t const count = Unsigned(lengthTag == 0xC0 ? 1 : 2);
        if (!Need(static_cast<std::size_t>(Size(type)) * count)) return std::nullopt;
        array.emplace();
        for (std::uint32_t k = 0; k < count; ++k) array->push_back(static_cast<char>(Element(type)));
      } else if (tag == 0xF8 || tag == 0xF9) {  // the attribute id of the value before it
        if ((!value && !array) || !Need(tag == 0xF8 ? 1 : 2)) return std::nullopt;
        unsigned const id = Unsigned(tag == 0xF8 ? 1 : 2);
        if (pending.Has(id)) return std::nullopt;
        if (value) pending.attributes[id] = *value;
        if (array) pending.arrays[id] = *array;
        value.reset();
        array.reset();
      } else if (tag == 0xFA || tag == 0xFB) {  // data embedded after the operator before it
        if (job.operators.empty() || value || array || !pending.attributes.empty() || !pending.arrays.empty() ||
            !Need(tag == 0xFA ? 4 : 1))
          return std::nullopt;
        std::uint32_t const length = Unsigned(tag == 0xFA ? 4 : 1);
        if (!Need(length)) return std::nullopt;
        job.operators.back().embedded += length;
        at_ += length;
      } else if (KnownOperator(tag)) {
        if (value || array) return std::nullopt;
        pending.tag = tag;
        job.operators.push_back(std::move(pending));
        pending = PclXlOperator{};
        sessionEnded = tag == pclxlref::kEndSession;
      } else {
        return std::nullopt;
      }
    }
    job.trailer = b_.substr(at_);
    return job;
  }

  std::string const& b_;
  std::size_t at_ = 0;
};

}  // namespace tlm::testing

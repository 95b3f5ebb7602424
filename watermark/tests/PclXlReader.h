// Test reader of PCL XL streams (binary, little-endian binding): every operator with the
// attributes before it and the embedded data after it, as one line of text each.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "PclXlTags.h"

namespace tlm::testing {

/// Lines such as "SetROP ROP3=204" or "LinePath NumberOfPoints=2 PointType=1 data=4"; a
/// malformed stream (unknown tag, truncated value, attribute without value) gives nullopt.
class PclXlReader {
 public:
  static std::optional<std::vector<std::string>> Read(std::vector<unsigned char> const& bytes) {
    PclXlReader reader(bytes);
    return reader.Run();
  }

 private:
  explicit PclXlReader(std::vector<unsigned char> const& bytes) : b_(bytes) {}

  // Linear search by value; nullptr means the value is not in the table. Run takes that as failure
  // for an operator, but prints an unknown attribute as "attr" and its number.
  template <std::size_t N>
  static char const* Name(pclxl::TagName const (&names)[N], unsigned value) {
    for (auto const& n : names)
      if (n.value == value) return n.name;
    return nullptr;
  }
  // Has to be asked before Unsigned or Element, which read without a bounds check of their own.
  bool Need(std::size_t n) const { return i_ + n <= b_.size(); }
  // Reads low byte first and moves the position on: 34 12 becomes 0x1234.
  std::uint32_t Unsigned(int size) {
    std::uint32_t v = 0;
    for (int k = 0; k < size; ++k) v |= static_cast<std::uint32_t>(b_[i_ + k]) << (8 * k);
    i_ += size;
    return v;
  }
  // One value of element type `t` (0 ubyte .. 5 real32) as text.
  std::string Element(int t) {
    // Indexed by the low bits of the tag, so the order is fixed; the sizes must agree with Size,
    // which the callers use for their bounds check.
    static int const sizes[] = {1, 2, 4, 2, 4, 4};
    std::uint32_t v = Unsigned(sizes[t]);
    char text[32];
    // Narrowing to 16 bits first brings the sign back: 0xFFFF prints as -1.
    if (t == 3) std::snprintf(text, sizeof text, "%d", static_cast<int16_t>(v));
    else if (t == 4) std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(v));
    else if (t == 5) {
      float f;
      std::memcpy(&f, &v, 4);
      // %g keeps six significant digits, so a third reads as 0.333333 and 12.0 as 12.
      std::snprintf(text, sizeof text, "%g", static_cast<double>(f));
    } else std::snprintf(text, sizeof text, "%u", v);
    return text;
  }
  static int Size(int t) { return t == 0 ? 1 : (t == 1 || t == 3) ? 2 : 4; }
  // A value after its tag, or nullopt.
  std::optional<std::string> Value(unsigned char tag) {
    if (tag >= 0xC0 && tag <= 0xC5) {
      int t = tag - 0xC0;
      if (!Need(static_cast<std::size_t>(Size(t)))) return std::nullopt;
      return Element(t);
    }
    if ((tag >= 0xD0 && tag <= 0xD5) || (tag >= 0xE0 && tag <= 0xE5)) {
      // The low digit of the tag is the element type and the high one the shape: 0xD3 is a pair of
      // signed 16-bit values, 0xE0 a box of four unsigned bytes.
      int t = tag & 0x0F, n = tag >= 0xE0 ? 4 : 2;
      if (!Need(static_cast<std::size_t>(Size(t) * n))) return std::nullopt;
      std::string text = "(";
      for (int k = 0; k < n; ++k) text += (k ? "," : "") + Element(t);
      return text + ")";
    }
    if (tag >= 0xC8 && tag <= 0xCD) {
      int t = tag - 0xC8;
      if (!Need(1)) return std::nullopt;
      unsigned char countTag = b_[i_++];
      if (countTag != 0xC0 && countTag != 0xC1) return std::nullopt;
      if (!Need(countTag == 0xC0 ? 1 : 2)) return std::nullopt;
      std::uint32_t count = Unsigned(countTag == 0xC0 ? 1 : 2);
      if (!Need(static_cast<std::size_t>(Size(t)) * count)) return std::nullopt;
      // The prefix shows how the count was stored, so a test can tell the two encodings of equal
      // data apart.
      std::string text = "[" + std::string(countTag == 0xC0 ? "" : "u16:") + std::to_string(count) + ":";
      for (std::uint32_t k = 0; k < count; ++k) {
        // Elements beyond the eighth are read too, although not shown, because reading is what
        // moves the position past them.
        std::string element = Element(t);
        if (k < 8) text += (k ? "," : "") + element;
      }
      return text + (count > 8 ? ",...]" : "]");
    }
    return std::nullopt;
  }

  // A value waits in pending until an attribute id names it, and named attributes gather until an
  // operator takes them. C0 CC F8 2C 7B thus becomes "SetROP ROP3=204".
  std::optional<std::vector<std::string>> Run() {
    std::vector<std::string> lines;
    std::string attributes;
    std::optional<std::string> pending;
    while (i_ < b_.size()) {
      unsigned char tag = b_[i_++];
      if (tag == 0xF8 || tag == 0xF9) {
        if (!pending || !Need(tag == 0xF8 ? 1 : 2)) return std::nullopt;
        unsigned id = Unsigned(tag == 0xF8 ? 1 : 2);
        char const* name = Name(pclxl::kAttributeNames, id);
        attributes += " " + (name ? std::string(name) : "attr" + std::to_string(id)) + "=" + *pending;
        pending.reset();
        continue;
      }
      if (tag == 0xFA || tag == 0xFB) {
        // Embedded data belongs to the operator just read, so it is refused before the first
        // operator or after a value or attribute that still waits for one.
        if (lines.empty() || pending || !attributes.empty() || !Need(tag == 0xFB ? 1 : 4)) return std::nullopt;
        std::uint32_t length = Unsigned(tag == 0xFB ? 1 : 4);
        if (!Need(length)) return std::nullopt;
        data_.assign(b_.begin() + static_cast<long>(i_), b_.begin() + static_cast<long>(i_ + length));
        i_ += length;
        // The line gives just the length; a test that cares about the content looks at the
        // stream's bytes.
        lines.back() += " data=" + std::to_string(length);
        continue;
      }
      if (tag >= 0xC0) {
        // A second value before the first has its attribute id is malformed.
        if (pending) return std::nullopt;
        pending = Value(tag);
        if (!pending) return std::nullopt;
        continue;
      }
      char const* name = Name(pclxl::kOperatorNames, tag);
      if (!name || pending) return std::nullopt;
      lines.push_back(name + attributes);
      attributes.clear();
    }
    // A stream must not end with a value or attribute that no operator has taken.
    if (pending || !attributes.empty()) return std::nullopt;
    return lines;
  }

  // A reference, not a copy: the bytes must outlive the reader, which Read ensures by keeping the
  // reader local to its call.
  std::vector<unsigned char> const& b_;
  std::size_t i_ = 0;
  std::vector<unsigned char> data_;
};

}  // namespace tlm::testing

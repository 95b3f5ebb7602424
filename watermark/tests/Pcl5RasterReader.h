// Test reader of PCL 5 raster graphics: the rows that a stream's transfer-raster commands make,
// decoded by compression modes 0 (none), 2 (PackBits) and 3 (delta row) against the seed row.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tlm::testing {

/// Reads ESC * b # M (compression mode) and ESC * b # W (row data) and skips every other
/// escape sequence; fails (nullopt) on a malformed command or row data.
class Pcl5RasterReader {
 public:
  using Row = std::vector<unsigned char>;

  // Returns one row for each W command, each exactly rowBytes long. The seed row starts as zeros,
  // so a delta row that comes first changes a blank row. A stream without row data gives an empty
  // list, not nullopt.
  static std::optional<std::vector<Row>> Read(std::string const& stream, std::size_t rowBytes) {
    std::vector<Row> rows;
    Row seed(rowBytes, 0);
    int mode = 0;
    std::size_t i = 0;
    while (i < stream.size()) {
      if (stream[i] != '\x1b') {
        ++i;
        continue;
      }
      // ESC, a parameterised character, a group character, then value/parameter pairs.
      if (i + 2 >= stream.size()) return std::nullopt;
      char family = stream[i + 1], group = stream[i + 2];
      i += 3;
      for (;;) {
        std::size_t start = i;
        while (i < stream.size() && (stream[i] == '-' || stream[i] == '+' || stream[i] == '.' ||
                                     (stream[i] >= '0' && stream[i] <= '9')))
          ++i;
        if (i >= stream.size()) return std::nullopt;
        long value = start == i ? 0 : std::stol(stream.substr(start, i - start));
        char parameter = stream[i++];
        // An upper-case letter ends the sequence, and a lower-case one lets another value follow
        // under the same prefix. ESC*b3m5W thus sets mode 3 and then takes 5 bytes of row data.
        bool last = parameter >= 'A' && parameter <= 'Z';
        char command = static_cast<char>(last ? parameter : parameter - 32);
        if (family == '*' && group == 'b' && command == 'M') mode = static_cast<int>(value);
        if (family == '*' && group == 'b' && command == 'W') {
          if (value < 0 || i + static_cast<std::size_t>(value) > stream.size()) return std::nullopt;
          std::string data = stream.substr(i, static_cast<std::size_t>(value));
          // Steps over the row data as a block, so that an ESC byte inside it is not taken for a
          // command.
          i += static_cast<std::size_t>(value);
          auto row = Decode(mode, data, seed);
          if (!row) return std::nullopt;
          // Each decoded row becomes the seed whatever its mode, so a delta row can follow a
          // PackBits row.
          seed = *row;
          rows.push_back(*row);
        }
        if (last) break;
      }
    }
    return rows;
  }

 private:
  static std::optional<Row> Decode(int mode, std::string const& data, Row const& seed) {
    Row row(seed.size(), 0);
    auto const* in = reinterpret_cast<unsigned char const*>(data.data());
    std::size_t n = data.size();
    if (mode == 0) {
      // Missing bytes stay zero and surplus bytes are dropped.
      for (std::size_t k = 0; k < n && k < row.size(); ++k) row[k] = in[k];
      return row;
    }
    if (mode == 2) {
      std::size_t out = 0;
      for (std::size_t k = 0; k < n;) {
        // A control of 0 to 127 copies that many bytes plus one; a negative one repeats the next
        // byte 1 - control times, so 0xFE (-2) gives three copies. -128 does nothing.
        auto control = static_cast<signed char>(in[k++]);
        if (control >= 0) {
          std::size_t count = static_cast<std::size_t>(control) + 1;
          if (k + count > n) return std::nullopt;
          for (std::size_t c = 0; c < count; ++c, ++out)
            if (out < row.size()) row[out] = in[k + c];
          k += count;
        } else if (control != -128) {
          if (k >= n) return std::nullopt;
          std::size_t count = static_cast<std::size_t>(1 - control);
          for (std::size_t c = 0; c < count; ++c, ++out)
            if (out < row.size()) row[out] = in[k];
          ++k;
        }
      }
      return row;
    }
    if (mode == 3) {
      // Bytes not named by a command keep the seed's value, so empty data repeats the row above.
      row = seed;
      std::size_t position = 0;
      for (std::size_t k = 0; k < n;) {
        unsigned command = in[k++];
        // The top three bits hold the count less one, the low five the offset: 0x41 skips one byte
        // and replaces three.
        std::size_t count = (command >> 5) + 1;
        std::size_t offset = command & 31;
        if (offset == 31) {
          // An offset of 31 goes on in further bytes until one is not 255: 31, 255, 4 add up to
          // 290.
          for (;;) {
            if (k >= n) return std::nullopt;
            unsigned extra = in[k++];
            offset += extra;
            if (extra != 255) break;
          }
        }
        // The offset counts from the end of the previous replacement, not from the start of the
        // row.
        position += offset;
        if (k + count > n) return std::nullopt;
        for (std::size_t c = 0; c < count; ++c, ++position)
          if (position < row.size()) row[position] = in[k + c];
        k += count;
      }
      return row;
    }
    return std::nullopt;
  }
};

}  // namespace tlm::testing

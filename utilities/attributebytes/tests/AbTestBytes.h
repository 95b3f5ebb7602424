// Test helpers of the attribute-bytes tests: byte vectors from hexadecimal text, a walk over
// them, and the independent Python reader/writer abdecode.py run on files.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../../utilitiesdll/tests/OutsideTool.h"
#include "ByteBuffer.h"
#include "CXString.h"

namespace abtest {

/// "02 19 00" as bytes.
inline ByteBuffer Bytes(std::string const& hex) {
  ByteBuffer out;
  std::istringstream in(hex);
  std::string pair;
  while (in >> pair) out.push_back(static_cast<unsigned char>(std::stoul(pair, nullptr, 16)));
  return out;
}

/// Bytes as "02 19 00".
inline std::string Hex(ByteBuffer const& bytes) {
  static char const digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

/// A walk over a buffer, remembering where it started.
struct Walk {
  explicit Walk(ByteBuffer& bytes)
      : start(bytes.data()), position(bytes.data()), remaining(static_cast<unsigned int>(bytes.size())) {}
  std::size_t Offset() const { return static_cast<std::size_t>(position - start); }
  unsigned char* start;
  unsigned char* position;
  unsigned int remaining;
};

inline std::string Utf8(CXString const& text) {
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i) out += static_cast<char>(text[i]);
  return out;
}

inline std::filesystem::path Script() { return std::filesystem::path(__FILE__).parent_path() / "abdecode.py"; }

/// Writes `bytes` to a file in `folder` and answers abdecode.py's JSON of the `kind` at its start.
inline std::optional<std::string> PythonDecode(std::filesystem::path const& folder, std::string const& kind,
                                               ByteBuffer const& bytes) {
  const std::filesystem::path file = folder / "input.bin";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  auto output = tlm::testing::RunTool({"python3", Script().string(), "decode", kind, file.string()});
  if (!output) return std::nullopt;
  return tlm::testing::Chomp(*output);
}

/// Has abdecode.py write the `kind` described by `json`; answers the bytes it wrote.
inline std::optional<ByteBuffer> PythonEncode(std::filesystem::path const& folder, std::string const& kind,
                                              std::string const& json) {
  const std::filesystem::path in = folder / "input.json";
  const std::filesystem::path out = folder / "output.bin";
  {
    std::ofstream file(in, std::ios::trunc);
    file << json;
  }
  if (!tlm::testing::RunTool({"python3", Script().string(), "encode", kind, in.string(), out.string()}))
    return std::nullopt;
  std::ifstream file(out, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ByteBuffer bytes;
  for (char c : data) bytes.push_back(static_cast<unsigned char>(c));
  return bytes;
}

/// Has abdecode.py read `bytes` as `kind` items back to back; answers one JSON line per item.
inline std::optional<std::vector<std::string>> PythonDecodeAll(std::filesystem::path const& folder,
                                                               std::string const& kind, ByteBuffer const& bytes) {
  const std::filesystem::path file = folder / "input.bin";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  auto output = tlm::testing::RunTool({"python3", Script().string(), "decode-all", kind, file.string()});
  if (!output) return std::nullopt;
  std::vector<std::string> lines;
  std::istringstream in(*output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// Has abdecode.py write one `kind` item per line of `jsonLines`, back to back.
inline std::optional<ByteBuffer> PythonEncodeAll(std::filesystem::path const& folder, std::string const& kind,
                                                 std::string const& jsonLines) {
  const std::filesystem::path in = folder / "input.jsonl";
  const std::filesystem::path out = folder / "output.bin";
  {
    std::ofstream file(in, std::ios::trunc);
    file << jsonLines;
  }
  if (!tlm::testing::RunTool({"python3", Script().string(), "encode-all", kind, in.string(), out.string()}))
    return std::nullopt;
  std::ifstream file(out, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ByteBuffer bytes;
  for (char c : data) bytes.push_back(static_cast<unsigned char>(c));
  return bytes;
}

}  // namespace abtest

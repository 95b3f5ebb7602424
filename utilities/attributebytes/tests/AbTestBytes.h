// Test helpers of the attribute-bytes tests: byte vectors from hexadecimal text, a walk over
// them, and the independent Python reader/writer abdecode.py run on files.
#pragma once

#include <gtest/gtest.h>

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

// Found from the source folder, not from __FILE__, which is relative to the build folder.
inline std::filesystem::path Script() {
  return std::filesystem::path(TLM_SOURCE_DIR) / "utilities" / "attributebytes" / "tests" / "abdecode.py";
}

/// Writes `bytes` to `folder`/input.bin and answers abdecode.py's output of `verb` `kind` on it.
inline std::optional<std::string> RunPythonDecoder(std::filesystem::path const& folder, std::string const& verb,
                                                   std::string const& kind, ByteBuffer const& bytes) {
  const std::filesystem::path file = folder / "input.bin";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  return tlm::testing::RunTool({"python3", Script().string(), verb, kind, file.string()});
}

/// Writes `text` to `folder`/`inputName`, has abdecode.py `verb` `kind` from it, and answers the
/// bytes it wrote.
inline std::optional<ByteBuffer> RunPythonEncoder(std::filesystem::path const& folder, std::string const& verb,
                                                  std::string const& kind, std::string const& inputName,
                                                  std::string const& text) {
  const std::filesystem::path in = folder / inputName;
  const std::filesystem::path out = folder / "output.bin";
  {
    std::ofstream file(in, std::ios::trunc);
    file << text;
  }
  if (!tlm::testing::RunTool({"python3", Script().string(), verb, kind, in.string(), out.string()}))
    return std::nullopt;
  std::ifstream file(out, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ByteBuffer bytes;
  for (char c : data) bytes.push_back(static_cast<unsigned char>(c));
  return bytes;
}

/// Writes `bytes` to a file in `folder` and answers abdecode.py's JSON of the `kind` at its start.
inline std::optional<std::string> PythonDecode(std::filesystem::path const& folder, std::string const& kind,
                                               ByteBuffer const& bytes) {
  auto output = RunPythonDecoder(folder, "decode", kind, bytes);
  if (!output) return std::nullopt;
  return tlm::testing::Chomp(*output);
}

/// Has abdecode.py write the `kind` described by `json`; answers the bytes it wrote.
inline std::optional<ByteBuffer> PythonEncode(std::filesystem::path const& folder, std::string const& kind,
                                              std::string const& json) {
  return RunPythonEncoder(folder, "encode", kind, "input.json", json);
}

/// Has abdecode.py read `bytes` as `kind` items back to back; answers one JSON line per item.
inline std::optional<std::vector<std::string>> PythonDecodeAll(std::filesystem::path const& folder,
                                                               std::string const& kind, ByteBuffer const& bytes) {
  auto output = RunPythonDecoder(folder, "decode-all", kind, bytes);
  if (!output) return std::nullopt;
  std::vector<std::string> lines;
  std::istringstream in(*output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// Has abdecode.py write one `kind` item per line of `jsonLines`, back to back.
inline std::optional<ByteBuffer> PythonEncodeAll(std::filesystem::path const& folder, std::string const& kind,
                                                 std::string const& jsonLines) {
  return RunPythonEncoder(folder, "encode-all", kind, "input.jsonl", jsonLines);
}

/// Checks abdecode.py against this code both ways over `cases` (each with make, json and bytes):
/// it reads what `state` writes of every case back to back, and what it writes from the JSON
/// lines `read` walks back to equal items, using every byte.
template <class Cases, class State, class Read>
void ExpectPythonAgreesBothWays(std::filesystem::path const& folder, std::string const& kind, Cases const& cases,
                                State state, Read read) {
  ByteBuffer all;
  std::string jsonLines;
  for (auto const& c : cases) {
    all.append(state(*c.make()));
    jsonLines += std::string(c.json) + "\n";
  }
  auto decoded = PythonDecodeAll(folder, kind, all);
  ASSERT_TRUE(decoded.has_value());
  ASSERT_EQ(decoded->size(), cases.size());
  for (std::size_t i = 0; i < decoded->size(); ++i) {
    auto const& c = cases[i];
    EXPECT_EQ((*decoded)[i], std::string(R"({"item":)") + c.json + R"(,"used":)" +
                                 std::to_string(Bytes(c.bytes).size()) + "}");
  }

  auto written = PythonEncodeAll(folder, kind, jsonLines);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(Hex(*written), Hex(all));
  Walk walk(*written);
  for (auto const& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_TRUE(read(walk)->IsEqual(*c.make()));
  }
  EXPECT_EQ(walk.remaining, 0u);
}

}  // namespace abtest

// Compressed buffers: footers, round trips, older footers and zlib data, and refusal of damaged states.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "CabCompressedBuffer.h"
#include "ExceptionClasses.h"

namespace {

ByteBuffer Bytes(std::vector<unsigned char> const& v) { return ByteBuffer(v.begin(), v.end()); }

ByteBuffer Sample(std::size_t size, unsigned seed = 1) {
  std::mt19937 random(seed);
  ByteBuffer bytes(size, 0);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = (i / 700) % 3 ? static_cast<unsigned char>("state-data"[i % 10]) : static_cast<unsigned char>(random());
  return bytes;
}

ByteBuffer Footer(unsigned char format, std::int32_t parameter, std::int32_t size, char const* signature) {
  ByteBuffer footer;
  if (format) footer.push_back(format);
  for (std::int32_t v : {parameter, size}) {
    if (v == parameter && !format && std::string(signature) == "COMP") continue;
    for (int shift = 24; shift >= 0; shift -= 8) footer.push_back(static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> shift));
  }
  footer.insert(footer.end(), signature, signature + 4);
  return footer;
}

extern "C" char** environ;

// The zlib stream of `raw` as python3's zlib module writes it.
ByteBuffer Zlib(ByteBuffer const& raw) {
  namespace fs = std::filesystem;
  fs::path in = fs::temp_directory_path() / ("tlm-zlib-in-" + std::to_string(getpid()));
  fs::path out = fs::temp_directory_path() / ("tlm-zlib-out-" + std::to_string(getpid()));
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<char const*>(raw.data()), static_cast<std::streamsize>(raw.size()));
  std::string script = "import sys,zlib;open(sys.argv[2],'wb').write(zlib.compress(open(sys.argv[1],'rb').read()))";
  std::vector<std::string> args{"python3", "-c", script, in.string(), out.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = -1;
  if (posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
  EXPECT_EQ(status, 0);
  std::ifstream result(out, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(result)), std::istreambuf_iterator<char>());
  ByteBuffer bytes(reinterpret_cast<unsigned char const*>(text.data()), static_cast<DWORD>(text.size()));
  fs::remove(in);
  fs::remove(out);
  return bytes;
}

TEST(CompressedBufferTest, FreshBufferIsTheBareFooter) {
  CabCompressedBuffer buffer;
  EXPECT_EQ(buffer.GetCompressedBufferState(),
            Bytes({0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 'C', 'O', 'M', '5'}));
  ByteBuffer out(3, 7);
  buffer.GetOriginalData(out);
  EXPECT_TRUE(out.empty());
  buffer.Store(ByteBuffer());
  EXPECT_EQ(buffer.GetCompressedBufferStateSize(), 13u);
  EXPECT_EQ(buffer.GetOriginalDataSize(), 0);
}

TEST(CompressedBufferTest, StoredBytesComeBackThroughTheState) {
  for (std::size_t size : {1u, 300u, 32768u, 32769u, 65536u, 200000u}) {
    SCOPED_TRACE(size);
    ByteBuffer original = Sample(size, static_cast<unsigned>(size));
    auto stored = CabCompressedBuffer::CreateWithUncompressedData(original, -1);
    ByteBuffer state = stored->GetCompressedBufferState();
    ASSERT_GE(state.size(), 13u);
    EXPECT_EQ(ByteBuffer(state.end() - 13, state.end()), Footer(2, -1, static_cast<std::int32_t>(size), "COM5"));
    EXPECT_EQ(ByteBuffer(state.begin(), state.begin() + 4), Bytes({'M', 'S', 'C', 'F'}));
    auto read = CabCompressedBuffer::CreateWithBufferState(state);
    ByteBuffer back;
    read->GetOriginalData(back);
    EXPECT_EQ(back, original);
    ByteBuffer viaTry = state;
    EXPECT_TRUE(CabCompressedBuffer::TryToUncompressStateData(viaTry));
    EXPECT_EQ(viaTry, original);
  }
}

TEST(CompressedBufferTest, BytesBetweenCabinetAndFooterAreIgnored) {
  ByteBuffer original = Sample(5000);
  ByteBuffer state = CabCompressedBuffer::CreateWithUncompressedData(original, -1)->GetCompressedBufferState();
  ByteBuffer padded(state.begin(), state.end() - 13);
  padded.append(Bytes({1, 2, 3, 4, 5}));
  padded.append(ByteBuffer(state.end() - 13, state.end()));
  EXPECT_TRUE(CabCompressedBuffer::TryToUncompressStateData(padded));
  EXPECT_EQ(padded, original);
}

TEST(CompressedBufferTest, OlderFootersAndZlibDataAreConverted) {
  ByteBuffer raw = Sample(32767, 5);
  ByteBuffer zlib = Zlib(raw);
  struct Case {
    char const* label;
    ByteBuffer footer;
    int parameter;
  };
  for (Case const& c : {Case{"COM4", Footer(0, 9, 32767, "COM4"), 9}, Case{"COM5 zlib", Footer(1, 4, 32767, "COM5"), 4},
                        Case{"COMP", Footer(0, 0, 32767, "COMP"), -1}}) {
    SCOPED_TRACE(c.label);
    ByteBuffer state = zlib;
    state.append(c.footer);
    auto buffer = CabCompressedBuffer::CreateWithBufferState(state);
    ByteBuffer now = buffer->GetCompressedBufferState();
    EXPECT_EQ(ByteBuffer(now.end() - 13, now.end()), Footer(2, c.parameter, 32767, "COM5"));
    ByteBuffer back;
    buffer->GetOriginalData(back);
    EXPECT_EQ(back, raw);
  }
}

TEST(CompressedBufferTest, RefusesWhatItCannotRead) {
  ByteBuffer good = CabCompressedBuffer::CreateWithUncompressedData(Sample(4000), -1)->GetCompressedBufferState();
  ByteBuffer bigZlib = Zlib(Sample(32768));
  bigZlib.append(Footer(0, -1, 32768, "COM4"));
  ByteBuffer unknownFormat = Sample(40);
  unknownFormat.append(Footer(7, -1, 40, "COM5"));
  ByteBuffer noFormatKnown = Bytes({'x', 'y', 'z'});
  noFormatKnown.append(Footer(0, 0, 3, "COMP"));
  ByteBuffer otherSignature = good;
  otherSignature.back() = 'X';

  using Footer_ = ExceptionMissingOrBadCompressedBufferFooter;
  using Incompatible = ExceptionIncompatibleCompressionFormat;
  struct Case {
    char const* label;
    ByteBuffer state;
    int kind;  // 0 footer, 1 format
  };
  for (Case const& c : {Case{"7 bytes", Bytes({'C', 'O', 'M', '5', 'C', 'O', 'M'}), 0}, Case{"empty", ByteBuffer(), 0},
                        Case{"other signature", otherSignature, 0}, Case{"zlib of 32768", bigZlib, 1},
                        Case{"format 7", unknownFormat, 1}, Case{"COMP without known data", noFormatKnown, 1}}) {
    SCOPED_TRACE(c.label);
    if (c.kind == 0) {
      EXPECT_THROW(CabCompressedBuffer::CreateWithBufferState(c.state), Footer_);
    } else {
      EXPECT_THROW(CabCompressedBuffer::CreateWithBufferState(c.state), Incompatible);
    }
    ByteBuffer copy = c.state;
    EXPECT_FALSE(CabCompressedBuffer::TryToUncompressStateData(copy));
    EXPECT_EQ(copy, c.state);
  }
}

TEST(CompressedBufferTest, DamagedDataLeavesTheCallersBufferAlone) {
  ByteBuffer original = Sample(20000);
  ByteBuffer state = CabCompressedBuffer::CreateWithUncompressedData(original, -1)->GetCompressedBufferState();
  auto withSize = [&](std::int32_t size) {
    ByteBuffer s(state.begin(), state.end() - 13);
    s.append(Footer(2, -1, size, "COM5"));
    return s;
  };
  ByteBuffer flipped = state;
  flipped[flipped.size() - 40] ^= 0x10;
  ByteBuffer truncated(state.begin(), state.begin() + static_cast<std::ptrdiff_t>(state.size() / 2));
  truncated.append(ByteBuffer(state.end() - 13, state.end()));
  for (ByteBuffer const& bad : {withSize(19999), withSize(20001), withSize(0x7FFFFFFF), flipped, truncated}) {
    auto buffer = CabCompressedBuffer::CreateWithBufferState(bad);
    ByteBuffer out = Bytes({9, 9, 9});
    EXPECT_THROW(buffer->GetOriginalData(out), ExceptionCompression);
    EXPECT_EQ(out, Bytes({9, 9, 9}));
    ByteBuffer copy = bad;
    EXPECT_FALSE(CabCompressedBuffer::TryToUncompressStateData(copy));
    EXPECT_EQ(copy, bad);
  }
}

TEST(CompressedBufferTest, CabinetsExpandDirectly) {
  ByteBuffer original = Sample(70000);
  ByteBuffer cabinet;
  CabCompressedBuffer::CompressBuffer(original.data(), static_cast<DWORD>(original.size()), cabinet, -1);
  ByteBuffer back;
  CabCompressedBuffer::UncompressBuffer(cabinet, back);
  EXPECT_EQ(back, original);
  auto buffer = CabCompressedBuffer::CreateWithCompressedData(cabinet);
  EXPECT_EQ(buffer->GetOriginalDataSize(), 70000);
  ByteBuffer notCabinet = Sample(100);
  ByteBuffer out = Bytes({1});
  EXPECT_THROW(CabCompressedBuffer::UncompressBuffer(notCabinet, out), ExceptionCompression);
  EXPECT_EQ(out, Bytes({1}));
}

// A cabinet from outside may expand to far more than its size: a bound stops the expansion
// before the memory is taken, and the caller's buffer stays as it was.
TEST(CompressedBufferTest, AnExpansionPastItsBoundIsRefused) {
  ByteBuffer zeros(4 * 1024 * 1024, 0);
  ByteBuffer cabinet;
  CabCompressedBuffer::CompressBuffer(zeros.data(), static_cast<DWORD>(zeros.size()), cabinet, -1);
  ASSERT_LT(cabinet.size(), zeros.size() / 100);
  ByteBuffer out = Bytes({1});
  EXPECT_THROW(CabCompressedBuffer::UncompressBuffer(cabinet, out, 1024 * 1024), ExceptionCompression);
  EXPECT_EQ(out, Bytes({1}));
  CabCompressedBuffer::UncompressBuffer(cabinet, out, static_cast<LONG>(zeros.size()));
  EXPECT_EQ(out, zeros);
}

}  // namespace

// A main for the fuzz targets outside libFuzzer: runs the target over the files named on the
// command line, then over a fixed series of pseudo-random inputs, so that the ordinary test build
// keeps every target compiling and exercised under the sanitizers.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  std::mt19937 random(20261231);
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> bytes(random() % 256);
    // Mostly printable bytes, so that text parsers get past their first character.
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random() % 4 ? 0x20 + random() % 0x5F : random() % 256);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  return 0;
}

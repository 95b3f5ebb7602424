// Pages Ghostscript draws: its pgmraw device's output read back a page at a time.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tlm::testing {

/// One grey page as Ghostscript's pgmraw device writes it.
struct GreyPage {
  int width = 0, height = 0;
  std::string pixels;
  unsigned char At(int x, int y) const { return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * width + x]); }
};

/// The pages of a pgmraw stream: "P5", comment lines, "W H", "255", a byte a pixel, page after page.
inline std::vector<GreyPage> ReadPages(std::string const& stream) {
  std::vector<GreyPage> pages;
  std::size_t at = 0;
  while (stream.compare(at, 2, "P5") == 0) {
    std::size_t line = stream.find('\n', at) + 1;
    while (line < stream.size() && stream[line] == '#') line = stream.find('\n', line) + 1;
    GreyPage page;
    if (std::sscanf(stream.c_str() + line, "%d %d", &page.width, &page.height) != 2) break;
    std::size_t const data = stream.find("\n255\n", line) + 5;
    std::size_t const size = static_cast<std::size_t>(page.width) * page.height;
    if (data < 5 || data + size > stream.size()) break;
    page.pixels = stream.substr(data, size);
    pages.push_back(std::move(page));
    at = data + size;
  }
  return pages;
}

}  // namespace tlm::testing

// Glyph outlines and font metrics for the layer's GDI: faces found by fontconfig (so "Arial"
// answers its metric-compatible face), outlines read unhinted by FreeType, quadratic segments
// raised to cubics, no kerning or ligatures.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "tlmwin/gdi.h"
#include "ui/GdiEntries.h"

namespace tlm::platform::ui {
namespace {

// The em height of a logical font that names none.
constexpr double kDefaultEm = 16.0;

std::string Utf8(std::u16string const& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) out += static_cast<char>(c);
    else if (c < 0x800) out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    else if (c < 0x10000)
      out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
    else
      out += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
              static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
  }
  return out;
}

std::u16string Utf16(char const* text) {
  std::u16string out;
  for (auto const* p = reinterpret_cast<unsigned char const*>(text); p && *p; ++p)
    if (*p < 0x80) out += static_cast<char16_t>(*p);
    else if ((*p & 0xE0) == 0xC0 && p[1]) out += static_cast<char16_t>(((p[0] & 0x1F) << 6) | (p[1] & 0x3F)), ++p;
    else if ((*p & 0xF0) == 0xE0 && p[1] && p[2])
      out += static_cast<char16_t>(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F)), p += 2;
  return out;
}

// One opened face with the family fontconfig answered for it.
struct Face {
  FT_Face face = nullptr;
  std::u16string family;
};

// The FreeType library and the faces opened so far, shared by every call under one lock:
// FreeType faces are not safe to use from two threads at once.
class FontStore {
 public:
  static FontStore& Instance() {
    static FontStore* store = new FontStore;  // never destroyed: calls may come at process exit
    return *store;
  }
  std::mutex lock;

  // The face for a request, or null when fontconfig finds none or FreeType cannot open it.
  Face* Find(FontRequest const& request) {
    std::string const key = Utf8(request.face) + "|" + std::to_string(request.weight) + "|" +
                            (request.italic ? "i" : "r");
    auto found = faces_.find(key);
    if (found != faces_.end()) return found->second.face ? &found->second : nullptr;
    Face& made = faces_[key];
    if (!library_ || !config_.config) return nullptr;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return nullptr;
    std::string const family = request.face.empty() ? std::string("sans-serif") : Utf8(request.face);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<FcChar8 const*>(family.c_str()));
    int const weight = request.weight <= 0 ? FW_NORMAL : static_cast<int>(request.weight);
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config_.config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config_.config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return nullptr;
    FcChar8* file = nullptr;
    FcChar8* answered = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      if (FT_New_Face(library_, reinterpret_cast<char const*>(file), index, &made.face) != 0) made.face = nullptr;
      if (FcPatternGetString(match, FC_FAMILY, 0, &answered) == FcResultMatch)
        made.family = Utf16(reinterpret_cast<char const*>(answered));
    }
    FcPatternDestroy(match);
    if (made.face && !FT_IS_SCALABLE(made.face)) {
      FT_Done_Face(made.face);
      made.face = nullptr;
    }
    return made.face ? &made : nullptr;
  }

 private:
  FontStore() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  // The configuration this module loaded, given back at process exit: fontconfig keeps parts
  // of a configuration where a leak checker cannot see them, so one never freed reads as a leak.
  struct Config {
    Config() : config(FcInitLoadConfigAndFonts()) {}
    ~Config() {
      std::lock_guard<std::mutex> guard(FontStore::Instance().lock);
      if (config) FcConfigDestroy(config);
      config = nullptr;
    }
    FcConfig* config;
  };
  FT_Library library_ = nullptr;
  std::map<std::string, Face> faces_;
  static inline Config config_;
};

// The em height in pixels for a logical font height on a face.
double EmPixels(FT_Face face, LONG height) {
  if (height < 0) return -static_cast<double>(height);
  if (height == 0) return kDefaultEm;
  double const cell = static_cast<double>(face->ascender - face->descender);
  return cell > 0 ? height * face->units_per_EM / cell : height;
}

// Collects one glyph's outline into points in pixels, offset by the pen position.
struct Collector {
  std::vector<OutlinePoint>* points;
  double scale, penX;
  FT_Vector start{}, last{};
  bool open = false;

  OutlinePoint At(FT_Vector const* v, BYTE type) const {
    return OutlinePoint{penX + v->x * scale, v->y * scale, type};
  }
  void Close() {
    if (!open) return;
    // GDI closes a figure with a mark, not with a line back to its start.
    if (points->back().type == PT_LINETO && last.x == start.x && last.y == start.y && points->size() > 1 &&
        (points->end() - 2)->type != PT_MOVETO)
      points->pop_back();
    points->back().type |= PT_CLOSEFIGURE;
    open = false;
  }
};

int MoveTo(FT_Vector const* to, void* user) {
  auto& c = *static_cast<Collector*>(user);
  c.Close();
  c.points->push_back(c.At(to, PT_MOVETO));
  c.start = c.last = *to;
  c.open = true;
  return 0;
}

int LineTo(FT_Vector const* to, void* user) {
  auto& c = *static_cast<Collector*>(user);
  c.points->push_back(c.At(to, PT_LINETO));
  c.last = *to;
  return 0;
}

int ConicTo(FT_Vector const* control, FT_Vector const* to, void* user) {
  auto& c = *static_cast<Collector*>(user);
  // A quadratic raised to a cubic: each control point two thirds of the way to the quadratic's.
  FT_Vector const from = c.last;
  OutlinePoint p1 = c.At(&from, PT_BEZIERTO), p2 = c.At(to, PT_BEZIERTO);
  p1.x += (2.0 / 3.0) * (control->x - from.x) * c.scale;
  p1.y += (2.0 / 3.0) * (control->y - from.y) * c.scale;
  p2.x += (2.0 / 3.0) * (control->x - to->x) * c.scale;
  p2.y += (2.0 / 3.0) * (control->y - to->y) * c.scale;
  c.points->push_back(p1);
  c.points->push_back(p2);
  c.points->push_back(c.At(to, PT_BEZIERTO));
  c.last = *to;
  return 0;
}

int CubicTo(FT_Vector const* control1, FT_Vector const* control2, FT_Vector const* to, void* user) {
  auto& c = *static_cast<Collector*>(user);
  c.points->push_back(c.At(control1, PT_BEZIERTO));
  c.points->push_back(c.At(control2, PT_BEZIERTO));
  c.points->push_back(c.At(to, PT_BEZIERTO));
  c.last = *to;
  return 0;
}

bool Facts(FontRequest const& request, FontFacts* out) {
  if (!out) return false;
  auto& store = FontStore::Instance();
  std::lock_guard<std::mutex> guard(store.lock);
  Face* face = store.Find(request);
  if (!face) return false;
  FT_Face f = face->face;
  double const em = EmPixels(f, request.height);
  double const scale = em / f->units_per_EM;
  out->emHeight = std::lround(em);
  out->ascent = std::lround(f->ascender * scale);
  out->descent = std::lround(-f->descender * scale);
  out->maxWidth = std::lround((f->bbox.xMax - f->bbox.xMin) * scale);
  auto const* os2 = static_cast<TT_OS2 const*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
  out->averageWidth = os2 && os2->xAvgCharWidth > 0 ? std::lround(os2->xAvgCharWidth * scale)
                                                     : std::lround(f->max_advance_width * scale / 2);
  out->family = face->family;
  return true;
}

bool Outline(FontRequest const& request, char16_t const* text, int count, TextOutline* out) {
  if (!out || count < 0 || (count > 0 && !text)) return false;
  auto& store = FontStore::Instance();
  std::lock_guard<std::mutex> guard(store.lock);
  Face* face = store.Find(request);
  if (!face) return false;
  FT_Face f = face->face;
  double const em = EmPixels(f, request.height);
  double const scale = em / f->units_per_EM;
  FT_Outline_Funcs const funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  Collector collector{&out->points, scale, 0.0};
  double pen = 0;
  for (int i = 0; i < count; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    FT_UInt const glyph = FT_Get_Char_Index(f, c);
    if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
    if (f->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      collector.penX = pen;
      FT_Outline_Decompose(&f->glyph->outline, &funcs, &collector);
      collector.Close();
    }
    pen += f->glyph->advance.x * scale;
  }
  out->advance = pen;
  return true;
}

}  // namespace

bool FillPathWithCairo(FillRequest const& request);
// Served by PictureDecoders.cpp.
bool DecodePicture(unsigned char const* bytes, std::size_t size, std::size_t maxPixelBytes, DecodedPicture* out);
// Served by BidiOrder.cpp.
bool VisualOrderWithFribidi(char16_t const* text, int count, bool rightToLeft, std::u16string* out);

}  // namespace tlm::platform::ui

namespace {
const tlm::platform::ui::GdiEntries kEntries{tlm::platform::ui::Facts, tlm::platform::ui::Outline,
                                             tlm::platform::ui::FillPathWithCairo, tlm::platform::ui::DecodePicture,
                                             tlm::platform::ui::VisualOrderWithFribidi};
}

TLM_AREA_ENTRY const void* TlmPlatformUiEntries() { return &kEntries; }

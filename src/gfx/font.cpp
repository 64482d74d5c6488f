// The built-in 8 x 8 font: bold two-pixel stems in the arcade manner, seven columns of ink and
// one of spacing, caps on rows 0-6 and descenders on row 7.
#include <array>

#include "gfx/platform.h"

namespace {

// Draws text into an image from glyphs written as rows of characters in the source. At compile
// time the art is checked for shape and packed into one byte per glyph row, so drawing only looks
// up a character's glyph and tests its bits. The glyph order, the grouping into bands and the
// column spacing are shared by the art, the check and the packing, and must change together. Text
// is clipped to the target, and only ink pixels are written, which leaves the picture visible
// between the strokes.
constexpr char kFirstGlyph = ' ';
constexpr char kLastGlyph = '~';
// From ' ' (32) to '~' (126) there are 95 characters; the placeholder makes 96, and its index, 95,
// is the last one.
constexpr int kGlyphCount = kLastGlyph - kFirstGlyph + 2;  // plus the placeholder
constexpr int kGlyphsPerBand = 8;
// The division must come out even, as 96 / 8 = 12 does. A remainder would be cut off and leave the
// last glyphs without rows in the art.
constexpr int kBandCount = kGlyphCount / kGlyphsPerBand;
// Eight glyphs of 9 characters each, less the space that the last one does not have: 71.
constexpr int kRowLength = kGlyphsPerBand * 9 - 1;  // eight glyphs of 8 columns, one space apart
// Opaque white; the function that draws takes no colour, so all text has this one.
constexpr uint32_t kInk = 0xFFFFFFFF;

// Bands of eight glyphs side by side, one string per pixel row; 'X' is ink. Characters outside
// ' '..'~' draw the hollow box at the end, so a stray byte in a message is seen, not lost.
constexpr const char* kGlyphArt[kBandCount * 8] = {
    // ' '      '!'      '"'      '#'      '$'      '%'      '&'      '''
    "........ ..XX.... .XX.XX.. .XX.XX.. ...X.... XX....X. .XXX.... ..XX....",
    "........ ..XX.... .XX.XX.. XXXXXXX. .XXXXXX. XX...XX. XX.XX... ..XX....",
    "........ ..XX.... ........ .XX.XX.. XX.X.... ....XX.. XX.XX... .XX.....",
    "........ ..XX.... ........ .XX.XX.. .XXXXX.. ...XX... .XXX.... ........",
    "........ ..XX.... ........ .XX.XX.. ...X.XX. ..XX.... XX.XX.X. ........",
    "........ ........ ........ XXXXXXX. XXXXXX.. .XX..XX. XX..XX.. ........",
    "........ ..XX.... ........ .XX.XX.. ...X.... XX...XX. .XXX.XX. ........",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // '('      ')'      '*'      '+'      ','      '-'      '.'      '/'
    "...XX... .XX..... ........ ........ ........ ........ ........ ......X.",
    "..XX.... ..XX.... .X.X.X.. ..XX.... ........ ........ ........ .....XX.",
    ".XX..... ...XX... ..XXX... ..XX.... ........ ........ ........ ....XX..",
    ".XX..... ...XX... XXXXXXX. XXXXXX.. ........ XXXXXX.. ........ ...XX...",
    ".XX..... ...XX... ..XXX... ..XX.... ........ ........ ........ ..XX....",
    "..XX.... ..XX.... .X.X.X.. ..XX.... ..XX.... ........ ..XX.... .XX.....",
    "...XX... .XX..... ........ ........ ..XX.... ........ ..XX.... XX......",
    "........ ........ ........ ........ .XX..... ........ ........ ........",
    // '0'      '1'      '2'      '3'      '4'      '5'      '6'      '7'
    ".XXXXX.. ..XX.... .XXXXX.. .XXXXX.. ...XXX.. XXXXXXX. ..XXXX.. XXXXXXX.",
    "XX...XX. .XXX.... XX...XX. XX...XX. ..XXXX.. XX...... .XX..... XX...XX.",
    "XX..XXX. ..XX.... .....XX. .....XX. .XX.XX.. XXXXXX.. XX...... ....XX..",
    "XX.X.XX. ..XX.... ...XXX.. ..XXXX.. XX..XX.. .....XX. XXXXXX.. ...XX...",
    "XXX..XX. ..XX.... .XXX.... .....XX. XXXXXXX. .....XX. XX...XX. ..XX....",
    "XX...XX. ..XX.... XX...... XX...XX. ....XX.. XX...XX. XX...XX. ..XX....",
    ".XXXXX.. XXXXXX.. XXXXXXX. .XXXXX.. ....XX.. .XXXXX.. .XXXXX.. ..XX....",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // '8'      '9'      ':'      ';'      '<'      '='      '>'      '?'
    ".XXXXX.. .XXXXX.. ........ ........ ....XX.. ........ .XX..... .XXXXX..",
    "XX...XX. XX...XX. ..XX.... ..XX.... ...XX... ........ ..XX.... XX...XX.",
    "XX...XX. XX...XX. ..XX.... ..XX.... ..XX.... XXXXXX.. ...XX... .....XX.",
    ".XXXXX.. .XXXXXX. ........ ........ .XX..... ........ ....XX.. ...XXX..",
    "XX...XX. .....XX. ..XX.... ..XX.... ..XX.... XXXXXX.. ...XX... ..XX....",
    "XX...XX. ....XX.. ..XX.... ..XX.... ...XX... ........ ..XX.... ........",
    ".XXXXX.. .XXXX... ........ .XX..... ....XX.. ........ .XX..... ..XX....",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // '@'      'A'      'B'      'C'      'D'      'E'      'F'      'G'
    ".XXXXX.. ..XXX... XXXXXX.. ..XXXX.. XXXXX... XXXXXXX. XXXXXXX. ..XXXXX.",
    "XX...XX. .XX.XX.. XX...XX. .XX..XX. XX..XX.. XX...... XX...... .XX.....",
    "XX.XXXX. XX...XX. XX...XX. XX...... XX...XX. XX...... XX...... XX......",
    "XX.XXXX. XX...XX. XXXXXX.. XX...... XX...XX. XXXXXX.. XXXXXX.. XX..XXX.",
    "XX.XXX.. XXXXXXX. XX...XX. XX...... XX...XX. XX...... XX...... XX...XX.",
    "XX...... XX...XX. XX...XX. .XX..XX. XX..XX.. XX...... XX...... .XX..XX.",
    ".XXXXX.. XX...XX. XXXXXX.. ..XXXX.. XXXXX... XXXXXXX. XX...... ..XXXXX.",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // 'H'      'I'      'J'      'K'      'L'      'M'      'N'      'O'
    "XX...XX. XXXXXX.. ....XXX. XX...XX. XX...... XX...XX. XX...XX. .XXXXX..",
    "XX...XX. ..XX.... .....XX. XX..XX.. XX...... XXX.XXX. XXX..XX. XX...XX.",
    "XX...XX. ..XX.... .....XX. XX.XX... XX...... XXXXXXX. XXXX.XX. XX...XX.",
    "XXXXXXX. ..XX.... .....XX. XXXX.... XX...... XX.X.XX. XX.XXXX. XX...XX.",
    "XX...XX. ..XX.... XX...XX. XXXXX... XX...... XX...XX. XX..XXX. XX...XX.",
    "XX...XX. ..XX.... XX...XX. XX.XXX.. XX...... XX...XX. XX...XX. XX...XX.",
    "XX...XX. XXXXXX.. .XXXXX.. XX..XXX. XXXXXXX. XX...XX. XX...XX. .XXXXX..",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // 'P'      'Q'      'R'      'S'      'T'      'U'      'V'      'W'
    "XXXXXX.. .XXXXX.. XXXXXX.. .XXXX... XXXXXX.. XX...XX. XX...XX. XX...XX.",
    "XX...XX. XX...XX. XX...XX. XX..XX.. ..XX.... XX...XX. XX...XX. XX...XX.",
    "XX...XX. XX...XX. XX...XX. XX...... ..XX.... XX...XX. XX...XX. XX...XX.",
    "XX...XX. XX...XX. XX..XXX. .XXXXX.. ..XX.... XX...XX. XXX.XXX. XX.X.XX.",
    "XXXXXX.. XX.XXXX. XXXXX... .....XX. ..XX.... XX...XX. .XXXXX.. XXXXXXX.",
    "XX...... XX..XX.. XX.XXX.. XX...XX. ..XX.... XX...XX. ..XXX... XXX.XXX.",
    "XX...... .XXXX.X. XX..XXX. .XXXXX.. ..XX.... .XXXXX.. ...X.... XX...XX.",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // 'X'      'Y'      'Z'      '['      '\\'     ']'      '^'      '_'
    "XX...XX. XX..XX.. XXXXXXX. .XXXX... X....... .XXXX... ..XX.... ........",
    "XXX.XXX. XX..XX.. ....XXX. .XX..... XX...... ...XX... .XXXX... ........",
    ".XXXXX.. XX..XX.. ...XXX.. .XX..... .XX..... ...XX... XX..XX.. ........",
    "..XXX... .XXXX... ..XXX... .XX..... ..XX.... ...XX... ........ ........",
    ".XXXXX.. ..XX.... .XXX.... .XX..... ...XX... ...XX... ........ ........",
    "XXX.XXX. ..XX.... XXX..... .XX..... ....XX.. ...XX... ........ ........",
    "XX...XX. ..XX.... XXXXXXX. .XXXX... .....XX. .XXXX... ........ ........",
    "........ ........ ........ ........ ........ ........ ........ XXXXXXXX",
    // '`'      'a'      'b'      'c'      'd'      'e'      'f'      'g'
    ".XX..... ........ XX...... ........ .....XX. ........ ...XXX.. ........",
    "..XX.... ........ XX...... ........ .....XX. ........ ..XX.... ........",
    "........ .XXXXX.. XXXXXX.. .XXXXX.. .XXXXXX. .XXXXX.. XXXXXX.. .XXXXXX.",
    "........ .....XX. XX...XX. XX...... XX...XX. XX...XX. ..XX.... XX...XX.",
    "........ .XXXXXX. XX...XX. XX...... XX...XX. XXXXXXX. ..XX.... XX...XX.",
    "........ XX...XX. XX...XX. XX...... XX...XX. XX...... ..XX.... .XXXXXX.",
    "........ .XXXXXX. XXXXXX.. .XXXXX.. .XXXXXX. .XXXXX.. ..XX.... .....XX.",
    "........ ........ ........ ........ ........ ........ ........ .XXXXX..",
    // 'h'      'i'      'j'      'k'      'l'      'm'      'n'      'o'
    "XX...... ..XX.... ....XX.. XX...... .XXX.... ........ ........ ........",
    "XX...... ........ ........ XX...... ..XX.... ........ ........ ........",
    "XXXXXX.. .XXX.... ...XXX.. XX..XX.. ..XX.... XXX.XX.. XXXXXX.. .XXXXX..",
    "XX...XX. ..XX.... ....XX.. XX.XX... ..XX.... XXXXXXX. XX...XX. XX...XX.",
    "XX...XX. ..XX.... ....XX.. XXXX.... ..XX.... XX.X.XX. XX...XX. XX...XX.",
    "XX...XX. ..XX.... ....XX.. XX.XX... ..XX.... XX.X.XX. XX...XX. XX...XX.",
    "XX...XX. .XXXX... XX..XX.. XX..XX.. .XXXX... XX...XX. XX...XX. .XXXXX..",
    "........ ........ .XXXX... ........ ........ ........ ........ ........",
    // 'p'      'q'      'r'      's'      't'      'u'      'v'      'w'
    "........ ........ ........ ........ ..XX.... ........ ........ ........",
    "........ ........ ........ ........ ..XX.... ........ ........ ........",
    "XXXXXX.. .XXXXXX. XX.XXX.. .XXXXXX. XXXXXX.. XX...XX. XX...XX. XX...XX.",
    "XX...XX. XX...XX. XXXX.XX. XX...... ..XX.... XX...XX. XX...XX. XX.X.XX.",
    "XX...XX. XX...XX. XX...... .XXXXX.. ..XX.... XX...XX. XXX.XXX. XX.X.XX.",
    "XXXXXX.. .XXXXXX. XX...... .....XX. ..XX.... XX...XX. .XXXXX.. XXXXXXX.",
    "XX...... .....XX. XX...... XXXXXX.. ...XXX.. .XXXXXX. ..XXX... .XX.XX..",
    "XX...... .....XX. ........ ........ ........ ........ ........ ........",
    // 'x'      'y'      'z'      '{'      '|'      '}'      '~'      other
    "........ ........ ........ ...XXX.. ..XX.... XXX..... ........ XXXXXXX.",
    "........ ........ ........ ..XX.... ..XX.... ..XX.... ........ X.....X.",
    "XX...XX. XX...XX. XXXXXXX. ..XX.... ..XX.... ..XX.... .XXX.XX. X.....X.",
    ".XX.XX.. XX...XX. ....XX.. XXX..... ..XX.... ...XXX.. XX.XXX.. X.....X.",
    "..XXX... XX...XX. ..XXX... ..XX.... ..XX.... ..XX.... ........ X.....X.",
    ".XX.XX.. .XXXXXX. .XX..... ..XX.... ..XX.... ..XX.... ........ X.....X.",
    "XX...XX. .....XX. XXXXXXX. ...XXX.. ..XX.... XXX..... ........ XXXXXXX.",
    "........ .XXXXX.. ........ ........ ........ ........ ........ ........",
};

using Glyph = std::array<uint8_t, 8>;  // one byte per row, bit 7 = leftmost column

// Walks each art string to its end and checks every character, so that a slip made while editing a
// glyph stops the build instead of shifting the glyphs to its right. A missing string fails too:
// its entry would be a null pointer, which cannot be read in a constant expression.
constexpr bool artIsWellFormed() {
  for (const char* row : kGlyphArt) {
    int length = 0;
    for (; row[length] != '\0'; ++length) {
      const char c = row[length];
      // Each glyph takes columns 0 to 7 of a group of 9, and column 8 is the space between
      // neighbours, so positions 8, 17, 26 and so on must be blank.
      const bool gap = length % 9 == 8;
      if (gap ? c != ' ' : (c != '.' && c != 'X')) return false;
    }
    // Catches a row that is well spaced but has a glyph too few or too many; buildGlyphs would
    // read past the end of a short one.
    if (length != kRowLength) return false;
  }
  return true;
}
static_assert(artIsWellFormed(), "every glyph row is eight of '.' or 'X', one space apart");

// Packs the art into bytes, in character order from ' ' on with the placeholder last, the order
// glyphFor indexes by. For example 'A' is glyph 65 - 32 = 33, so it lies in band 4 at place 1, and
// its top row "..XXX..." becomes 0x20 + 0x10 + 0x08 = 0x38.
constexpr std::array<Glyph, kGlyphCount> buildGlyphs() {
  std::array<Glyph, kGlyphCount> glyphs{};
  for (int g = 0; g < kGlyphCount; ++g) {
    for (int row = 0; row < 8; ++row) {
      // The band picks a group of 8 strings, row picks one of them, and the place in the band
      // skips 9 characters per glyph. For 'A' that is string 32 + row, from character 9.
      const char* art = kGlyphArt[(g / kGlyphsPerBand) * 8 + row] + (g % kGlyphsPerBand) * 9;
      uint8_t bits = 0;
      for (int col = 0; col < 8; ++col) {
        // The leftmost column goes to the highest bit; platDrawText tests with the same shift, so
        // the two must agree or glyphs come out mirrored.
        if (art[col] == 'X') bits = static_cast<uint8_t>(bits | (0x80 >> col));
      }
      glyphs[g][row] = bits;
    }
  }
  return glyphs;
}

// A compile-time constant, so the font needs no set-up call and does not depend on the order in
// which other globals are initialised.
constexpr std::array<Glyph, kGlyphCount> kGlyphs = buildGlyphs();

// Takes an unsigned char so that bytes from 0x80 up compare as greater than '~' and get the box. A
// character stored as two UTF-8 bytes therefore shows as two boxes, and a newline as one, since no
// control character is treated specially.
const Glyph& glyphFor(unsigned char c) {
  if (c < kFirstGlyph || c > kLastGlyph) return kGlyphs[kGlyphCount - 1];
  return kGlyphs[c - kFirstGlyph];
}

}  // namespace

// Draws a single line with the first glyph's top left corner at x, y, which may lie outside the
// target. Each byte advances 8 pixels, with no wrapping. A null target, pixel buffer or text draws
// nothing.
void platDrawText(PlatImage* target, int32_t x, int32_t y, const char* text) {
  if (!target || !target->pixels || !text) return;
  // Positions are kept in 64 bits, so a start near the 32-bit limits cannot overflow when glyph
  // widths and rows are added.
  const int64_t width = target->width, height = target->height;
  const int64_t top = y;
  // The line is skipped only when all 8 rows miss: y = -8 shows nothing, while y = -7 still shows
  // row 7, where the descenders are.
  if (top >= height || top + 8 <= 0) return;
  int64_t left = x;
  // Positions only grow, so the first glyph that starts at or past the right edge ends the
  // drawing, and the rest of a long text is not read.
  for (const char* p = text; *p != '\0' && left < width; ++p, left += 8) {
    // A glyph wholly left of the target is passed over, but the loop step still moves on by 8, so
    // later ones keep their places.
    if (left + 8 <= 0) continue;
    const Glyph& glyph = glyphFor(static_cast<unsigned char>(*p));
    for (int row = 0; row < 8; ++row) {
      const int64_t py = top + row;
      // This test must come before the line pointer is formed, which would otherwise point outside
      // the pixels; rows without ink are skipped as well.
      if (py < 0 || py >= height || glyph[row] == 0) continue;
      // Rows are taken to lie exactly width pixels apart, with no padding between them.
      uint32_t* line = target->pixels + py * width;
      for (int col = 0; col < 8; ++col) {
        const int64_t px = left + col;
        // Glyphs cut by a side edge are clipped per column: at x = -3 the first glyph shows its
        // columns 3 to 7 at pixels 0 to 4.
        if (px >= 0 && px < width && (glyph[row] & (0x80 >> col))) line[px] = kInk;
      }
    }
  }
}

// Writes the bundled splash picture: a 160 x 120, 16-colour uncompressed
// bitmap showing a small crossbar switch (inputs across, outputs down, the
// crossing points as dots, two of them closed), framed, on dark blue.
//
//   make_splash <output.bmp>
#include <cstdint>
#include <cstdio>
#include <vector>

// Paints a picture as colour numbers in a static array, then encodes it as a bitmap in memory and
// writes that to the path given as the argument. Painting goes in layers, later ones covering
// earlier ones, and the line and disc helpers set their pixels through put. The exit status is 0
// on success, 1 when the file cannot be written and 2 for a wrong argument count.
enum { W = 160, H = 120 };

static uint8_t pic[H][W];

// Points outside the picture are dropped, so a line or disc may run past an edge.
static void put(int x, int y, int c) {
  if (x >= 0 && x < W && y >= 0 && y < H) pic[y][x] = uint8_t(c);
}

static void hline(int x1, int x2, int y, int c) {
  for (int x = x1; x <= x2; ++x) put(x, y, c);
}

static void vline(int x, int y1, int y2, int c) {
  for (int y = y1; y <= y2; ++y) put(x, y, c);
}

// Radius 1 gives a plus of five pixels, since a corner has 1 + 1 > 1.
static void disc(int cx, int cy, int r, int c) {
  for (int y = -r; y <= r; ++y)
    for (int x = -r; x <= r; ++x)
      if (x * x + y * y <= r * r) put(cx + x, cy + y, c);
}

static void draw() {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) pic[y][x] = ((x + y) % 16 == 0) ? 9 : 1;  // blue with light-blue diagonals
  // frame
  hline(0, W - 1, 0, 8), hline(0, W - 1, H - 1, 0), vline(0, 0, H - 1, 8), vline(W - 1, 0, H - 1, 0);
  hline(3, W - 4, 3, 3), hline(3, W - 4, H - 4, 3), vline(3, 3, H - 4, 3), vline(W - 4, 3, H - 4, 3);
  // the crossbar: 6 inputs across, 8 outputs down
  const int left = 24, top = 20, step_x = 15, step_y = 14, inputs = 6, outputs = 8;
  for (int i = 0; i < inputs; ++i) hline(12, left + step_x * (outputs - 1) + 10, top + step_y * i, 7);
  for (int o = 0; o < outputs; ++o) vline(left + step_x * o, 10, top + step_y * (inputs - 1) + 12, 7);
  for (int i = 0; i < inputs; ++i)
    for (int o = 0; o < outputs; ++o) disc(left + step_x * o, top + step_y * i, 1, 11);
  // two closed crossings: a path through the switch
  disc(left + step_x * 2, top + step_y * 1, 3, 14);
  disc(left + step_x * 5, top + step_y * 4, 3, 10);
  // input and output ends
  for (int i = 0; i < inputs; ++i) disc(10, top + step_y * i, 2, 12);
  for (int o = 0; o < outputs; ++o) disc(left + step_x * o, 8, 2, 15);
}

// Low byte first on any host: 0x1234 becomes 34 12.
static void u16(std::vector<uint8_t>* b, uint32_t v) {
  b->push_back(uint8_t(v));
  b->push_back(uint8_t(v >> 8));
}

static void u32(std::vector<uint8_t>* b, uint32_t v) {
  u16(b, v & 0xFFFF);
  u16(b, v >> 16);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_splash <output.bmp>\n");
    return 2;
  }
  draw();
  // The standard 16 colours as blue, green, red, 0.
  static const uint8_t palette[16][3] = {
      {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},   {170, 0, 0},     {170, 0, 170},
      {170, 85, 0},    {170, 170, 170}, {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
      {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
  };
  // 160 pixels take 640 bits, so a row is 80 bytes; the pixels start at 118, after both headers
  // and the palette.
  const uint32_t row_bytes = ((W * 4 + 31) / 32) * 4, pixels_at = 14 + 40 + 16 * 4;
  std::vector<uint8_t> b;
  b.push_back('B'), b.push_back('M');
  u32(&b, pixels_at + row_bytes * H), u32(&b, 0), u32(&b, pixels_at);
  u32(&b, 40), u32(&b, W), u32(&b, H), u16(&b, 1), u16(&b, 4), u32(&b, 0), u32(&b, row_bytes * H);
  u32(&b, 2835), u32(&b, 2835), u32(&b, 16), u32(&b, 0);
  // The table rows hold red, green, blue, so they are pushed in reverse to get the file's order:
  // {0, 0, 170} is written as 170, 0, 0, 0.
  for (auto& c : palette) b.push_back(c[2]), b.push_back(c[1]), b.push_back(c[0]), b.push_back(0);
  // The positive height in the header means that the bottom row comes first.
  for (int y = H - 1; y >= 0; --y) {
    for (uint32_t k = 0; k < row_bytes; ++k) {
      int x = int(k) * 2;
      uint8_t hi = x < W ? pic[y][x] : 0, lo = x + 1 < W ? pic[y][x + 1] : 0;
      b.push_back(uint8_t(hi << 4 | lo));
    }
  }
  FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  // Buffered data may fail only at closing, so that result counts too; fclose stands first so that
  // it runs even after a short write.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::perror(argv[1]);
  return ok ? 0 : 1;
}

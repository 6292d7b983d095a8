// The picture cache: what it learns of a picture when decoding it (opaque, one colour, its opaque
// inside), and its bound, which drops the pictures unused for longest but none of this frame.
#include <gtest/gtest.h>

#include <functional>

#include "desktop/png_writer.h"
#include "desktop/texture_cache.h"
#include "support/temp_content.h"

namespace {

// PNG bytes of a w x h picture coloured by `pixel(x, y)` (ARGB).
std::vector<unsigned char> Png(int w, int h, const std::function<Uint32(int, int)>& pixel) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  // Rows are stepped by pitch, in bytes, because a surface may pad its rows; only within a row is
  // the pointer indexed by pixel.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch)[x] = pixel(x, y);
  std::vector<unsigned char> bytes = desktop::EncodePng(surface);
  SDL_FreeSurface(surface);
  return bytes;
}

// A software renderer drawing into a plain surface lets the cache create textures without a
// window. The surface is declared first because the renderer needs it, and the destructor releases
// them in the opposite order, since the renderer still refers to the surface.
struct TextureCacheTest : testing::Test {
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(frame);
  ~TextureCacheTest() override {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(frame);
  }
};

}  // namespace

TEST_F(TextureCacheTest, DecodingTellsOpaqueAndOneColouredPictures) {
  ASSERT_TRUE(renderer);
  desktop::TextureCache cache(renderer);
  engine::Sprite black = engine::MakeSprite("black", Png(4, 4, [](int, int) { return 0xFF000000u; }));
  // The largest shade is 7 * 30 = 210, which stays inside the lowest byte. The alpha byte remains
  // 0xFF, so the picture is opaque yet has eight different columns.
  engine::Sprite gradient = engine::MakeSprite("gradient", Png(8, 8, [](int x, int) { return 0xFF000000u | Uint32(x * 30); }));
  ASSERT_TRUE(black && gradient);
  const desktop::SpriteTexture* plain = cache.Get(*black);
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(plain->opaque);
  EXPECT_TRUE(plain->uniform);
  EXPECT_EQ(plain->colour.r, 0);
  EXPECT_EQ(plain->colour.a, 255);
  const desktop::SpriteTexture* shaded = cache.Get(*gradient);
  ASSERT_NE(shaded, nullptr);
  EXPECT_TRUE(shaded->opaque);
  EXPECT_FALSE(shaded->uniform);
}

TEST_F(TextureCacheTest, TheOpaqueInsideOfAPanelLeavesItsClearCornersOut) {
  ASSERT_TRUE(renderer);
  // A plus of 40x40: its corners of 8x8 are clear.
  testing_support::TempContent folder;
  folder.Write("plus.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">
      <path d="M8 0H32V8H40V32H32V40H8V32H0V8H8Z" fill="#3060C0"/></svg>)");
  auto plus = std::make_shared<engine::SpriteData>();
  plus->id = 1;
  plus->file = folder.Path() + "/plus.svg";
  plus->pixelSize = {40, 40};
  desktop::TextureCache cache(renderer);
  const desktop::SpriteTexture* panel = cache.Get(*plus);
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->opaque);
  const SDL_Rect& in = panel->opaqueInside;
  // The centre square of 24x24, 576 pixels, is the least that counts as a useful result. Either
  // full bar of the plus, 24x40, is larger and passes as well.
  EXPECT_GE(in.w * in.h, 24 * 24);
  // A rectangle clear of the corners must keep within 8 to 32 on at least one axis. The upright
  // bar {8, 0, 24, 40} does so on x, while {4, 4, 32, 32} does so on neither and would cover clear
  // pixels.
  EXPECT_TRUE((in.x >= 8 && in.x + in.w <= 32) || (in.y >= 8 && in.y + in.h <= 32)) << "no clear corner inside";
}

TEST_F(TextureCacheTest, BeyondItsBoundTheLeastRecentlyUsedPicturesGoButNoneOfThisFrame) {
  ASSERT_TRUE(renderer);
  desktop::TextureCache cache(renderer, 2 * 16 * 16 * 4);  // room for two 16x16 pictures
  std::vector<engine::Sprite> sprites;
  // The three share the name "s" and differ in shade, so the count of 3 further down also shows
  // that equal names do not merge pictures.
  for (Uint32 shade : {0xFF101010u, 0xFF202020u, 0xFF303030u})
    sprites.push_back(engine::MakeSprite("s", Png(16, 16, [shade](int, int) { return shade; })));
  cache.BeginFrame();
  cache.Get(*sprites[0]);
  cache.BeginFrame();
  cache.Get(*sprites[1]);
  // Each picture takes 16 * 16 * 4 = 1024 bytes and the bound is 2048, so the third one exceeds
  // it. Only sprites[0] was last used in an earlier frame, so it is the one that can go.
  cache.Get(*sprites[2]);
  EXPECT_EQ(cache.Count(), 2u) << "the picture of the frame before went";
  EXPECT_LE(cache.Bytes(), 2u * 16 * 16 * 4);
  cache.Get(*sprites[0]);
  EXPECT_EQ(cache.Count(), 3u) << "all three are in this frame: over the bound rather than drop one in use";
  // With a new frame begun, the pictures of the last one may be dropped again. Whether sprites[2]
  // was kept or has to be decoded once more, Get must return a texture.
  cache.BeginFrame();
  cache.Get(*sprites[0]);
  EXPECT_NE(cache.Get(*sprites[2]), nullptr);
}

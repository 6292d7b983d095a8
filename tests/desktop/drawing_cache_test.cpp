// The drawing cache: drawings of what stays, made once, within a byte bound that never drops
// what the current frame uses.
#include <gtest/gtest.h>

#include "desktop/drawing_cache.h"

namespace {

struct DrawingCacheTest : testing::Test {
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(frame);
  int paints = 0;

  ~DrawingCacheTest() override {
    // The software renderer draws into `frame`, so it goes before the surface does.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(frame);
  }
  static desktop::DrawingKey Key(uint64_t source) {
    desktop::DrawingKey key;
    key.source = source;
    return key;
  }
  // Asks for a square drawing of `side` pixels. `paints` goes up when the cache calls back to have
  // it painted, so an unchanged count means a kept drawing was reused; null means the caller has
  // to draw directly.
  const desktop::Drawing* Ask(desktop::DrawingCache& cache, uint64_t source, int side) {
    return cache.Get(Key(source), {nullptr, side, side}, [this] {
      ++paints;
      SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
      return SDL_RenderFillRect(renderer, nullptr) == 0;
    });
  }
};

}  // namespace

TEST_F(DrawingCacheTest, ADrawingIsMadeOnceTheSecondFrameInARowItIsAskedFor) {
  ASSERT_TRUE(renderer);
  desktop::DrawingCache cache(renderer, 1u << 20);
  cache.BeginFrame();
  EXPECT_EQ(Ask(cache, 1, 10), nullptr) << "a first sight draws directly";
  cache.BeginFrame();
  EXPECT_EQ(Ask(cache, 2, 10), nullptr);
  // Source 1 was last asked for two frames ago, so this counts as a first sight again; the next
  // frame makes the drawing.
  cache.BeginFrame();
  EXPECT_EQ(Ask(cache, 1, 10), nullptr) << "not asked for the frame before";
  cache.BeginFrame();
  const desktop::Drawing* drawing = Ask(cache, 1, 10);
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(drawing->width, 10);
  cache.BeginFrame();
  EXPECT_EQ(Ask(cache, 1, 10), drawing);
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(cache.Bytes(), 10u * 10u * 4u);
}

TEST_F(DrawingCacheTest, StaysWithinItsBoundButNeverDropsWhatTheFrameUses) {
  ASSERT_TRUE(renderer);
  desktop::DrawingCache cache(renderer, 3 * 16 * 16 * 4);  // room for three 16x16 drawings
  // Two frames in a row, because the first request alone makes no drawing.
  auto twoFrames = [&](std::initializer_list<uint64_t> sources) {
    for (int frame = 0; frame < 2; ++frame) {
      cache.BeginFrame();
      for (uint64_t source : sources) Ask(cache, source, 16);
    }
  };
  twoFrames({1, 2, 3});
  EXPECT_EQ(cache.Count(), 3u);
  // Source 1 was asked for first in the last frame, ahead of 2 and 3, so it is the oldest when 4
  // needs room.
  twoFrames({4});
  EXPECT_EQ(cache.Count(), 3u) << "the least recently used one went";
  EXPECT_LE(cache.Bytes(), cache.MaxBytes());
  int before = paints;
  twoFrames({4, 3, 2});
  EXPECT_EQ(paints, before) << "2, 3 and 4 stayed; 1 went";
  // In the second of these frames 5, 6 and 7 replace the older drawings; 8 would have to push out
  // one that the same frame uses.
  twoFrames({5, 6, 7, 8});
  cache.BeginFrame();
  int drawn = 0;
  for (uint64_t source : {5, 6, 7, 8}) drawn += Ask(cache, source, 16) != nullptr;
  EXPECT_EQ(drawn, 3) << "one frame's fourth drawing does not fit and draws directly";
  EXPECT_LE(cache.Bytes(), cache.MaxBytes());
  cache.BeginFrame();
  // 40 x 40 x 4 is 6400 bytes against a bound of 3072, so even the second request in a row gets
  // nothing.
  Ask(cache, 9, 40);
  cache.BeginFrame();
  EXPECT_EQ(Ask(cache, 9, 40), nullptr) << "larger than the whole bound";
  EXPECT_EQ(cache.Count(), 3u) << "and nothing went for it";
}

// The contrast of every text against what lies behind it, in each look: the texts of the main
// scene and of every template, with the colours they are made in, drawn through the look's
// palette over the mean colour of the picture behind them (or the sea). High contrast holds
// 7:1 everywhere; the dark look leaves no text harder to read than the light look does, or
// holds 4.5:1. The lowest figures of each look are printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "desktop_fixture.h"
#include "engine/scene_loader.h"
#include "engine/scene_manager.h"
#include "engine/template.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/camera.h"
#include "support/game_runtime.h"
#include "ui/look_palette.h"

namespace {

using engine::Color;
using lex::Look;

constexpr Color kSea{0x18 / 255.0f, 0x32 / 255.0f, 0x41 / 255.0f, 1};

struct Measured {
  std::string where;
  float ratio = 21;
};

class LookContrastTest : public testing::Test {
 protected:
  // The mean colour of a picture's opaque pixels, read from the generated file.
  Color MeanOf(const engine::Sprite& sprite) {
    auto kept = means_.find(sprite->file);
    if (kept != means_.end()) return kept->second;
    desktop_testing::Picture picture(sprite->file);
    double r = 0, g = 0, b = 0;
    long count = 0;
    for (int y = 0; y < picture.Height(); y += 2)
      for (int x = 0; x < picture.Width(); x += 2) {
        if (picture.AlphaAt(x, y) < 128) continue;
        const desktop_testing::Rgb p = picture.At(x, y);
        r += p.r, g += p.g, b += p.b, ++count;
      }
    const Color mean = count ? Color{float(r / count / 255), float(g / count / 255), float(b / count / 255), 1} : kSea;
    return means_[sprite->file] = mean;
  }

  Color DrawnBehind(const engine::SceneObject& object, const lex::LookPalette& palette) {
    const engine::Image* image = lex::LookPalette::ImageBehind(object);
    if (!image) return palette.OfBackground(kSea);
    const Color tint = palette.OfPicture(image->sprite, image->color);
    return image->sprite ? MeanOf(image->sprite) * tint : tint;
  }

  // The lowest contrast of the texts under `root`, each of its colours (a gradient has two).
  void Measure(const engine::SceneObject& root, const std::string& file, Look look, std::vector<Measured>& out) {
    const lex::LookPalette palette(look);
    for (const engine::Text* text : root.GetComponentsInChildren<engine::Text>(true)) {
      const std::vector<Color> colours = text->gradient ? std::vector<Color>{text->gradientTop, text->gradientBottom}
                                                        : std::vector<Color>{text->color};
      const Color behind = DrawnBehind(*text->Object(), palette);
      for (const Color& colour : colours) {
        if (colour.a < 0.5f) continue;  // a faded decoration, not something to read
        const Color drawn = palette.OfText(*text->Object(), colour);
        out.push_back({file + ": " + text->Object()->Name(), lex::ContrastRatio(drawn, behind)});
      }
    }
  }

  std::vector<Measured> MeasureAll(Look look) {
    std::vector<Measured> out;
    engine::SceneLoader& loader = game.runtime.Scenes().Loader();
    std::string error;
    for (const auto& top : loader.BuildScene("Main", &error)) Measure(*top, "scene Main", look, out);
    EXPECT_TRUE(error.empty()) << error;
    const std::filesystem::path prefabs = std::filesystem::path(LEXICARTA_CONTENT_DIR) / "prefabs";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(prefabs)) {
      if (entry.path().extension() != ".json") continue;
      const std::string name = std::filesystem::relative(entry.path(), prefabs).replace_extension().string();
      const engine::Template source = loader.GetTemplate(name, &error);
      if (!source) {
        ADD_FAILURE() << name << ": " << error;
        continue;
      }
      Measure(*loader.BuildTemplate(*source.Data()), name, look, out);
    }
    return out;
  }

  testing_support::GameRuntime game;
  std::map<std::string, Color> means_;
};

TEST_F(LookContrastTest, HighContrastHoldsSevenToOneAndTheDarkLookMakesNoTextHarderToRead) {
  const std::vector<Measured> light = MeasureAll(Look::Light);
  const std::vector<Measured> dark = MeasureAll(Look::Dark);
  const std::vector<Measured> contrast = MeasureAll(Look::Contrast);
  ASSERT_GT(light.size(), 50u);
  ASSERT_EQ(dark.size(), light.size());
  ASSERT_EQ(contrast.size(), light.size());
  for (size_t i = 0; i < light.size(); ++i) {
    EXPECT_GE(contrast[i].ratio, 7.0f) << "high contrast, " << contrast[i].where;
    EXPECT_GE(dark[i].ratio, std::min(4.5f, light[i].ratio - 0.05f)) << "dark look, " << dark[i].where;
  }
  for (const auto& [look, texts] : {std::pair{"light", light}, {"dark", dark}, {"contrast", contrast}}) {
    const auto lowest = std::min_element(texts.begin(), texts.end(),
                                         [](const Measured& a, const Measured& b) { return a.ratio < b.ratio; });
    std::printf("%s look: %zu text colours, lowest %.2f:1 at %s\n", look, texts.size(), lowest->ratio,
                lowest->where.c_str());
  }
}

}  // namespace

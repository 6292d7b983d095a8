// The UI picture set: the generated manifest covers the keys the game loads, every picture file
// matches its entry, and bad recipes fail the build with a message naming the picture.
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tools/artgen/file_io.h"
#include "tools/artgen/picture_set.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The error text is dropped: a file that cannot be read gives a null json. On null, contains() is
// false, so a caller sees a missing key rather than an exception.
json ReadJson(const fs::path& file) {
  json out;
  std::string error;
  return artgen::ReadJsonFile(file, out, error) ? out : json();
}

TEST(ArtPictureSet, ManifestCoversTheGamesPicturesAndMatchesTheFiles) {
  fs::path images = fs::path(LEXICARTA_GENERATED_DIR) / "Images";
  json manifest = ReadJson(images / "sprites.json");
  // Must stop the test here. On a null manifest the next line's [] would create a null "sprites",
  // and the loop over the pictures would then run zero times and check nothing.
  ASSERT_TRUE(manifest.contains("sprites"));
  const json& sprites = manifest["sprites"];
  // Keys that the game's code loads by name, and the shapes the look asks for.
  for (const char* key :
       {"UI/Items/zorel_happy", "UI/Items/zorel_angry", "UI/Dialogs/golden_land_fill", "UI/Items/coins_w_effect",
        "UI/Items/video_w_effect", "UI/Items/spin_w_effect", "UI/Items/large_chest_effect", "UI/Items/warning",
        "UI/black", "UI/Board/letter_tile", "UI/Board/word_slot_empty", "UI/Buttons/button_blue",
        "UI/Buttons/button_yellow", "UI/Dialogs/dialog_card", "UI/Items/star_filled", "UI/Items/star_empty",
        "UI/Items/avatar_default", "Maps/Islands/israel_0", "Dialogs/Welcome/united_kingdom"})
    EXPECT_TRUE(sprites.contains(key)) << key;
  for (const auto& [key, entry] : sprites.items()) {
    fs::path file = images / entry["file"].get<std::string>();
    // Cairo returns a surface object even when loading fails, and the failure shows only in its
    // status. That is why the status is checked before the width and height, which read as 0 on a
    // failed surface.
    cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS) << file;
    EXPECT_EQ(cairo_image_surface_get_width(png), entry["size"][0].get<int>()) << key;
    EXPECT_EQ(cairo_image_surface_get_height(png), entry["size"][1].get<int>()) << key;
    cairo_surface_destroy(png);
    if (entry.contains("border")) {
      // Numbers 0 and 2 of a border lie along the width, 1 and 3 along the height. The strict
      // comparison keeps at least one pixel between opposite borders: with 80 on both sides a
      // picture must be at least 161 pixels wide.
      auto b = entry["border"].get<std::array<int, 4>>();
      EXPECT_LT(b[0] + b[2], entry["size"][0].get<int>()) << key;
      EXPECT_LT(b[1] + b[3], entry["size"][1].get<int>()) << key;
    }
  }
  EXPECT_EQ(sprites["UI/Dialogs/dialog_card"]["border"], json({80, 80, 80, 80}));
}

// Runs the real build on a small project in a temporary folder. SetUp writes a palette with one
// colour and two SVG sources, and Build adds the picture list and renders into "out". The sources
// and "out" survive between Build calls within one test, which lets a test look at what a second
// build does to the results of the first.
class ArtPictureSetBuild : public testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the running test's name, so tests of this fixture do not share files when
    // they run side by side.
    dir_ = fs::temp_directory_path() /
           ("lexicarta_art_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted run may have left behind, since TearDown does not run after a
    // crash. Old pictures in "out" could otherwise satisfy the checks for existing files.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "src");
    Write("palette.json", R"({"colours": {"sea": "#183241"}})");
    // The placeholder here has a default after the bar, so a recipe may leave "fill" out. The one
    // in plain.svg names the palette colour directly and needs nothing from the recipe.
    Write("src/box.svg",
          R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="10" height="10" fill="{{fill|#00FF00}}"/></svg>)");
    Write("src/plain.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="10" height="10" fill="{{sea}}"/></svg>)");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The stream is a temporary that closes at the end of the statement, so the text is fully on
  // disk before Build reads it. Writing the same name again replaces the old text.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

  // Takes the inside of the "pictures" array, not a whole document, so a caller can pass one
  // recipe or several joined by commas. Returns the build's own result and leaves its message in
  // error.
  bool Build(const std::string& pictures, std::string& error) {
    Write("pictures.json", R"({"pictures": [)" + pictures + "]}");
    artgen::PictureSetPaths paths{dir_ / "pictures.json", dir_ / "palette.json", dir_ / "src", dir_ / "out", {}};
    return artgen::BuildPictureSet(paths, error);
  }

  fs::path dir_;
};

TEST_F(ArtPictureSetBuild, WritesPicturesAndManifestAndDropsPicturesNoLongerListed) {
  std::string error;
  ASSERT_TRUE(Build(R"({"key": "UI/a", "size": [8, 8], "svg": "plain.svg", "border": [2, 2, 2, 2]},
                       {"key": "UI/Sub/b", "size": [4, 6], "svg": "plain.svg"})",
                    error))
      << error;
  json manifest = ReadJson(dir_ / "out/sprites.json");
  // Compares the whole entry, so an extra or missing field fails too. The recipe gives no pivot
  // and no pixelsPerUnit: the centre (0.5, 0.5) and 100 are the build's defaults.
  EXPECT_EQ(manifest["sprites"]["UI/a"],
            json({{"file", "UI/a.png"}, {"size", {8, 8}}, {"pivot", {0.5, 0.5}}, {"pixelsPerUnit", 100.0},
                  {"border", {2, 2, 2, 2}}}));
  EXPECT_TRUE(fs::exists(dir_ / "out/UI/Sub/b.png"));

  // Builds again into the same "out" folder with UI/Sub/b gone from the list. Both its PNG and its
  // manifest entry must go, or a removed picture would linger in the output.
  ASSERT_TRUE(Build(R"({"key": "UI/a", "size": [8, 8], "svg": "plain.svg"})", error)) << error;
  EXPECT_FALSE(fs::exists(dir_ / "out/UI/Sub/b.png"));
  EXPECT_FALSE(ReadJson(dir_ / "out/sprites.json")["sprites"].contains("UI/Sub/b"));
}

TEST_F(ArtPictureSetBuild, BadRecipesFailWithTheirPicturesName) {
  // Pairs a recipe with a fragment its message must hold. The fragments are short, so the rest of
  // the wording may change without breaking the test.
  struct Case {
    const char* recipe;
    const char* expected;
  };
  // The numbers sit at the edge of what is allowed. Borders of 4 and 4 use up all 8 pixels of the
  // width and leave no middle, and a width of 0 gives nothing to draw. The last case lists two
  // recipes that are fine alone but share a key.
  const Case cases[] = {
      {R"({"key": "../escape", "size": [8, 8], "svg": "plain.svg"})", "bad key"},
      {R"({"key": "UI/a", "size": [8, 8], "svg": "../plain.svg"})", "inside the sources"},
      {R"({"key": "UI/a", "size": [0, 8], "svg": "plain.svg"})", "size"},
      {R"({"key": "UI/a", "size": [8, 8], "svg": "plain.svg", "border": [4, 0, 4, 0]})", "border"},
      {R"({"key": "UI/a", "size": [8, 8], "svg": "plain.svg", "rect": [4, 4, 8, 8]})", "rect"},
      {R"({"key": "UI/a", "size": [8, 8], "svg": "missing.svg"})", "cannot read"},
      {R"({"key": "UI/a", "size": [8, 8], "emoji": "abc"})", "cannot be drawn"},
      {R"({"key": "UI/a", "size": [8, 8], "svg": "plain.svg"}, {"key": "UI/a", "size": [8, 8], "svg": "plain.svg"})",
       "used twice"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Build(c.recipe, error)) << c.recipe;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_NE(error.find("picture \""), std::string::npos) << error;
  }
}

TEST_F(ArtPictureSetBuild, PlaceholdersTakeRecipeValuesPaletteNamesAndDefaults) {
  std::string error;
  // One source drawn three ways: a colour written in the recipe, the name of a palette colour, and
  // no value at all, which falls back to the default after the bar.
  ASSERT_TRUE(Build(R"({"key": "red", "size": [2, 2], "svg": "box.svg", "vars": {"fill": "#FF0000"}},
                       {"key": "sea", "size": [2, 2], "svg": "box.svg", "vars": {"fill": "sea"}},
                       {"key": "green", "size": [2, 2], "svg": "box.svg"})",
                    error))
      << error;
  auto pixel = [&](const char* file) {
    cairo_surface_t* png = cairo_image_surface_create_from_png((dir_ / "out" / file).c_str());
    // Reads the top left pixel as one native 32-bit word, the way cairo stores it, with the alpha
    // or unused byte on top. The mask removes that byte and leaves 0xRRGGBB. The value is copied
    // before the surface is destroyed, because destroying it frees the data.
    uint32_t p = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(png));
    cairo_surface_destroy(png);
    return p & 0xFFFFFF;
  };
  EXPECT_EQ(pixel("red.png"), 0xFF0000u);
  EXPECT_EQ(pixel("sea.png"), 0x183241u);
  EXPECT_EQ(pixel("green.png"), 0x00FF00u);

  // "nothing" has no default, no recipe value and no entry in the palette, so no source can fill
  // it. The build must fail and quote the placeholder instead of drawing with the raw braces.
  Write("src/unfilled.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1 1"><rect fill="{{nothing}}"/></svg>)");
  EXPECT_FALSE(Build(R"({"key": "a", "size": [2, 2], "svg": "unfilled.svg"})", error));
  EXPECT_NE(error.find("{{nothing}}"), std::string::npos) << error;
}

}  // namespace

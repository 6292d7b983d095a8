/*
 * Packs a few levels and pictures into bundle files, opens them again and checks both what comes
 * back and what is refused. The fixture supplies sample levels, matching pictures and a directory;
 * a test writes the samples with the real packer, or an index of its own with WriteRaw, then opens
 * the result from a path or from bytes in memory. Damage is mostly made by cutting or changing the
 * bytes of a good bundle.
 */
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/zip_archive.h"
#include "puzzle/level_bundle.h"
#include "puzzle/level_source.h"
#include "puzzle/level_test_support.h"

namespace lex {
namespace {

namespace fs = std::filesystem;

class LevelBundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps two runs at the same time apart, the test name two tests of one run.
    directory = fs::temp_directory_path() / ("lexicarta_bundle_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short leaves its directory behind, and process ids come round again.
    fs::remove_all(directory);
    fs::create_directories(directory);
  }
  void TearDown() override { fs::remove_all(directory); }

  static std::vector<Level> SampleLevels() {
    Level riddle = testing::MakeTestLevel(LevelType::Riddle, {"CAT"}, {"CAT", "XYZ"});
    riddle.name = "Level_1";
    riddle.levelImage = "pictures/card.png";
    Level search = testing::MakeTestLevel(LevelType::WordSearch, {"שלומ", "אב"}, {"שלומ", "אב.."});
    search.name = "Level_2";
    // Both levels use card.png, which is packed once; this one names its pictures through
    // wordsearchImages and the riddle through levelImage, so both fields are covered.
    search.wordsearchImages = {"pictures/card.png", "pictures/dove.png"};
    search.isVIP = true;
    return {riddle, search};
  }

  static std::vector<BundlePicture> SamplePictures() {
    // The order counts: tests take entry 1 as the dove, whose 7000 bytes leave room to damage it
    // well inside its data.
    return {{"pictures/card.png", Png(40)}, {"pictures/dove.png", Png(7000)}};
  }

  // Bytes that start like a PNG; the bundle does not look further into them.
  static std::vector<unsigned char> Png(std::size_t size) {
    std::vector<unsigned char> bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // After the 8 signature bytes come 0, 31, 62 and so on, cut to a byte: i = 9 gives 279, stored
    // as 23.
    for (std::size_t i = 0; bytes.size() < size; ++i) bytes.push_back(static_cast<unsigned char>(i * 31));
    return bytes;
  }

  fs::path WriteSample() {
    const fs::path file = directory / "levels.bundle";
    std::string error;
    EXPECT_TRUE(WriteLevelBundle(file, SampleLevels(), SamplePictures(), error)) << error;
    return file;
  }

  static std::vector<unsigned char> Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // A bundle written entry by entry, for indexes the packer would never write.
  fs::path WriteRaw(const std::string& index, const std::vector<BundlePicture>& pictures = {}) {
    const fs::path file = directory / "raw.bundle";
    std::string error;
    auto archive = platform::CreateZipArchive(file, error);
    EXPECT_TRUE(archive->AddEntry("index.json", {index.begin(), index.end()}, true, error));
    for (const BundlePicture& picture : pictures) EXPECT_TRUE(archive->AddEntry(picture.name, picture.png, false, error));
    // The archive has to be committed before the path is handed on, because callers open it at
    // once.
    EXPECT_TRUE(archive->Commit(error)) << error;
    return file;
  }

  fs::path directory;
};

TEST_F(LevelBundleTest, ReadsBackTheLevelsInOrderWithTheirPictures) {
  const fs::path file = WriteSample();
  std::string error;
  for (bool fromMemory : {false, true}) {
    std::unique_ptr<LevelBundle> bundle = fromMemory ? LevelBundle::Open(Bytes(file), error) : LevelBundle::Open(file, error);
    ASSERT_TRUE(bundle) << error;
    const std::vector<Level> expected = SampleLevels();
    ASSERT_EQ(bundle->Levels().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(LevelRecord(bundle->Levels()[i]), LevelRecord(expected[i]));
    }
    EXPECT_EQ(bundle->ReadPicture("pictures/dove.png", error), SamplePictures()[1].png);
    // The index is an entry of the same archive, yet it is not given out as a picture.
    EXPECT_FALSE(bundle->ReadPicture("index.json", error));
    EXPECT_TRUE(bundle->VerifyPictures(error)) << error;
  }
}

TEST_F(LevelBundleTest, TheSameLevelsGiveTheSameBytes) {
  // Both samples go to the same path, so the first bytes are read out before the second replaces
  // them.
  const std::vector<unsigned char> first = Bytes(WriteSample());
  EXPECT_EQ(Bytes(WriteSample()), first);
}

TEST_F(LevelBundleTest, DamagedArchivesGiveAnErrorAndNoLevels) {
  const std::vector<unsigned char> good = Bytes(WriteSample());
  const std::pair<const char*, std::function<std::vector<unsigned char>()>> cases[] = {
      {"empty", [] { return std::vector<unsigned char>(); }},
      {"not a zip", [] { return std::vector<unsigned char>(500, 'x'); }},
      {"truncated", [&] { return std::vector<unsigned char>(good.begin(), good.begin() + good.size() / 2); }},
      {"last bytes cut", [&] { return std::vector<unsigned char>(good.begin(), good.end() - 10); }},
      {"index damaged", [&] {
         // The index is the first entry; its compressed data starts after the 30-byte local header
         // and the name.
         std::vector<unsigned char> bytes = good;
         // 30 header bytes and the 10 of "index.json" put the data at 40; this changes bytes 45 to
         // 64, so the header and the name stay whole and only unpacking the index can fail.
         for (std::size_t i = 30 + 10 + 5; i < 30 + 10 + 25; ++i) bytes[i] ^= 0x5A;
         return bytes;
       }},
  };
  for (const auto& [what, bytes] : cases) {
    std::string error;
    EXPECT_FALSE(LevelBundle::Open(bytes(), error)) << what;
    EXPECT_NE(error.find("not a level bundle"), std::string::npos) << what << ": " << error;
  }
  std::string error;
  EXPECT_FALSE(LevelBundle::Open(directory / "missing.bundle", error));
}

TEST_F(LevelBundleTest, AnIndexThatDoesNotHoldUpGivesAnError) {
  // Each case gets one check further than the one before: syntax, format name, version, list,
  // field types, pictures. The field error counts levels from 1, so "level 2" is the entry named
  // B; the picture error gives the level's name instead.
  const std::pair<std::string, std::string> cases[] = {
      {"{", "index.json is not valid JSON"},
      {R"({"format": "zip", "version": 1, "levels": []})", "index.json is not a level index"},
      {R"({"format": "lexicarta-levels", "version": 2, "levels": []})", "newer than 1"},
      {R"({"format": "lexicarta-levels", "version": 1})", "has no list of levels"},
      {R"({"format": "lexicarta-levels", "version": 1, "levels": [{"name": "A"}, {"name": "B", "isVIP": "yes"}]})",
       "level 2: field \"isVIP\": must be true or false"},
      {R"({"format": "lexicarta-levels", "version": 1, "levels": [{"name": "A", "levelImage": "pictures/x.png"}]})",
       "level A names picture pictures/x.png, which the bundle does not hold"},
  };
  for (const auto& [index, message] : cases) {
    std::string error;
    EXPECT_FALSE(LevelBundle::Open(WriteRaw(index), error)) << index;
    EXPECT_NE(error.find(message), std::string::npos) << index << "\n  gave: " << error;
  }
}

TEST_F(LevelBundleTest, ADamagedPictureIsFoundWhenPicturesAreVerified) {
  std::vector<unsigned char> bytes = Bytes(WriteSample());
  // The last picture is stored as it is: damage the middle of its data.
  const std::vector<unsigned char> dove = SamplePictures()[1].png;
  // Card.png is too short to hold these 40 bytes, so the match lies in the dove, at its offset
  // 100; the byte changed below is number 120 of 7000, clear of the entry's headers.
  const auto at = std::search(bytes.begin(), bytes.end(), dove.begin() + 100, dove.begin() + 140);
  ASSERT_NE(at, bytes.end());
  at[20] ^= 0xFF;
  std::string error;
  // Opening does not check the picture data, so it succeeds here and the damage comes out in
  // VerifyPictures.
  std::unique_ptr<LevelBundle> bundle = LevelBundle::Open(bytes, error);
  ASSERT_TRUE(bundle) << error;
  EXPECT_FALSE(bundle->VerifyPictures(error));
  EXPECT_NE(error.find("pictures/dove.png is damaged"), std::string::npos) << error;
  EXPECT_TRUE(bundle->ReadPicture("pictures/card.png", error));
}

TEST_F(LevelBundleTest, RefusesToPackALevelWhosePictureIsMissing) {
  const fs::path file = WriteSample();
  const std::vector<unsigned char> before = Bytes(file);
  std::string error;
  // Only card.png is passed, which is enough for Level_1 but not for Level_2. The bundle already
  // at this path must survive the refusal byte for byte.
  EXPECT_FALSE(WriteLevelBundle(file, SampleLevels(), {SamplePictures()[0]}, error));
  EXPECT_EQ(error, "level Level_2 names picture pictures/dove.png, which is not packed");
  EXPECT_EQ(Bytes(file), before);
}

TEST(LevelBundleName, FollowsTheEditionAndTheDebugSwitch) {
  EXPECT_EQ(BundleName(1, false), "networklevels1_android");
  EXPECT_EQ(BundleName(1, true), "networklevels1_android_debug");
  EXPECT_EQ(BundleName(2, false), "networklevels2_android");
}

}  // namespace
}  // namespace lex

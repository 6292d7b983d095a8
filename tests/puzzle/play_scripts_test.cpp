// The end-to-end scripts of content/scripts: each plays a shipped level headless, from the board
// to its end-of-level dialog, through the game's own script runner. Each states its edition with
// a `lang` line, and its name ends in it (*_he.txt, *_en.txt); the game runs the edition the
// script states. Besides the script's own checks, the scene the game leaves behind must show the
// board with the dialog that ends that kind of level.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/run_game.h"
#include "support/temp_content.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Scripts() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::path(LEXICARTA_CONTENT_DIR) / "scripts", error))
    if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Map levels end in the level complete dialog; daily and VIP levels in the success dialog.
const std::map<std::string, std::string> kEndDialog = {
    {"daily_level_en", "DialogCanvas/success_dialog"},
    {"general_knowledge_he", "DialogCanvas/levelCompleteDialog"},
    {"proverb_he", "DialogCanvas/levelCompleteDialog"},
    {"related_words_tutorial_en", "DialogCanvas/levelCompleteDialog"},
    {"riddle_en", "DialogCanvas/levelCompleteDialog"},
    {"sounds_en", "DialogCanvas/levelCompleteDialog"},
    {"vip_level_he", "DialogCanvas/success_dialog"},
    {"word_search_en", "DialogCanvas/levelCompleteDialog"},
};

// Whether an object at `path` is shown in the scene dump under `node`.
bool Shown(const nlohmann::json& node, const std::string& path) {
  if (node.value("path", "") == path && node.value("activeInHierarchy", false)) return true;
  if (!node.contains("children")) return false;
  const nlohmann::json& children = node["children"];
  return std::any_of(children.begin(), children.end(), [&](const nlohmann::json& child) { return Shown(child, path); });
}

// The first line of the script that is neither empty nor a comment.
std::string FirstCommand(const fs::path& script) {
  std::ifstream in(script);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line.front() != '#') return line;
  return "";
}

class PlayScript : public testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(PlayScript, PlaysItsLevelToTheEndOfLevelDialog) {
  const std::string& name = GetParam();
  ASSERT_TRUE(kEndDialog.count(name)) << "name the dialog that ends " << name << " in kEndDialog";
  std::string language = name.substr(name.rfind('_') + 1);
  testing_support::TempContent data;
  std::string script = (fs::path(LEXICARTA_CONTENT_DIR) / "scripts" / (name + ".txt")).string();
  ASSERT_EQ(FirstCommand(script), "lang " + language) << name << " does not state its edition first";
  std::string dump = data.Path() + "/end.json";
  testing_support::GameRun run = testing_support::RunGame(
      {"--headless", "--debug", "--size", "270x480", "--data-dir", data.Path(), "--script", script, "--dump-scene", dump});
  std::string failures;
  for (size_t at = run.output.find("lexicarta: "); at != std::string::npos; at = run.output.find("lexicarta: ", at + 1))
    failures += run.output.substr(at, run.output.find('\n', at) - at) + "\n";
  ASSERT_EQ(run.exitCode, 0) << (failures.empty() ? run.output : failures);

  nlohmann::json scene = nlohmann::json::parse(std::ifstream(dump), nullptr, false);
  ASSERT_TRUE(scene.is_object() && scene.contains("root")) << "no scene dump at " << dump;
  EXPECT_TRUE(Shown(scene["root"], "BoardCanvas")) << "the board is not shown at the end";
  EXPECT_TRUE(Shown(scene["root"], kEndDialog.at(name))) << kEndDialog.at(name) << " is not shown at the end";
}

INSTANTIATE_TEST_SUITE_P(Content, PlayScript, testing::ValuesIn(Scripts()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

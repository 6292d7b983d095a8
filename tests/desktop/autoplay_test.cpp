// The autoplay bot: it plays shipped levels of every kind to their end through the real board with
// the hand, and names precisely what a hand could not finish.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "desktop/autoplay/autoplay.h"
#include "desktop/desktop_app.h"
#include "desktop_fixture.h"
#include "player/common_data.h"
#include "puzzle/board_ui.h"
#include "puzzle/letter.h"
#include "puzzle/letter_controller.h"
#include "ui/dialog_controller.h"
#include "ui/screen_controller.h"

using namespace desktop_testing;

namespace {

namespace fs = std::filesystem;

// Moves on by one character after a hit, so overlapping hits count too: "aa" is found twice in
// "aaa".
int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A sample of an edition's shipped levels: the first five map levels (the tutorial), the first
// later map level of each kind, with a clock and in gold, and the first daily and VIP levels
// without and with a clock.
std::vector<std::string> SampleOf(const fs::path& edition) {
  std::vector<std::string> sample = {"Level_1", "Level_2", "Level_3", "Level_4", "Level_5"};
  std::set<std::string> seen;
  for (const std::string& stem : {"Level_", "Daily_", "VIP_"}) {
    // Map levels start at 6, since the first five are already in the sample. The walk ends at the
    // first number without a file, so levels after a gap in the numbering are not considered.
    for (int number = stem == "Level_" ? 6 : 1; fs::exists(edition / (stem + std::to_string(number) + ".json")); ++number) {
      const std::string name = stem + std::to_string(number);
      nlohmann::json level = nlohmann::json::parse(std::ifstream(edition / (name + ".json")));
      std::vector<std::string> traits = {level.value("timeLimit", 0.0) > 0 ? "clock" : "no clock"};
      // Map levels get two more traits, the level type and gold. A level that is not gold gives an
      // empty string, which counts as a trait of its own and is recorded once.
      if (stem == "Level_") traits.insert(traits.end(), {level.value("levelType", ""), level.value("isGoldLevel", false) ? "gold" : ""});
      bool adds = false;
      // The insert stands before the "||" on purpose, so that it runs for every trait. The other
      // way round, the first new trait would cut the evaluation short, the level's other traits
      // would go unrecorded, and later levels would be sampled for them again.
      for (const std::string& trait : traits) adds = seen.insert(stem + trait).second || adds;
      if (adds) sample.push_back(name);
    }
  }
  return sample;
}

// Puts the sample in a folder of its own, because the bot is pointed at a folder and not at a list
// of names.
void CopyLevels(const fs::path& from, const std::vector<std::string>& names, const std::string& to) {
  for (const std::string& name : names) fs::copy_file(from / (name + ".json"), fs::path(to) / (name + ".json"));
}

}  // namespace

TEST(Autoplay, PlaysASampleOfEveryKindToTheEndInBothEditions) {
  struct Case {
    const char* edition;
    bool fromScript;
  };
  // The two editions also take the two ways to start the bot: Hebrew by command line options,
  // English by a script.
  for (const Case& c : {Case{"he", false}, Case{"en", true}}) {
    // Made anew for each edition, so that neither levels nor saved progress carry over from one
    // run to the next.
    testing_support::TempContent levels, data;
    const fs::path shipped = fs::path(LEXICARTA_CONTENT_DIR) / "levels" / c.edition;
    const std::vector<std::string> sample = SampleOf(shipped);
    CopyLevels(shipped, sample, levels.Path());
    std::vector<std::string> arguments = {"--headless", "--debug", "--size", "270x480", "--data-dir", data.Path()};
    if (c.fromScript) {
      // The script states its edition; the game runs it without --lang.
      levels.Write("play.txt", std::string("lang ") + c.edition + "\nautoplay " + levels.Path() + "\n");
      arguments.insert(arguments.end(), {"--script", levels.Path() + "/play.txt"});
    } else {
      arguments.insert(arguments.end(), {"--lang", c.edition, "--autoplay", levels.Path()});
    }
    CommandResult run = RunLexicarta(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string all = std::to_string(sample.size());
    // Both numbers must equal the sample's size: a level that was skipped or left unfinished
    // changes the line.
    EXPECT_NE(run.output.find("autoplay: " + all + " of " + all + " levels"), std::string::npos) << run.output;
    EXPECT_EQ(Count(run.output, ": finished in "), static_cast<int>(sample.size())) << run.output;
    EXPECT_EQ(Count(run.output, "NOT FINISHED"), 0) << run.output;
    // The map level with a clock takes its clue; the daily levels have none.
    EXPECT_NE(run.output.find(" s clock: finished in"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(", 1 clue"), std::string::npos) << run.output;
  }
}

// Three levels that cannot be finished, with a playable one among them as Level_3. Its "finished"
// line proves that the bot goes on after a failure, and Level_4 proves that it does so after a
// success as well.
TEST(Autoplay, NamesWhatAHandCannotFinishAndPlaysOn) {
  testing_support::TempContent levels, data;
  // Marks every level as English to match the --lang en of the run, because a level of the other
  // edition is refused before play begins.
  auto level = [&levels](const std::string& name, const std::string& fields) {
    levels.Write(name + ".json", "{\"isEnglish\": true, " + fields + "}");
  };
  // The grid has no T, so "CAT" has no path and the bot reports it without a single drag.
  level("Level_1", R"("levelType": "Riddle", "words": ["CAT"], "lettersMatrix": [["C", "A"], ["X", "Y"]])");
  // Both words are in the grid, but half a second is over before the first drag. The report must
  // blame the clock, with 2 words left, and not the grid.
  level("Level_2", R"("levelType": "RelatedWords", "words": ["RED", "BLUE"], "timeLimit": 0.5,
                      "lettersMatrix": [["R", "E", "D", "X"], ["B", "L", "U", "E"]])");
  level("Level_3", R"("levelType": "Riddle", "words": ["EGG"], "lettersMatrix": [["E", "G", "G"], ["A", "B", "C"]])");
  // The list asks for "CAT" twice while the grid offers one place for it, so the second could
  // never be found. This too is reported before any drag.
  level("Level_4", R"("levelType": "WordSearch", "words": ["CAT", "CAT"], "lettersMatrix": [["C", "A", "T"], ["X", "Y", "Z"]])");
  CommandResult run = RunLexicarta({"--headless", "--debug", "--lang", "en", "--size", "270x480", "--data-dir",
                                    data.Path(), "--autoplay", levels.Path()});
  // Exit code 1 means that the bot played but left levels unfinished. A request it cannot carry
  // out ends with 2, as the next test checks.
  EXPECT_EQ(run.exitCode, 1) << run.output;
  for (const char* says : {"map 1 Level_1 Riddle: NOT FINISHED, 0 drags, 0 wrong: \"CAT\": no path of the grid spells it",
                           "map 2 Level_2 RelatedWords, 0.5 s clock: NOT FINISHED, 0 drags, 0 wrong: the time ran out with 2 words left",
                           "map 3 Level_3 Riddle: finished in ",
                           "map 4 Level_4 WordSearch: NOT FINISHED, 0 drags, 0 wrong: \"CAT\" is listed 2 times, but the grid holds it in 1 place",
                           "lexicarta: autoplay: 3 of 4 levels not finished"})
    EXPECT_NE(run.output.find(says), std::string::npos) << says << "\n" << run.output;
}

TEST(Autoplay, RefusesWhatItCannotPlay) {
  testing_support::TempContent levels, data;
  levels.Write("Level_1.json", R"({"levelType": "Riddle", "isEnglish": true, "words": ["EGG"], "lettersMatrix": [["E", "G", "G"]]})");
  struct Case {
    std::vector<std::string> arguments;
    const char* says;
  };
  // The first case leaves out --debug, the second names a folder that does not exist, and the
  // third runs the Hebrew edition on an English level. That last message must also name the option
  // that would put it right.
  const Case cases[] = {
      {{"--autoplay", levels.Path()}, "--autoplay needs debug mode (--debug)"},
      {{"--debug", "--autoplay", levels.Path() + "/none"}, "is not a folder of levels"},
      {{"--debug", "--lang", "he", "--autoplay", levels.Path()},
       "Level_1 is a level of the English edition, but the game runs the Hebrew one (--lang en)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--headless", "--size", "270x480", "--data-dir", data.Path()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    CommandResult run = RunLexicarta(arguments);
    EXPECT_EQ(run.exitCode, 2) << c.says << "\n" << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
}

TEST(Autoplay, PlaysInADataFolderOfItsOwnUnlessGivenOne) {
  testing_support::TempContent levels, home;
  levels.Write("Level_1.json", R"({"levelType": "Riddle", "isEnglish": true, "words": ["EGG"], "lettersMatrix": [["E", "G", "G"]]})");
  const char* before = std::getenv("XDG_DATA_HOME");
  // Copied into a string, because the pointer from getenv may no longer be valid once setenv
  // changes the variable.
  const std::string kept = before ? before : "";
  ::setenv("XDG_DATA_HOME", home.Path().c_str(), 1);  // where the player's own data folder would be
  // Leaves out --data-dir, unlike the other runs here, so the bot has to choose a folder itself.
  CommandResult run = RunLexicarta({"--headless", "--debug", "--lang", "en", "--size", "270x480", "--autoplay", levels.Path()});
  // Restored before the checks, so later tests in this process see the old environment. A variable
  // that was not set before is removed again, not set to an empty text.
  if (before) ::setenv("XDG_DATA_HOME", kept.c_str(), 1);
  else ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(fs::exists(fs::path(home.Path()) / "lexicarta")) << "the player's data folder was touched";
}

namespace {

// The real game, spoilt once its board has laid out the level, as a fault of the board would.
class SpoiltGame : public desktop::FrameDriver {
 public:
  // Keeps only a reference to the app, which must outlive this object. The other overrides pass
  // straight through to it, so the bot drives the real game.
  SpoiltGame(desktop::DesktopApp& app, std::function<void()> spoil) : app_(app), spoil_(std::move(spoil)) {}
  engine::Runtime& GameRuntime() override { return app_.GameRuntime(); }
  // Runs the app's frame first and spoils afterwards, so the damage is in place before the bot's
  // next step. It waits until the board exists, its words are filled in and its screen is the
  // current one, since tiles may not be there earlier. The flag makes it happen once: a spoil that
  // opens a dialog would otherwise open one every frame.
  void RunFrame() override {
    app_.RunFrame();
    if (spoilt_ || !lex::BoardUI::instance || lex::LetterController::boardWords.empty() ||
        lex::ScreenController::currScreen != lex::ScreenController::Screens::BoardCanvas)
      return;
    spoil_();
    spoilt_ = true;
  }
  double FixedStep() const override { return app_.FixedStep(); }
  bool SaveScreenshot(const std::string& path, std::string& error) override { return app_.SaveScreenshot(path, error); }
  bool DebugMode() const override { return true; }
  bool QuitRequested() const override { return app_.QuitRequested(); }
  std::vector<std::string> TakeSoundsPlayed() override { return app_.TakeSoundsPlayed(); }

 private:
  desktop::DesktopApp& app_;
  std::function<void()> spoil_;
  bool spoilt_ = false;
};

// Starts a real headless game in this process and lets the bot play one small level in it. The
// player data and the current screen are static and outlive any single game, so they are reset
// around each test.
struct SpoiltBoard : testing::Test {
  testing_support::TempContent levels, data;
  std::unique_ptr<desktop::DesktopApp> app;
  void SetUp() override {
    lex::CommonData::Reset();
    // A previous test leaves this on the board's screen. SpoiltGame relies on it to tell when the
    // board is up, so a stale value could set off the spoil too early.
    lex::ScreenController::currScreen = lex::ScreenController::Screens::AuthCanvas;
    levels.Write("Level_1.json",
                 R"({"levelType": "Riddle", "isEnglish": true, "words": ["CAT"], "lettersMatrix": [["C", "A", "T"], ["X", "Y", "Z"]]})");
    desktop::CommandLine options = HeadlessOptions({LEXICARTA_CONTENT_DIR, LEXICARTA_GENERATED_DIR}, data.Path());
    options.width = 216;
    options.height = 384;
    options.debug = true;
    options.language = "en";
    app = std::make_unique<desktop::DesktopApp>(options);
    // A fatal failure in SetUp makes googletest skip the test body, so PlaySpoilt never runs on a
    // game that did not start.
    ASSERT_EQ(app->Start(), desktop::kExitOk);
  }
  void TearDown() override {
    // Takes the game down before the shared data is reset, so nothing of the game is left running
    // on emptied data.
    app.reset();
    lex::CommonData::Reset();
  }
  // The report line of the spoilt level.
  std::string PlaySpoilt(std::function<void()> spoil) {
    // Plays the folder's only level and expects it to stay unfinished. The text up to the first
    // line end is that level's line; the summary after it is cut off.
    SpoiltGame game(*app, std::move(spoil));
    std::ostringstream out;
    desktop::autoplay::AutoplayResult result = desktop::autoplay::Autoplay(game, levels.Path(), out);
    EXPECT_EQ(result.unfinished, 1) << out.str();
    return out.str().substr(0, out.str().find('\n'));
  }
};

// Takes the column first and counts from 0: in the grid above, (1, 0) is the A of "CAT" and (2, 0)
// is the T.
engine::SceneObject* Tile(int column, int row) { return lex::LetterController::boardLetters.At({column, row}); }

}  // namespace

TEST_F(SpoiltBoard, ADragTheBoardReadsOtherwiseIsAWrongAnswer) {
  // Changes the letter on the middle tile but not the level's word list, so a drag along the path
  // of "CAT" spells "COT". The report shows the drag made twice before the bot gives up.
  std::string line = PlaySpoilt([] { lex::Letter::OfTile(Tile(1, 0))->letter = "O"; });
  EXPECT_NE(line.find("NOT FINISHED, 2 drags, 2 wrong: a drag along \"CAT\" (0,0 1,0 2,0): the board read \"COT\""),
            std::string::npos)
      << line;
}

TEST_F(SpoiltBoard, ATileThatTakesNoTouchesStopsTheLevel) {
  // A tile that cannot be touched must be noticed before the drag starts, hence 0 drags and 0
  // wrong answers in the expected line.
  std::string line = PlaySpoilt([] { lex::LetterController::SetDisabledLetter({2, 0}); });
  EXPECT_NE(line.find("NOT FINISHED, 0 drags, 0 wrong: the tile 2,0 of \"CAT\" takes no touches"), std::string::npos) << line;
}

TEST_F(SpoiltBoard, ADialogWithoutAButtonOverTheTilesLeavesTheBotStuck) {
  // Opens a dialog with a text, no title and no actions. Nothing in it can be pressed, so the bot
  // must report being stuck instead of waiting forever.
  std::string line = PlaySpoilt([] {
    lex::DialogController::instance->GeneralDialog("", "no way on", true, nullptr, nullptr, std::nullopt, std::nullopt,
                                                   false, true, true);
  });
  // Checks the two ends of the message apart, because the full path of the covering object in
  // between is not pinned down here.
  EXPECT_NE(line.find("stuck: DialogCanvas/"), std::string::npos) << line;
  EXPECT_NE(line.find(" covers the tiles of \"CAT\" and shows no button to close it"), std::string::npos) << line;
}

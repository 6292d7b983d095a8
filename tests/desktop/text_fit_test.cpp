// Text fit at every text size: the sign-in screen, the board (plain and timed, with the HUD)
// and the dialogs (the options dialog and its Comfort page among them), opened by the code that opens them, at 540x1170 in both editions, measured
// by the desktop's own text shaper. Every shown text must fit its box at the size it is drawn
// (best-fit texts after shrinking): as wide as its box at most, and as high (one line's ink
// counted as its font size). Each overflow is reported with its size and box.
#include <gtest/gtest.h>

#include <set>

#include "app/social_wiring.h"
#include "desktop/sdl_session.h"
#include "desktop/text/text_shaper.h"
#include "engine/text_measurer.h"
#include "platform/debug_hooks.h"
#include "puzzle/board_test_support.h"
#include "social/social_dialogs.h"
#include "ui/comfort.h"

using namespace lex;
using namespace lex::board_testing;

namespace {

constexpr engine::Vec2 kPhone{540, 1170};
constexpr float kSlack = 1;  // canvas units, for rounding

class TextFitTest : public BoardTest {
 protected:
  TextFitTest() {
    game.runtime.SetMeasurer(std::make_unique<desktop::ShapedTextMeasurer>(shaper));
    game.runtime.SetScreenSize(kPhone);
  }
  ~TextFitTest() override {
    Comfort::Apply({});
    game.runtime.SetMeasurer(std::make_unique<engine::TextMeasurer>());  // before the fonts close
  }

  // The texts shown under `root` that do not fit their boxes.
  std::vector<std::string> Overflows(const engine::SceneObject& root) {
    std::vector<std::string> found;
    for (const engine::Text* text : root.GetComponentsInChildren<engine::Text>()) {
      if (text->text.empty() || text->color.a <= 0 || !text->Object()->HasRect()) continue;
      const engine::Rect rect = text->Object()->LocalRect();
      const engine::Vec2 box{rect.width, rect.height};
      const float size = text->FittedFontSize(box);
      const engine::TextStyle style{size, text->bold, text->lineSpacing};
      const engine::Vec2 measured = game.runtime.Measurer().Measure(text->text, style, text->wrap ? box.x : 0);
      // One line's ink stands within its font size; the line's spacing may hang over the box.
      const bool oneLine = measured.y <= game.runtime.Measurer().LineHeight(style) + 0.5f;
      const float height = oneLine ? size : measured.y;
      if (measured.x <= box.x + kSlack && height <= box.y + kSlack) continue;
      char figures[96];
      std::snprintf(figures, sizeof figures, " (%.0f pt: %.0fx%.0f in %.0fx%.0f)", size, measured.x, measured.y, box.x,
                    box.y);
      found.push_back(Path(*text->Object()) + " \"" + text->text + "\"" + figures);
    }
    return found;
  }
  static std::string Path(const engine::SceneObject& object) {
    return object.Parent() && object.Parent()->Parent() ? Path(*object.Parent()) + "/" + object.Name() : object.Name();
  }

  void Check(const std::string& place) {
    game.Seconds(1.0);  // opening animations end, layout settles
    for (const char* canvas : {"AuthCanvas", "BoardCanvas", "HUDCanvas", "DialogCanvas"}) {
      engine::SceneObject* root = game.Find(canvas);
      if (!root || !root->ActiveInHierarchy()) continue;
      for (const std::string& overflow : Overflows(*root)) problems.insert(place + ": " + overflow);
    }
  }
  void Dialog(const std::string& place, const std::string& kind) {
    EXPECT_EQ(platform::DebugHooks::Call("show_dialog", {kind}), "") << kind;
    Check(place + kind + " dialog");
    for (auto* shown : {&dialogs().reportDialog, &dialogs().storeDialog, &dialogs().leaderboardDialog})
      if (*shown) (*shown)->SetActive(false);  // the scene's own dialogs are hidden, never destroyed
    dialogs().CloseAllDialogs();
    game.Frames(2);
  }

  desktop::SdlSession sdl{false};
  std::shared_ptr<desktop::TextShaper> shaper =
      std::make_shared<desktop::TextShaper>(std::make_shared<desktop::FontLibrary>());
  std::set<std::string> problems;
};

}  // namespace

TEST_F(TextFitTest, EveryScreenAndDialogFitsItsTextsAtEveryTextSizeInBothEditions) {
  const struct {
    int languageId;
    const char* name;
    LevelPtr level;
  } editions[] = {
      {1, "he", MakeLevel(LevelType::RelatedWords, {"שלום", "עולם"}, {"שלומא", "עולםב", "גדהוז"})},
      {2, "en", MakeLevel(LevelType::RelatedWords, {"SHELL", "WAVES"}, {"SHELL", "WAVES", "ABCDE"})},
  };
  for (const auto& edition : editions) {
    LocalizationManager::instance->currentLanguageID = edition.languageId;
    for (TextSize size : {TextSize::Normal, TextSize::Large, TextSize::Larger}) {
      ComfortOptions options;
      options.textSize = size;
      Comfort::Apply(options);
      const std::string at = std::string(edition.name) + " " + NameOf(size) + ", ";
      ScreenController::instance->OpenScreen(ScreenController::Screens::AuthCanvas);
      Check(at + "sign-in screen");
      ScreenController::instance->OpenScreen(ScreenController::Screens::BoardCanvas);
      game.Seconds(1.0);
      edition.level->timeLimit = 0;
      Organize(edition.level);
      Check(at + "board");
      edition.level->timeLimit = 120;
      Organize(edition.level);
      Check(at + "timed board");
      for (const char* kind : {"general", "zorel", "success", "loading", "report", "rate", "store", "leaderboard"})
        Dialog(at, kind);
      engine::SceneObject* card = dialogs().PromotionDialog(L("A_LITTLE_GIFT"), game.runtime.Assets().GetSprite("UI/Items/coins_w_effect"), L("A_LITTLE_GIFT"), 50,
                                                            std::nullopt, std::nullopt, std::nullopt, L("GET"));
      Check(at + "promotion dialog");
      dialogs().ClosePromotionDialog(card, nullptr);
      game.Seconds(2.5);  // it shrinks away before it goes
      SocialDialogs::OptionsDialog();
      Check(at + "options dialog");
      dialogs().CloseAllDialogs();
      game.Frames(2);
      OpenComfortPage();
      Check(at + "options dialog's Comfort page");
      dialogs().CloseAllDialogs();
      game.Frames(2);
    }
  }
  for (const std::string& problem : problems) ADD_FAILURE() << problem;
}

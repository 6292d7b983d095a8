// The options dialog's Comfort page as a player meets it: a row under the options' own rows
// opens it, each row reads its option and a tap steps it, applies it at once and keeps it with
// the local settings.
#include <gtest/gtest.h>

#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "player/cloud_fixture.h"
#include "player/settings_db.h"
#include "social/social_dialogs.h"
#include "ui/comfort.h"
#include "ui/dialog_controller.h"
#include "ui/localization_manager.h"
#include "ui/text_format.h"
#include "ui/text_utils.h"

namespace lex {
namespace {

using engine::SceneObject;

// Clicks through the options dialog and compares the row texts with the live Comfort state and
// with what the settings store gives back. Rows are looked up again on each access because a tap
// can rebuild them, and Tap lets the game settle before the next read. The Comfort options outlive
// a test, so the destructor applies the defaults again.
class ComfortPageTest : public testing_support::CloudFixture {
 protected:
  ComfortPageTest() {
    MakeUi();
    LocalizationManager::instance->currentLanguageID = 2;
    SignIn("u1");
  }
  ~ComfortPageTest() override { Comfort::Apply({}); }

  static std::string L(const std::string& key) { return TextUtils::GetLocalText(key); }
  static std::string Row(const std::string& key, const std::string& valueKey) { return FormatText(L(key), {L(valueKey)}); }
  std::vector<SceneObject*> Rows() {
    SceneObject* found = nullptr;
    // While one dialog replaces another, both can be on the canvas under the same name; those
    // about to be destroyed are skipped, here and among the rows. Without a dialog the list is
    // empty, and at() in Text and Tap then throws instead of reading past the end.
    for (SceneObject* child : DialogController::instance->dialogCanvas->Children())
      if (child->Name() == "options_dialog" && !child->IsDestroyPending()) found = child;
    std::vector<SceneObject*> rows;
    if (!found) return rows;
    for (SceneObject* row : found->Find("dialog_body/grid")->Children())
      if (!row->IsDestroyPending()) rows.push_back(row);
    return rows;
  }
  std::string Text(int row) { return TextUtils::GetText(Rows().at(row)->Find("row_text")); }
  void Tap(int row) {
    Rows().at(row)->GetComponent<engine::Button>()->Click();
    Settle();
  }
};

TEST_F(ComfortPageTest, ARowUnderTheOptionsOpensThePageWhoseRowsStepApplyAndKeepTheirOptions) {
  SocialDialogs::OptionsDialog();
  Settle();
  ASSERT_FALSE(Rows().empty());
  EXPECT_EQ(Text(static_cast<int>(Rows().size()) - 1), L("COMFORT_TITLE"));
  Tap(static_cast<int>(Rows().size()) - 1);
  ASSERT_EQ(Rows().size(), 7u);
  EXPECT_EQ(Text(0), Row("COMFORT_TEXT_SIZE", "COMFORT_TEXT_NORMAL"));
  EXPECT_EQ(Text(1), Row("COMFORT_LOOK", "COMFORT_LOOK_LIGHT"));

  Tap(1);
  EXPECT_EQ(Text(1), Row("COMFORT_LOOK", "COMFORT_LOOK_DARK"));
  EXPECT_EQ(Comfort::Current().look, Look::Dark);
  EXPECT_NE(game.runtime.Colours().Identity(), 0u) << "the look is drawn at once";
  // One size lies between normal and larger, hence two taps.
  Tap(0);
  Tap(0);
  EXPECT_EQ(Text(0), Row("COMFORT_TEXT_SIZE", "COMFORT_TEXT_LARGER"));
  EXPECT_FLOAT_EQ(game.runtime.TextScale(), Comfort::TextScale(TextSize::Larger));

  std::vector<std::string> volumes;
  // From 100 each tap takes off 25, and the tap after 0 wraps round to 100. Five taps therefore
  // pass through every step and end at the starting volume, which is the value expected from the
  // store below.
  for (int i = 0; i < 5; ++i) {
    Tap(4);
    volumes.push_back(Text(4));
  }
  const std::vector<std::string> expected = {"75", "50", "25", "0", "100"};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(volumes[i], FormatText(L("COMFORT_MUSIC_VOLUME"), {expected[i]}));

  // Kept: a new run reads the same choices back.
  Comfort::Apply({});
  // The defaults were applied just before, so the dark look and the larger text can only come from
  // the stored settings, and installing those must apply them without a further call.
  CommonData::SetSettingsPrefs(SettingsDB::GetSettings());
  EXPECT_EQ(Comfort::Current().look, Look::Dark);
  EXPECT_EQ(Comfort::Current().textSize, TextSize::Larger);
  EXPECT_EQ(Comfort::Current().musicVolume, 100);
}

}  // namespace
}  // namespace lex

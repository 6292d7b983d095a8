// The fortune area end to end: the shipped script drives the game headless through two spins
// from the map and back, and the fortune record the game left on the device says what the
// player saw.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/prefs_store_sodium.h"
#include "support/run_game.h"
#include "support/temp_content.h"

namespace {

namespace fs = std::filesystem;

TEST(FortuneScript, TwoSpinsFromTheMapFillThePiggyBankAndLeadBackToTheMap) {
  testing_support::TempContent data;
  std::string script = (fs::path(LEXICARTA_CONTENT_DIR) / "scripts/fortune/two_spins.txt").string();
  testing_support::GameRun run = testing_support::RunGame(
      {"--headless", "--debug", "--lang", "he", "--size", "270x585", "--data-dir", data.Path(), "--script", script});
  const size_t failure = run.output.find("lexicarta: ");
  ASSERT_EQ(run.exitCode, 0) << (failure == std::string::npos ? run.output : run.output.substr(failure));

  platform::SodiumPrefsStore store(data.Path());
  platform::PrefsRead settings = store.Read("Settings");
  ASSERT_EQ(settings.status, platform::PrefsReadStatus::Ok);
  const std::string& text = settings.value;
  EXPECT_NE(text.find(R"("FortuneSpins":0,"IsPiggyBroke":false,)"), std::string::npos) << text;
  const bool grew = text.find(R"("PiggyCoinsNum":2500,)") != std::string::npos ||
                    text.find(R"("PiggyCoinsNum":2750,)") != std::string::npos;
  EXPECT_TRUE(grew) << "2000, then 500 or 750: " << text;
  EXPECT_NE(text.find(R"("TotalSpinsFromStart":3,"PendingPrizeSlot":-1)"), std::string::npos) << text;
}

}  // namespace

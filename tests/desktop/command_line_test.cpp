/*
 * Hands argument lists, links and script text to the desktop game's parsing functions and checks
 * what comes back, without starting a game. The parsers share one pattern: a result that tests as
 * false means refusal, and the reason goes into the error string passed in. Most tests therefore
 * check both the accepted values and that a refusal really happens. The last one leaves parsing
 * and checks how a point of the reference layout maps to a real screen.
 */
#include <gtest/gtest.h>

#include <optional>

#include "desktop/command_line.h"
#include "desktop/desktop_services.h"
#include "desktop/script_runner.h"

using desktop::ParseCommandLine;

TEST(CommandLine, ReadsEveryOption) {
  std::string error;
  // Mixes both spellings of a value, "--frames 120" and "--fixed-dt=0.02". The repeated --content
  // must collect its folders in the order given, not keep the last one.
  auto line = ParseCommandLine({"--headless", "--frames", "120", "--fixed-dt=0.02", "--screenshot", "a.png",
                                "--dump-scene", "a.json", "--data-dir", "/tmp/d", "--lang", "en", "--script", "s.txt",
                                "--autoplay", "all", "--debug", "--content", "c1", "--content", "c2", "--size", "1080x1920"},
                               error);
  // Stops here on failure, because the lines below read through the result.
  ASSERT_TRUE(line) << error;
  EXPECT_TRUE(line->headless);
  EXPECT_EQ(line->frames, 120);
  EXPECT_DOUBLE_EQ(line->fixedDt, 0.02);
  EXPECT_EQ(line->screenshot, "a.png");
  EXPECT_EQ(line->dumpScene, "a.json");
  EXPECT_EQ(line->dataDir, "/tmp/d");
  EXPECT_EQ(line->language, "en");
  EXPECT_EQ(line->script, "s.txt");
  EXPECT_EQ(line->autoplay, "all");
  EXPECT_TRUE(line->debug);
  EXPECT_EQ(line->contentFolders, (std::vector<std::string>{"c1", "c2"}));
  EXPECT_EQ(line->width, 1080);
  EXPECT_EQ(line->height, 1920);
}

TEST(CommandLine, TakesOneLinkThatOpensTheGame) {
  std::string error;
  // The link is a bare argument without an option name, so it has to be told apart from the value
  // of the option before it.
  auto line = ParseCommandLine({"--data-dir", "/tmp/d", "lexicarta://go.lexicarta.app/?invited_by=u1"}, error);
  ASSERT_TRUE(line) << error;
  EXPECT_EQ(line->link, "lexicarta://go.lexicarta.app/?invited_by=u1");
  EXPECT_FALSE(ParseCommandLine({"https://a.test/x", "https://b.test/y"}, error)) << "one link at a time";
  EXPECT_FALSE(ParseCommandLine({"not-a-link"}, error));
}

TEST(CommandLine, RefusesWhatItCannotUse) {
  // Covers missing values, text in place of numbers, numbers out of range, an unknown language,
  // and switches such as --debug that must not take a value. "--headless" stands alone because a
  // run without a window and without an end would never stop.
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},         {"--frames"},           {"--frames", "ten"},       {"--frames", "-1"},
      {"--fixed-dt", "0"}, {"--fixed-dt", "1e9"},  {"--lang", "fr"},          {"--size", "big"},
      {"--size", "10x10"}, {"--headless"},         {"--debug=yes"},           {"--screenshot="},
      {"--yes"},           {"--clear-data=now"},   {"--autoplay"},
  };
  for (const auto& arguments : bad) {
    std::string error;
    EXPECT_FALSE(ParseCommandLine(arguments, error)) << arguments[0];
    EXPECT_FALSE(error.empty()) << arguments[0];
  }
}

TEST(CommandLine, AHeadlessRunEndsWithItsFramesItsScriptOrTheBot) {
  // The counterpart to the refused lone "--headless": any one of these three gives the run an end.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"--headless", "--frames", "1"}, {"--headless", "--script", "s.txt"}, {"--headless", "--autoplay", "all"}}) {
    std::string error;
    EXPECT_TRUE(ParseCommandLine(arguments, error)) << arguments[1] << ": " << error;
  }
}

TEST(Links, OnlyLinksReachTheOpener) {
  for (const char* url : {"https://example.org/a?b=c", "http://127.0.0.1:8080/", "mailto:team@example.org",
                          "market://details?id=app.lexicarta.game", "fb://page/123/"})
    EXPECT_TRUE(desktop::IsOpenableLink(url)) << url;
  // The refused texts show the rule: a scheme that starts with a letter, is not "file" in any case
  // of letters, and has something after the colon. Paths, bare host names, a text like an option
  // and a line break inside the link are turned down too.
  for (const char* url : {"", "--help", "/etc/passwd", "file:///etc/passwd", "FILE:///x", "example.org",
                          "://nothing", "1http://x", "https://a\nb", "mailto:"})
    EXPECT_FALSE(desktop::IsOpenableLink(url)) << url;
}

TEST(ScriptLine, SplitsWordsAndKeepsQuotedSpaces) {
  std::string error;
  // Spaces split words except inside quotes, and runs of spaces make no empty words.
  EXPECT_EQ(*desktop::SplitScriptLine(R"(  tap  "Main Camera/a b"  x )", error),
            (std::vector<std::string>{"tap", "Main Camera/a b", "x"}));
  EXPECT_EQ(*desktop::SplitScriptLine(R"(expect a text "say \"hi\" \\ ok")", error),
            (std::vector<std::string>{"expect", "a", "text", R"(say "hi" \ ok)"}));
  // Empty quotes count as a word, so a script can type an empty text. If they vanished, the
  // command would seem to lack its argument.
  EXPECT_EQ(*desktop::SplitScriptLine(R"(type "")", error), (std::vector<std::string>{"type", ""}));
  EXPECT_FALSE(desktop::SplitScriptLine(R"(type "open)", error));
}

TEST(ScriptLine, AScriptStatesItsEditionBeforeItsFirstCommand) {
  // The edition has three outcomes: a language code, an empty string when the script states none
  // in time, and no value when the "lang" line itself is wrong.
  struct Case {
    const char* script;
    std::optional<std::string> edition;
  };
  const Case cases[] = {
      {"# The riddle\n\nlang en\nuntil AuthCanvas active\n", "en"},
      {"lang he", "he"},
      {"until AuthCanvas active\nlang en\n", ""},  // too late: the runner refuses the line
      {"# nothing stated\n", ""},
      {"lang fr\n", std::nullopt},
      {"lang en he\n", std::nullopt},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(desktop::ScriptLanguage(c.script, error), c.edition) << c.script;
    // The error must be filled exactly when there is no value. A script that states no edition is
    // not an error.
    EXPECT_EQ(error.empty(), c.edition.has_value()) << c.script;
  }
}

// The reference is 1080 wide, so a 540 wide screen scales by 0.5 and its 1920 height becomes 960.
// The 210 left over of 1170 are split in two, 105 on each side. The centre's y is then 960 * 0.5 +
// 105 = 585.
TEST(ScriptLine, ReferencePointsFitTheScreenAndCentre) {
  // A taller screen than the reference: the width fits, the reference is centred vertically.
  engine::Vec2 p = desktop::ReferenceToScreen({540, 960}, {540, 1170});
  EXPECT_FLOAT_EQ(p.x, 270);
  EXPECT_FLOAT_EQ(p.y, 585);
  engine::Vec2 corner = desktop::ReferenceToScreen({0, 0}, {540, 1170});
  EXPECT_FLOAT_EQ(corner.x, 0);
  EXPECT_FLOAT_EQ(corner.y, (1170 - 960) / 2.0f);
}

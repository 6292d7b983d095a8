/*
 * Checks the conversions around a level: from hand-written JSON text to a LevelSource, from a
 * LevelSource back to text, and between a Level and its JSON record. The two readers differ in
 * strictness: the source reader refuses a field it does not know, while the record reader skips
 * it. Round trips are judged by comparing records, so LevelRecord serves both as a subject and as
 * the measure of equality. Failures come back as a false or empty result with a message in the
 * caller's error string.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "puzzle/level_source.h"
#include "puzzle/level_test_support.h"

namespace lex {
namespace {

// Fixes the default name to "Level_7", which a level takes when its text has no "name". Tests that
// write a level out again depend on this value.
std::optional<LevelSource> Parse(const std::string& text, std::string& error) {
  return ParseLevelSource(text, "Level_7", error);
}

TEST(LevelSource, KindWordsAndGridMakeAValidLevel) {
  std::string error;
  // Both "" and null stand for an empty cell, so the second row must come out as "X..".
  const auto source = Parse(R"({"levelType": "Riddle", "words": ["CAT"],
                                "lettersMatrix": [["C", "A", "T"], ["X", "", null]]})",
                            error);
  // Has to be an assertion that stops the test: the lines below dereference the optional, which is
  // undefined when parsing failed.
  ASSERT_TRUE(source) << error;
  const Level& level = source->level;
  EXPECT_EQ(level.name, "Level_7");
  EXPECT_EQ(level.levelType, LevelType::Riddle);
  // Entry x of row y is column x, row y.
  EXPECT_EQ(level.lettersMatrix, testing::Grid({"CAT", "X.."}));
  // None of the fields checked from here on occur in the text, so these are the defaults a level
  // file may rely on.
  EXPECT_EQ(level.imageMargin, 50);
  EXPECT_TRUE(level.imagePresaveAspect);
  EXPECT_TRUE(level.wordsearchBlackImages);
  EXPECT_EQ(level.timeLimit, 0);
  EXPECT_EQ(source->levelImage.kind, PictureSource::Kind::None);
}

TEST(LevelSource, PicturesAreFilesOrDescriptions) {
  std::string error;
  // An empty lettersMatrix is accepted here, and the two pictures match the two words in number; a
  // surplus picture is rejected in the next test.
  const auto source = Parse(R"({"name": "Level_12", "levelType": "WordSearch", "words": ["CAT", "DOG"],
                                "lettersMatrix": [], "levelImage": {"card": "Who barks?"},
                                "wordsearchImages": [{"emoji": "🐱"}, "pictures/dog.png"]})",
                            error);
  ASSERT_TRUE(source) << error;
  EXPECT_EQ(source->level.name, "Level_12");
  EXPECT_EQ(source->levelImage, (PictureSource{PictureSource::Kind::Card, "Who barks?"}));
  EXPECT_EQ(source->wordsearchImages, (std::vector<PictureSource>{{PictureSource::Kind::Emoji, "🐱"},
                                                                  {PictureSource::Kind::File, "pictures/dog.png"}}));
  // The level itself holds pictures as plain strings: an emoji gets the prefix "emoji:", a file
  // keeps its path unchanged.
  EXPECT_EQ(source->level.wordsearchImages, (std::vector<std::string>{"emoji:🐱", "pictures/dog.png"}));
}

TEST(LevelSource, RejectsWhatIsNotALevel) {
  // Most texts omit the other fields, so the parser must name the faulty field rather than
  // complain about an absent one. Rows and entries count from 1: in [["A", "B"], ["C"]] the short
  // row is row 2.
  const std::pair<std::string, std::string> cases[] = {
      {R"([1, 2])", "a level is a JSON object"},
      {R"({"levelType": "Riddle",)", "not valid JSON"},
      {R"({"levelDifficulty": 2})", R"(unknown field "levelDifficulty" (did you mean "levelDifficulity"?))"},
      {R"({"levelType": "Puzzle"})", R"(field "levelType": must be one of Proverb RelatedWords WordSearch)"},
      {R"({"levelType": 1})", R"(field "levelType": must be one of)"},
      {R"({"words": ["CAT", ""]})", R"(field "words": entry 2 is empty)"},
      {R"({"words": "CAT"})", R"(field "words": must be a list)"},
      {R"({"lettersMatrix": [["A", "B"], ["C"]]})", R"(field "lettersMatrix": row 2 has 1 entries, row 1 has 2)"},
      {R"({"lettersMatrix": [["AB"]]})", R"(field "lettersMatrix": row 1, entry 1 must be one letter, not "AB")"},
      {R"({"lettersMatrix": ["ABC"]})", R"(field "lettersMatrix": must be a list of rows)"},
      {R"({"timeLimit": "60"})", R"(field "timeLimit": must be a number)"},
      {R"({"isVIP": 1})", R"(field "isVIP": must be true or false)"},
      {R"({"currInd": 1.5})", R"(field "currInd": must be a whole number)"},
      {R"({"customBoardColor": "blue"})", R"(field "customBoardColor": must be a colour)"},
      {R"({"levelImage": {"emoji": ""}})", R"(field "levelImage": a picture is a file name)"},
      {R"({"levelImage": "/tmp/cat.png"})", R"(must be relative to the level file)"},
      {R"({"words": ["A"], "wordsearchImages": ["a.png", "b.png"]})", R"(2 pictures for 1 words)"},
      {R"({"name": ""})", R"(field "name": must be a text that is not empty)"},
  };
  // A fresh error string per case keeps an earlier message from satisfying a later check.
  for (const auto& [text, message] : cases) {
    std::string error;
    EXPECT_FALSE(Parse(text, error)) << text;
    EXPECT_NE(error.find(message), std::string::npos) << text << "\n  gave: " << error;
  }
}

TEST(LevelSource, WritesWhatIsSetAndReadsItBack) {
  std::string error;
  const std::string text = R"({"levelType": "Proverb", "words": ["שלומ"], "lettersMatrix": [["ש", "ל"], ["ו", "מ"]],
                               "timeLimit": 60, "levelDifficulity": 0.15, "customBoardColor": "183241",
                               "levelImage": {"emoji": "🕊"}, "readonly_chars": "4", "data": {"rows": 7}})";
  const auto source = Parse(text, error);
  ASSERT_TRUE(source) << error;
  const std::string written = FormatLevelSource(*source, "Level_7");
  // The whole text is compared, so field order, spacing and the final newline are part of the
  // format. The order is the writer's own: levelImage comes last but two in the input and second
  // here. The name is left out because it equals the default passed in, and readonly_chars is not
  // written at all.
  EXPECT_EQ(written,
            "{\n"
            "  \"levelType\": \"Proverb\",\n"
            "  \"levelImage\": {\"emoji\": \"🕊\"},\n"
            "  \"levelDifficulity\": 0.15,\n"
            "  \"words\": [\"שלומ\"],\n"
            "  \"data\": {\"rows\": 7},\n"
            "  \"lettersMatrix\": [\n"
            "    [\"ש\", \"ל\"],\n"
            "    [\"ו\", \"מ\"]\n"
            "  ],\n"
            "  \"timeLimit\": 60,\n"
            "  \"customBoardColor\": \"183241\"\n"
            "}\n");
  // Parsing with the same default name restores the name the text left out.
  const auto reread = Parse(written, error);
  ASSERT_TRUE(reread) << error;
  EXPECT_EQ(LevelRecord(reread->level), LevelRecord(source->level));
  EXPECT_EQ(reread->levelImage, source->levelImage);
  // A name other than the default is kept.
  EXPECT_NE(FormatLevelSource(*source, "Level_8").find("\"name\": \"Level_7\""), std::string::npos);
}

TEST(LevelRecord, CarriesTheGameFieldsAndSkipsUnknownOnes) {
  Level level = testing::MakeTestLevel(LevelType::WordSearch, {"CAT"}, {"CAT"});
  level.name = "Level_3";
  level.wordsearchImages = {"pictures/1.png"};
  level.isDailyLevel = true;
  level.readonly_words = " | 1. CAT";
  // An ordered_json keeps its fields in insertion order, unlike the plain json it is parsed into
  // below, which sorts them by key.
  nlohmann::ordered_json record = LevelRecord(level);
  EXPECT_EQ(record["name"], "Level_3");
  EXPECT_FALSE(record.contains("readonly_words"));
  record["addedLater"] = 5;

  Level read;
  std::string error;
  ASSERT_TRUE(LevelFromRecord(nlohmann::json::parse(record.dump()), read, error)) << error;
  EXPECT_EQ(LevelRecord(read), LevelRecord(level));
  EXPECT_TRUE(read.readonly_words.empty());

  // The inner {1} becomes the list [1], so the fault is a number where a word belongs. The message
  // is compared whole, not searched for a fragment.
  EXPECT_FALSE(LevelFromRecord(nlohmann::json{{"name", "X"}, {"words", {1}}}, read, error));
  EXPECT_EQ(error, "field \"words\": entry 1 must be a text");
}

}  // namespace
}  // namespace lex

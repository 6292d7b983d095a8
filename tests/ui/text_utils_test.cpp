// Text and colour helpers: validation tables, splitting, Hebrew final letters, short numbers,
// rounding, colours (and the fallback for malformed ones), and the text direction rules.
#include "engine/tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/sprite_renderer.h"
#include "ui/color_utils.h"
#include "ui/localization_manager.h"
#include "ui/text_utils.h"
#include "ui_fixture.h"

using namespace lex;

namespace {

// The rows mark the edges of the accepted set: a newline and the tilde pass, while a tab, Hebrew
// letters and an accented letter fail. One bad character is enough to refuse a text that is
// otherwise fine.
TEST(TextUtils, IsValidText) {
  const std::vector<std::pair<std::string, bool>> table = {
      {"", false},
      {"    ", false},
      {"Hello, world!", true},
      {"two\nlines", true},
      {"\n", true},  // not only spaces
      {"tab\there", false},
      {"שלום", false},
      {"mixed שלום", false},
      {"~ and space", true},
      {"caf\xC3\xA9", false},
  };
  for (const auto& [text, valid] : table) EXPECT_EQ(TextUtils::IsValidText(text), valid) << text;
}

TEST(TextUtils, IsValidNameText) {
  // Letters with spaces pass, even when the spaces lead and trail as in " Bo ". A digit, an
  // apostrophe or a Hebrew letter refuses the name, and so does a name with no letter in it.
  const std::vector<std::pair<std::string, bool>> table = {
      {"Ada Lovelace", true}, {"Ada2", false}, {"דנה", false}, {"", false}, {"   ", false}, {" Bo ", true}, {"O'Neil", false}};
  for (const auto& [text, valid] : table) EXPECT_EQ(TextUtils::IsValidNameText(text), valid) << text;
}

TEST(TextUtils, SplitTextKeepsEmptyPieces) {
  // Every separator ends a piece, so two commas always give three pieces, and two commas side by
  // side give an empty one between them.
  EXPECT_EQ(TextUtils::SplitText("a,,b", ","), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(TextUtils::SplitText(",a,", ","), (std::vector<std::string>{"", "a", ""}));
  // The separator is matched as a whole: the single dash in "b-c" is not a cut.
  EXPECT_EQ(TextUtils::SplitText("a--b-c", "--"), (std::vector<std::string>{"a", "b-c"}));
  EXPECT_EQ(TextUtils::SplitText("abc", ";"), (std::vector<std::string>{"abc"}));
  // Empty text gives one empty piece and not an empty list, so a caller can read the first piece.
  EXPECT_EQ(TextUtils::SplitText("", ","), (std::vector<std::string>{""}));
}

// Five Hebrew letters have a separate form for the end of a word, and the first five rows hold one
// each. The row of four mems shows that earlier letters keep their normal form, and the empty
// word, which has no last letter, must come back empty.
TEST(TextUtils, CorrectHebrewEndingTouchesOnlyTheLastLetter) {
  const std::vector<std::pair<std::string, std::string>> table = {
      {"שלומ", "שלום"},  // mem
      {"מלכ", "מלך"},    // kaf
      {"נכונ", "נכון"},  // nun
      {"כספ", "כסף"},    // pe
      {"ארצ", "ארץ"},    // tsadi
      {"ממממ", "מממם"},  // only the last one
      {"שלב", "שלב"},    // any other letter stays
      {"abc", "abc"},
      {"", ""},
  };
  for (const auto& [word, corrected] : table) EXPECT_EQ(TextUtils::CorrectHebrewEnding(word), corrected) << word;
}

TEST(TextUtils, ConvertNumberShortensThousands) {
  // One decimal is kept and a zero decimal is dropped: 1049 is 1.049 thousands, rounds to 1.0 and
  // shows as "1k". The rows 1250 and 1350 lie halfway and go to the even digit, 1.2 and 1.4. There
  // is no larger unit, so a million reads "1000k".
  const std::vector<std::pair<int, std::string>> table = {
      {0, "0"},       {999, "999"},     {-5, "-5"},      {1000, "1k"},    {1500, "1.5k"},
      {1250, "1.2k"}, {1350, "1.4k"},   {12345, "12.3k"}, {1049, "1k"},   {1000000, "1000k"}};
  for (const auto& [number, shown] : table) EXPECT_EQ(TextUtils::ConvertNumber(number), shown) << number;
}

TEST(TextUtils, RoundToTakesHalvesToEven) {
  // 2.5 lies as near to 2 as to 3 and takes the even 2, while 3.5 takes the even 4. Rounding
  // halves upwards would give 3 for the first.
  EXPECT_FLOAT_EQ(TextUtils::RoundTo(2.5f), 2.0f);
  EXPECT_FLOAT_EQ(TextUtils::RoundTo(3.5f), 4.0f);
  EXPECT_FLOAT_EQ(TextUtils::RoundTo(12.345678f, 2), 12.35f);
  // 0.125 is exact in binary, so this is a true tie at two decimals: 12.5 hundredths goes to 12.
  EXPECT_FLOAT_EQ(TextUtils::RoundTo(0.125f, 2), 0.12f);
}

TEST(TextUtils, ReverseKeepsCharactersWhole) {
  EXPECT_EQ(TextUtils::Reverse("abc"), "cba");
  // Each of these letters takes two bytes in UTF-8, so reversing byte by byte would give broken
  // text. The final mem keeps its form although it now comes first.
  EXPECT_EQ(TextUtils::Reverse("שלום"), "םולש");
  EXPECT_EQ(TextUtils::Reverse(""), "");
}

TEST(ColorUtils, GetColorWithAndWithoutHash) {
  // Channels are the byte divided by 255, and six digits without an alpha pair mean fully opaque.
  engine::Color expected{0xFF / 255.0f, 0xDE / 255.0f, 0x4F / 255.0f, 1};
  EXPECT_EQ(ColorUtils::GetColor("FFDE4F"), expected);
  EXPECT_EQ(ColorUtils::GetColor("#FFDE4F"), expected);
  EXPECT_FLOAT_EQ(ColorUtils::GetColor("#FFDE4F80").a, 0x80 / 255.0f);
}

// Uses the UI fixture for its log capture, which the malformed colours need, and for its runtime,
// which creates the coloured objects.
class ColorFallbackTest : public ui_testing::UiTest {};

TEST_F(ColorFallbackTest, MalformedColoursGiveTheFallbackAndALogLine) {
  // The texts fail in different ways: too few or too many digits, letters outside the hex range,
  // and a hash in the middle or doubled. The three-digit short form "#FFF" counts as malformed
  // too.
  for (const char* text : {"", "#", "red", "#GGGGGG", "#FFF", "FF#DE4F", "#FFDE4F0", "##FFDE4F"}) {
    // Cleared for each text, so that the count of one below belongs to this call alone.
    logs.clear();
    EXPECT_EQ(ColorUtils::GetColor(text), ColorUtils::FALLBACK_COLOR) << text;
    EXPECT_EQ(logs.size(), 1u) << text;
  }
  // Ties two constants together: the fallback colour and the main text colour must be changed as a
  // pair.
  EXPECT_EQ(engine::ToHtmlColor(ColorUtils::FALLBACK_COLOR), TextUtils::MAIN_TXT_COLOR);
}

TEST_F(ColorFallbackTest, SetColorGoesToTheFirstColourableComponent) {
  auto* both = game.runtime.CreateObject("both", nullptr, true);
  auto* image = both->AddComponent<engine::Image>();
  auto* text = both->AddComponent<engine::Text>();
  // The image takes the colour and the text stays white, so only one component is changed. The 0.5
  // replaces the parsed alpha of 1 and is written as 80, since half of 255 rounds to 128.
  ColorUtils::SetColor(both, ColorUtils::GetColor("#102030"), 0.5f);
  EXPECT_EQ(engine::ToHtmlColor(image->color), "#10203080");
  EXPECT_EQ(text->color, engine::Color::White());

  auto* sprite = game.runtime.CreateObject("sprite")->AddComponent<engine::SpriteRenderer>();
  // The last argument chooses between a tween and an immediate change. The tween is registered on
  // the sprite component, not on its object, and has ended 1.05 seconds later.
  ColorUtils::SetColor(sprite->Object(), "#FF000080", true);
  EXPECT_TRUE(engine::Tweens::IsTweening(sprite));
  game.Seconds(1.05);
  EXPECT_EQ(engine::ToHtmlColor(sprite->color), "#FF000080");

  auto* label = game.runtime.CreateObject("label", nullptr, true)->AddComponent<engine::Text>();
  ColorUtils::SetColor(label->Object(), "00FF00", false);
  EXPECT_EQ(engine::ToHtmlColor(label->color), "#00FF00");
  ColorUtils::SetColor(game.runtime.CreateObject("bare"), "00FF00", false);  // nothing to colour: nothing happens
}

class TextDirectionTest : public ui_testing::UiTest {
 protected:
  engine::Text* MakeText(engine::Text::Kind kind, bool forceFix = false) {
    auto* text = game.runtime.CreateObject("text", nullptr, true)->AddComponent<engine::Text>();
    text->kind = kind;
    text->forceFix = forceFix;
    return text;
  }
};

TEST_F(TextDirectionTest, FlagIsTheCallersOrTheLanguagesExceptOnSelfOrderingTexts) {
  using Kind = engine::Text::Kind;
  // An empty flag means that the caller names no direction, which leaves the choice to the
  // language.
  struct Case {
    Kind kind;
    bool forceFix;
    std::optional<bool> flag;
    bool languageRtl;
    bool expected;
  };
  // Ui and World texts follow the caller's flag when there is one, and the language otherwise. An
  // RtlAware text stays left to right whatever either says, unless forceFix is set; then it
  // follows the same rule as the others, as the last two rows show.
  const std::vector<Case> cases = {
      {Kind::Ui, false, false, true, false},        {Kind::Ui, false, std::nullopt, true, true},
      {Kind::Ui, false, std::nullopt, false, false}, {Kind::Ui, false, true, false, true},
      {Kind::World, false, std::nullopt, true, true}, {Kind::RtlAware, false, true, true, false},
      {Kind::RtlAware, false, std::nullopt, true, false}, {Kind::RtlAware, true, std::nullopt, true, true},
      {Kind::RtlAware, true, false, true, false},
  };
  auto* holder = game.runtime.CreateObject("localization");
  auto* scene = holder->AddComponent<LocalizationManager>();
  for (const Case& c : cases) {
    // Replaces the whole list with a single language for each case, so no direction from an
    // earlier case is left over.
    scene->languages = {{"x", 1, c.languageRtl, {}}};
    engine::Text* text = MakeText(c.kind, c.forceFix);
    // Starts from the opposite of what is expected, so a SetText that left the flag alone would
    // fail.
    text->isRightToLeft = !c.expected;
    TextUtils::SetText(text->Object(), "hello", c.flag);
    EXPECT_EQ(text->isRightToLeft, c.expected) << int(c.kind) << c.forceFix << c.flag.value_or(-1) << c.languageRtl;
    EXPECT_EQ(text->text, "hello");
  }
}

TEST_F(TextDirectionTest, TextComponentsAreTriedInKindOrder) {
  auto* object = game.runtime.CreateObject("multi", nullptr, true);
  // The World text is added first on purpose: if components were taken in the order they were
  // added, it would receive the text instead of the Ui one.
  auto* world = object->AddComponent<engine::Text>();
  world->kind = engine::Text::Kind::World;
  auto* ui = object->AddComponent<engine::Text>();
  ui->kind = engine::Text::Kind::Ui;
  TextUtils::SetText(object, "shown");
  EXPECT_EQ(ui->text, "shown");
  EXPECT_EQ(world->text, "");
  EXPECT_EQ(TextUtils::GetText(object), "shown");
  // This lookup finds neither a Ui nor a World text, so a null from it does not mean that the
  // object shows no text.
  EXPECT_EQ(TextUtils::GetTextComponent(object), nullptr);
  EXPECT_EQ(TextUtils::GetTextComponent3D(object), world);
  EXPECT_EQ(TextUtils::GetText(nullptr), "");
  TextUtils::SetText(nullptr, "nothing");  // a missing object does nothing
}

}  // namespace

/*
 * Runs FormatText over a table of patterns, covering placeholders out of order, missing arguments,
 * doubled braces, stray braces and Hebrew text.
 */
#include <gtest/gtest.h>

#include "ui/text_format.h"

using lex::FormatText;

TEST(FormatText, FillsNumberedPlaceholdersAndKeepsWhatItCannotFill) {
  struct {
    const char* pattern;
    std::vector<std::string> arguments;
    const char* expected;
  } cases[] = {
      {"Opens at level {0}", {"15"}, "Opens at level 15"},
      {"{1} of {0}", {"a", "b"}, "b of a"},
      {"wait {0} min, {1} left, {2} coins", {"5", "4:59", "120"}, "wait 5 min, 4:59 left, 120 coins"},
      {"no argument {0}", {}, "no argument {0}"},
      {"braces {{0}} stay", {"x"}, "braces {0} stay"},
      {"odd {x} and {", {"y"}, "odd {x} and {"},
      {"שלב {0}", {"12"}, "שלב 12"},
  };
  // The pattern is printed on failure, because the cases share this one line.
  for (auto& c : cases) EXPECT_EQ(FormatText(c.pattern, c.arguments), c.expected) << c.pattern;
}

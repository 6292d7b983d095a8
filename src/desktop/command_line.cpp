/*
 * Turns the command's arguments into a CommandLine, or into one error message. ParseCommandLine
 * walks the arguments once, accepting "--name value" and "--name=value", and passes numbers and
 * sizes to helpers that refuse a text not used to its last character. The first bad argument ends
 * the walk. Rules that compare options with each other are checked after it, so the order of the
 * options does not matter to them.
 */
#include "desktop/command_line.h"

#include <charconv>

namespace desktop {

namespace {

// from_chars stops at the first character that is no digit, so the end is compared too: "12x"
// fails, as do an empty text, a leading space or plus sign, and a number too large for int.
bool ParseInt(const std::string& text, int& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// stod throws on a text without a number and on one out of range; both become false here. It also
// reads "inf" and "nan", so the caller has to check the range.
bool ParseSeconds(const std::string& text, double& out) {
  try {
    size_t used = 0;
    out = std::stod(text, &used);
    return used == text.size();
  } catch (...) {
    return false;
  }
}

// Splits at the first 'x': "540x1170" gives 540 and 1170, while "540x" and "1x2x3" fail on their
// second half. One side may already be written when the other fails, so the results count only on
// true.
bool ParseSize(const std::string& text, int& width, int& height) {
  size_t x = text.find('x');
  return x != std::string::npos && ParseInt(text.substr(0, x), width) && ParseInt(text.substr(x + 1), height) &&
         width >= 64 && height >= 64 && width <= 8192 && height <= 8192;
}

}  // namespace

std::string UsageText() {
  return "usage: lexicarta [options] [LINK]\n"
         "  LINK                  a link that opens the game (lexicarta://... or one of our link domain);\n"
         "                        a game already running on the data folder takes it and this start ends\n"
         "  --headless            draw off-screen with no window (needs --frames, --script or --autoplay)\n"
         "  --frames N            run N frames, then stop (after the script, when there is one)\n"
         "  --fixed-dt SECONDS    advance time by SECONDS per frame (headless default 1/60)\n"
         "  --screenshot FILE     save a PNG of the last frame\n"
         "  --dump-scene FILE     save the scene tree as JSON after the last frame\n"
         "  --data-dir DIR        the player's data folder\n"
         "  --lang he|en          the edition's language\n"
         "  --script FILE         drive the game with a script (docs/script-format.md)\n"
         "  --autoplay DIR|all    play the levels of a folder, or every level, to their end (debug mode;\n"
         "                        docs/autoplay.md)\n"
         "  --debug               debug mode (debug hooks, debug content)\n"
         "  --content DIR         a content folder (repeat for several; replaces the built-in ones)\n"
         "  --size WIDTHxHEIGHT   window or frame size in pixels (default 540x1170)\n"
         "  --clear-data          delete the progress kept on this computer (the cloud copy stays), then stop;\n"
         "                        asks first on a terminal\n"
         "  --yes                 with --clear-data: do not ask\n"
         "  --help                this text\n";
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments, std::string& error) {
  CommandLine line;
  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string option = arguments[i];
    std::string value;
    bool hasInlineValue = false;
    // Only a leading "--" makes '=' a separator, so a link with a query keeps its own. The first
    // '=' splits: "--data-dir=a=b" means the folder "a=b".
    if (size_t equals = option.find('='); option.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = option.substr(equals + 1);
      option = option.substr(0, equals);
      hasInlineValue = true;
    }
    // Takes the inline value, else the next argument, and moves i past it so that the loop does
    // not read it as an option. A leading dash does not stop it: "--frames -5" gets as far as the
    // range check.
    auto takeValue = [&](std::string& out) {
      if (hasInlineValue) {
        out = value;
      } else if (i + 1 < arguments.size()) {
        out = arguments[++i];
      } else {
        error = option + " needs a value";
        return false;
      }
      // An empty value is refused like a missing one, because an empty string in CommandLine means
      // that the option was not given.
      if (out.empty()) error = option + " needs a value";
      return !out.empty();
    };
    bool isFlag = option == "--headless" || option == "--debug" || option == "--help" || option == "-h" ||
                  option == "--clear-data" || option == "--yes";
    // Without this check "--debug=false" would turn debug mode on, as the branches below look at
    // the name alone.
    if (isFlag && hasInlineValue) {
      error = option + " takes no value";
      return std::nullopt;
    }
    if (option == "--headless") {
      line.headless = true;
    } else if (option == "--debug") {
      line.debug = true;
    } else if (option == "--help" || option == "-h") {
      line.help = true;
    } else if (option == "--clear-data") {
      line.clearData = true;
    } else if (option == "--yes") {
      line.assumeYes = true;
    } else if (option == "--frames") {
      if (!takeValue(value)) return std::nullopt;
      // Below zero is refused because -1 stands for "no frame count given"; 0 is allowed.
      if (!ParseInt(value, line.frames) || line.frames < 0) {
        error = "--frames needs a whole number of frames, not \"" + value + "\"";
        return std::nullopt;
      }
    } else if (option == "--fixed-dt") {
      if (!takeValue(value)) return std::nullopt;
      // Written as a negated range so that NaN, which fails every comparison, is refused too.
      if (!ParseSeconds(value, line.fixedDt) || !(line.fixedDt > 0 && line.fixedDt <= 10)) {
        error = "--fixed-dt needs seconds above 0 and at most 10, not \"" + value + "\"";
        return std::nullopt;
      }
    } else if (option == "--screenshot") {
      if (!takeValue(line.screenshot)) return std::nullopt;
    } else if (option == "--dump-scene") {
      if (!takeValue(line.dumpScene)) return std::nullopt;
    } else if (option == "--data-dir") {
      if (!takeValue(line.dataDir)) return std::nullopt;
    } else if (option == "--script") {
      if (!takeValue(line.script)) return std::nullopt;
    } else if (option == "--autoplay") {
      if (!takeValue(line.autoplay)) return std::nullopt;
    } else if (option == "--lang") {
      if (!takeValue(line.language)) return std::nullopt;
      if (line.language != "he" && line.language != "en") {
        error = "--lang is he or en, not \"" + line.language + "\"";
        return std::nullopt;
      }
    } else if (option == "--content") {
      std::string folder;
      if (!takeValue(folder)) return std::nullopt;
      line.contentFolders.push_back(folder);
    } else if (option == "--size") {
      if (!takeValue(value)) return std::nullopt;
      if (!ParseSize(value, line.width, line.height)) {
        error = "--size is WIDTHxHEIGHT in pixels (64 to 8192 each), not \"" + value + "\"";
        return std::nullopt;
      }
      // Tells "--size 540x1170" from no --size at all, though width and height come out the same.
      line.sizeGiven = true;
    } else if (option.rfind("-", 0) != 0 && option.find("://") != std::string::npos && line.link.empty()) {
      // One link is taken; a second one finds line.link filled and ends as an unknown option.
      line.link = option;
    } else {
      error = "unknown option \"" + arguments[i] + "\"";
      return std::nullopt;
    }
  }
  if (line.assumeYes && !line.clearData) {
    error = "--yes only goes with --clear-data";
    return std::nullopt;
  }
  // --frames 0 satisfies this, since the default is -1.
  if (line.headless && line.frames < 0 && line.script.empty() && line.autoplay.empty() && !line.help && !line.clearData) {
    error = "--headless needs --frames N, --script FILE or --autoplay (it would never end otherwise)";
    return std::nullopt;
  }
  return line;
}

}  // namespace desktop

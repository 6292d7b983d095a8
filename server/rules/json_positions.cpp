/*
 * Turns a path of object keys into a byte offset in JSON text, and a byte offset into a line and
 * column. FindValue runs a one-use Scanner that descends only into the objects on the path and
 * steps over other values without building them; the JSON library is used just to decode string
 * literals. The offset found can then be handed to PositionOf.
 */
#include "server/rules/json_positions.h"

#include <cctype>
#include <nlohmann/json.hpp>

namespace server {

namespace {

// A forward scan of JSON text that knows, at each value, the keys leading to it.
class Scanner {
 public:
  explicit Scanner(const std::string& text) : text_(text) {}

  // A scan that ends cleanly without reaching the path also returns true, so found_ tells a hit
  // from a miss. Neither pos_ nor found_ is reset, so a Scanner serves one Find.
  bool Find(const std::vector<std::string>& keys, size_t* offset) {
    target_ = &keys;
    return Value(0, offset) && found_;
  }

 private:
  void Space() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }

  // Reads a string literal; its decoded text goes to *out.
  bool String(std::string* out) {
    size_t start = pos_++;
    while (pos_ < text_.size() && text_[pos_] != '"') pos_ += text_[pos_] == '\\' ? 2 : 1;
    if (pos_ >= text_.size()) return false;
    ++pos_;
    // Decoding lets a key written with escapes match its plain form; the false argument makes a
    // bad literal come back as a discarded value instead of an exception.
    auto decoded = nlohmann::json::parse(text_.substr(start, pos_ - start), nullptr, false);
    if (!decoded.is_string()) return false;
    *out = decoded.get<std::string>();
    return true;
  }

  bool Value(size_t depth, size_t* offset) {
    Space();
    if (pos_ >= text_.size()) return false;
    // No keys are left, so the value starts here. In {"rules": {".read": true}} the keys rules and
    // .read give offset 20, the t of true.
    if (depth == target_->size()) {
      *offset = pos_;
      found_ = true;
      return true;
    }
    return text_[pos_] == '{' ? Object(depth, offset) : Skip();
  }

  bool Object(size_t depth, size_t* offset) {
    ++pos_;
    for (;;) {
      Space();
      if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        return true;
      }
      std::string key;
      if (pos_ >= text_.size() || text_[pos_] != '"' || !String(&key)) return false;
      Space();
      if (pos_ >= text_.size() || text_[pos_++] != ':') return false;
      // The first matching key settles the search; later siblings are not looked at.
      if (key == (*target_)[depth]) return Value(depth + 1, offset);
      if (!Skip()) return false;
      Space();
      if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
    }
  }

  // Passes over one value of any kind, nested ones included.
  bool Skip() {
    Space();
    if (pos_ >= text_.size()) return false;
    std::string ignored;
    char c = text_[pos_];
    if (c == '"') return String(&ignored);
    if (c != '{' && c != '[') {
      while (pos_ < text_.size() && std::string(",}] \t\r\n").find(text_[pos_]) == std::string::npos) ++pos_;
      return true;
    }
    int nesting = 0;
    while (pos_ < text_.size()) {
      char d = text_[pos_];
      // Strings are passed whole so that brackets inside them do not change the nesting count.
      if (d == '"') {
        if (!String(&ignored)) return false;
        continue;
      }
      ++pos_;
      if (d == '{' || d == '[') ++nesting;
      if ((d == '}' || d == ']') && --nesting == 0) return true;
    }
    return false;
  }

  const std::string& text_;
  const std::vector<std::string>* target_ = nullptr;
  size_t pos_ = 0;
  bool found_ = false;
};

}  // namespace

TextPosition PositionOf(const std::string& text, size_t offset) {
  TextPosition position;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++position.line;
      position.column = 1;
    } else {
      ++position.column;
    }
  }
  return position;
}

bool FindValue(const std::string& text, const std::vector<std::string>& keys, size_t* offset) {
  return Scanner(text).Find(keys, offset);
}

}  // namespace server

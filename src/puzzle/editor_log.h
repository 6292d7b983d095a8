#pragma once
// Where the editor operations of levels and the catalogue write their log lines. The editor
// command line prints them; tests capture them.
#include <ostream>
#include <string>
#include <vector>

namespace lex {

class EditorLog {
 public:
  virtual ~EditorLog() = default;
  virtual void Log(const std::string& text) = 0;
  virtual void LogError(const std::string& text) = 0;
  // Clears the log window, where the sink has one.
  virtual void Clear() {}
};

// Keeps every entry; Clear() forgets them, as a log window would.
class CapturedLog final : public EditorLog {
 public:
  struct Entry {
    bool isError = false;
    std::string text;
  };

  void Log(const std::string& text) override { entries.push_back({false, text}); }
  void LogError(const std::string& text) override { entries.push_back({true, text}); }
  void Clear() override { entries.clear(); }

  // Every entry's text, one per line.
  std::string Text() const {
    std::string all;
    for (const Entry& entry : entries) all += entry.text + "\n";
    return all;
  }

  std::vector<Entry> entries;
};

// Writes entries as lines: plain ones to `out`, errors to `errors`.
class StreamLog final : public EditorLog {
 public:
  StreamLog(std::ostream& out, std::ostream& errors) : out(out), errors(errors) {}
  void Log(const std::string& text) override { out << text << "\n"; }
  void LogError(const std::string& text) override { errors << text << "\n"; }

 private:
  std::ostream& out;
  std::ostream& errors;
};

}  // namespace lex

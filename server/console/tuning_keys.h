// The remote configuration keys the game reads: each key's kind (how the game parses its text),
// the game's built-in value, and what it governs. A value that the game would not parse as the
// key's kind is refused here before it is stored, with the reason.
#pragma once

#include <string>
#include <vector>

namespace server::console {

enum class TuningKind { kCount, kWhole, kDecimal, kFlag, kText };

struct TuningKey {
  const char* key;
  TuningKind kind;
  const char* builtIn;  // the game's value while the key has none
  const char* governs;
  long long lowest = -2147483648LL;  // for whole numbers
};

const std::vector<TuningKey>& TuningKeys();
const TuningKey* FindTuningKey(const std::string& key);
const char* KindName(TuningKind kind);
// "" when the game reads `text` as a value of the key's kind, otherwise why not.
std::string CheckTuningValue(const TuningKey& key, const std::string& text);

}  // namespace server::console

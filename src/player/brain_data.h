// BrainData: the player's brain points in three categories (memory, language, problem
// solving), the most that could have been earned in each, and the brain level last shown and
// rewarded. Kept on the device only, inside the settings record.
#pragma once

namespace lex {

class BrainData {
 public:
  static constexpr const char* kRecordName = "BrainData";

  BrainData(float totalMemoryPoints, float totalLangPoints, float totalProblemPoints, float userMemoryPoints,
            float userLangPoints, float userProblemPoints, int currLevel)
      : totalMemoryPoints(totalMemoryPoints),
        totalLangPoints(totalLangPoints),
        totalProblemPoints(totalProblemPoints),
        userMemoryPoints(userMemoryPoints),
        userLangPoints(userLangPoints),
        userProblemPoints(userProblemPoints),
        currLevel(currLevel) {}

  float GetTotalUserPoints() const;
  // The brain level of the earned points: 1 without points, otherwise the first level whose
  // total experience reaches them (exactly a level's total is still that level).
  int GetLevel() const;
  // Points earned within the current level, rounded half to even; `customUserPoints` (when 0
  // or above) stands in for the earned total, to animate from an older total.
  float GetUserLevelSpecificPoints(float customUserPoints = -1) const;
  // The length of the current level's bar.
  int GetCurrLevelSpecificEXP() const;

  float totalMemoryPoints;
  float totalLangPoints;
  float totalProblemPoints;
  float userMemoryPoints;
  float userLangPoints;
  float userProblemPoints;
  int currLevel;

  static BrainData ForReading() { return BrainData(0, 0, 0, 0, 0, 0, 0); }
  template <class Self, class V>
  static void Fields(Self& self, V& v) {
    v.Field("totalMemoryPoints", self.totalMemoryPoints);
    v.Field("totalLangPoints", self.totalLangPoints);
    v.Field("totalProblemPoints", self.totalProblemPoints);
    v.Field("userMemoryPoints", self.userMemoryPoints);
    v.Field("userLangPoints", self.userLangPoints);
    v.Field("userProblemPoints", self.userProblemPoints);
    v.Field("currLevel", self.currLevel);
  }
};

}  // namespace lex

// DBUser: the one persistent description of a player: the identities that find it again
// (device, account, Facebook, Apple), name and picture, coins, the progress of the three level
// tracks, the time of the last daily level, rights and one-time flags. It is stored in one JSON
// form on the device ("User") and in the cloud ("Users" / userId). Writing a property persists
// nothing; PlayerAPI does that.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "backend/obscured.h"

namespace lex {

using OptionalText = std::optional<std::string>;

class DBUser {
 public:
  static constexpr const char* kRecordName = "DBUser";

  // Coins start at the current Prices::START_COINS; absent texts leave their fields empty.
  explicit DBUser(OptionalText username, OptionalText email = std::nullopt, OptionalText fbId = std::nullopt,
                  OptionalText photoUrl = std::nullopt, OptionalText userId = std::nullopt,
                  OptionalText deviceId = std::nullopt, OptionalText appleId = std::nullopt);

  // Text properties answer the empty text when the field holds none.
  std::string DeviceId() const { return deviceId_.Value(); }
  void SetDeviceId(OptionalText value) { deviceId_.Set(std::move(value)); }
  std::string UserId() const { return userId_.Value(); }
  void SetUserId(OptionalText value) { userId_.Set(std::move(value)); }
  std::string Email() const { return email_.Value(); }
  void SetEmail(OptionalText value) { email_.Set(std::move(value)); }
  std::string FbId() const { return fbId_.Value(); }
  void SetFbId(OptionalText value) { fbId_.Set(std::move(value)); }
  std::string AppleId() const { return appleId_.Value(); }
  void SetAppleId(OptionalText value) { appleId_.Set(std::move(value)); }
  std::string PhotoUrl() const { return photoUrl_.Value(); }
  void SetPhotoUrl(OptionalText value) { photoUrl_.Set(std::move(value)); }
  std::string Username() const { return username_.Value(); }
  void SetUsername(OptionalText value) { username_.Set(std::move(value)); }

  bool NoAds() const { return noAds_; }
  void SetNoAds(bool value) { noAds_ = value; }
  float Coins() const { return coins_; }
  void SetCoins(float value) { coins_ = value; }
  std::int32_t CurrentLevel() const { return currentLevel_; }
  void SetCurrentLevel(std::int32_t value) { currentLevel_ = value; }
  double DailyLevelTime() const { return dailyLevelTime_; }
  void SetDailyLevelTime(double value) { dailyLevelTime_ = value; }
  std::int32_t DailyLevelNum() const { return dailyLevelNum_; }
  void SetDailyLevelNum(std::int32_t value) { dailyLevelNum_ = value; }
  bool UpdateUser() const { return updateUser_; }
  void SetUpdateUser(bool value) { updateUser_ = value; }
  bool IsVIP() const { return isVIP_; }
  void SetIsVIP(bool value) { isVIP_ = value; }
  std::int32_t VIPLevelNum() const { return vipLevelNum_; }
  void SetVIPLevelNum(std::int32_t value) { vipLevelNum_ = value; }
  bool BlockUser() const { return blockUser_; }
  void SetBlockUser(bool value) { blockUser_ = value; }
  bool WasInvited() const { return wasInvited_; }
  void SetWasInvited(bool value) { wasInvited_ = value; }
  bool IsFacebookLiked() const { return isFacebookLiked_; }
  void SetIsFacebookLiked(bool value) { isFacebookLiked_ = value; }
  bool IsRatedStore() const { return isRatedStore_; }
  void SetIsRatedStore(bool value) { isRatedStore_ = value; }
  bool IsFollowInstagram() const { return isFollowInstagram_; }
  void SetIsFollowInstagram(bool value) { isFollowInstagram_ = value; }

  // The JSON form, in declaration order (see json_form.h).
  static DBUser ForReading() { return DBUser(std::nullopt); }
  template <class Self, class V>
  static void Fields(Self& self, V& v) {
    v.ConstructorText("DeviceId", self.deviceId_);
    v.ConstructorText("UserId", self.userId_);
    v.ConstructorText("Email", self.email_);
    v.ConstructorText("FbId", self.fbId_);
    v.ConstructorText("AppleId", self.appleId_);
    v.ConstructorText("PhotoUrl", self.photoUrl_);
    v.ConstructorText("Username", self.username_);
    v.Field("NoAds", self.noAds_);
    v.Field("Coins", self.coins_);
    v.Field("CurrentLevel", self.currentLevel_);
    v.Field("DailyLevelTime", self.dailyLevelTime_);
    v.Field("DailyLevelNum", self.dailyLevelNum_);
    v.Field("UpdateUser", self.updateUser_);
    v.Field("IsVIP", self.isVIP_);
    v.Field("VIPLevelNum", self.vipLevelNum_);
    v.Field("BlockUser", self.blockUser_);
    v.Field("WasInvited", self.wasInvited_);
    v.Field("IsFacebookLiked", self.isFacebookLiked_);
    v.Field("IsRatedStore", self.isRatedStore_);
    v.Field("IsFollowInstagram", self.isFollowInstagram_);
  }

 private:
  ObscuredText deviceId_;
  ObscuredText userId_;
  ObscuredText email_;
  ObscuredText fbId_;
  ObscuredText appleId_;
  ObscuredText photoUrl_;
  ObscuredText username_;
  Obscured<bool> noAds_;
  Obscured<float> coins_;
  Obscured<std::int32_t> currentLevel_;
  Obscured<double> dailyLevelTime_;
  Obscured<std::int32_t> dailyLevelNum_;
  Obscured<bool> updateUser_;
  Obscured<bool> isVIP_;
  Obscured<std::int32_t> vipLevelNum_;
  Obscured<bool> blockUser_;
  Obscured<bool> wasInvited_;
  Obscured<bool> isFacebookLiked_;
  Obscured<bool> isRatedStore_;
  Obscured<bool> isFollowInstagram_;
};

}  // namespace lex

#pragma once
// LevelController: the catalogue of levels at run time. Downloads the level content bundle once
// per process (kept in the data folder by its version, so the same version is read from there and
// a failed download leaves the previous copy), sorts its levels into the map, daily and VIP lists,
// answers which level belongs to a map position or to the player's progress, and starts a level
// on the board. The editor's catalogue tool lives on the same component (LevelCatalogue).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/event.h"
#include "engine/sprite.h"
#include "ui/game_behaviour.h"
#include "engine/step.h"
#include "puzzle/level_catalogue.h"

namespace lex {

class LevelBundle;

class LevelController : public engine::ComponentOf<LevelController, GameBehaviour>,
                        public SingleInstance<LevelController>,
                        public LevelCatalogue {
 public:
  std::string KindName() const override { return "LevelController"; }

  bool alreadyLoadedBundle = false;
  bool isDoneBundle = false;

  void Awake() override;
  void Start() override;

  engine::Step LoadBundleFromServerIE();
  engine::Step SerializeLevelsBundleIE(std::shared_ptr<LevelBundle> bundle);

  // The player's one-based level: the record's currentLevel + 1, or 1 without a record.
  static int GetLevel();
  // The map level at a zero-based index; otherwise the player's current level, or the next one.
  LevelPtr GetLevelSO(int level = -1, bool getNextLevel = false) const;
  int GetLevelsCount() const { return static_cast<int>(levels.size()); }
  LevelPtr GetDailyLevelSO() const;
  LevelPtr GetVIPLevelSO() const;
  void LoadLevel(LevelPtr levelToLoad, bool showAd = true, std::function<void()> callback = nullptr);
  void UpdateAndGoToMap(std::function<void()> callback);

  // Back on the map after a won map level, with levels still to play: the map moves on a node.
  static inline engine::Event<> mapLevelCompleted;

  // A picture of a level by its name in the bundle, read on first use.
  engine::Sprite GetLevelPicture(const std::string& name);

  // Where the downloaded bundle is kept: the data folder's "bundles" folder.
  static std::filesystem::path CacheFolder();
  // The bundle of this edition and build ("networklevels1_android", "..._debug").
  static std::string EditionBundleName();

 private:
  bool loadingBundle = false;  // a content step is on its way; a second start leaves it alone
  std::vector<std::shared_ptr<LevelBundle>> bundles;
  std::unordered_map<std::string, engine::Sprite> pictures;
};

// The picture of a level by name, through the catalogue's bundles; nothing when none holds it.
engine::Sprite LevelPicture(const std::string& name);

}  // namespace lex

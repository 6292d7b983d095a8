// PathCreator: the world map's builder. It turns the hand-drawn path (the children of its own
// object, lowest on the map first) into one level node per catalogue level, learns which island
// each node stands on, and from that answers every question of the game about islands: the
// island of a level, its first and last level, the island just passed. It paints the nodes by
// state, walks the player's pin and the camera to the current node, lifts the fog off every
// island reached, and shows the state of the VIP island (the laboratory).
//
// It hears the board's news: a won map level moves the map on (UpdateMapLevel), a won VIP level
// brings the camera to the laboratory; and it answers the board's question of which levels an
// island holds.
//
// Scene contract under the map root (the path object's parent): "map/<island>" with a collider
// tagged "MapLand" and the children "levels", "cover" (cloud groups) and "items"; the sea's
// collider tagged "Sea" under "map/sea"; "fogs"; "vip/the_laboratory".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/step.h"
#include "engine/template.h"
#include "ui/game_behaviour.h"

namespace engine {
class Collider2D;
}

namespace lex {

class PathCreator : public engine::ComponentOf<PathCreator, GameBehaviour>, public SingleInstance<PathCreator> {
 public:
  std::string KindName() const override { return "PathCreator"; }

  // Island names with the level numbers of their nodes, in the order the path first meets them.
  using LandLevels = std::vector<std::pair<std::string, std::vector<int>>>;

  // --- scene values
  engine::Template levelTemplate;
  engine::Template fogBlockTemplate;
  engine::Ref<engine::SceneObject> userPin;
  engine::Ref<engine::SceneObject> tempLevels;  // nodes placed at design time, taken first
  std::vector<engine::Ref<engine::SceneObject>> waypoints;

  // --- the build
  int levelNum = 0;
  int mapPointsCounter = 0;
  std::vector<engine::Ref<engine::SceneObject>> levels;  // entry i is the node of level i + 1
  static inline bool finishedLoadingLevels = false;
  LandLevels landLevels;
  std::vector<int> currLandLevels;
  std::string currLand;

  void Awake() override;
  void OnDestroy() override;

  // --- building and refreshing
  engine::Step CalculateLevelPathIE(bool again);
  void InstantiateLevel(engine::Vec3 position, bool again);
  void SetMapLevelsList(engine::SceneObject* hit);
  bool IsRaycastingOnMap(engine::Vec3 position);
  void CreateCloudsLimit();
  // Moves the map on by one level after a won level (the record's level has moved already).
  void UpdateMapLevel();
  void SetCurrLevelLayout(bool removeEffectInPrevLevel = false, engine::SceneObject* node = nullptr);
  void PlayLevelObjAnim(engine::SceneObject* levelObj, engine::Color color, float time = 1);
  void CenterCamOnLevel(engine::Vec3 position);
  void SetUserPinPos(engine::Vec3 position, std::function<void()> callback = nullptr);
  void SetPlayerImage(engine::Behaviour* host = nullptr);
  void ResetLevels();
  // Design time: lays a node on every point of the path under `tempLevels`, numbered 1, 2, ...
  void SimulateLevels();
  // The islands' level numbers a build would file for a catalogue of `levelCount` levels.
  LandLevels SimulateIslands(int levelCount);
  // The land bookkeeping of one node: `hit` is what it stands on (nothing at the end of the
  // path); a run of nodes on one island is filed under its name when the run ends.
  static void FileLand(LandLevels& lands, std::string& land, std::vector<int>& run, const engine::SceneObject* hit,
                       int number);

  // --- island queries (answer nothing before the first build)
  engine::SceneObject* GetIsland(const std::string& islandName, const std::string& children = "") const;
  std::vector<engine::SceneObject*> GetIslandItems(const std::string& islandName) const;
  std::vector<std::string> GetIslandItemsNames(const std::string& islandName) const;
  int GetFirstLevelOfIsland(const std::string& islandName) const;
  std::optional<std::pair<int, int>> GetFirstAndLastLevelsOfIsland(const std::string& islandName) const;
  // The island holding one-based level `customLevel` (the current level for -1); "" on the sea.
  std::string GetCurrUserIsland(int customLevel = -1) const;
  // The island whose last level the player has just won; "" otherwise.
  std::string IsPassedIsland() const;
  bool IsFirstLevelOnIsland() const;
  const std::vector<int>* IslandLevels(const std::string& islandName) const;

  // --- the VIP island
  engine::SceneObject* GetVIPIsland() const;
  void SetVIPIsland();
  void SetVIPData(engine::SceneObject* vipIsland = nullptr);
  void SetZorelBuilding(engine::SceneObject* vipIsland = nullptr);
  void MoveCameraToVIPIsland(std::function<void()> callback = nullptr);

  // --- fog
  void CheckIslandFog(bool withAnim = false, const std::string& specificIsland = "");
  engine::Step RemoveIslandFogIE(engine::Ref<engine::SceneObject> cover, bool withAnim = false);

  // The map root: the path object's parent.
  engine::SceneObject* MapRoot() const;
  // The drawn height of a node, which sets the spacing of the nodes on the path.
  float NodeHeight();
  std::vector<engine::Vec3> PathPoints() const;

  // How long the first build waits for the map's colliders before it gives up.
  static constexpr double kCollidersWaitSeconds = 10;

 private:
  void Listen();
  void PlaceNodes(bool again);
  void FinishBuild();
  engine::SceneObject* TakeNode(bool again);
  engine::SceneObject* NewNode();
  void PaintNode(engine::SceneObject* node, int number, engine::Vec3 point, bool& locked);
  void FileNode(engine::SceneObject* node, engine::Vec3 point, bool locked);
  void CollectMapColliders();
  engine::SceneObject* MapColliderUnder(engine::Vec3 position);
  void ArriveAtNode(engine::Ref<engine::SceneObject> node);
  // The node standing for a one-based level: its own, or past the end of the path the last
  // node, which then takes that level's number so that the player can always go on.
  engine::SceneObject* NodeForLevel(int number);
  void ShowLevelsPastThePath();
  void LiftCloudsAway(engine::SceneObject* cover);

  std::vector<engine::Ref<engine::Collider2D>> mapColliders_;  // land and sea, nearest the camera first
  engine::Ref<engine::SceneObject> nodePrototype_;
  std::vector<engine::Ref<engine::SceneObject>> prePlaced_;  // the design-time nodes not taken yet
  std::vector<engine::Subscription> listening_;
};

}  // namespace lex

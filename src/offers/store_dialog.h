// StoreDialog: the component of the scene dialog `storeDialog`. Besides its title and support
// button it holds a column of offer rows that earn coins without paying: rate the game in
// the store, visit the studio's Facebook page, follow its Instagram account (each once per
// player record, hidden for good once taken), and invite friends with a personal link (the
// inviter's coins come when a friend joins through it). The rows are filled each time the
// dialog opens; a reward is credited when its button is pressed.
#pragma once

#include <functional>
#include <string>

#include "ui/game_behaviour.h"

namespace lex {

class StoreDialog : public engine::ComponentOf<StoreDialog, GameBehaviour> {
 public:
  std::string KindName() const override { return "StoreDialog"; }
  void RemapReferences(const engine::ObjectMap& map) override;

  // --- scene values
  engine::Ref<engine::SceneObject> grid, storeRate, facebookLike, instagramFollow, inviteUsers;

  bool isAlreadyInit = false;

  // Opens the scene's store dialog over a black screen (DialogController.StoreDialog); nothing
  // while it or another dimmed dialog is open.
  static void Open();

  // Fills the dialog; `OnExit` closes it. `ResetStore` is not used.
  void InitStore(std::function<void()> OnExit, std::function<void()> ResetStore);
  // Shows the row when `showOnlyIf` holds and the player's level index is at least
  // `levelLimit`, and fills it; otherwise hides it.
  void InitRow(engine::SceneObject* obj, bool showOnlyIf, const std::string& title, const std::string& desc,
               const std::string& buttonText, std::function<void()> onClick, int levelLimit = 0,
               bool removeCoinsIcon = false);

 private:
  void FillRows();
  std::function<void()> onExit_;
};

}  // namespace lex

// PortraitColumn: keeps a full-width UI rectangle (the board's safe area) no wider than a phone's
// screen, centred, so a square or a wide landscape window shows the board in the middle and the
// screen's background at its sides; on phone shapes it stays full width.
#pragma once

#include "engine/scene_object.h"
#include "ui/game_behaviour.h"

namespace lex {

class PortraitColumn : public engine::ComponentOf<PortraitColumn, GameBehaviour> {
 public:
  std::string KindName() const override { return "PortraitColumn"; }

  void Awake() override { made_ = Object()->Layout(); }
  // At once when shown (whatever lays out its insides in that frame sees the column), and before
  // layout each frame, as the window's shape decides.
  void OnEnable() override { Fit(); }
  void LateUpdate() override { Fit(); }

  float maxWidth = 1080;  // canvas units

 private:
  void Fit();

  engine::RectLayout made_;
};

}  // namespace lex

// LocalizationUIText: a static text of a scene, localized by its key when it starts.
#pragma once

#include <string>

#include "ui/game_behaviour.h"

namespace lex {

class LocalizationUIText : public engine::ComponentOf<LocalizationUIText, GameBehaviour> {
 public:
  std::string KindName() const override { return "LocalizationUIText"; }

  std::string key;

  void Start() override;
};

}  // namespace lex

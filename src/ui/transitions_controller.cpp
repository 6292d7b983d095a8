/*
 * Raises a black image to full alpha, runs the caller's callback while it covers the screen, then
 * lowers it again. Without the image the callback runs at once, so the caller's work is still
 * done.
 */
#include "ui/transitions_controller.h"

#include "engine/tweens.h"
#include "engine/ui/image.h"

namespace lex {

void TransitionsController::FadeBlack(float time, std::function<void()> callback, bool startBlack) {
  engine::Image* image = black ? black->GetComponent<engine::Image>() : nullptr;
  if (!image) {
    Debugy("TransitionsController: no black image; switching without a fade");
    if (callback) callback();
    return;
  }
  black->SetActive(true);
  // With startBlack the first fade runs from 1 to 1, so the callback still comes from its
  // completion.
  image->color.a = startBlack ? 1.0f : 0.0f;
  engine::Ref<engine::Image> target(image);
  engine::Tweens::Fade(image, 1.0f, time).OnComplete([target, time, callback] {
    if (callback) callback();
    // The callback may have destroyed the image, so it is tested before the fade back.
    if (target) engine::Tweens::Fade(target.get(), 0.0f, time);
  });
}

}  // namespace lex

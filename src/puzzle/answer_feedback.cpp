/*
 * Flashes, shakes or pulses the tiles of a traced answer. Show takes the letterData child of each
 * tile as its face, ends what still runs on that face, colours the tile, then starts one motion
 * and one delayed reset, both tied to the face. The reset reads LetterController's selection and
 * found cells when it fires, not when it is planned.
 */
#include "puzzle/answer_feedback.h"

#include <algorithm>
#include <cmath>

#include "engine/scene_object.h"
#include "engine/tweens.h"
#include "puzzle/letter.h"
#include "puzzle/letter_controller.h"
#include "ui/comfort.h"
#include "ui/feedback_palette.h"

namespace lex {

namespace {

using engine::Ref;
using engine::SceneObject;

constexpr float kFlashSeconds = 0.5f;

engine::Color Hex(const char* text) {
  engine::Color color = engine::Color::White();
  engine::ParseHtmlColor(text, color);
  return color;
}

// A tile rests white unless a new trace took it or it belongs to a found word.
bool IsTileFree(const SceneObject* tile) {
  for (const auto& selected : LetterController::letterObjects)
    if (selected.get() == tile) return false;
  // A tile without a Letter has no cell to look up among the found ones, so it counts as free.
  const Letter* letter = Letter::OfTile(tile);
  const auto& marked = LetterController::markedPositions;
  return !letter || std::find(marked.begin(), marked.end(), letter->letterPos) == marked.end();
}

// Side to side a few times, settling back where it was.
void Shake(SceneObject* face) {
  Ref<SceneObject> target(face);
  // Read after Show has killed the face's earlier tweens; a place read in the middle of a shake
  // would become the new rest.
  const float rest = face->Layout().anchoredPosition.x;
  // A face 100 wide swings by 9; one 30 wide would get 2.7 and takes the minimum of 4.
  const float amplitude = std::max(face->RectSize().x * 0.09f, 4.0f);
  engine::Tweens::To([] { return 0.0f; },
                     [target, rest, amplitude](float t) {
                       if (!target) return;
                       // Five full waves under a linear fade: at t = 0.025 the first wave peaks
                       // with a fade of 0.95, and at t = 0.5 the fade is 0.
                       float wave = std::sin(t / kFlashSeconds * 5 * 6.2831853f) * (1 - t / kFlashSeconds);
                       target->Layout().anchoredPosition.x = rest + amplitude * wave;
                     },
                     kFlashSeconds, kFlashSeconds, face)
      .SetEase(engine::Ease::Linear)
      .OnKill([target, rest] {
        if (target) target->Layout().anchoredPosition.x = rest;
      });
}

void Pulse(SceneObject* face) {
  auto sequence = engine::Tweens::Sequence();
  sequence.SetTarget(face);
  // Growing takes 0.2 s and shrinking 0.3 s, together the length of the flash.
  sequence.Append(engine::Tweens::Scale(face, 1.12f, kFlashSeconds * 0.4f))
      .Append(engine::Tweens::Scale(face, 1.0f, kFlashSeconds * 0.6f));
}

// With colour-blind-safe feedback, wrong and almost flash in the colours that stay apart.
engine::Color FlashColour(AnswerFeedback::Outcome outcome) {
  using Outcome = AnswerFeedback::Outcome;
  const bool safe = Comfort::Current().colourBlindSafe;
  if (outcome == Outcome::Wrong) return safe ? FeedbackPalette::Of(Feedback::Wrong) : Hex(AnswerFeedback::kWrongColor);
  if (outcome == Outcome::Almost) return safe ? FeedbackPalette::Of(Feedback::Almost) : Hex(AnswerFeedback::kAlmostColor);
  return Hex(AnswerFeedback::kAlreadyFoundColor);
}

}  // namespace

void AnswerFeedback::Show(Outcome outcome, const std::vector<Ref<SceneObject>>& tiles) {
  for (const Ref<SceneObject>& tile : tiles) {
    SceneObject* face = tile ? tile->Find("letterData") : nullptr;
    if (!face) continue;
    // Comes before the recolouring: the reset of an earlier answer hangs on the same face, and
    // left running it would turn the tile white midway through this flash.
    engine::Tweens::KillAll(face, true);
    LetterController::SetLetterColor(tile.get(), FlashColour(outcome));
    // With reduced motion the flash alone tells it: no shake, no pulse.
    if (!Comfort::ReducedMotion()) {
      if (outcome == Outcome::Wrong) Shake(face);
      else Pulse(face);
    }
    // Held by Ref, since a new level may destroy the tile before the delay ends.
    Ref<SceneObject> held = tile;
    engine::Tweens::DelayedCall(kFlashSeconds, [held] {
      if (held && IsTileFree(held.get())) LetterController::SetLetterColor(held.get(), engine::Color::White());
    }, face);
  }
}

}  // namespace lex

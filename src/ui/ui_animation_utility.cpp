/*
 * Builds the motion of the interface from tweens: objects appearing and vanishing, fades, changing
 * texts, counters and floating messages. The plain functions start their motion and return, so
 * work for its end, such as hiding, destroying or calling back, sits in callbacks;
 * SlidingNumbersIE and ShowMultiplierAnimIE are coroutines that wait between steps. Several
 * functions ask Comfort first and, under reduced motion, fade through CalmAppear and CalmDisappear
 * or skip the motion. PopupFeedback builds on PopupText, which fills, colours and places a copy of
 * a template before animating it.
 */
#include "ui/ui_animation_utility.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/tweens.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/particle_system.h"
#include "engine/world/sprite_renderer.h"
#include "ui/color_utils.h"
#include "ui/comfort.h"
#include "ui/dialog_controller.h"
#include "ui/text_utils.h"

namespace lex {

namespace {

using engine::Ref;
using engine::SceneObject;
namespace Tweens = engine::Tweens;

// The object is the sequence's target even when some steps animate something else, such as the
// alpha of its text component.
engine::SequenceHandle SequenceOf(SceneObject* obj) {
  auto sequence = Tweens::Sequence();
  sequence.SetTarget(obj);
  return sequence;
}

// Adds a group when the object has none, so the calm fades work on objects built without one. The
// added group stays on the object.
engine::CanvasGroup& GroupOf(SceneObject* obj) {
  auto* group = obj->GetComponent<engine::CanvasGroup>();
  return group ? *group : *obj->AddComponent<engine::CanvasGroup>();
}

// Reduced motion: the object stands at full size and fades in.
void CalmAppear(SceneObject* obj, std::function<void()> callback) {
  // ShrinkAndDisappear leaves an object hidden at scale 0, so without this line it would fade in
  // with no size.
  obj->SetLocalScale({1, 1, 1});
  obj->SetActive(true);
  engine::CanvasGroup& group = GroupOf(obj);
  // Stops an unfinished fade on this group, which would otherwise go on writing the same alpha as
  // the new one.
  Tweens::KillAll(&group);
  group.alpha = 0;
  auto fade = Tweens::Fade(&group, 1, UIAnimationUtility::CALM_FADE_TIME);
  if (callback) fade.OnComplete(std::move(callback));
}

// Reduced motion: the object fades out where it stands, then `done`. A hidden object gets its
// alpha back, so it shows whole when it is opened again in any way.
void CalmDisappear(SceneObject* obj, std::function<void(SceneObject*)> done) {
  engine::CanvasGroup& group = GroupOf(obj);
  Tweens::KillAll(&group);
  // done may destroy the object and its group with it, so the alpha is given back through a
  // reference that is tested afterwards.
  engine::Ref<engine::CanvasGroup> groupRef = &group;
  Tweens::Fade(&group, 0, UIAnimationUtility::CALM_FADE_TIME).OnComplete([obj, groupRef, done = std::move(done)] {
    done(obj);
    if (groupRef) groupRef->alpha = 1;
  });
}

}  // namespace

void UIAnimationUtility::ScaleAppear(SceneObject* obj, float toValue, float time, bool startFromZero,
                                     std::function<void()> callback, std::optional<engine::Vec3> startAtPos) {
  if (!obj) return;
  // The calm way ignores the sizes, the time and the start position, but the callback still comes
  // at the end of its fade.
  if (Comfort::ReducedMotion()) return CalmAppear(obj, std::move(callback));
  if (startFromZero) obj->SetLocalScale({0, 0, 0});
  obj->SetActive(true);
  auto sequence = SequenceOf(obj);
  sequence.Append(Tweens::Scale(obj, toValue, time));
  if (startAtPos) {
    // The present position is the destination, so it must be read before the object is moved to
    // its starting point. The move is joined to the first scaling and runs beside it.
    engine::Vec3 home = obj->Position();
    obj->SetPosition(*startAtPos);
    sequence.Join(Tweens::Move(obj, home, time));
  }
  // With toValue 1.2 and time 0.4 the object grows to 1.2 in 0.4, then settles at 1 in another
  // 0.2; the callback comes after 0.6.
  sequence.Append(Tweens::Scale(obj, 1, time * 0.5f));
  if (callback) sequence.OnComplete(std::move(callback));
}

void UIAnimationUtility::ScaleAppearByVal(SceneObject* obj, engine::Vec3 startScale, float addToScale, float time,
                                          std::function<void()> callback) {
  // An object already in motion is left alone, so quick repeats do not pile up. The callback of a
  // refused call does not run.
  if (!obj || Tweens::IsTweening(obj)) return;
  if (Comfort::ReducedMotion()) {
    if (callback) callback();
    return;
  }
  engine::Vec3 bumped{startScale.x + addToScale, startScale.y + addToScale, startScale.z + addToScale};
  auto sequence = SequenceOf(obj);
  sequence.Append(Tweens::Scale(obj, bumped, time)).Append(Tweens::Scale(obj, startScale, time * 0.5f));
  if (callback) sequence.OnComplete(std::move(callback));
  Ref<SceneObject> object = obj;
  // A sequence cut short would leave the object at some size in between, so its starting scale is
  // put back when the sequence is killed.
  sequence.OnKill([object, startScale] {
    if (object) object->SetLocalScale(startScale);
  });
}

// The object stays at 0.92 until GrowToFullSize or another scaling brings it back.
void UIAnimationUtility::ShrinkObj(SceneObject* obj) { Tweens::Scale(obj, 0.92f, 0.15f); }

void UIAnimationUtility::GrowToFullSize(SceneObject* obj) { Tweens::Scale(obj, 1, 0.15f); }

void UIAnimationUtility::PressAnim(SceneObject* obj) {
  if (!obj || Comfort::ReducedMotion()) return;
  SequenceOf(obj).Append(Tweens::Scale(obj, 0.8f, 0.15f)).Append(Tweens::Scale(obj, 1, 0.15f));
}

void UIAnimationUtility::ShrinkAndDisappear(SceneObject* obj, float time) {
  if (!obj) return;
  if (Comfort::ReducedMotion()) return CalmDisappear(obj, [](SceneObject* gone) { gone->SetActive(false); });
  // Swells to 1.2 first, then shrinks to nothing in half that time. The hidden object keeps scale
  // 0, so activating it is not enough to show it again; ScaleAppear also brings its size back.
  SequenceOf(obj)
      .Append(Tweens::Scale(obj, 1.2f, time))
      .Append(Tweens::Scale(obj, 0, time * 0.5f))
      .AppendCallback([obj] { obj->SetActive(false); });
}

void UIAnimationUtility::ShrinkAndDestory(SceneObject* obj, float time, std::function<void()> callback,
                                          bool toDestroy) {
  if (!obj) return;
  if (Comfort::ReducedMotion()) {
    return CalmDisappear(obj, [callback = std::move(callback), toDestroy](SceneObject* gone) {
      if (callback) callback();
      if (toDestroy) engine::Destroy(gone);
      else gone->SetActive(false);
    });
  }
  SequenceOf(obj)
      .Append(Tweens::Scale(obj, 1.2f, time))
      .Append(Tweens::Scale(obj, 0, time / 1.5f))
      .AppendCallback([obj, callback = std::move(callback), toDestroy] {
        // The callback comes before the object is destroyed or hidden, here and in the calm way,
        // so it can still use the object.
        if (callback) callback();
        if (toDestroy) engine::Destroy(obj);
        else obj->SetActive(false);
      });
}

void UIAnimationUtility::Fade(SceneObject* obj, bool toAppear, float toValue, float time, bool startFromZeroOrOne,
                              bool destroyOnEnd, std::function<void()> callback) {
  auto* image = obj ? obj->GetComponent<engine::Image>() : nullptr;
  if (!image) return;
  Tweens::KillAll(image);
  if (startFromZeroOrOne) image->SetAlpha(toAppear ? 0.0f : 1.0f);
  // A toValue of -1 means none was given: the fade then ends at 1 when appearing and at 0 when
  // vanishing.
  float to = toValue == -1 ? (toAppear ? 1.0f : 0.0f) : toValue;
  Tweens::Fade(image, to, time).OnComplete([obj, destroyOnEnd, callback = std::move(callback)] {
    // Here Destroy comes before the callback, the reverse of ShrinkAndDestory, so with
    // destroyOnEnd the callback should not rely on the object.
    if (destroyOnEnd) engine::Destroy(obj);
    if (callback) callback();
  });
}

void UIAnimationUtility::SetColor(SceneObject* obj, engine::Color toColor, float time) {
  if (!obj) return;
  // An object with both components has only its UI image coloured; one with neither is left alone.
  if (auto* image = obj->GetComponent<engine::Image>()) Tweens::ColorTo(image, toColor, time);
  else if (auto* sprite = obj->GetComponent<engine::SpriteRenderer>()) Tweens::ColorTo(sprite, toColor, time);
}

void UIAnimationUtility::TutorialClickAnim(SceneObject* obj, engine::Vec3 startPos, engine::Vec3 endPos,
                                           float duration, bool isLocal, bool shouldMove) {
  if (!obj) return;
  auto sequence = SequenceOf(obj);
  if (shouldMove) {
    auto move = [&](engine::Vec3 to) {
      return isLocal ? Tweens::LocalMove(obj, to, duration) : Tweens::Move(obj, to, duration);
    };
    // A round ends at startPos, so the next one follows without a jump. The object is not placed
    // there first: the first leg sets out from wherever it stands.
    sequence.Append(move(endPos)).Append(move(startPos));
  } else {
    sequence.Append(Tweens::Scale(obj, 1.3f, duration)).Append(Tweens::Scale(obj, 1, duration));
  }
  sequence.SetLoops(-1);
}

SceneObject* UIAnimationUtility::AddUIPrefabAnim(SceneObject* toObject, const engine::Template& prefab,
                                                 std::optional<engine::Vec3> customPos, float scaleTo) {
  // Under reduced motion no effect is made, so callers must be ready for nullptr even with a good
  // object and template.
  if (!toObject || !prefab || Comfort::ReducedMotion()) return nullptr;
  SceneObject* copy = engine::Instantiate(prefab, nullptr);
  if (!copy) return nullptr;
  copy->SetParent(toObject, true);
  // A scaleTo of 0 or less keeps the copy's own scale.
  if (scaleTo > 0) copy->SetLocalScale({scaleTo, scaleTo, scaleTo});
  // Only x and y of customPos are used; the copy keeps its own depth.
  if (customPos) copy->SetPosition({customPos->x, customPos->y, copy->Position().z});
  else copy->SetLocalPosition({0, 0, -9000});
  auto* particles = copy->GetComponent<engine::ParticleSystem>();
  if (!particles) particles = copy->GetComponentInChildren<engine::ParticleSystem>(true);
  if (!particles) {
    engine::LogWarning("ui", "the effect " + prefab.Path() + " has no particle system; removing it at once");
    engine::Destroy(copy);
    return copy;
  }
  // The copy is destroyed once the particle system's duration has passed, so the returned pointer
  // must not be kept longer than that.
  Tweens::DelayedCall(particles->duration, [copy] { engine::Destroy(copy); }, copy);
  return copy;
}

void UIAnimationUtility::TextAddEffect(SceneObject* textObj, const std::string& text) {
  engine::Text* component = TextUtils::GetTextComponent(textObj);
  if (!component) return;
  float h = textObj->RectSize().y;
  // The resting height comes from textStartPos and not from the present position, so a call during
  // an earlier run does not take a height halfway as its rest.
  float y0 = textStartPos.y;
  SequenceOf(textObj)
      .Append(Tweens::LocalMoveY(textObj, y0 + h * 0.5f, 0.25f))
      .Join(Tweens::Fade(component, 0, 0.25f))
      .AppendCallback([textObj, text, y0, h] {
        TextUtils::SetText(textObj, text);
        engine::Vec3 p = textObj->LocalPosition();
        textObj->SetLocalPosition({p.x, y0 - h * 0.5f, p.z});
      })
      .Append(Tweens::LocalMoveY(textObj, y0, 0.25f))
      .Join(Tweens::Fade(component, 1, 0.25f));
}

void UIAnimationUtility::TextAddEffect3D(SceneObject* textObj, const std::string& text,
                                         std::optional<engine::Vec3> customStartPos) {
  engine::Text* component = TextUtils::GetTextComponent3D(textObj);
  if (!component) return;
  engine::Vec3 s = customStartPos ? *customStartPos : textObj->Position();
  Ref<SceneObject> object = textObj;
  SequenceOf(textObj)
      .Append(Tweens::MoveY(textObj, s.y + 0.2f, 0.25f))
      .Join(Tweens::Fade(component, 0, 0.25f))
      .AppendCallback([textObj, text, s] {
        TextUtils::SetText(textObj, text);
        textObj->SetPosition({s.x, s.y - 0.2f, s.z});
      })
      .Append(Tweens::MoveY(textObj, s.y + 0.2f, 0.25f))
      .Join(Tweens::Fade(component, 1, 0.25f))
      .OnKill([object, s] {
        // The last move aims 0.2 above s, so the text is put back at s when the sequence is
        // killed.
        if (object) object->SetPosition(s);
      });
}

int UIAnimationUtility::SlideStep(int remaining) {
  // For a distance of at least 1, each step is no longer than the distance, so the count meets its
  // target without passing it. From 130 it takes one step of 30 to 100, steps of 5 down to 10,
  // then steps of 1.
  if (remaining > 2500) return 500;
  if (remaining > 1000) return 100;
  if (remaining > 100) return 30;
  if (remaining > 10) return 5;
  return 1;
}

engine::Step UIAnimationUtility::SlidingNumbersIE(Ref<SceneObject> textObj, int slideTo) {
  if (!textObj) co_return;
  std::string shown = TextUtils::GetText(textObj.get());
  int curr = 0;
  auto [end, ec] = std::from_chars(shown.data(), shown.data() + shown.size(), curr);
  // The whole text must be a number. "1.5k" stops at the point and is turned down, and an empty
  // text fails as well; both start from 0.
  if (ec != std::errc() || end != shown.data() + shown.size()) {
    engine::LogWarning("ui", "counting from \"" + shown + "\", which is not a number: starting at 0");
    // Needed because from_chars has already stored the leading digits, such as the 1 of "1.5k".
    curr = 0;
  }
  while (curr != slideTo) {
    int step = SlideStep(std::abs(slideTo - curr));
    curr += slideTo > curr ? step : -step;
    TextUtils::SetText(textObj.get(), std::to_string(curr), false);
    // Each number stays for one frame, so the length of the count depends on the frame rate. The
    // object may go away during the wait and is tested again after it.
    co_await engine::NextFrame();
    if (!textObj) co_return;
  }
}

void UIAnimationUtility::ColorPopupTitle(SceneObject* titleObj, bool isError) {
  engine::Text* text = TextUtils::FindTextComponent(titleObj);
  if (!text) return;
  text->gradient = true;
  if (isError && Comfort::Current().colourBlindSafe) {
    // The gradient stays on with both ends alike, which gives one flat colour. Titles that are not
    // errors keep their usual colour in this mode.
    text->gradientTop = text->gradientBottom = FeedbackPalette::Of(Feedback::Wrong);
    return;
  }
  text->gradientTop = ColorUtils::GetColor(isError ? "#FFA046" : "#FFDA16");
  text->gradientBottom = ColorUtils::GetColor(isError ? "#CA2800" : "#FFDA16");
}

void UIAnimationUtility::PlaceAtPointer(SceneObject* popup) {
  engine::Runtime* runtime = popup ? popup->OwnerRuntime() : nullptr;
  if (!runtime) return;
  engine::Vec3 touch = runtime->Input().WorldPointUnderPointer();
  popup->SetPosition({touch.x, touch.y + POPUP_RISE, 0});
}

void UIAnimationUtility::KeepInPopupArea(SceneObject* popup, bool centre) {
  std::optional<engine::Rect> area = popupArea ? popupArea() : std::nullopt;
  if (!popup || !area) return;
  // Measured at full size: messages grow in from nothing.
  const engine::Vec3 parentScale = popup->Parent() ? popup->Parent()->LossyScale() : engine::Vec3{1, 1, 1};
  // The parent's scale alone is used, which takes the popup's own scale as 1 whatever it is at the
  // moment.
  const float halfHeight = popup->RectSize().y * parentScale.y / 2;
  const float halfWidth = popup->RectSize().x * parentScale.x / 2;
  engine::Vec3 at = popup->Position();
  // PopupText raises the message by POPUP_FLOAT, so it starts half of that below the centre and
  // ends half above.
  if (centre) at = {area->center().x, area->center().y - POPUP_FLOAT / 2, at.z};
  // The upper limit also leaves room for that rise. With an area from -5 to 5, a half height of 1
  // and a POPUP_FLOAT of 1, the position may lie between -4 and 3.
  const float lowest = area->y + halfHeight, highest = area->y + area->height - halfHeight - POPUP_FLOAT;
  // A popup too tall for the area makes the limits cross, and std::clamp must not be given such a
  // pair, so it is centred instead. The width below is handled the same way.
  at.y = lowest > highest ? area->center().y - POPUP_FLOAT / 2 : std::clamp(at.y, lowest, highest);
  const float left = area->x + halfWidth, right = area->x + area->width - halfWidth;
  at.x = left > right ? area->center().x : std::clamp(at.x, left, right);
  popup->SetPosition(at);
}

void UIAnimationUtility::NumOfCoinsAnim(SceneObject* textObj, const std::string& coinText) {
  if (!textObj || !numOfCoinContainerPrefab) return;
  // Made under the text's own parent, so that the text's local position, copied below, means the
  // same point for both.
  SceneObject* label = engine::Instantiate(numOfCoinContainerPrefab, textObj->Parent());
  if (!label) return;
  label->SetActive(true);
  TextUtils::SetText(label->Find("num_of_coins_anim/coins_text"), "+" + coinText);
  if (label->HasRect()) label->Layout().pivot = {1, 1};
  label->SetLocalPosition(textObj->LocalPosition());
  Tweens::DelayedCall(2.0f, [label] { engine::Destroy(label); }, label);
}

SceneObject* UIAnimationUtility::PopupText(const std::string& title, const std::string& desc, bool isError, float TIME,
                                           bool byMousePos, std::optional<engine::Vec3> customPos) {
  // The message lives on the dialog canvas, so it cannot be shown without a dialog controller.
  SceneObject* canvas = DialogController::instance ? DialogController::instance->dialogCanvas.get() : nullptr;
  if (!wrongAnimPrefab || !canvas) {
    engine::LogError("ui", "the floating message needs its template and the dialog canvas");
    return nullptr;
  }
  SceneObject* popup = engine::Instantiate(wrongAnimPrefab, canvas);
  if (!popup) return nullptr;
  SceneObject* titleObj = popup->Find("title");
  TextUtils::SetText(titleObj, title);
  ColorPopupTitle(titleObj, isError);
  TextUtils::SetText(popup->Find("text"), desc);
  if (isError || byMousePos) PlaceAtPointer(popup);
  // Comes after the pointer placement and so wins over it, even for an error.
  if (customPos) popup->SetPosition({customPos->x, customPos->y + POPUP_RISE, 0});
  // A message with no place of its own goes to the centre of the area; the others are only moved
  // as far as its edges require.
  KeepInPopupArea(popup, !isError && !byMousePos && !customPos);
  // Read after the popup has been brought inside the area, so the rise starts from the corrected
  // height.
  float targetY = popup->Position().y;
  auto sequence = SequenceOf(popup);
  auto* group = popup->GetComponent<engine::CanvasGroup>();
  if (group) group->alpha = 0;
  // The scaling of zero length gives full size at once and leaves the fade below a step to join.
  if (Comfort::ReducedMotion()) sequence.Append(Tweens::Scale(popup, 1, 0));  // it stays where it shows up
  else sequence.Append(Tweens::Scale(popup, 1, TIME)).Join(Tweens::MoveY(popup, targetY + POPUP_FLOAT, TIME));
  // With a group the message fades in over TIME and out over another TIME. Without one it waits
  // for the second TIME, so a moving message lasts 2 * TIME either way.
  if (group) sequence.Join(Tweens::Fade(group, 1, TIME)).Append(Tweens::Fade(group, 0, TIME));
  else sequence.AppendInterval(TIME);
  // The returned popup is destroyed here, so callers may change it right after the call but must
  // not keep the pointer.
  sequence.AppendCallback([popup] { engine::Destroy(popup); });
  return popup;
}

void UIAnimationUtility::PopupFeedback(Feedback kind, const std::string& word) {
  const bool wrong = kind == Feedback::Wrong;
  // In the usual colours only a wrong answer gets a popup; in colour-blind mode each kind gets
  // one, with its own mark.
  if (!Comfort::Current().colourBlindSafe) {
    if (wrong) PopupText("X", word, true, 0.5f);
    return;
  }
  SceneObject* popup = PopupText(FeedbackPalette::Mark(kind), word, wrong, 0.5f, true);
  engine::Text* title = popup ? TextUtils::FindTextComponent(popup->Find("title")) : nullptr;
  if (!title) return;
  // Replaces the colours that ColorPopupTitle set inside PopupText with the one for this kind.
  title->gradientTop = title->gradientBottom = FeedbackPalette::Of(kind);
}

engine::Step UIAnimationUtility::ShowMultiplierAnimIE(int inRow) {
  co_await engine::WaitSeconds(0.35);
  if (!multiplierContainerPrefab) co_return;
  // The banner is a world canvas: it is drawn through the main camera without being told so.
  Ref<SceneObject> banner = engine::Instantiate(multiplierContainerPrefab, nullptr);
  if (!banner) co_return;
  TextUtils::SetText(banner->Find("multiplier_anim/multiplier_title"), TextUtils::GetLocalText("MULTIPLIER_TITLE"));
  TextUtils::SetText(banner->Find("multiplier_anim/multiplier_in_row"), std::to_string(inRow) + "X");
  co_await engine::WaitSeconds(2.0);
  // The banner may have been destroyed during the wait, so the reference is tested first.
  if (banner) engine::Destroy(banner.get());
}

}  // namespace lex

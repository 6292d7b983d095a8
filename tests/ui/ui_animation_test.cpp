// The UI animations on a simulated clock: counting numbers, shrink-and-destroy timing, fades,
// particle copies, the "+N" label, the floating message, the multiplier banner, the camera shake.
#include "engine/tweens.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/particle_system.h"
#include "ui/camera_shake.h"
#include "ui/comfort.h"
#include "ui/dialog_controller.h"
#include "ui/text_utils.h"
#include "ui/ui_animation_utility.h"
#include "ui/vfx_ui.h"
#include "ui_fixture.h"

using namespace lex;
using engine::SceneObject;

namespace {

class AnimationTest : public ui_testing::UiTest {
 protected:
  // The UI is built before each test body, because the helpers below and most tests reach the
  // canvas and the animations through the instance pointers.
  AnimationTest() { MakeUi(); }
  SceneObject* UiObject(const std::string& name) {
    return game.runtime.CreateObject(name, DialogController::instance->dialogCanvas.get(), true);
  }
  // Leaves the text's kind at its default, which the text swap test relies on for its plain label.
  SceneObject* TextObject(const std::string& text) {
    SceneObject* object = UiObject("counter");
    object->AddComponent<engine::Text>()->text = text;
    return object;
  }
};

TEST_F(AnimationTest, SlidingNumbersTakeShrinkingStepsAndEndExactly) {
  // Counting up, counting down, nothing to count, and crossing zero.
  for (auto [from, to] : std::vector<std::pair<int, int>>{{0, 3000}, {3000, 0}, {7, 7}, {-5, 12}}) {
    SceneObject* counter = TextObject(std::to_string(from));
    DialogController::instance->StartCoroutine(UIAnimationUtility::SlidingNumbersIE(counter, to));
    std::vector<int> shown;
    // The value is read before each frame, so the list holds what was shown on the way without the
    // target itself. The cap of 200 frames turns a counter that never arrives into a failed check
    // instead of an endless loop. The longest way, 3000, takes 1 step of 500, 15 of 100, 30 of 30,
    // 18 of 5 and 10 of 1, which is 74 steps.
    for (int frame = 0; frame < 200 && TextUtils::GetText(counter) != std::to_string(to); ++frame) {
      shown.push_back(std::stoi(TextUtils::GetText(counter)));
      game.Frames(1);
    }
    EXPECT_EQ(TextUtils::GetText(counter), std::to_string(to)) << from << " -> " << to;
    EXPECT_FALSE(counter->GetComponent<engine::Text>()->isRightToLeft);
    // Each shown step is the rule's step for what was left, and never passes the target.
    for (size_t i = 1; i < shown.size(); ++i) {
      // From -5 to 12 there are 17 left, so the step is 5 and shows 0; 12 left gives 5 again; 7
      // left gives steps of 1 up to the target.
      int before = shown[i - 1], left = std::abs(to - before);
      EXPECT_EQ(std::abs(shown[i] - before), UIAnimationUtility::SlideStep(left));
      EXPECT_LE(std::abs(to - shown[i]), left);
    }
    engine::Destroy(counter);
  }
}

TEST_F(AnimationTest, SlideStepsByRemainingDistance) {
  // The rows sit on both sides of each limit. The limit itself belongs to the smaller step: 2501
  // left moves by 500, but 2500 left moves by 100.
  const std::vector<std::pair<int, int>> table = {{3000, 500}, {2501, 500}, {2500, 100}, {1001, 100}, {1000, 30},
                                                  {101, 30},   {100, 5},    {11, 5},     {10, 1},     {1, 1}};
  for (auto [remaining, step] : table) EXPECT_EQ(UIAnimationUtility::SlideStep(remaining), step) << remaining;
  // From 0 to 3000 the first step is 500, then 100s while more than 1000 is left.
  SceneObject* counter = TextObject("0");
  DialogController::instance->StartCoroutine(UIAnimationUtility::SlidingNumbersIE(counter, 3000));
  // No frame has run yet: the coroutine takes its first step as soon as it is started.
  EXPECT_EQ(TextUtils::GetText(counter), "500");
  game.Frames(1);
  EXPECT_EQ(TextUtils::GetText(counter), "600");
}

TEST_F(AnimationTest, ShrinkAndDestoryLastsTimePlusTwoThirdsOfIt) {
  SceneObject* gone = UiObject("gone");
  SceneObject* hidden = UiObject("hidden");
  bool called = false;
  // With a time of 0.3 the whole run is 0.3 + 0.2 = 0.5 seconds, so the checks stand at 0.45 and
  // 0.55.
  UIAnimationUtility::ShrinkAndDestory(gone, 0.3f, [&] { called = true; });
  // The last argument keeps the object: it is switched off at the end instead of destroyed.
  UIAnimationUtility::ShrinkAndDestory(hidden, 0.3f, nullptr, false);
  // A Ref turns false once its object is destroyed, whereas the plain pointer could no longer be
  // used to ask.
  engine::Ref<SceneObject> goneRef = gone;
  game.Seconds(0.45);
  EXPECT_TRUE(goneRef);
  EXPECT_FALSE(called);
  game.Seconds(0.1);
  EXPECT_TRUE(called);
  EXPECT_FALSE(goneRef);
  EXPECT_FALSE(hidden->ActiveSelf());
  // The hidden object stays at scale zero, so switching it on again is not enough to make it
  // visible.
  EXPECT_NEAR(hidden->LocalScale().x, 0.0f, 1e-5);
}

TEST_F(AnimationTest, FadeToAGivenValueAndFadeOutWithDestroy) {
  SceneObject* black = UiObject("black");
  auto* image = black->AddComponent<engine::Image>();
  UIAnimationUtility::Fade(black, true, 0.6f);
  EXPECT_FLOAT_EQ(image->color.a, 0.0f);  // starts from zero
  game.Seconds(0.35);
  // The fade stops at the given 0.6 and does not go on to full opacity.
  EXPECT_FLOAT_EQ(image->color.a, 0.6f);

  bool called = false;
  engine::Ref<SceneObject> ref = black;
  // The same image now fades from 0.6, and the callback and the destruction both fall within 0.35
  // seconds for a fade of 0.3.
  UIAnimationUtility::Fade(black, false, -1, 0.3f, false, true, [&] { called = true; });
  game.Seconds(0.35);
  EXPECT_TRUE(called);
  EXPECT_FALSE(ref);

  SceneObject* plain = UiObject("plain");  // no image: nothing happens
  UIAnimationUtility::Fade(plain, true);
  EXPECT_FALSE(engine::Tweens::IsTweening(plain));
}

TEST_F(AnimationTest, ParticleCopySitsFarInFrontUnderItsTargetAndGoesAfterItsDuration) {
  SceneObject* target = UiObject("panel");
  const engine::Template& poof = VFXUI::instance->CoinPoofPrefab;
  SceneObject* copy = UIAnimationUtility::AddUIPrefabAnim(target, poof, std::nullopt, 300);
  ASSERT_NE(copy, nullptr);
  engine::Ref<SceneObject> ref = copy;
  EXPECT_EQ(copy->Parent(), target);
  // The offset is local to the target, so the copy stays in front of it wherever the target is.
  EXPECT_FLOAT_EQ(copy->LocalPosition().z, -9000.0f);
  EXPECT_FLOAT_EQ(copy->LocalScale().x, 300.0f);
  // Read from the copy itself, so the two checks, 0.1 seconds before and after the end, still fit
  // when the template's duration changes.
  float duration = copy->GetComponent<engine::ParticleSystem>()->duration;
  game.Seconds(duration - 0.1);
  EXPECT_TRUE(ref);
  game.Seconds(0.2);
  EXPECT_FALSE(ref);

  // A given position is in world space, as the checks on Position show, although the copy hangs
  // under a target.
  SceneObject* placed = UIAnimationUtility::AddUIPrefabAnim(target, poof, engine::Vec3{1.5f, -2.0f, 5.0f});
  EXPECT_FLOAT_EQ(placed->Position().x, 1.5f);
  EXPECT_FLOAT_EQ(placed->Position().y, -2.0f);
}

TEST_F(AnimationTest, NumberLabelShowsPlusTheAmountBesideTheCounterForTwoSeconds) {
  SceneObject* coins = game.Find("HUDCanvas/CoinsContainer/coins_text");
  UIAnimationUtility::instance->NumOfCoinsAnim(coins, "25");
  // The label is a sibling of the counter, not its child, so it is looked up under the counter's
  // parent.
  SceneObject* label = coins->Parent()->Find("num_of_coins_container");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(TextUtils::GetText(label->Find("num_of_coins_anim/coins_text")), "+25");
  // The label's top right corner is placed on the counter's own position.
  EXPECT_EQ(label->Layout().pivot, (engine::Vec2{1, 1}));
  EXPECT_EQ(label->LocalPosition().xy(), coins->LocalPosition().xy());
  engine::Ref<SceneObject> ref = label;
  // The checks at 1.9 and 2.1 seconds stand on either side of the label's two seconds.
  game.Seconds(1.9);
  EXPECT_TRUE(ref);
  game.Seconds(0.2);
  EXPECT_FALSE(ref);
}

TEST_F(AnimationTest, FloatingMessageFadesInAndOutAndGoesAfterTwiceItsTime) {
  UIAnimationUtility::instance->PopupText("X", "wrod", true, 0.5f, false, engine::Vec3{1, 1, 4});
  SceneObject* popup = DialogController::instance->dialogCanvas->Find("floating_message");
  ASSERT_NE(popup, nullptr);
  auto* group = popup->GetComponent<engine::CanvasGroup>();
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  // The message starts 2.15 above the given point, at 3.15. The given depth of 4 is dropped, and
  // the popup lies at z 0.
  EXPECT_NEAR(popup->Position().y, 1 + 2.15f, 1e-4);
  EXPECT_FLOAT_EQ(popup->Position().z, 0.0f);
  EXPECT_EQ(engine::ToHtmlColor(popup->Find("title")->GetComponent<engine::Text>()->gradientTop), "#FFA046");
  game.Seconds(0.5);
  EXPECT_NEAR(group->alpha, 1.0f, 1e-4);
  // In the first 0.5 seconds it rises by another 1.35, to 4.5, while it becomes opaque.
  EXPECT_NEAR(popup->Position().y, 1 + 2.15f + 1.35f, 1e-3);
  engine::Ref<SceneObject> ref = popup;
  // With a time of 0.5 the message lives for 1 second, so it is still there at 0.95 and gone at
  // 1.05.
  game.Seconds(0.45);
  EXPECT_TRUE(ref);
  game.Seconds(0.1);
  EXPECT_FALSE(ref);
}

TEST_F(AnimationTest, MultiplierBannerShowsTheStreakAndGoesAfterItsTime) {
  UIAnimationUtility& animations = *UIAnimationUtility::instance;
  animations.StartCoroutine(animations.ShowMultiplierAnimIE(3));
  // The banner is not made when the coroutine starts: it is absent at 0.3 seconds and present at
  // 0.4.
  game.Seconds(0.3);
  EXPECT_EQ(game.Find("multiplier_container"), nullptr);
  game.Seconds(0.1);
  SceneObject* banner = game.Find("multiplier_container");
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(TextUtils::GetText(banner->Find("multiplier_anim/multiplier_in_row")), "3X");
  // Compared with the localized text and not with a literal, so rewording the title does not break
  // the test.
  EXPECT_EQ(TextUtils::GetText(banner->Find("multiplier_anim/multiplier_title")),
            TextUtils::GetLocalText("MULTIPLIER_TITLE"));
  game.Seconds(2.05);
  EXPECT_EQ(game.Find("multiplier_container"), nullptr);
}

TEST_F(AnimationTest, ScaleAppearGrowsPastOneAndSettlesFromItsStartPoint) {
  SceneObject* dialog = UiObject("dialog");
  dialog->SetActive(false);
  // Taken before the call, which moves the dialog to its start point at once; the dialog must end
  // here again.
  engine::Vec3 home = dialog->Position();
  bool done = false;
  UIAnimationUtility::ScaleAppear(dialog, 1.2f, 0.3f, true, [&] { done = true; }, engine::Vec3{3, 3, 0});
  EXPECT_TRUE(dialog->ActiveSelf());
  EXPECT_FLOAT_EQ(dialog->LocalScale().x, 0.0f);
  EXPECT_FLOAT_EQ(dialog->Position().x, 3.0f);
  game.Seconds(0.3);
  // At 0.3 seconds the scale is at its peak of 1.2 and the dialog is back home. Settling to
  // exactly 1 takes the next 0.16 seconds, and only then is the callback checked.
  EXPECT_NEAR(dialog->LocalScale().x, 1.2f, 0.02f);
  EXPECT_NEAR(dialog->Position().x, home.x, 1e-3);
  game.Seconds(0.16);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(dialog->LocalScale().x, 1.0f);
}

TEST_F(AnimationTest, ScaleAppearByValRefusesWhileTweeningAndAKilledBumpResetsTheScale) {
  SceneObject* tile = UiObject("tile");
  UIAnimationUtility::ScaleAppearByVal(tile, {1, 1, 1});
  game.Seconds(0.1);
  UIAnimationUtility::ScaleAppearByVal(tile, {5, 5, 5});  // refused
  // Killed part way through the bump. The scale must return to 1 and not stay where the kill found
  // it, or interrupted bumps would leave tiles at odd sizes.
  engine::Tweens::KillAll(tile);
  EXPECT_FLOAT_EQ(tile->LocalScale().x, 1.0f);
}

TEST_F(AnimationTest, TextSwapLeavesUpwardsAndComesBackWithTheNewText) {
  SceneObject* label = UiObject("label");
  label->SetSize({200, 80});
  auto* text = label->AddComponent<engine::Text>();
  // The swap works on this kind of text; the plain label further down shows that the default kind
  // is skipped.
  text->kind = engine::Text::Kind::RtlAware;
  text->text = "old";
  UIAnimationUtility::TextAddEffect(label, "new");
  // At 0.2 seconds the old text is still on its way up. By 0.3 the new text is in place, and by
  // 0.55 it is back at the start and opaque.
  game.Seconds(0.2);
  EXPECT_EQ(text->text, "old");
  EXPECT_GT(label->LocalPosition().y, 0.0f);
  game.Seconds(0.1);
  EXPECT_EQ(text->text, "new");
  game.Seconds(0.25);
  EXPECT_NEAR(label->LocalPosition().y, 0.0f, 1e-3);
  EXPECT_NEAR(text->color.a, 1.0f, 1e-4);

  SceneObject* plain = TextObject("plain");  // a plain UI text is left alone
  UIAnimationUtility::TextAddEffect(plain, "other");
  game.Seconds(0.6);
  EXPECT_EQ(TextUtils::GetText(plain), "plain");
}

TEST_F(AnimationTest, CameraShakeShakesForItsDurationThenStandsExactlyWhereItWas) {
  SceneObject* camera = game.Find("Main Camera");
  auto* shake = camera->AddComponent<CameraShake>();
  // Lets the new component run once before the rest position is read.
  game.Frames(1);
  engine::Vec3 rest = camera->LocalPosition();
  // Setting the duration is what starts the shake; it then counts down to exactly 0.
  shake->shakeDuration = 4.5f;
  game.Frames(1);
  EXPECT_FALSE(camera->LocalPosition() == rest);
  game.Seconds(4.3);
  EXPECT_GT(shake->shakeDuration, 0.0f);
  game.Seconds(0.3);
  EXPECT_EQ(shake->shakeDuration, 0.0f);
  // Compared exactly: the shake has to put back the stored position, since undoing offsets one by
  // one could leave a small drift.
  EXPECT_EQ(camera->LocalPosition(), rest);

  // At rest the camera is left where others move it (another screen).
  camera->SetLocalPosition({23.83f, 0, -10});
  // An idle shake must not write its old rest position, or it would pull the camera back from the
  // other screen.
  game.Frames(2);
  EXPECT_EQ(camera->LocalPosition(), (engine::Vec3{23.83f, 0, -10}));
}

TEST_F(AnimationTest, ReducedMotionTurnsPopsAndShrinksIntoShortFadesAndLeavesOutShakesAndParticles) {
  ComfortOptions calm;
  calm.reducedMotion = true;
  // The options belong to Comfort and not to this fixture, so the defaults are applied again at
  // the end to keep later tests in normal motion.
  Comfort::Apply(calm);
  SceneObject* dialog = UiObject("dialog");
  dialog->SetActive(false);
  bool shown = false;
  UIAnimationUtility::ScaleAppear(dialog, 1.2f, 0.3f, true, [&] { shown = true; }, engine::Vec3{3, 3, 0});
  // The dialog has its full size from the first moment and ignores the start scale; only its alpha
  // runs from 0 to 1.
  EXPECT_EQ(dialog->LocalScale(), (engine::Vec3{1, 1, 1}));
  auto* group = dialog->GetComponent<engine::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  game.Seconds(UIAnimationUtility::CALM_FADE_TIME + 0.02);
  EXPECT_TRUE(shown);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  EXPECT_EQ(dialog->LocalScale(), (engine::Vec3{1, 1, 1}));

  bool closed = false;
  UIAnimationUtility::ShrinkAndDestory(dialog, 0.5f, [&] { closed = true; }, false);
  // The calm fade time sets the length here, not the 0.5 seconds asked for.
  game.Seconds(UIAnimationUtility::CALM_FADE_TIME + 0.02);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(dialog->ActiveSelf());
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);  // whole again for whoever opens it next

  // Null is a normal answer with reduced motion, so callers must be ready for no copy.
  EXPECT_EQ(UIAnimationUtility::AddUIPrefabAnim(UiObject("panel"), VFXUI::instance->FireworkYellow), nullptr);
  SceneObject* camera = game.Find("Main Camera");
  auto* shake = camera->AddComponent<CameraShake>();
  game.Frames(1);
  const engine::Vec3 rest = camera->LocalPosition();
  shake->shakeDuration = 4.5f;
  game.Frames(3);
  EXPECT_EQ(camera->LocalPosition(), rest);

  UIAnimationUtility::instance->PopupText("X", "wrod", true, 0.5f, false, engine::Vec3{1, 1, 4});
  SceneObject* popup = DialogController::instance->dialogCanvas->Find("floating_message");
  game.Seconds(0.5);
  // With full motion the same message would be at 4.5 by now; here it stays at 3.15.
  EXPECT_NEAR(popup->Position().y, 1 + 2.15f, 1e-3);  // it fades where it shows up
  Comfort::Apply({});
}

}  // namespace

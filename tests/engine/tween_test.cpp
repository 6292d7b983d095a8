/*
 * Tests the engine's tweens on game time that the tests move on themselves. Each test makes tweens
 * through the static Tweens calls, advances the runtime with Run, and compares the object's values
 * and the callbacks with figures worked out by hand. The default ease outlives a test, so the
 * fixture sets Linear on the way in and OutQuad on the way out.
 */
#include <gtest/gtest.h>

#include "engine/runtime.h"
#include "engine/tweens.h"
#include "engine/ui/image.h"

using namespace engine;

namespace {
struct TweenTest : testing::Test {
  Runtime runtime;
  SceneObject* object = runtime.CreateObject("object");
  TweenTest() { Tweens::SetDefaultEase(Ease::Linear); }
  ~TweenTest() override { Tweens::SetDefaultEase(Ease::OutQuad); }
  void Run(double seconds) { runtime.AdvanceSeconds(seconds, 0.05); }
};
}  // namespace

TEST_F(TweenTest, ReachesItsTargetAfterItsDurationAndCallsBack) {
  int completed = 0;
  Tweens::Scale(object, 2.0f, 0.3f).OnComplete([&] { ++completed; });
  Run(0.15);
  EXPECT_NEAR(object->LocalScale().x, 1.5f, 1e-4);
  EXPECT_TRUE(Tweens::IsTweening(object));
  Run(0.15);
  EXPECT_FLOAT_EQ(object->LocalScale().x, 2.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(Tweens::IsTweening(object));
}

TEST_F(TweenTest, DefaultEaseAppliesToTweensMadeAfterTheSwitch) {
  Tweens::SetDefaultEase(Ease::OutQuad);
  // Out-quad gives 1 - (1 - 0.5)^2 = 0.75 at half time where linear gives 0.5, so the two checks
  // tell which ease each tween took.
  Tweens::LocalMoveX(object, 1.0f, 1.0f);
  Run(0.5);
  EXPECT_NEAR(object->LocalPosition().x, 0.75f, 1e-3);  // out-quad at half time
  Tweens::SetDefaultEase(Ease::Linear);
  Tweens::LocalMoveY(object, 1.0f, 1.0f);
  Run(0.5);
  EXPECT_NEAR(object->LocalPosition().y, 0.5f, 1e-3);
}

TEST_F(TweenTest, SequenceAppendsOneAfterAnotherAndJoinsWithThePrevious) {
  std::vector<std::string> log;
  auto* image = object->AddComponent<Image>();
  object->SetLocalScale({0, 0, 0});
  // Scale and fade share the first 0.3 s and the second scale takes 0.15 s, so the callback is due
  // at 0.45 s and the log is still empty at 0.4 s. Reaching the end also kills the sequence, after
  // the callback.
  Tweens::Sequence()
      .Append(Tweens::Scale(object, 1.2f, 0.3f))
      .Join(Tweens::Fade(image, 0.5f, 0.3f))
      .Append(Tweens::Scale(object, 1.0f, 0.15f))
      .AppendCallback([&] { log.push_back("done"); })
      .OnKill([&] { log.push_back("killed"); });
  Run(0.3);
  EXPECT_NEAR(object->LocalScale().x, 1.2f, 1e-4);
  EXPECT_NEAR(image->color.a, 0.5f, 1e-4);
  Run(0.1);
  EXPECT_TRUE(log.empty());
  Run(0.05);
  EXPECT_NEAR(object->LocalScale().x, 1.0f, 1e-4);
  EXPECT_EQ(log, (std::vector<std::string>{"done", "killed"}));
}

TEST_F(TweenTest, KillingByTargetStopsTweensAndSequencesThatMoveIt) {
  int killed = 0;
  Tweens::LocalMoveX(object, 10.0f, 1.0f).OnKill([&] { ++killed; });
  // The sequence is given no target of its own here; KillAll(object) has to reach it through the
  // tween inside.
  Tweens::Sequence().Append(Tweens::Scale(object, 3.0f, 1.0f)).OnKill([&] { ++killed; });
  Run(0.5);
  Tweens::KillAll(object);
  float x = object->LocalPosition().x;
  Run(1.0);
  EXPECT_EQ(killed, 2);
  EXPECT_FLOAT_EQ(object->LocalPosition().x, x);
  EXPECT_FALSE(Tweens::IsTweening(object));
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEnd) {
  bool completed = false;
  auto tween = Tweens::LocalMoveY(object, 4.0f, 2.0f).OnComplete([&] { completed = true; });
  Run(0.1);
  // No frame runs after this call, so the jump and the callback both have to happen inside it.
  tween.Complete();
  EXPECT_FLOAT_EQ(object->LocalPosition().y, 4.0f);
  EXPECT_TRUE(completed);
}

TEST_F(TweenTest, DiesWithItsTargetWithoutTouchingIt) {
  bool killed = false;
  Tweens::Scale(object, 5.0f, 1.0f).OnKill([&] { killed = true; });
  runtime.Destroy(object);
  Run(0.2);
  EXPECT_TRUE(killed);
  EXPECT_EQ(runtime.Tweens().Count(), 0);
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
  Tweens::LocalMoveX(object, 1.0f, 1.0f).SetLoops(-1, LoopType::Yoyo);
  Run(1.5);
  EXPECT_NEAR(object->LocalPosition().x, 0.5f, 1e-3);
  Run(0.5);
  EXPECT_NEAR(object->LocalPosition().x, 0.0f, 1e-3);
  EXPECT_TRUE(Tweens::IsTweening(object));
  Tweens::KillAll(object);
  SceneObject* other = runtime.CreateObject("other");
  // One pass lasts 1 s. At 1.25 s the second pass is halfway up to 2, hence 1. At 3.25 s the tween
  // is over, so SetLoops(3) means three passes in all, not three repeats after the first.
  Tweens::Sequence()
      .Append(Tweens::LocalMoveX(other, 2.0f, 0.5f))
      .Append(Tweens::LocalMoveX(other, 0.0f, 0.5f))
      .SetLoops(3);
  Run(1.25);
  EXPECT_NEAR(other->LocalPosition().x, 1.0f, 1e-3);
  Run(2.0);
  EXPECT_NEAR(other->LocalPosition().x, 0.0f, 1e-3);
  EXPECT_FALSE(Tweens::IsTweening(other));
}

TEST_F(TweenTest, DelayedCallAndNumericTween) {
  float value = 0;
  bool called = false;
  Tweens::To([&] { return value; }, [&](float v) { value = v; }, 100.0f, 1.0f);
  Tweens::DelayedCall(0.5f, [&] { called = true; });
  // The two checks stand 0.05 s on either side of the moment the call is due.
  Run(0.45);
  EXPECT_FALSE(called);
  Run(0.1);
  EXPECT_TRUE(called);
  Run(0.5);
  EXPECT_FLOAT_EQ(value, 100.0f);
}

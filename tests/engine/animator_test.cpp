/*
 * Steps an Animator frame by frame through a triggered clip and checks its state, its trigger and
 * the scale it leaves on the object.
 */
#include <gtest/gtest.h>

#include "engine/runtime.h"
#include "engine/world/animator.h"

using namespace engine;

TEST(Animator, TriggersSwitchStatesAndAClipThatEndsLeavesItsLastKeys) {
  Runtime runtime;
  SceneObject* dialog = runtime.CreateObject("dialog");
  auto* animator = dialog->AddComponent<Animator>();
  animator->states = {
      {"idle", {0, false, {}}},
      {"open", {0.45f, false, {{"", "scale", {{0, 0}, {0.3f, 1.2f}, {0.45f, 1}}}}}},
      {"settled", {0, false, {}}},
  };
  // The star leaves from any state; an empty trigger name means the move happens when the clip
  // ends.
  animator->transitions = {{"*", "toOpen", "open"}, {"open", "", "settled"}};
  animator->defaultState = "idle";
  runtime.AdvanceFrame(0.016);
  EXPECT_EQ(animator->CurrentState(), "idle");
  animator->SetTrigger("toOpen");
  runtime.AdvanceFrame(0.016);
  EXPECT_EQ(animator->CurrentState(), "open");
  EXPECT_FALSE(animator->HasTrigger("toOpen"));  // taken triggers are used up
  runtime.AdvanceSeconds(0.3, 0.0133);
  // Steps of 0.0133 do not land exactly on the 0.3 key, hence the tolerance.
  EXPECT_NEAR(dialog->LocalScale().x, 1.2f, 0.05f);
  runtime.AdvanceSeconds(0.3, 0.0133);
  EXPECT_EQ(animator->CurrentState(), "settled");
  // The settled state has no keys, so the clip's last value must remain.
  EXPECT_FLOAT_EQ(dialog->LocalScale().x, 1.0f);
}

/*
 * Exercises the object tree on its own: lookup by path, active state, sibling order, deferred
 * destruction, component callbacks, placement and copying. Most changes to the tree show at once
 * and are checked without a frame. Destruction, Start and Update need one, so those tests call
 * AdvanceFrame before they look. A recording component writes its callbacks to a log, so that
 * their order can be compared as a whole.
 */
#include <gtest/gtest.h>

#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"

using namespace engine;

namespace {

// The log may be null, because on an active object callbacks can run inside AddComponent, before
// the caller has had a chance to set it. Such early calls go unrecorded.
struct Recorder : ComponentOf<Recorder, Behaviour> {
  std::string KindName() const override { return "Recorder"; }
  std::vector<std::string>* log = nullptr;
  void Note(const std::string& what) {
    if (log) log->push_back(Object()->Name() + "." + what);
  }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
};

}  // namespace

TEST(SceneObject, FindsDescendantsBySlashSeparatedPath) {
  Runtime runtime;
  SceneObject* dialog = runtime.CreateObject("dialog");
  dialog->CreateChild("ribbon")->CreateChild("title_text");
  dialog->CreateChild("buttons")->CreateChild("green_button")->CreateChild("text");
  EXPECT_EQ(dialog->Find("ribbon/title_text")->Name(), "title_text");
  // The searched object's own name is left out of the path given to Find but is part of what Path
  // returns.
  EXPECT_EQ(dialog->Find("buttons/green_button/text")->Path(), "dialog/buttons/green_button/text");
  EXPECT_EQ(dialog->Find("buttons/red_button"), nullptr);
  // Walking on below an object without children gives null, just like a wrong name.
  EXPECT_EQ(dialog->Find("ribbon/title_text/deeper"), nullptr);
  EXPECT_EQ(runtime.FindPath("dialog/ribbon"), dialog->Find("ribbon"));
}

TEST(SceneObject, IsShownOnlyWhenItAndEveryParentAreActive) {
  Runtime runtime;
  SceneObject* screen = runtime.CreateObject("screen");
  SceneObject* panel = screen->CreateChild("panel");
  SceneObject* label = panel->CreateChild("label");
  screen->SetActive(false);
  // The object's own flag is untouched by its parents; the state in the hierarchy is the one that
  // combines them.
  EXPECT_TRUE(label->ActiveSelf());
  EXPECT_FALSE(label->ActiveInHierarchy());
  screen->SetActive(true);
  panel->SetActive(false);
  EXPECT_FALSE(label->ActiveInHierarchy());
  panel->SetActive(true);
  EXPECT_TRUE(label->ActiveInHierarchy());
}

TEST(SceneObject, SiblingOrderChanges) {
  Runtime runtime;
  SceneObject* canvas = runtime.CreateObject("canvas");
  SceneObject* a = canvas->CreateChild("a");
  canvas->CreateChild("b");
  SceneObject* c = canvas->CreateChild("c");
  c->SetAsFirstSibling();
  EXPECT_EQ(canvas->Child(0), c);
  // The order is now c, a, b. Moving a to the end below makes it c, b, a.
  EXPECT_EQ(a->SiblingIndex(), 1);
  a->SetAsLastSibling();
  EXPECT_EQ(canvas->Child(2), a);
  a->SetSiblingIndex(99);  // clamped
  EXPECT_EQ(canvas->Child(2), a);
}

TEST(SceneObject, DestroyTakesEffectAtTheEndOfTheFrame) {
  Runtime runtime;
  SceneObject* canvas = runtime.CreateObject("canvas");
  for (int i = 0; i < 4; ++i) canvas->CreateChild("dialog_" + std::to_string(i));
  // Destroying while walking by index sees every child, because nothing goes before the frame ends.
  for (int i = 0; i < canvas->ChildCount(); ++i) runtime.Destroy(canvas->Child(i));
  EXPECT_EQ(canvas->ChildCount(), 4);
  // Taken while the object is still alive. The reference turns empty once the object is gone,
  // where a plain pointer would be left dangling.
  Ref<SceneObject> first = canvas->Child(0);
  runtime.AdvanceFrame(0.016);
  EXPECT_EQ(canvas->ChildCount(), 0);
  EXPECT_FALSE(first);
}

TEST(SceneObject, LifecycleRunsInOrderAndStopsWithTheObject) {
  Runtime runtime;
  std::vector<std::string> log;
  SceneObject* holder = runtime.CreateObject("holder");
  // Made inactive first, so that the log is in place before Awake runs.
  holder->SetActive(false);
  holder->AddComponent<Recorder>()->log = &log;
  EXPECT_TRUE(log.empty());  // nothing wakes while inactive
  holder->SetActive(true);
  runtime.AdvanceFrame(0.016);
  // Off and on again between two frames brings OnDisable and OnEnable at once, but no second Awake
  // or Start: those run once per component.
  holder->SetActive(false);
  holder->SetActive(true);
  // Destruction waits for the end of the frame, so the object still gets one more Update before
  // its OnDisable and OnDestroy.
  runtime.Destroy(holder);
  runtime.AdvanceFrame(0.016);
  std::vector<std::string> expected = {"holder.Awake",  "holder.OnEnable", "holder.Start",    "holder.Update",
                                       "holder.OnDisable", "holder.OnEnable", "holder.Update", "holder.OnDisable",
                                       "holder.OnDestroy"};
  EXPECT_EQ(log, expected);
}

TEST(SceneObject, RectLayoutFollowsAnchorsPivotAndOffsets) {
  Runtime runtime;
  SceneObject* parent = runtime.CreateObject("parent", nullptr, true);
  parent->SetSize({1000, 2000});
  SceneObject* child = parent->CreateChild("child", true);
  RectLayout& layout = child->Layout();
  layout.anchorMin = {0, 0};
  layout.anchorMax = {1, 1};
  layout.SetOffsets({10, 20}, {-30, -40});
  // The anchors stretch the child over the whole parent and the offsets move its corners inwards:
  // 1000 - 10 - 30 = 960 and 2000 - 20 - 40 = 1940.
  EXPECT_EQ(child->RectSize(), (Vec2{960, 1940}));
  // Stretched child with its pivot in the middle: centre shifted by the uneven offsets.
  EXPECT_FLOAT_EQ(child->LocalPosition().x, -10);
  // The child spans y -980 to 960, whose middle is -10. In x it runs from -490 to 470, with the
  // same middle.
  EXPECT_FLOAT_EQ(child->LocalPosition().y, -10);
  child->SetLocalPosition({100, 50, 0});
  EXPECT_FLOAT_EQ(child->LocalPosition().x, 100);
  // Moving a stretched child shifts both of its offsets together, so the size stays.
  EXPECT_EQ(child->RectSize(), (Vec2{960, 1940}));
}

TEST(SceneObject, WorldPositionComposesParentScaleAndRotation) {
  Runtime runtime;
  SceneObject* parent = runtime.CreateObject("parent");
  parent->SetLocalPosition({10, 0, 0});
  parent->SetLocalScale({2, 2, 1});
  parent->SetLocalRotation(90);
  SceneObject* child = parent->CreateChild("child");
  child->SetLocalPosition({1, 0, 0});
  // Scale comes first, then rotation, then position: (1, 0) doubles to (2, 0), turns by 90 degrees
  // to (0, 2) and moves to (10, 2).
  EXPECT_NEAR(child->Position().x, 10, 1e-4);
  EXPECT_NEAR(child->Position().y, 2, 1e-4);
  // Setting a world position has to undo the parent's position, rotation and scale to find the
  // local one.
  child->SetPosition({0, 0, 0});
  EXPECT_NEAR(child->Position().x, 0, 1e-4);
  EXPECT_NEAR(child->Position().y, 0, 1e-4);
}

TEST(SceneObject, SetParentKeepsWorldPlacementWhenAsked) {
  Runtime runtime;
  SceneObject* a = runtime.CreateObject("a");
  SceneObject* b = runtime.CreateObject("b");
  b->SetLocalPosition({5, 5, 0});
  b->SetLocalScale({2, 2, 2});
  SceneObject* item = a->CreateChild("item");
  item->SetLocalPosition({1, 1, 0});
  item->SetParent(b, true);
  EXPECT_NEAR(item->Position().x, 1, 1e-4);
  // The new parent is twice as large, so half the local scale keeps the item's size in the world.
  EXPECT_NEAR(item->LocalScale().x, 0.5f, 1e-4);
  item->SetParent(a, false);
  EXPECT_NEAR(item->LocalPosition().x, -2, 1e-4);  // local values kept: (1 - 5) / 2
}

TEST(SceneObject, InstantiateCopiesTreeComponentsAndInnerReferences) {
  Runtime runtime;
  SceneObject* original = runtime.CreateObject("field", nullptr, true);
  auto* field = original->AddComponent<InputField>();
  SceneObject* label = original->CreateChild("text", true);
  field->textComponent = label->AddComponent<Text>();
  original->CreateChild("hidden")->SetActive(false);
  SceneObject* copy = runtime.Instantiate(*original, nullptr);
  ASSERT_NE(copy, original);
  auto* copiedField = copy->GetComponent<InputField>();
  ASSERT_NE(copiedField, nullptr);
  // A reference to something inside the copied tree must lead to the matching part of the copy. If
  // it still led to the original, SetText below would change the wrong label.
  EXPECT_EQ(copiedField->textComponent.get(), copy->Find("text")->GetComponent<Text>());
  EXPECT_FALSE(copy->Find("hidden")->ActiveSelf());
  copiedField->SetText("hello");
  EXPECT_EQ(copy->Find("text")->GetComponent<Text>()->text, "hello");
  EXPECT_EQ(label->GetComponent<Text>()->text, "");
}

TEST(SceneObject, ComponentsByTypeInChildren) {
  Runtime runtime;
  SceneObject* root = runtime.CreateObject("root");
  root->CreateChild("a")->AddComponent<Image>();
  SceneObject* b = root->CreateChild("b");
  b->AddComponent<Image>();
  b->SetActive(false);
  // Inactive objects are skipped unless the argument asks for them.
  EXPECT_EQ(root->GetComponentsInChildren<Image>().size(), 1u);
  EXPECT_EQ(root->GetComponentsInChildren<Image>(true).size(), 2u);
  // The search upwards starts at the object itself, not at its parent.
  EXPECT_EQ(root->Find("a")->GetComponentInParent<Image>(), root->Find("a")->GetComponent<Image>());
}

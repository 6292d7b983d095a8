/*
 * Writes scene, template and picture index files into a temporary content folder and loads them
 * through the runtime, to check what gets built and what is reported when a file is wrong. The
 * fixture puts a shared template and one picture in place, registers its own component type and
 * adds the folder as a content root; each test then writes its scenes and loads them by name. A
 * scene is either built whole or refused with a message giving the file and the place in it.
 */
#include <gtest/gtest.h>

#include "engine/component_registry.h"
#include "engine/field_reader.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/scene_manager.h"
#include "engine/template.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "support/temp_content.h"

using namespace engine;
using testing_support::TempContent;

namespace {

// Holds the three kinds of reference a scene file can give a component here: another object, a
// list of templates and a picture.
struct Holder : ComponentOf<Holder, Behaviour> {
  std::string KindName() const override { return "Holder"; }
  Ref<SceneObject> canvas;
  std::vector<Template> dialogs;
  Sprite picture;
};

struct LoaderTest : testing::Test {
  // Declared before the runtime, so the folder is created first and destroyed last.
  TempContent content;
  Runtime runtime;
  LoaderTest() {
    content.Write("Images/sprites.json",
                  R"({"sprites": {"UI/panel": {"file": "UI/panel.png", "size": [64, 64], "border": [20, 20, 20, 20]}}})");
    content.Write("prefabs/dialogs/general.json", R"({
      "name": "general_dialog", "rect": {"size": [800, 600]},
      "components": [{"type": "Image", "sprite": "UI/panel", "imageType": "Sliced"}],
      "children": [
        {"name": "ribbon", "rect": {}, "children": [{"name": "title_text", "rect": {}, "components": [{"type": "Text", "text": "Title"}]}]},
        {"name": "green_button", "rect": {}, "components": [{"type": "Image"}, {"type": "Button"}]}
      ]})");
    // Ties the type name used in JSON to a reader for its fields, so it has to run before a scene
    // naming "Holder" is loaded. Templates and picture are returned directly, but the object
    // arrives through a callback that writes into the component by reference, so the component
    // must still exist when it is called.
    runtime.Registry().Register<Holder>("Holder", [](Holder& h, FieldReader& f) {
      f.Object("canvas", [&h](SceneObject* o) { h.canvas = o; });
      h.dialogs = f.Templates("dialogs");
      h.picture = f.SpriteField("picture");
    });
    // Tests write more files after this call and still load them, so a root is not a snapshot of
    // the folder.
    EXPECT_TRUE(runtime.Assets().AddRoot(content.Path()));
  }
  // Builds the scene without making it the current one, expects that no objects come back and
  // returns the message. Each call overwrites the same file, so a loop of cases also relies on the
  // file being read again every time.
  std::string LoadError(const std::string& sceneJson) {
    content.Write("scenes/test.json", sceneJson);
    std::string error;
    auto objects = runtime.Scenes().Loader().BuildScene("test", &error);
    EXPECT_TRUE(objects.empty());
    return error;
  }
};

}  // namespace

TEST_F(LoaderTest, BuildsAScene_ResolvesReferencesAndTemplates) {
  content.Write("scenes/main.json", R"({"objects": [
    {"name": "Main", "children": [
      {"name": "DialogCanvas", "rect": {"size": [1080, 1920]}},
      {"name": "Controller", "components": [
        {"type": "Holder", "canvas": "Main/DialogCanvas", "dialogs": ["dialogs/general"], "picture": "UI/panel"}]},
      {"name": "inline_dialog", "template": "dialogs/general", "active": false}
    ]}]})");
  ASSERT_TRUE(runtime.Scenes().LoadScene("main"));
  auto* holder = runtime.FindPath("Main/Controller")->GetComponent<Holder>();
  ASSERT_NE(holder, nullptr);
  // The reference is a full path from the scene's top object, not one relative to the component
  // that holds it.
  EXPECT_EQ(holder->canvas.get(), runtime.FindPath("Main/DialogCanvas"));
  ASSERT_EQ(holder->dialogs.size(), 1u);
  EXPECT_EQ(holder->picture->key, "UI/panel");
  // Name and active flag given in the scene replace those of the template, while the children come
  // from the template, as the next check shows.
  EXPECT_FALSE(runtime.FindPath("Main/inline_dialog")->ActiveSelf());
  EXPECT_EQ(runtime.FindPath("Main/inline_dialog/ribbon/title_text")->GetComponent<Text>()->text, "Title");

  SceneObject* copy = Instantiate(holder->dialogs[0], holder->canvas.get());
  ASSERT_NE(copy, nullptr);
  // A copy made at run time keeps the template's own name, with no suffix added.
  EXPECT_EQ(copy->Path(), "Main/DialogCanvas/general_dialog");
  EXPECT_NE(copy->Find("green_button")->GetComponent<Button>(), nullptr);
  EXPECT_EQ(copy->GetComponent<Image>()->type, Image::Type::Sliced);
}

TEST_F(LoaderTest, BadFilesNameTheFileAndThePlace) {
  struct Case {
    const char* json;
    const char* expected;
  } cases[] = {
      {"{\"objects\": [\n  {\"name\": \"a\",}\n]}", "scenes/test.json: line 2, column"},
      {R"({"objects": [{"name": "a", "components": [{"type": "Imagee"}]}]})",
       "scenes/test.json: /objects/0/components/0/type: unknown component \"Imagee\""},
      {R"({"objects": [{"name": "a", "template": "dialogs/missing"}]})",
       "scenes/test.json: /objects/0/template: prefabs/dialogs/missing.json: file not found"},
      {R"({"objects": [{"name": "a", "children": [{"components": [{"type": "Image", "sprite": "UI/nothing"}]}]}]})",
       "scenes/test.json: /objects/0/children/0/components/0/sprite: no picture \"UI/nothing\""},
      {R"({"objects": [{"components": [{"type": "Holder", "canvas": "Nowhere/Canvas"}]}]})",
       "scenes/test.json: /objects/0/components/0/canvas: no object at \"Nowhere/Canvas\""},
      {R"({"objects": [{"components": [{"type": "Text", "fontSize": "big"}]}]})",
       "scenes/test.json: /objects/0/components/0/fontSize: expected a number"},
      {R"({"objects": [{"components": [{"type": "Text", "colour": "#FFFFFF"}]}]})",
       "\"Text\" has no field \"colour\""},
      {R"({"objects": [{"nmae": "typo"}]})", "/objects/0/nmae: unknown object field"},
  };
  for (const Case& c : cases) {
    std::string error = LoadError(c.json);
    // A substring is enough, so the expected texts can leave out parts such as the exact column.
    EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
  }
}

TEST_F(LoaderTest, AFailedLoadKeepsTheCurrentSceneWhole) {
  content.Write("scenes/good.json", R"({"objects": [{"name": "Good"}]})");
  // The first object is valid and the second is not, so finding "Bad" afterwards would mean that a
  // half-built scene had leaked in.
  content.Write("scenes/bad.json", R"({"objects": [{"name": "Bad"}, {"components": [{"type": "Nope"}]}]})");
  ASSERT_TRUE(runtime.Scenes().LoadScene("good"));
  EXPECT_FALSE(runtime.Scenes().LoadScene("bad"));
  EXPECT_NE(runtime.FindPath("Good"), nullptr);
  EXPECT_EQ(runtime.FindPath("Bad"), nullptr);
}

TEST_F(LoaderTest, AsyncLoadReportsProgressAndKeepsSurvivors) {
  content.Write("scenes/scenes.json", R"({"scenes": ["loading", "main"]})");
  content.Write("scenes/loading.json", R"({"objects": [{"name": "Loader"}, {"name": "Keeper", "survivesSceneLoad": true}]})");
  content.Write("scenes/main.json", R"({"objects": [{"name": "Main"}]})");
  ASSERT_TRUE(runtime.Scenes().LoadScene("loading"));
  // The index counts from zero in the list of scenes.json, so 1 is "main".
  auto load = runtime.Scenes().LoadSceneAsync(1);
  std::vector<float> progress;
  // The cap of ten frames turns a load that hangs into a failed check instead of an endless loop.
  while (!load->isDone && progress.size() < 10) {
    runtime.AdvanceFrame(0.016);
    progress.push_back(load->progress);
  }
  ASSERT_TRUE(load->isDone);
  EXPECT_GE(progress.size(), 3u);
  // Progress may stand still between frames but must not go back.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(runtime.FindPath("Loader"), nullptr);
  EXPECT_NE(runtime.FindPath("Keeper"), nullptr);
  // "Loader" goes with its scene, while "Keeper" lives on beside the new one because of its flag.
  EXPECT_NE(runtime.FindPath("Main"), nullptr);
}

TEST_F(LoaderTest, ATemplateThatContainsItselfIsAnError) {
  // Building this one would nest without end, so the loop has to be noticed while the template is
  // being read.
  content.Write("prefabs/loop.json", R"({"name": "loop", "children": [{"template": "loop"}]})");
  std::string error;
  EXPECT_FALSE(runtime.Scenes().Loader().GetTemplate("loop", &error));
  EXPECT_NE(error.find("contains itself"), std::string::npos) << error;
}

// Scene-object and picture helpers: clearing children, button actions, moving along y, rect
// fixes, setting pictures, packaged pictures by kind, and pictures downloaded from an address.
#include <fstream>
#include <iterator>

#include "engine/resources.h"
#include "engine/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "platform/web_requests.h"
#include "ui/dialog_controller.h"
#include "ui/resources_utils.h"
#include "ui/scene_object_extension.h"
#include "ui/sprite_utils.h"
#include "ui_fixture.h"

using namespace lex;
using engine::SceneObject;

namespace {

class SceneHelpersTest : public ui_testing::UiTest {
 protected:
  // The children are created in the order of the names, which matters because RemoveAll treats the
  // first and the last child specially.
  SceneObject* WithChildren(std::vector<std::string> names) {
    SceneObject* parent = game.runtime.CreateObject("parent", nullptr, true);
    for (auto& name : names) parent->CreateChild(name, true);
    return parent;
  }
  static std::vector<std::string> Names(SceneObject* parent) {
    std::vector<std::string> names;
    for (SceneObject* child : parent->Children()) names.push_back(child->Name());
    return names;
  }
};

TEST_F(SceneHelpersTest, RemoveAllChildrenSkipsWhatItIsTold) {
  struct Case {
    std::string contains;
    bool firstToo, lastToo;
    std::vector<std::string> left;
  };
  // An empty filter matches every child. The flags say whether the first and the last child may go
  // too: with "row", true, false all three match, row_a and row_b are removed, and row_c is spared
  // as the last. With "b" only row_b matches, so the flags change nothing.
  const std::vector<Case> cases = {
      {"", true, true, {}},
      {"", false, false, {"row_a", "row_c"}},
      {"", false, true, {"row_a"}},
      {"b", true, true, {"row_a", "row_c"}},
      {"row", true, false, {"row_c"}},
  };
  for (const Case& c : cases) {
    SceneObject* parent = WithChildren({"row_a", "row_b", "row_c"});
    SceneObjectUtility::RemoveAll(parent, c.contains, c.firstToo, c.lastToo);
    EXPECT_EQ(parent->ChildCount(), 3);  // destruction waits for the end of the frame
    game.Frames(1);
    // The names are compared in order, so this also checks that the survivors keep their places.
    EXPECT_EQ(Names(parent), c.left) << c.contains << c.firstToo << c.lastToo;
    engine::Destroy(parent);
  }
}

TEST_F(SceneHelpersTest, AddButtonListenerAddsOrReplaces) {
  SceneObject* object = game.runtime.CreateObject("button", nullptr, true);
  auto* button = object->AddComponent<engine::Button>();
  std::vector<int> ran;
  // By default a new action joins the ones already there, and they run in the order they were
  // added. The call returns the button it found on the object.
  SceneObjectExtension::AddButtonListener(object, [&] { ran.push_back(1); });
  EXPECT_EQ(SceneObjectExtension::AddButtonListener(object, [&] { ran.push_back(2); }), button);
  button->Click();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  ran.clear();
  // The last argument drops the earlier actions first, so one click now runs only the third.
  SceneObjectExtension::AddButtonListener(object, [&] { ran.push_back(3); }, true);
  button->Click();
  EXPECT_EQ(ran, (std::vector<int>{3}));

  // Without a button there is nothing to attach to: the result is null and the log names the
  // object.
  SceneObject* plain = game.runtime.CreateObject("no_button");
  EXPECT_EQ(SceneObjectExtension::AddButtonListener(plain, [] {}), nullptr);
  EXPECT_TRUE(Logged("no_button has no button"));
}

TEST_F(SceneHelpersTest, MoveTo2D_Y) {
  // The parent stands at y = 10 so that world and local heights differ, and a mix-up between them
  // shows.
  SceneObject* parent = game.runtime.CreateObject("parent");
  parent->SetLocalPosition({0, 10, 0});
  SceneObject* object = game.runtime.CreateObject("mover", parent);
  int calls = 0;
  // With a duration of 0 the target is a world height: y = 3 under this parent is a local y of -7.
  SceneObjectExtension::MoveTo2D_Y(object, 3, 0, true, [&] { ++calls; });  // at once, world y, no callback
  EXPECT_FLOAT_EQ(object->Position().y, 3.0f);
  game.Seconds(0.2);
  EXPECT_EQ(calls, 0);

  // With a duration above 0 the target is a local height, so the object ends at local y = 2, which
  // is 12 in the world. The first 0.3 s fall short of the 0.5 s and the callback has not run; at
  // 0.6 s it has run exactly once.
  SceneObjectExtension::MoveTo2D_Y(object, 2, 0.5f, true, [&] { ++calls; });  // local y over time
  game.Seconds(0.3);
  EXPECT_EQ(calls, 0);
  game.Seconds(0.3);
  EXPECT_FLOAT_EQ(object->LocalPosition().y, 2.0f);
  EXPECT_EQ(calls, 1);

  SceneObjectExtension::MoveTo2D_Y(object, 0, 1, false, [&] { ++calls; });  // killed: the callback still runs
  // No frame passes between the kill and the check, so the callback has to run at once and not on
  // a later update.
  engine::Tweens::KillAll(object);
  EXPECT_EQ(calls, 2);
}

TEST_F(SceneHelpersTest, AnchorsToCornersKeepsThePlaceAndFollowsTheParent) {
  SceneObject* parent = game.runtime.CreateObject("panel", nullptr, true);
  parent->SetSize({400, 200});
  SceneObject* child = game.runtime.CreateObject("child", parent, true);
  // The offsets make a child of 200 by 100 in the middle of a 400 by 200 panel. Its left edge lies
  // 100 from the panel's left, and 100 / 400 = 0.25; its lower edge lies 50 from the bottom, and
  // 50 / 200 = 0.25. By the same sum the upper anchors come to 0.75.
  child->Layout().SetOffsets({-100, -50}, {100, 50});
  engine::Vec2 corners[4];
  child->WorldCorners(corners);
  SceneObjectUtility::AnchorsToCorners(child);
  engine::Vec2 after[4];
  child->WorldCorners(after);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(after[i], corners[i]);
  EXPECT_EQ(child->Layout().anchorMin, (engine::Vec2{0.25f, 0.25f}));
  EXPECT_EQ(child->Layout().anchorMax, (engine::Vec2{0.75f, 0.75f}));
  // The child now spans half the panel each way, so doubling the panel doubles the child from 200
  // by 100 to 400 by 200. That holds only when no fixed offsets are left over from before.
  parent->SetSize({800, 400});
  EXPECT_EQ(child->RectSize(), (engine::Vec2{400, 200}));

  SceneObjectUtility::ResetRectToZero(child);
  EXPECT_EQ(child->Layout().OffsetMin(), (engine::Vec2{0, 0}));
  EXPECT_EQ(child->Layout().OffsetMax(), (engine::Vec2{0, 0}));
}

TEST_F(SceneHelpersTest, SetImageLeavesTheOldPictureForAMissingSprite) {
  auto* image = game.runtime.CreateObject("picture", nullptr, true)->AddComponent<engine::Image>();
  engine::Sprite coin = ResourcesUtils::GetImage(ResourcesUtils::ImageType::UI, "coin", "Items");
  ASSERT_TRUE(coin);
  // The result is the sprite that was set, and the third argument turns on preserveAspect.
  EXPECT_EQ(SpriteUtils::SetImage(image->Object(), coin, true), coin);
  EXPECT_TRUE(image->preserveAspect);
  // A null sprite gives back null but leaves the coin showing, so a failed picture lookup does not
  // blank the image. A null object is accepted as well and also gives null.
  EXPECT_EQ(SpriteUtils::SetImage(image->Object(), nullptr), nullptr);
  EXPECT_EQ(image->sprite, coin);
  EXPECT_EQ(SpriteUtils::SetImage(nullptr, coin), nullptr);
  EXPECT_EQ(SpriteUtils::GetImage<engine::Image>(image->Object()), image);
  // GetImage looks for the type it is given, so a type that is not found on the object gives null.
  EXPECT_EQ(SpriteUtils::GetImage<engine::SceneObject>(image->Object()), nullptr);
}

TEST_F(SceneHelpersTest, PackagedPicturesByKindAndSubFolder) {
  // The key is kind, subfolder and name joined by slashes. Without a subfolder that part is left
  // out along with its slash, giving "Maps/cloud".
  EXPECT_EQ(ResourcesUtils::ImageKey(ResourcesUtils::ImageType::UI, "zorel_happy", "Items"), "UI/Items/zorel_happy");
  EXPECT_EQ(ResourcesUtils::ImageKey(ResourcesUtils::ImageType::Maps, "cloud"), "Maps/cloud");
  EXPECT_EQ(engine::SpriteName(ResourcesUtils::GetImage(ResourcesUtils::ImageType::UI, "zorel_angry", "Items")),
            "zorel_angry");
  // A picture that does not exist gives null and a log line with its full path, which shows that
  // keys are looked up under Images/.
  EXPECT_EQ(ResourcesUtils::GetImage(ResourcesUtils::ImageType::Game, "nothing"), nullptr);
  EXPECT_TRUE(Logged("no picture Images/Game/nothing"));
}

// Answers every request with the bytes given for its address; unknown addresses get a 404.
class FakeWeb : public platform::WebRequests {
 public:
  std::map<std::string, std::string> pages;
  // The task is already finished when it is returned, so a download needs no real waiting. The 404
  // carries a body too, so a reply with bytes in it is not by itself a picture.
  engine::Task<platform::HttpResponse> Send(platform::HttpRequest request) override {
    platform::HttpResponse response;
    auto it = pages.find(request.url);
    response.status = it == pages.end() ? 404 : 200;
    response.body = it == pages.end() ? "<html>not found</html>" : it->second;
    return engine::Task<platform::HttpResponse>::FromResult(response);
  }
  std::unique_ptr<platform::EventStream> OpenEventStream(platform::HttpRequest, platform::StreamCallbacks) override {
    return nullptr;
  }
};

TEST_F(SceneHelpersTest, PictureFromAnAddressIsSetOnlyWhenAPictureComes) {
  std::string file = game.runtime.Assets().Resolve("Images/UI/Items/coin.png");
  ASSERT_FALSE(file.empty());
  // Binary mode keeps the bytes exactly as stored; newline translation on some platforms would
  // spoil the PNG.
  std::ifstream in(file, std::ios::binary);
  std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto web = std::make_unique<FakeWeb>();
  // The pages are filled in before Install, because the move hands the fake over and leaves this
  // pointer empty.
  web->pages["https://pictures.example/me.png"] = png;
  platform::Web::Install(std::move(web));
  // The interface has to exist before the downloads begin, since their coroutines are started on
  // DialogController::instance.
  MakeUi();

  auto* image = game.runtime.CreateObject("photo", nullptr, true)->AddComponent<engine::Image>();
  bool called = false;
  DialogController::instance->StartCoroutine(
      SpriteUtils::SetImageFromURLIE(image->Object(), "https://pictures.example/me.png", [&] { called = true; }, true));
  // One frame is enough because the fake answers immediately.
  game.Frames(1);
  EXPECT_TRUE(called);
  ASSERT_TRUE(image->sprite);
  // The size comes from the downloaded bytes, here the 128 by 128 coin, and the pivot is put at
  // the centre.
  EXPECT_EQ(image->sprite->pixelSize, (engine::Vec2{128, 128}));
  EXPECT_EQ(image->sprite->pivot, (engine::Vec2{0.5f, 0.5f}));
  EXPECT_TRUE(image->preserveAspect);

  // The flag is cleared so that the first download's callback cannot be taken for the second's. A
  // failed download does not run the callback at all; it keeps the old sprite and logs the
  // address.
  called = false;
  engine::Sprite before = image->sprite;
  DialogController::instance->StartCoroutine(
      SpriteUtils::SetImageFromURLIE(image->Object(), "https://pictures.example/gone.png", [&] { called = true; }));
  game.Frames(1);
  EXPECT_FALSE(called);
  EXPECT_EQ(image->sprite, before);
  EXPECT_TRUE(Logged("no picture came from https://pictures.example/gone.png"));
  // The fake was installed through a static call and is not owned by the fixture, so the test
  // takes it out again itself.
  platform::Web::Install(nullptr);
}

}  // namespace

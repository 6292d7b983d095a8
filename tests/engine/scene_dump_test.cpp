/*
 * Dumps a two-level tree to JSON and parses it back, checking paths, sizes, active flags, colours
 * and non-Latin text.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/runtime.h"
#include "engine/scene_dump.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

using namespace engine;

TEST(SceneDump, WritesPathsStateTextsColoursAndSizes) {
  Runtime runtime;
  SceneObject* dialog = runtime.CreateObject("general_dialog", nullptr, true);
  dialog->SetSize({800, 600});
  auto* image = dialog->AddComponent<Image>();
  image->color = {1, 0, 0, 0.5f};
  SceneObject* title = dialog->CreateChild("title_text", true);
  title->AddComponent<Text>()->text = "שלום";
  // An inactive object still appears in the dump, with its flag set to false.
  title->SetActive(false);
  auto dump = nlohmann::json::parse(DumpScene(runtime));
  const auto& object = dump["root"]["children"][0];
  EXPECT_EQ(object["path"], "general_dialog");
  EXPECT_EQ(object["size"], nlohmann::json::array({800, 600}));
  EXPECT_EQ(object["components"][0]["kind"], "Image");
  // Red, green, blue and alpha as hex pairs. Alpha 0.5 is 127.5 of 255, rounded up to 128, which
  // is 80.
  EXPECT_EQ(object["components"][0]["color"], "#FF000080");
  const auto& child = object["children"][0];
  EXPECT_EQ(child["path"], "general_dialog/title_text");
  EXPECT_EQ(child["active"], false);
  EXPECT_EQ(child["components"][0]["text"], "שלום");
}

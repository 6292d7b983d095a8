// Every shipped level of both editions, as the board lays it out on a small phone (540x1170)
// and at the reference size (1080x1920): its word slots stay inside the board and clear of the
// grid, one box per letter, and its tiles stay large enough to trace; a written card is no
// taller than its text needs, so the slots and the grid are not squeezed below an empty card.
// The most crowded boards are printed, to look at them.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

#include "puzzle/board_test_support.h"
#include "puzzle/level_bundle.h"

using namespace lex;
using namespace lex::board_testing;

namespace {

class ShippedSlots : public BoardTest {};

std::array<float, 4> WorldBox(engine::SceneObject* object) {
  engine::Vec2 corners[4];
  object->WorldCorners(corners);
  return {corners[0].x, corners[0].y, corners[2].x, corners[2].y};
}

// How one level sits on the board: the room its card's text leaves unused, and what the slots
// and tiles get.
struct Crowding {
  std::string where;
  float cardHeight = 0, unusedCardHeight = 0;
  float slotBox = 0, tile = 0;
};

Crowding Measure(BoardUI& board, const std::string& where) {
  Crowding figures{where};
  engine::SceneObject* card = board.GetBoardItem(BoardUI::BoardItems::ScreenContainer);
  engine::SceneObject* clue = card->Find("clue_text");
  figures.cardHeight = card->RectSize().y;
  if (clue->ActiveSelf()) {
    auto* text = clue->GetComponent<engine::Text>();
    const engine::Vec2 box = clue->RectSize();
    engine::Text fitted = *text;
    fitted.fontSize = text->FittedFontSize(box) * text->fontSize / text->DrawnFontSize();
    figures.unusedCardHeight = box.y - fitted.PreferredSize(box.x).y;
  }
  engine::SceneObject* firstSlot = board.GetBoardItem(BoardUI::BoardItems::WordFillContainer)->Child(0);
  figures.slotBox = firstSlot ? firstSlot->Find("boxes")->Child(0)->RectSize().x : 0;
  figures.tile = LetterController::boardLetters.At({0, 0})->RectSize().x;
  return figures;
}

// The boards whose slots and tiles came out smallest, at each screen size.
void PrintMostCrowded(std::vector<Crowding> all) {
  std::sort(all.begin(), all.end(), [](const Crowding& a, const Crowding& b) {
    return a.slotBox + a.tile < b.slotBox + b.tile;
  });
  std::printf("most crowded boards (card height, unused card height, slot box, tile):\n");
  for (const char* size : {"540x1170", "1080x1920"}) {
    int shown = 0;
    for (const Crowding& c : all)
      if (c.where.find(size) != std::string::npos && shown++ < 5)
        std::printf("  %-40s %5.0f %5.0f %5.0f %5.0f\n", c.where.c_str(), c.cardHeight, c.unusedCardHeight, c.slotBox,
                    c.tile);
  }
}

}  // namespace

TEST_F(ShippedSlots, EveryLevelOfBothEditionsFitsItsSlotsAtBothSizes) {
  std::vector<Crowding> figures;
  for (int edition : {1, 2}) {
    std::filesystem::path file = std::filesystem::path(LEXICARTA_GENERATED_DIR) / "server-seed/storage/AssetBundles" /
                                 BundleName(edition, false);
    std::string error;
    std::shared_ptr<LevelBundle> bundle = LevelBundle::Open(file, error);
    ASSERT_TRUE(bundle) << file << ": " << error;
    for (engine::Vec2 screen : {engine::Vec2{540, 1170}, engine::Vec2{1080, 1920}}) {
      game.runtime.SetScreenSize(screen);
      game.Frames(1);
      for (const Level& shipped : bundle->Levels()) {
        if (shipped.levelType == LevelType::WordSearch) continue;
        auto level = std::make_shared<Level>(shipped);
        level->levelImage.clear();  // the pictures are not what is measured here
        board().OrganizeBoard(level);
        game.Frames(1);
        engine::SceneObject* fill = Item(BoardUI::BoardItems::WordFillContainer);
        auto strip = WorldBox(fill), grid = WorldBox(Item(BoardUI::BoardItems::LettersContainer));
        std::string where = shipped.name + " (edition " + std::to_string(edition) + ", " +
                            std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)) + ")";
        ASSERT_GT(strip[1], grid[3]) << where << ": the slots run into the grid";
        for (engine::SceneObject* slot : fill->Children()) {
          if (slot->IsDestroyPending()) continue;
          auto shown = WorldBox(slot);
          ASSERT_TRUE(shown[0] >= strip[0] - 0.01f && shown[2] <= strip[2] + 0.01f && shown[1] >= strip[1] - 0.01f)
              << where << ": the slot of " << slot->Name() << " leaves the strip";
          ASSERT_EQ(slot->Find("boxes")->ChildCount(), static_cast<int>(CountLetters(slot->Name()))) << where;
        }
        // A tile a finger can trace: at least 64 reference units (6 mm on a phone 1080 pixels wide).
        ASSERT_GE(Tile(0, 0)->RectSize().x, 64) << where << ": the tiles are too small";
        const Crowding crowding = Measure(board(), where);
        // More than a line of empty card above slots that had to shrink is room taken from them.
        auto* clue = Item(BoardUI::BoardItems::ScreenContainer)->Find("clue_text")->GetComponent<engine::Text>();
        ASSERT_LT(crowding.unusedCardHeight, clue->DrawnFontSize() * clue->lineSpacing * 1.5f)
            << where << ": the card stays " << crowding.unusedCardHeight << " units empty";
        figures.push_back(crowding);
      }
    }
  }
  PrintMostCrowded(figures);
}

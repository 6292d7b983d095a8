/*
 * Lays a level out on the board screen and updates it as words are found. OrganizeBoard drives the
 * layout in a fixed order: the card's text sets its height, the card leaves the board its size,
 * the slots take their strip, the tiles fill the rest, and then the words are placed on the tiles.
 * The reveal methods later find slots and pictures by the word, which is their object's name.
 * These steps share currLevel and several read it unchecked, so OrganizeBoard must have set it
 * first.
 */
#include "puzzle/board_ui.h"

#include <algorithm>
#include <cmath>

#include "player/common_data.h"
#include "engine/resources.h"
#include "engine/runtime.h"
#include "engine/scene_object.h"
#include "engine/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_components.h"
#include "engine/ui/text.h"
#include "player/player_api.h"
#include "puzzle/board_pending.h"
#include "social/event_controller.h"
#include "puzzle/clue_controller.h"
#include "puzzle/letter.h"
#include "puzzle/letter_controller.h"
#include "puzzle/level_controller.h"
#include "puzzle/level_play_dialogs.h"
#include "puzzle/player_progress.h"
#include "puzzle/tutorial_controller.h"
#include "ui/text_format.h"
#include "puzzle/utf8_letters.h"
#include "ui/dialog_controller.h"
#include "ui/localization_manager.h"
#include "ui/scene_object_extension.h"
#include "ui/screen_controller.h"
#include "ui/text_utils.h"
#include "ui/ui_animation_utility.h"
#include "ui/vfx_ui.h"

namespace lex {

namespace {

namespace pending = board_pending;

DialogController* Dialogs() { return DialogController::instance.get(); }

engine::Color Hex(const char* text) {
  engine::Color color = engine::Color::White();
  engine::ParseHtmlColor(text, color);
  return color;
}

// A null parent gives null, so lookups can be nested inside Show or SetSprite without a check at
// each step.
engine::SceneObject* Child(engine::SceneObject* parent, const char* path) {
  return parent ? parent->Find(path) : nullptr;
}

void Show(engine::SceneObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

// Removes every child now from layout and drawing; the objects go at the end of the frame.
void ClearChildren(engine::SceneObject* parent) {
  if (!parent) return;
  for (engine::SceneObject* child : parent->Children()) {
    child->SetActive(false);
    engine::Destroy(child);
  }
}

void SetSprite(engine::SceneObject* object, const engine::Sprite& sprite) {
  if (!sprite || !object) return;
  if (auto* image = object->GetComponent<engine::Image>()) image->sprite = sprite;
}

// Rotation shake of the clue button: a quick wobble that settles back to rest.
void ShakeRotation(engine::SceneObject* object, float duration, float strength, int vibrato) {
  if (!object) return;
  // The older shake must be gone before the rest angle is read, or an angle read in mid-swing
  // would become the new rest.
  engine::Tweens::KillAll(object, true);
  engine::Ref<engine::SceneObject> target(object);
  float rest = object->LocalRotation();
  engine::Tweens::To([] { return 0.0f; },
                     [target, rest, duration, strength, vibrato](float t) {
                       if (!target) return;
                       // With duration 1, strength 40 and vibrato 10, t = 0.025 is the first peak:
                       // 40 * 0.975 adds 39 to the rest angle. At t = 1 the fade is 0 and the
                       // button is back at rest.
                       float fade = 1 - t / duration;
                       float wave = std::sin(t / duration * static_cast<float>(vibrato) * 6.2831853f);
                       target->SetLocalRotation(rest + strength * fade * wave);
                     },
                     duration, duration, object)
      .SetEase(engine::Ease::Linear);
}

// A card of one short line still reads as a card, with room for its kind pill above the text.
constexpr float kSmallestCardHeight = 260;

}  // namespace

void BoardUI::Awake() {
  // A board that is not registered as the instance stops here, so it cannot take over the hooks
  // below.
  if (!RegisterInstance(this)) return;
  // The hooks are static and may be called without a board, so each asks for the instance when it
  // runs. Nothing here means that there is no board, which differs from false: a replay or a level
  // that is not regular.
  EventController::boardFirstPlay = []() -> std::optional<bool> {
    BoardUI* board = instance.get();
    if (!board) return std::nullopt;
    return board->isRegularLevel() && !board->isReplayingLevel(false);
  };
  UIAnimationUtility::popupArea = [] { return instance ? instance->PopupArea() : std::nullopt; };
  ScreenController::timedLevelOnBoard = [] { return instance && instance->ClockRunsOrWaits(); };
  // Leaving a timed level for the map loses it, also while its clock waits for the banner.
  leavingForMap_ = engine::Subscription(ScreenController::leavingForMap, [this] {
    LevelPlayDialogs::CloseLevelBanner();
    if (ClockRunsOrWaits()) {
      // Dropped so that a clock still waiting for the banner does not start once the level has
      // been given up.
      timerWaitsForBanner_ = false;
      PlayerHadQuitTimeStage();
    }
  });
}

// Floating messages stay over the grid: from its bottom up to the word slots (or, in word
// search, to the top of the board), clear of the question and the slots.
std::optional<engine::Rect> BoardUI::PopupArea() const {
  engine::SceneObject* letters = GetBoardItem(BoardItems::LettersContainer);
  engine::SceneObject* fill = GetBoardItem(BoardItems::WordFillContainer);
  engine::SceneObject* board = GetBoardItem(BoardItems::BoardContainer);
  if (!letters || !board || !Object()->ActiveInHierarchy()) return std::nullopt;
  // Corner 0 is the bottom left, 1 the top left and 2 the top right, with y growing upward.
  // Visible slots bound the area with their bottom edge, top[0].y; without them the board's top
  // edge, top[1].y, does.
  engine::Vec2 grid[4], top[4];
  letters->WorldCorners(grid);
  (fill && fill->ActiveInHierarchy() ? fill : board)->WorldCorners(top);
  const float topY = fill && fill->ActiveInHierarchy() ? top[0].y : top[1].y;
  return engine::Rect{grid[0].x, grid[0].y, grid[2].x - grid[0].x, topY - grid[0].y};
}

// The clock fields of the board are set from this reading, so they compare with each other but not
// with server time. An object without a runtime reads 0.
float BoardUI::Now() const {
  engine::Runtime* runtime = Object()->OwnerRuntime();
  return runtime ? static_cast<float>(runtime->RealtimeSinceStartup()) : 0.0f;
}

// The enum value is the array index, so it must name a real entry of boardItems. The result may be
// null, which Child and Show accept.
engine::SceneObject* BoardUI::GetBoardItem(BoardItems item) const {
  return boardItems[static_cast<size_t>(item)].get();
}

// --- the level on the board

bool BoardUI::isTimeLimited(bool checkNextStage) const {
  // Without checkNextStage the level on the board answers, and LevelController is asked only while
  // the board has none. No level at all counts as untimed.
  LevelPtr level;
  LevelController* levels = LevelController::instance.get();
  if (checkNextStage) level = levels ? levels->GetLevelSO(-1, true) : nullptr;
  else level = currLevel ? currLevel : (levels ? levels->GetLevelSO(-1, false) : nullptr);
  return level && level->timeLimit > 0;
}

// With 7 in the record, the plain test calls level 7 no replay. With lowerOne it is level 6 that
// is no replay, which fits a moment when the record has already moved one past the level played.
bool BoardUI::isReplayingLevel(bool lowerOne) const {
  int currentLevel = RecordCurrentLevel();
  if (lowerOne) return currentLevel != CommonData::currLevelPlaying + 1;
  return CommonData::currLevelPlaying != currentLevel;
}

// VIP is tested before the daily stage. The stored numbers count from 0, so toAddOne gives the
// number the player reads: a stored 4 shows as 5.
int BoardUI::GetCurrentLevelOfAnyType(bool toAddOne) const {
  int level = CommonData::currLevelPlaying;
  if (isVIPLevel()) level = RecordVIPLevelNum();
  else if (isDailyStage()) level = RecordDailyLevelNum();
  return toAddOne ? level + 1 : level;
}

// Gives a localisation key, not a text to show. Callers take an empty key as a level without a
// kind line and do not look it up.
std::string BoardUI::GetLevelTypeText(const Level* level) {
  if (!level) return "";
  switch (level->levelType) {
    case LevelType::Proverb: return "PROVERB";
    case LevelType::RelatedWords: return "RELATED_WORDS";
    case LevelType::WordSearch: return "WORDSEARCH";
    case LevelType::Riddle: return "RIDDLE";
    case LevelType::GeneralKnowledge: return "GENERAL_KNOWLEDGE";
    case LevelType::WordBuilding: return "";
  }
  return "";
}

// Reads currGameType rather than the level, so OrganizeBoard must set it before the type line and
// the banner ask for their colour.
engine::Color BoardUI::GetLevelTypeColor() const {
  switch (currGameType) {
    case LevelType::Proverb: return Hex("#FFD495");
    case LevelType::RelatedWords: return Hex("#95D8FF");
    case LevelType::WordSearch: return Hex("#B7FF95");
    case LevelType::Riddle: return Hex("#9E95FF");
    case LevelType::GeneralKnowledge: return Hex("#6DFEFF");
    case LevelType::WordBuilding: return engine::Color::White();
  }
  return engine::Color::White();
}

// Without dialogs the result is null, which SetSprite ignores, so the buttons keep the look they
// have.
engine::Sprite BoardUI::GetButtonSprite() const {
  if (!Dialogs()) return nullptr;
  return currLevel && currLevel->isGoldLevel ? Dialogs()->yellowButtSprite : Dialogs()->blueButtSprite;
}

// --- laying a level out

void BoardUI::OrganizeBoard(LevelPtr levelToLoad) {
  // A null level changes nothing, and the board keeps the level it had.
  if (!levelToLoad) return;
  currLevel = std::move(levelToLoad);
  currGameType = currLevel->levelType;
  startTime = -1;  // a timer starts with its own level only
  timerWaitsForBanner_ = false;
  LetterController::ResetLetters();

  SetSprite(background.get(), currLevel->isGoldLevel ? boardGoldBG : boardBG);
  SetSprite(Child(GetBoardItem(BoardItems::BoardContainer), "frame"), currLevel->isGoldLevel ? frameGoldBG : frameBG);
  SetSprite(Child(GetBoardItem(BoardItems::ScreenContainer), "frame"), currLevel->isGoldLevel ? pictureFrameGoldBG : pictureFrameBG);

  LayOutLettersContainer();
  // Everything is hidden first and shown again part by part. A level refused below returns before
  // the card and the board are shown.
  for (auto& item : boardItems) Show(item.get(), false);
  ResetSizes();

  // The order matters: the card's height is measured from its text, and OrganizeFill then measures
  // the board that the card leaves.
  ShowCardText();
  FitCardHeight();
  engine::SceneObject* letters = GetBoardItem(BoardItems::LettersContainer);
  engine::SceneObject* fill = GetBoardItem(BoardItems::WordFillContainer);
  // The slots take the height their rows need; the grid gets what is left below them.
  const float fillHeight = OrganizeFill(currLevel->words);
  if (!IsWordSearchGame() && letters && fill) {
    // Slots 200 high put the top of the grid at -230, the strip and a gap of 30. In word search
    // the slots are built too but stay hidden, and the grid keeps the full height.
    letters->Layout().SetOffsets(letters->Layout().OffsetMin(), {0, -(fillHeight + 30)});
    Show(fill, true);
  }
  Show(letters, true);

  OrganizeScreen();
  OrganizeLetters(currLevel->lettersMatrix);
  LetterController::NewLevelReset();
  SetBottomContainer();
  std::string title = SetLevelTitle();
  SetLevelTypeTitle();
  // Comes after OrganizeLetters because it disables cells on the tiles laid there. When it fails,
  // the return keeps the level from being shown, announced or logged as started.
  if (!SetWordIndexes()) return;
  Show(GetBoardItem(BoardItems::ScreenContainer), true);
  Show(GetBoardItem(BoardItems::BoardContainer), true);
  SetTutorial();

  if (Dialogs()) {
    std::string kind = GetLevelTypeText(currLevel.get());
    // The word count comes from wordsIndexes, so the banner must follow SetWordIndexes; earlier it
    // would tell the count of the last level.
    Dialogs()->StartCoroutine(LevelPlayDialogs::LevelDialogIE(
        title, kind.empty() ? "" : TextUtils::GetLocalText(kind), GetLevelTypeColor(),
        FormatText(TextUtils::GetLocalText("LEVEL_DIALOG_WORDS"), {std::to_string(wordsIndexes.size())})));
  }
  EventController::LogLevelStart();
  // Level time and the hint shake count from one reading. The clock of a timed level is startTime,
  // which is separate and starts later.
  levelStartTime = hintShakeTime = Now();
  totalCoinsLevelEarned = 0;
}

void BoardUI::LayOutLettersContainer() {
  engine::SceneObject* letters = GetBoardItem(BoardItems::LettersContainer);
  if (!letters) return;
  if (auto* image = letters->GetComponent<engine::Image>())
    image->color = (currLevel->isGoldLevel ? Hex("#BC6A00") : engine::Color::White()).WithAlpha(0.295f);
  auto* grid = letters->GetComponent<engine::GridLayoutGroup>();
  if (!grid) return;
  if (IsWordSearchGame()) {
    // Added only when absent, since the same container serves one level after another.
    if (!letters->GetComponent<engine::Mask>()) letters->AddComponent<engine::Mask>();
    grid->padding = {0, 0, 0, 0};
    grid->spacing = {2, 2};
  } else {
    // The estimate in OrganizeFill counts on this padding and spacing of 15, so the numbers must
    // change together.
    grid->padding = {15, 15, 15, 15};
    grid->spacing = {15, 15};
  }
}

void BoardUI::ResetSizes() {
  engine::SceneObject* letters = GetBoardItem(BoardItems::LettersContainer);
  if (!letters) return;
  // A fitter left active would size the container by its children and work against the offsets set
  // below.
  if (auto* fitter = letters->GetComponent<engine::ContentSizeFitter>()) {
    fitter->horizontalFit = engine::ContentSizeFitter::Fit::Unconstrained;
    fitter->verticalFit = engine::ContentSizeFitter::Fit::Unconstrained;
  }
  // Puts the edges back on the anchors. The last level lowered the container's top and shrank it
  // to its tiles, and neither may enter the measuring of this one.
  letters->Layout().SetOffsets({0, 0}, {0, 0});
}

void BoardUI::ShowPictureArea(bool shown) { Show(GetBoardItem(BoardItems::ScreenContainer), shown); }

void BoardUI::OrganizeScreen() {
  engine::SceneObject* screen = GetBoardItem(BoardItems::ScreenContainer);
  if (!screen) return;
  engine::Color color = currLevel->isGoldLevel ? Hex("#5E4000") : Hex("#183241");
  // The colour may be written with or without its '#': "183241" becomes "#183241" before it is
  // parsed.
  if (!currLevel->customBoardColor.empty()) {
    std::string text = currLevel->customBoardColor;
    if (text.front() != '#') text = "#" + text;
    engine::ParseHtmlColor(text, color);
  }
  // The area stays opaque even when the custom colour carries an alpha of its own.
  if (auto* image = screen->GetComponent<engine::Image>()) image->color = color.WithAlpha(1);

  engine::SceneObject* screenImage = screen->Find("screen_image");
  engine::SceneObject* pictures = screen->Find("wordsearch_container");
  // Word search shows one small picture per word, the other types a single large one. Both objects
  // stay in the scene from level to level, so each branch also hides the other's.
  if (IsWordSearchGame()) {
    Show(screenImage, false);
    OrganizeWordsearchPictures();
    return;
  }
  engine::Sprite picture = LevelPicture(currLevel->levelImage);
  SetImage(picture, currLevel->imageMargin, currLevel->imagePresaveAspect);
  if (screenImage) {
    auto* button = screenImage->GetComponent<engine::Button>();
    if (!button) button = screenImage->AddComponent<engine::Button>();
    // The image must take taps for the button to work, also when ShowCardText has made it clear.
    if (auto* image = screenImage->GetComponent<engine::Image>()) image->raycastTarget = true;
    engine::Ref<BoardUI> self(this);
    std::string name = currLevel->levelImage;
    // The picture object is reused, so the old listener must go: an added one would leave the last
    // level's picture opening on the same tap.
    button->onClick.ReplaceListeners([self, name] {
      if (self) self->EnlargeImage(name);
    });
  }
  Show(screenImage, true);
  Show(pictures, false);
}

// A card is written out as text rather than shown as its picture: it stays sharp at every size
// and its blanks take the words as they are found. The picture stays underneath, unseen, as the
// target of the tap that enlarges it.
void BoardUI::ShowCardText() {
  engine::SceneObject* screen = GetBoardItem(BoardItems::ScreenContainer);
  engine::SceneObject* clueText = Child(screen, "clue_text");
  const bool card = !currLevel->cardText.empty();
  // A level without a card gets an empty one, so the last level's text cannot be filled in or
  // enlarged here.
  clueCard_ = card ? ClueCard(currLevel->cardText, currLevel->words) : ClueCard();
  Show(clueText, card);
  if (card) TextUtils::SetText(clueText, clueCard_.Text());
  if (auto* image = Child(screen, "screen_image") ? Child(screen, "screen_image")->GetComponent<engine::Image>() : nullptr)
    image->color = card ? engine::Color::Clear() : engine::Color::White();
}

// A written card is as tall as its text at full size needs, no shorter than a card that still
// reads as one and no taller than the scene makes it (pictures and word search keep all of it);
// the board below takes what the card leaves, for the slots and the grid.
void BoardUI::FitCardHeight() {
  engine::SceneObject* screen = GetBoardItem(BoardItems::ScreenContainer);
  engine::SceneObject* board = GetBoardItem(BoardItems::BoardContainer);
  if (!screen || !board) return;
  // Recorded once, at the first layout. Later the card has a fitted height, and taking that as the
  // limit would let cards shrink from level to level and not grow back.
  if (!madeCard_) madeCard_ = MadeCard{screen->Layout().sizeDelta.y, board->Layout().OffsetMax().y};
  float height = madeCard_->height;
  engine::SceneObject* clueText = Child(screen, "clue_text");
  auto* text = clueText ? clueText->GetComponent<engine::Text>() : nullptr;
  if (text && !currLevel->cardText.empty() && !IsWordSearchGame()) {
    const engine::RectLayout& inset = clueText->Layout();
    // OffsetMax is negative for an inset from the right or the top, so adding it narrows the text:
    // a card 900 wide with offsets 40 and -40 leaves 820. The margins below add up in the same
    // way, 20 and -70 giving 90.
    const float width = screen->RectSize().x + inset.OffsetMax().x - inset.OffsetMin().x;
    const float margins = inset.OffsetMin().y - inset.OffsetMax().y;
    const float needed = std::ceil(text->PreferredSize(width).y) + margins;
    // The inner min keeps the lower bound from passing the upper one, which std::clamp does not
    // allow. With a made height of 500, a need of 180 gives 260 and a need of 640 gives 500.
    height = std::clamp(needed, std::min(kSmallestCardHeight, madeCard_->height), madeCard_->height);
  }
  screen->Layout().sizeDelta.y = height;
  // What the card gives up goes to the board: a made height of 500 fitted to 300 raises the
  // board's top by 200.
  board->Layout().SetOffsets(board->Layout().OffsetMin(),
                             {board->Layout().OffsetMax().x, madeCard_->boardTop + madeCard_->height - height});
}

engine::Color BoardUI::WordsearchPictureTint() const {
  // Outside the daily stage, a level number below 10 keeps the lighter tint even when the level
  // asks for black images.
  bool singleDigitRegular = !isDailyStage() && LevelController::GetLevel() < 10;
  return currLevel->wordsearchBlackImages && !singleDigitRegular ? Hex("#3B6A85") : Hex("#6996B0");
}

void BoardUI::OrganizeWordsearchPictures() {
  engine::SceneObject* screen = GetBoardItem(BoardItems::ScreenContainer);
  engine::SceneObject* pictures = screen->Find("wordsearch_container");
  if (!pictures) return;
  ClearChildren(pictures);
  Show(pictures, true);
  auto* grid = pictures->GetComponent<engine::GridLayoutGroup>();
  const int n = static_cast<int>(currLevel->wordsearchImages.size());
  if (grid) {
    engine::Vec2 area = screen->RectSize();
    const engine::Padding& p = grid->padding;
    float width = area.x - float(p.left + p.right) - grid->spacing.x * 2.0f * float(n);
    float height = area.y - float(p.top + p.bottom);
    // Five or six pictures get a third of the width, other counts a quarter. Up to four take the
    // full height, more share it in two rows: a height of 410 with a gap of 10 gives four pictures
    // 410 each and six 200 each.
    grid->cellSize.x = width * (n >= 5 && n < 7 ? 1.0f / 3 : 0.25f);
    grid->cellSize.y = n < 5 ? height : (height - grid->spacing.y) * 0.5f;
  }
  engine::Color tint = WordsearchPictureTint();
  // Pictures and words pair by index, and the shorter list ends the loop. The cell is named after
  // its word because RevealWordsearchImage and NudgeFoundWord look it up by that name.
  for (int i = 0; i < n && i < static_cast<int>(currLevel->words.size()); ++i) {
    engine::SceneObject* cell = pictures->CreateChild(currLevel->words[i], true);
    auto* image = cell->AddComponent<engine::Image>();
    // A picture not found yet shows as a clean silhouette in the tint; found, in its colours.
    image->sprite = engine::SilhouetteOf(LevelPicture(currLevel->wordsearchImages[i]));
    image->preserveAspect = true;
    image->color = tint;
    std::string name = currLevel->wordsearchImages[i];
    engine::Ref<BoardUI> self(this);
    cell->AddComponent<engine::Button>()->onClick.AddListener([self, name] {
      if (self) self->EnlargeImage(name);
    });
  }
}

void BoardUI::SetImage(const engine::Sprite& sprite, float margin, bool saveAspect) {
  engine::SceneObject* screenImage = Child(GetBoardItem(BoardItems::ScreenContainer), "screen_image");
  if (!screenImage) return;
  // A margin of 20 insets the picture by 20 on all four sides; the second pair is negative because
  // it counts from the right and top edges.
  screenImage->Layout().SetOffsets({margin, margin}, {-margin, -margin});
  if (auto* image = screenImage->GetComponent<engine::Image>()) {
    image->sprite = sprite;
    image->preserveAspect = saveAspect;
  }
}

void BoardUI::EnlargeImage(const std::string& levelImage) {
  // An empty name opens nothing, also for a level with a written card.
  if (levelImage.empty() || !Dialogs()) return;
  // The level's card shows as it reads now, its found words written in.
  const bool card = currLevel && levelImage == currLevel->levelImage && !currLevel->cardText.empty();
  Dialogs()->EnlargedImageDialog(LevelPicture(levelImage), card ? clueCard_.Text() : "");
}

void BoardUI::OrganizeLetters(const LettersMatrix& lettersMatrix) {
  engine::SceneObject* letters = GetBoardItem(BoardItems::LettersContainer);
  if (!letters) return;
  const int columns = lettersMatrix.Columns(), rows = lettersMatrix.Rows();
  // Goes from the end so that the indexes still to visit stay valid: after 25 tiles, a board of 4
  // by 4 drops 24 down to 16. Destroyed tiles may still be counted in `existing` below, which is
  // harmless, as index stays under columns * rows.
  for (int i = letters->ChildCount() - 1; i >= columns * rows; --i) {
    letters->Child(i)->SetActive(false);
    engine::Destroy(letters->Child(i));
  }
  LetterController::boardLetters.Reset(columns, rows);
  LetterController::boardWords = currLevel->words;
  // An empty matrix leaves an empty board; going on would divide by zero.
  if (columns == 0 || rows == 0) return;

  auto* grid = letters->GetComponent<engine::GridLayoutGroup>();
  // The top padding stands for all four sides, which holds because LayOutLettersContainer sets
  // them equal.
  float margin = grid ? float(grid->padding.top) : 0;
  engine::Vec2 spacing = grid ? grid->spacing : engine::Vec2{0, 0};
  engine::Vec2 area = letters->RectSize();
  // The tighter direction sets the square tile. An area of 675 by 865 with margin and spacing 15,
  // 4 columns and 5 rows, gives (675 - 30 - 45) / 4 = 150 and (865 - 30 - 60) / 5 = 155, so tiles
  // are 150.
  float size = std::min((area.x - 2 * margin - spacing.x * float(columns - 1)) / float(columns),
                        (area.y - 2 * margin - spacing.y * float(rows - 1)) / float(rows));
  if (grid) {
    grid->cellSize = {size, size};
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = columns;
  }

  // Read before the loop, because Instantiate adds children while it runs.
  const int existing = letters->ChildCount();
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      // Counts row by row, the order in which the grid places its children: in 4 columns, column 1
      // of row 2 is child 9.
      int index = j * columns + i;
      engine::SceneObject* tile = index < existing ? letters->Child(index) : engine::Instantiate(letterPrefab, letters);
      if (!tile) continue;
      // A reused tile comes as the last level left it, so its touch area is switched on again.
      Show(tile->Find("letterData/interactableArea"), true);
      if (Letter* letter = Letter::OfTile(tile)) {
        letter->SetLetterData(lettersMatrix(i, j), std::to_string(i) + "," + std::to_string(j));
        letter->SetLetterLayout(IsWordSearchGame(), size);
      }
      tile->SetName("letter_" + std::to_string(i) + "_" + std::to_string(j));  // scripts trace tiles by name
      LetterController::boardLetters.Set({i, j}, tile);
    }
  }
  // Shrinks the container to its tiles: 4 columns of 150 give 30 + 45 + 600 = 675. PopupArea
  // measures this container, so floating messages take the width of the tiles and not of the
  // board.
  letters->SetSize({2 * margin + spacing.x * float(columns - 1) + size * float(columns),
                    2 * margin + spacing.y * float(rows - 1) + size * float(rows)});
}

float BoardUI::OrganizeFill(const std::vector<std::string>& words) {
  engine::SceneObject* fill = GetBoardItem(BoardItems::WordFillContainer);
  engine::SceneObject* board = GetBoardItem(BoardItems::BoardContainer);
  if (!fill || !board) return 0;
  ClearChildren(fill);
  fill->SetLocalScale({1, 1, 1});
  std::vector<int> counts;
  // Counts letters, not bytes: a Hebrew word of 4 letters is 8 bytes long in UTF-8 but needs 4
  // boxes.
  for (const std::string& word : words) counts.push_back(static_cast<int>(CountLetters(word)));
  // A lone answer gets large boxes; many share a taller strip of smaller ones.
  const bool single = words.size() == 1;
  // The first word sets the direction for all slots of the level.
  const bool rightToLeft = !words.empty() && HasHebrewLetters(words.front());
  // Boxes and tiles share the board: a layout is worth the smaller of its boxes (which may be a
  // little smaller than tiles) and the tiles it leaves the grid.
  const engine::Vec2 area = board->RectSize();
  const int columns = std::max(currLevel->lettersMatrix.Columns(), 1), rows = std::max(currLevel->lettersMatrix.Rows(), 1);
  auto worth = [area, columns, rows](const SlotLayout& layout) {
    // Foretells the tile size that OrganizeLetters will reach: one 30 is the grid's padding on
    // both sides, the other the gap that OrganizeBoard leaves below the slots.
    float tile = std::min((area.x - 30 - 15 * float(columns - 1)) / float(columns),
                          (area.y - layout.height - 30 - 30 - 15 * float(rows - 1)) / float(rows));
    // Boxes of 80 count as 112. With tiles of 100 the layout is worth 100, with tiles of 150 it is
    // worth 112.
    return std::min(layout.box * 1.4f, tile);
  };
  // On a board 1000 high, a lone answer may use a strip of 200 with boxes up to 132, several words
  // one of 320 with boxes up to 96.
  slotLayout_ = LayOutSlots(counts, fill->RectSize().x, area.y * (single ? 0.2f : 0.32f), single ? 132.0f : 96.0f,
                            rightToLeft, worth);
  // An overflowing layout is still used for the slots; the log line is its only sign.
  if (!slotLayout_.fits) Debugy("[board] the word slots of " + currLevel->name + " overflow the board");
  for (size_t i = 0; i < words.size(); ++i) MakeSlot(words[i], slotLayout_.words[i], rightToLeft);
  fill->SetSize({fill->RectSize().x, slotLayout_.height});
  return slotLayout_.height;
}

// One slot: a row of empty boxes, one per letter, and over them the found word's filled boxes,
// hidden until the word is found.
void BoardUI::MakeSlot(const std::string& word, const SlotLayout::Word& place, bool rightToLeft) {
  engine::SceneObject* slot = engine::Instantiate(wordFillPrefab, GetBoardItem(BoardItems::WordFillContainer));
  if (!slot) return;
  const bool gold = currLevel->isGoldLevel;
  const float box = slotLayout_.box;
  // The name is the plain word, without the Hebrew ending put in for display, because
  // RevealFillWord and NudgeFoundWord search with the plain word.
  slot->SetName(word);
  // Rows go downward, so y is negative: row 1 with boxes of 80 and a row gap of 12 lies at -92.
  slot->Layout().anchoredPosition = {place.x, -float(place.row) * (box + slotLayout_.rowGap)};
  slot->SetSize({place.width, box});
  const std::string shown = TextUtils::CorrectHebrewEnding(word);
  TextUtils::SetText(slot->Find("word_size_tester"), word);
  TextUtils::SetText(slot->Find("word_fill_color/word_text"), shown);
  // Split from the corrected form, so that the last box shows the letter in its closing shape.
  const std::vector<std::string> letters = SplitLetters(shown);
  const engine::Color textColor = Hex(gold ? "#936A00" : TextUtils::MAIN_TXT_COLOR);
  for (int i = 0; i < static_cast<int>(letters.size()); ++i) {
    float x = slotLayout_.LetterX(i, static_cast<int>(letters.size()), rightToLeft);
    AddLetterBox(slot->Find("boxes"), x, box, gold ? fillGoldBG : fillBG, "", textColor);
    AddLetterBox(slot->Find("word_fill_color/letters"), x, box, gold ? fillDoneGoldBG : fillDoneBG, letters[i], textColor);
  }
  Show(slot->Find("word_fill_color"), false);
}

void BoardUI::AddLetterBox(engine::SceneObject* parent, float x, float size, const engine::Sprite& sprite,
                           const std::string& letter, engine::Color textColor) {
  if (!parent) return;
  engine::SceneObject* box = parent->CreateChild("box_" + std::to_string(parent->ChildCount()), true);
  // With anchor and pivot both at the top left, x is the distance from the parent's left edge to
  // the box's.
  box->Layout().anchorMin = box->Layout().anchorMax = {0, 1};
  box->Layout().pivot = {0, 1};
  box->Layout().anchoredPosition = {x, 0};
  box->SetSize({size, size});
  auto* image = box->AddComponent<engine::Image>();
  image->sprite = sprite;
  image->type = engine::Image::Type::Sliced;
  // Boxes take no taps, which leaves them to the slot, where OfferMeaning may set a tap action.
  image->raycastTarget = false;
  // The boxes of a word still to find come with an empty letter and need no label.
  if (letter.empty()) return;
  engine::SceneObject* text = box->CreateChild("letter", true);
  text->Layout().anchorMin = {0, 0};
  text->Layout().anchorMax = {1, 1};
  text->Layout().sizeDelta = {0, 0};
  auto* label = text->AddComponent<engine::Text>();
  label->fontSize = size * 0.6f;
  label->bold = true;
  label->wrap = false;
  label->color = textColor;
  label->text = letter;
}

void BoardUI::SetBottomContainer() {
  engine::SceneObject* bottom = GetBoardItem(BoardItems::BottomContainer);
  if (!bottom) return;
  engine::SceneObject* timeContainer = bottom->Find("time_container");
  engine::SceneObject* clueContainer = bottom->Find("clue_container");
  // The last level may have shown the other row, so both are hidden before one is chosen.
  Show(timeContainer, false);
  Show(clueContainer, false);
  engine::Sprite buttonSprite = GetButtonSprite();
  if (isTimeLimited()) {
    TextUtils::SetText(Child(timeContainer, "time_title"), TextUtils::GetLocalText("TIME_TITLE") + ":");
    TextUtils::SetText(Child(timeContainer, "time_text"), GetTimeLeftString(currLevel->timeLimit));
    // The time reads in the edition's direction: "Time: 30.0 seconds", or right to left.
    if (auto* row = timeContainer->GetComponent<engine::HorizontalLayoutGroup>())
      row->reverseArrangement = LocalizationManager::instance && LocalizationManager::instance->IsRTL();
    engine::SceneObject* clueButton = Child(timeContainer, "clue_coin_butt");
    SetSprite(clueButton, buttonSprite);
    // The daily stage plays without the coin clue button.
    Show(clueButton, !isDailyStage());
    Show(timeContainer, true);
  } else {
    for (const char* button : {"clue_vid_butt", "share_butt", "clue_coin_butt"})
      SetSprite(Child(clueContainer, button), buttonSprite);
    Show(clueContainer, true);
  }
  if (ClueController::instance) ClueController::instance->InitClues(isTimeLimited());
  Show(bottom, true);
}

std::string BoardUI::SetLevelTitle() {
  std::string title = TextUtils::GetLocalText(isVIPLevel() ? "FLOOR" : "LEVEL_TITLE") + " " +
                      std::to_string(GetCurrentLevelOfAnyType(true));
  engine::SceneObject* titleText = Child(boardCanvas.get(), "BoardSafe/level_title_text");
  TextUtils::SetText(titleText, title);
  engine::SceneObject* vipMark = Child(boardCanvas.get(), "BoardSafe/vip_title");
  Show(vipMark, isVIPLevel());
  // Must follow the setting of the title, since the mark's place is worked out from the title's
  // measured width.
  if (isVIPLevel()) PlaceBesideTitle(vipMark, titleText, HasHebrewLetters(title));
  return title;
}

// The VIP mark follows the title on its line, where a reader of the edition ends it: under the
// title the kind pill leaves it no room.
void BoardUI::PlaceBesideTitle(engine::SceneObject* mark, engine::SceneObject* title, bool rightToLeft) {
  const engine::Text* text = title ? title->GetComponent<engine::Text>() : nullptr;
  if (!mark || !text) return;
  constexpr float kGap = 18;
  // A title wider than its box counts with the width of the box, so the mark does not drift past
  // it.
  const float titleWidth = std::min(text->PreferredSize(0).x, title->RectSize().x);
  // Measured from centre to centre: a title 300 wide and a mark 80 wide give 150 + 18 + 40 = 208.
  const float offset = titleWidth / 2 + kGap + mark->RectSize().x / 2;
  // The sums take both objects as hung from their top centre: a title at y -40 and 60 high has its
  // centre at -70, and a mark 30 high then goes to -55.
  const engine::Vec2 titleCentre = title->Layout().anchoredPosition - engine::Vec2{0, title->RectSize().y / 2};
  mark->Layout().anchoredPosition = {titleCentre.x + (rightToLeft ? -offset : offset), titleCentre.y + mark->RectSize().y / 2};
}

void BoardUI::SetLevelTypeTitle() {
  engine::SceneObject* typeText = Child(boardCanvas.get(), "BoardSafe/screen_container/level_type_text");
  if (!typeText) return;
  if (auto* text = typeText->GetComponent<engine::Text>()) text->color = GetLevelTypeColor().WithAlpha(1);
  std::string kind = GetLevelTypeText(currLevel.get());
  // A kind without a key writes an empty text, so the kind of the last level does not stay on the
  // card.
  TextUtils::SetText(typeText, kind.empty() ? "" : TextUtils::GetLocalText(kind));
}

bool BoardUI::SetWordIndexes() {
  // The `lex::` is needed: a bare call would find this method itself, which takes no arguments.
  WordPlacements placements = lex::SetWordIndexes(*currLevel);
  if (!placements.Complete()) {
    // Emptied so that the placements of the last level do not stay behind a refused one.
    wordsIndexes.clear();
    RefuseLevel(placements.problem);
    return false;
  }
  wordsIndexes = std::move(placements.wordsIndexes);
  for (GridPos cell : placements.disabledCells) LetterController::SetDisabledLetter(cell);
  return true;
}

void BoardUI::SetTutorial() {
  if (!isDailyStage()) {
    if (isRegularLevel() && TutorialController::IsTutorialLevel() && TutorialController::instance)
      TutorialController::instance->StartTutorial(true);
    // The clock is only marked as waiting here; starting it now would charge the player for the
    // time the banner is up.
    if (isTimeLimited()) timerWaitsForBanner_ = true;
    return;
  }
  // OrganizeBoard has just shown the picture area, so this must come after it. The start dialog's
  // callback shows the area again, which keeps the question hidden until the player agrees to
  // begin.
  ShowPictureArea(false);
  engine::Ref<BoardUI> self(this);
  auto startDaily = [self] {
    if (self) self->StartDailyLevel();
  };
  // A record at 0 means the first daily level: the explanation comes first, and its callback opens
  // the start dialog.
  if (RecordDailyLevelNum() != 0) startDaily();
  else if (Dialogs())
    Dialogs()->GeneralDialog(TextUtils::GetLocalText("TIME_LEVEL_TUTORIAL_TITLE"),
                             TextUtils::GetLocalText("TIME_LEVEL_TUTORIAL"), false, startDaily);
}

void BoardUI::StartDailyLevel() {
  engine::Ref<BoardUI> self(this);
  std::string title = TextUtils::GetLocalText("LEVEL_TITLE") + " " + std::to_string(RecordDailyLevelNum() + 1);
  std::string text = TextUtils::GetLocalText("TIME_LEVEL_START") + " \n" + std::to_string(GetCoinsBasedOnTime(1)) + " " +
                     TextUtils::GetLocalText("COINS");
  if (!Dialogs()) return;
  Dialogs()->GeneralDialog(title, text, false, [self] {
    if (!self) return;
    self->ShowPictureArea(true);
    if (self->isTimeLimited()) {
      // The start dialog told the level; the player plays from here.
      LevelPlayDialogs::CloseLevelBanner();
      // Set in the callback, so the time spent reading the dialog does not count against the
      // limit.
      self->startTime = self->Now();
      PlayerAPI::NextDailyLevel();
    }
  });
}

// --- during play

void BoardUI::RevealFillWord(const std::string& word) {
  engine::SceneObject* slot = Child(GetBoardItem(BoardItems::WordFillContainer), (word + "/word_fill_color").c_str());
  if (!slot) return;
  // The ending takes the filled part out of the path searched above, so a repeated reveal does not
  // find this slot and animate it again.
  slot->SetName(slot->Name() + "_done");
  TextUtils::SetText(slot->Find("word_text"), TextUtils::CorrectHebrewEnding(word));
  UIAnimationUtility::ScaleAppear(slot, 1.2f, 0.3f, true);
  // `slot` is the filled part here; its parent is the whole slot, which takes the tap.
  OfferMeaning(slot->Parent(), word);
  // The card is redrawn only when Fill reports that the word changed it.
  if (clueCard_.Fill(word)) {
    engine::SceneObject* clueText = Child(GetBoardItem(BoardItems::ScreenContainer), "clue_text");
    TextUtils::SetText(clueText, clueCard_.Text());
    UIAnimationUtility::ScaleAppearByVal(clueText, {1, 1, 1}, 0.06f, 0.2f);
  }
}

void BoardUI::RevealWordsearchImage(const std::string& word) {
  engine::SceneObject* picture = Child(GetBoardItem(BoardItems::ScreenContainer), ("wordsearch_container/" + word).c_str());
  if (!picture) return;
  if (auto* image = picture->GetComponent<engine::Image>(); image && currLevel) {
    const auto& words = currLevel->words;
    size_t index = static_cast<size_t>(std::find(words.begin(), words.end(), word) - words.begin());
    // Swaps the silhouette for the picture itself, paired with the word by index.
    if (index < currLevel->wordsearchImages.size()) image->sprite = LevelPicture(currLevel->wordsearchImages[index]);
  }
  UIAnimationUtility::ScaleAppear(picture, 1.2f, 0.3f, false);
  // White leaves the picture its own colours; the tint it had as a silhouette would still dye it.
  UIAnimationUtility::SetColor(picture, engine::Color::White(), 0.5f);
  OfferMeaning(picture, word);
  engine::SceneObject* hud = VFXUI::effectsCanvas.get();
  if (hud && VFXUI::instance) UIAnimationUtility::AddUIPrefabAnim(hud, VFXUI::instance->FireworkYellow, picture->Position());
}

// Words and meanings pair by index, and the list of meanings may be shorter: with 5 words and 3
// meanings, the fourth word gives an empty text, as do an unknown word and a board without a
// level.
std::string BoardUI::MeaningOf(const std::string& word) const {
  if (!currLevel) return "";
  const auto& words = currLevel->words;
  auto at = std::find(words.begin(), words.end(), word);
  size_t index = static_cast<size_t>(at - words.begin());
  return at != words.end() && index < currLevel->wordMeanings.size() ? currLevel->wordMeanings[index] : "";
}

// A found word tells its meaning when tapped (a found picture too, instead of opening large).
void BoardUI::OfferMeaning(engine::SceneObject* target, const std::string& word) {
  std::string meaning = MeaningOf(word);
  // Without a meaning the target keeps the tap it had, so a found picture still opens large.
  if (!target || meaning.empty()) return;
  SceneObjectExtension::SetTapAction(target, [word, meaning] { LevelPlayDialogs::WordMeaningCard(word, meaning); });
}

void BoardUI::NudgeFoundWord(const std::string& word) {
  // RevealFillWord renames just the filled part inside a slot, so the slot still answers to the
  // bare word after it was found.
  engine::SceneObject* found = IsWordSearchGame()
                                   ? Child(GetBoardItem(BoardItems::ScreenContainer), ("wordsearch_container/" + word).c_str())
                                   : Child(GetBoardItem(BoardItems::WordFillContainer), word.c_str());
  if (found) UIAnimationUtility::ScaleAppearByVal(found, found->LocalScale(), 0.18f, 0.18f);
}

void BoardUI::ShakeHintButton() {
  engine::SceneObject* bottom = GetBoardItem(BoardItems::BottomContainer);
  // SetBottomContainer shows one of two rows, each with its own clue button; the one beside the
  // clock swings by up to 90, the other by up to 40.
  if (isTimeLimited()) ShakeRotation(Child(bottom, "time_container/clue_coin_butt"), 1, 90, 10);
  else ShakeRotation(Child(bottom, "clue_container/clue_coin_butt"), 1, 40, 10);
}

}  // namespace lex

/*
 * Reveals one more letter of the first word left on the board each time a clue is paid for, and
 * hands the word in for checking once its last letter shows. BuyClue and VideoClue are two ways
 * into ShowClue, one after a coin payment and one from the advert's callback. Progress through a
 * word lives in currWord, currInd and clueInds between calls; ShowClue advances them and
 * ClearClues starts them over, which InitClues does before it writes the price. Sharing runs
 * separately, as a coroutine that captures the screen.
 */
#include "puzzle/clue_controller.h"

#include <filesystem>
#include <fstream>

#include "engine/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "platform/sound_player.h"
#include "platform/system_services.h"
#include "puzzle/board_pending.h"
#include "puzzle/board_ui.h"
#include "puzzle/letter_controller.h"
#include "puzzle/level_controller.h"
#include "puzzle/utf8_letters.h"
#include "offers/ads_controller.h"
#include "player/prices.h"
#include "social/event_controller.h"
#include "ui/dialog_controller.h"
#include "ui/text_utils.h"

namespace lex {

namespace pending = board_pending;

namespace {

// std::to_string writes six decimals, so 2.5 arrives as "2.500000" and leaves as "2.5". For 10 the
// zeros are stripped back to "10.", where the point protects the zero of the ten, and then the
// point goes too.
std::string PriceText(float price) {
  std::string text = std::to_string(price);
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

void ClueController::InitClues(bool isTimeLimited) {
  ClearClues();
  BoardUI* board = BoardUI::instance.get();
  engine::SceneObject* bottom = board ? board->GetBoardItem(BoardUI::BoardItems::BottomContainer) : nullptr;
  if (!bottom) return;
  engine::SceneObject* priceButton = nullptr;
  if (isTimeLimited) {
    priceButton = bottom->Find("time_container/clue_coin_butt");
  } else {
    priceButton = bottom->Find("clue_container/clue_coin_butt");
    TextUtils::SetText(bottom->Find("clue_container/clue_title_text"), TextUtils::GetLocalText("CLUES_TITLE"));
  }
  if (priceButton) TextUtils::SetText(priceButton->Find("text"), PriceText(Prices::GetCluePrice()));
}

void ClueController::BuyClue() {
  platform::Sound::Get().Play("Button");
  // The empty board is tested first, so the short circuit keeps BuyProduct from charging when no
  // word is left to reveal.
  if (LetterController::boardWords.empty() || !Prices::BuyProduct(Prices::GetCluePrice(), false)) return;
  EventController::UseClueEvent("coins");
  ShowClue();
}

void ClueController::VideoClue() {
  platform::Sound::Get().Play("Button");
  if (LetterController::boardWords.empty()) return;
  // The advert ends later, when this component may be gone, so the callback holds a Ref and tests
  // it before use instead of capturing a bare this.
  engine::Ref<ClueController> self(this);
  if (!AdsController::instance) return;
  AdsController::instance->ShowRewardedAd([self] {
    if (!self) return;
    EventController::UseClueEvent("video");
    self->ShowClue();
    if (DialogController::instance)
      DialogController::instance->SuccessDialog(TextUtils::GetLocalText("SUCCESS_DIALOG_TITLE"),
                                                TextUtils::GetLocalText("CLUES_VID_COMPLETE"));
  });
}

void ClueController::ShowClue() {
  LetterController::correctAnsInRow = 0;
  LetterController* letters = LetterController::instance.get();
  BoardUI* board = BoardUI::instance.get();
  if (LetterController::boardWords.empty() || !letters || !board) return;
  // The colour is picked when a word gets its first clue and kept for its later ones, so all its
  // revealed letters match. This must run before currWord is set below.
  if (!currWord) currColor = [] {
    engine::Color color = engine::Color::White();
    engine::ParseHtmlColor(LetterController::ChooseColor(), color);
    return color;
  }();
  currWord = LetterController::boardWords.front();

  std::vector<std::vector<GridPos>> placements = LetterController::GetWordIndexes(*currWord);
  if (placements.empty()) return;
  const std::vector<GridPos>& path = placements.front();
  // currInd carries over from earlier clues, so it is checked against this path before it is used
  // as an index.
  if (currInd < 0 || currInd >= static_cast<int>(path.size())) return;
  engine::SceneObject* tile = LetterController::boardLetters.At(path[currInd]);
  if (!tile) return;

  if (board->IsWordSearchGame()) SetWordsearchColor(tile, currColor);
  else LetterController::SetLetterColor(tile, currColor);
  LetterController::SetClueMark(tile, true);  // revealed, which is not yet found
  clueInds.push_back(path[currInd]);

  // CountLetters is compared rather than the string's size, since a Hebrew letter takes more than
  // one byte. For a three letter word the first two clues move currInd to 1 and then 2; the third
  // finds 2 + 1 == 3 and solves the word.
  if (currInd + 1 == static_cast<int>(CountLetters(*currWord))) {
    // Outside word search the revealed cells are entered as selected and marked before
    // CheckIfCorrect runs, as though the player had traced them.
    if (!board->IsWordSearchGame()) {
      for (GridPos cell : clueInds) {
        LetterController::selectedPositions.push_back(cell);
        LetterController::markedPositions.push_back(cell);
      }
    }
    letters->CheckIfCorrect(*currWord, true);
  } else {
    currInd += 1;
  }
  platform::Sound::Get().Play("Clue");
}

// currColor can stay as it is, because an empty currWord makes the next ShowClue choose a new one.
void ClueController::ClearClues() {
  clueInds.clear();
  currWord.reset();
  currInd = 0;
}

void ClueController::SetWordsearchColor(engine::SceneObject* letterObj, engine::Color color) {
  engine::SceneObject* data = letterObj ? letterObj->Find("letterData") : nullptr;
  if (!data) return;
  if (auto* image = data->GetComponent<engine::Image>()) image->color = color.WithAlpha(1);
  engine::SceneObject* textObj = data->Find("letterText");
  auto* text = textObj ? textObj->GetComponent<engine::Text>() : nullptr;
  if (!text) return;
  // The letter is drawn in a darker shade of its tile, so (1, 0.5, 0) gives (0.6, 0.3, 0). A white
  // tile takes the main text colour instead, as the same sum would turn its letter grey.
  if (color.WithAlpha(1) == engine::Color::White()) engine::ParseHtmlColor(TextUtils::MAIN_TXT_COLOR, text->color);
  else text->color = engine::Color{color.r * 0.6f, color.g * 0.6f, color.b * 0.6f, 1};
}

const std::vector<GridPos>* ClueController::CheckWordIndexesWS(LevelType gameType, const std::string& word,
                                                               const LettersMatrix& lettersMatrix, int ind, int startX,
                                                               int startY, int searchX, int searchY, int lfoundX,
                                                               int lfoundY, std::vector<GridPos>& foundedInds) {
  // The lex:: prefix is needed: without it the name would find this member first and the call
  // would recurse into itself.
  return lex::CheckWordIndexesWS(gameType, word, lettersMatrix, ind, startX, startY, searchX, searchY, lfoundX, lfoundY,
                                 foundedInds);
}

void ClueController::Share() { StartCoroutine(ShareIE()); }

engine::Step ClueController::ShareIE() {
  // The capture waits for the end of the frame, so that it is taken after the frame has been
  // drawn.
  co_await engine::EndOfFrame();
  std::vector<unsigned char> png = platform::Capture::Get().CapturePng();
  std::error_code error;
  // The error_code overload reports a missing temp directory without throwing. The file is then
  // skipped, but sharing still goes ahead because SharePicture gets the bytes from memory.
  std::filesystem::path file = std::filesystem::temp_directory_path(error) / "shared img.png";
  if (!error) std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                          static_cast<std::streamsize>(png.size()));
  std::string text = TextUtils::GetLocalText("SHARE_DESC1") + " " + std::to_string(LevelController::GetLevel()) + " " +
                     TextUtils::GetLocalText("SHARE_DESC2") + ". " + TextUtils::GetLocalText("SHARE_TITLE") + " \n" +
                     TextUtils::GetLocalText("APP_LINK");
  platform::Share::Get().SharePicture(png, text);
}

}  // namespace lex

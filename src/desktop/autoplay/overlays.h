// What stands over the game's screens (dialogs, adverts) and the button a player taps to get past
// it. The bot only taps buttons it knows the meaning of: "enter_button" (go on), "green_button"
// (confirm), "buy_button" (take the offer), "close" (an advert's close control) and "exit_butt"
// (close), in that order of preference; what shows none of them it waits out or reports.
#pragma once

#include <string>

namespace engine {
class SceneObject;
}

namespace desktop::autoplay {

class Hand;

// The button to tap now: shown, touchable and of a known name, on anything but the four screens
// and the heads-up display; nullptr when nothing is open.
engine::SceneObject* ButtonToGetPast(const Hand& hand);

// The path of the top-level object that holds `touched`, and of the open part of it (a dialog of
// the dialog canvas), for reports: "DialogCanvas/general_dialog".
std::string DescribeCover(const engine::SceneObject* touched);

}  // namespace desktop::autoplay

// CustomDialogAPI: reads the server-defined dialogs ("CustomDialogs") into CommonData and then
// tells the dialog catalogue (social), which shows those that pass their filters.
#pragma once

#include "engine/event.h"
#include "engine/task.h"

namespace lex {

class CustomDialogAPI {
 public:
  CustomDialogAPI() = delete;

  // Offline nothing; answers whether dialogs were read.
  static engine::Task<bool> GetDialogs();

  // A read of the dialogs has answered (whether it found any): the automatic show starts.
  static inline engine::Event<> dialogsRead;
};

}  // namespace lex

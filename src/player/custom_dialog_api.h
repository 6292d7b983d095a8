// CustomDialogAPI: reads the server-defined dialogs ("CustomDialogs") into CommonData and asks
// the dialog catalogue to show one of them.
#pragma once

#include "engine/task.h"

namespace lex {

class CustomDialogAPI {
 public:
  CustomDialogAPI() = delete;

  // Offline nothing; answers whether dialogs were read.
  static engine::Task<bool> GetDialogs();
};

}  // namespace lex

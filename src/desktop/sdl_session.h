// SDL, SDL_image and SDL_ttf brought up for the process and shut down in reverse order. The
// headless front end asks for no video (and no audio), so it runs on machines without either.
#pragma once

#include <string>

namespace desktop {

class SdlSession {
 public:
  // `video`: open the video subsystem (windows, clipboard, text input).
  explicit SdlSession(bool video);
  ~SdlSession();
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;

  bool Ok() const { return ok_; }
  const std::string& Error() const { return error_; }

 private:
  bool ok_ = false;
  bool ttf_ = false;
  std::string error_;
};

}  // namespace desktop

/*
 * Turns the game's platform requests into SDL calls, files under the data folder and started
 * programs. Links pass a filter before they reach LaunchOpener, while shared pictures and mail
 * texts are built here and go to it directly. A headless run stops just before that launch, after
 * the request has been recorded, so the same path can be followed without a desktop.
 */
#include "desktop/desktop_services.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <chrono>
#include <thread>

#include "desktop/png_writer.h"
#include "engine/log.h"

extern char** environ;

namespace desktop {

void DesktopApplication::KeepScreenAwake(bool awake) {
  // Without video there is no screen saver to control, so the request is dropped.
  if (!hasVideo_) return;
  if (awake) SDL_DisableScreenSaver();
  else SDL_EnableScreenSaver();
}

void SdlClipboard::SetText(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

std::string SdlClipboard::GetText() const {
  // SDL hands over an allocated string that must go back through SDL_free, so it is copied first.
  char* text = SDL_GetClipboardText();
  std::string result = text ? text : "";
  SDL_free(text);
  return result;
}

bool IsOpenableLink(const std::string& url) {
  if (url.rfind("mailto:", 0) == 0) return url.size() > 7;
  size_t colon = url.find("://");
  if (colon == std::string::npos || colon == 0 || url.size() == colon + 3) return false;
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
  for (size_t i = 0; i < colon; ++i) {
    char c = url[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  std::string scheme = url.substr(0, colon);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme == "file") return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

bool LaunchOpener(const std::string& target) {
  std::string program = "xdg-open";
  // The argument list has to end with a null pointer, and `program` is a local string because argv
  // wants writable characters.
  char* argv[] = {program.data(), const_cast<char*>(target.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
    engine::LogWarning("Links", "cannot start xdg-open");
    return false;
  }
  // An ended child stays a zombie until someone waits for it; waiting on a detached thread keeps
  // the caller from blocking while the opener runs.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();  // reap it whenever it ends
  return true;
}

void DesktopLinks::Open(const std::string& url) {
  // Recorded before the checks, so refused links and headless runs show up here too.
  lastOpened = url;
  if (!IsOpenableLink(url)) {
    engine::LogWarning("Links", "not a link the desktop opens: " + url);
    return;
  }
  if (headless_) {
    engine::LogInfo("Links", "headless, not opening " + url);
    return;
  }
  LaunchOpener(url);
}

std::vector<unsigned char> FrameCapture::CapturePng() {
  SDL_Surface* frame = readFrame_ ? readFrame_() : nullptr;
  std::vector<unsigned char> png = EncodePng(frame);
  // The copy belongs to this method once readFrame_ returns it; SDL_FreeSurface ignores null,
  // which covers a missing reader or frame.
  SDL_FreeSurface(frame);
  return png;
}

void DesktopShareSheet::SharePicture(const std::vector<unsigned char>& png, const std::string& text) {
  lastText = text;
  auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch()).count();
  std::string base = dataDir_ + "/shared/share-" + std::to_string(stamp);
  std::string error;
  std::vector<unsigned char> textBytes(text.begin(), text.end());
  // The tests run left to right: an empty picture writes nothing and leaves `error` empty, which
  // is how the warning below picks its text. The text file is written only after the picture
  // succeeded.
  if (png.empty() || !WriteFile(base + ".png", png, error) || !WriteFile(base + ".txt", textBytes, error)) {
    engine::LogWarning("Share", error.empty() ? "nothing to share: the picture is empty" : error);
    return;
  }
  // Set only when both files are written, so after a failure LastSavedPicture still names the
  // earlier one.
  lastPicture_ = base + ".png";
  engine::LogInfo("Share", "saved " + lastPicture_ + " with its text: " + text);
  if (!headless_) LaunchOpener(lastPicture_);
}

void DesktopShareSheet::ShareText(const std::string& text) {
  lastText = text;
  std::string mail = "mailto:?body=";
  const char* hex = "0123456789ABCDEF";
  // Bytes outside the plain set become a percent sign and two hex digits, high half first: a space
  // is 0x20 and gives "%20", and a two-byte UTF-8 letter gives two such groups.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      mail += static_cast<char>(c);
    } else {
      mail += '%';
      mail += hex[c >> 4];
      mail += hex[c & 15];
    }
  }
  if (headless_) {
    engine::LogInfo("Share", "headless, not opening the mail program for: " + text);
    return;
  }
  LaunchOpener(mail);
}

}  // namespace desktop

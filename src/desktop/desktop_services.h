// The device facilities of the desktop: the application (quitting, screen saver, frame rate,
// pause and resume), the clipboard, opening links with the desktop's opener, capturing the
// last drawn frame, and the share sheet (the picture is saved in the data folder and opened).
// Haptics keep the platform default, which does nothing.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/system_services.h"

namespace desktop {

class DesktopApplication : public platform::Application {
 public:
  explicit DesktopApplication(bool hasVideo) : hasVideo_(hasVideo) {}
  void Quit() override { quitRequested_ = true; }
  void KeepScreenAwake(bool awake) override;
  void SetTargetFrameRate(int fps) override { targetFrameRate_ = fps; }

  bool QuitRequested() const { return quitRequested_; }
  int TargetFrameRate() const { return targetFrameRate_; }

 private:
  bool hasVideo_;
  bool quitRequested_ = false;
  int targetFrameRate_ = 60;
};

class SdlClipboard : public platform::Clipboard {
 public:
  void SetText(const std::string& text) override;
  std::string GetText() const override;
};

// True for links the opener hands on: a scheme followed by "://", or "mailto:"; never local
// files, paths or anything that could be read as an option of the opener.
bool IsOpenableLink(const std::string& url);
// Starts the desktop's opener on `target` as a plain argument (no shell) and returns at once.
bool LaunchOpener(const std::string& target);

class DesktopLinks : public platform::UrlOpener {
 public:
  // Headless runs only log what would open.
  explicit DesktopLinks(bool headless) : headless_(headless) {}
  void Open(const std::string& url) override;

 private:
  bool headless_;
};

class FrameCapture : public platform::ScreenCapture {
 public:
  // `readFrame` gives a copy of the last drawn frame that the caller frees.
  explicit FrameCapture(std::function<SDL_Surface*()> readFrame) : readFrame_(std::move(readFrame)) {}
  std::vector<unsigned char> CapturePng() override;

 private:
  std::function<SDL_Surface*()> readFrame_;
};

class DesktopShareSheet : public platform::ShareSheet {
 public:
  DesktopShareSheet(std::string dataDir, bool headless) : dataDir_(std::move(dataDir)), headless_(headless) {}
  // Saves <data>/shared/share-<time>.png and .txt (the text), then opens the picture.
  void SharePicture(const std::vector<unsigned char>& png, const std::string& text) override;
  // Opens the desktop's mail program with the text as the message (headless runs only log).
  void ShareText(const std::string& text) override;
  const std::string& LastSavedPicture() const { return lastPicture_; }

 private:
  std::string dataDir_;
  bool headless_;
  std::string lastPicture_;
};

}  // namespace desktop

// Small facilities of the device: the application (identity, version, quitting, keeping the
// screen awake, pause and resume), the clipboard, opening links, capturing the screen, the
// share sheet and haptics.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "platform/facility.h"

namespace platform {

class Application {
 public:
  virtual ~Application() = default;
  virtual std::string Identifier() const { return "app.lexicarta.game"; }
  // The running version, as the build names it ("1.0.0").
  virtual std::string Version() const;
  virtual std::string PlatformName() const { return "desktop"; }
  virtual bool IsAndroid() const { return false; }
  virtual void Quit() {}
  virtual void KeepScreenAwake(bool) {}
  virtual void SetTargetFrameRate(int) {}
  // The window or app went to the background (true) or came back (false).
  engine::Event<bool> onPause;
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void SetText(const std::string& text) { text_ = text; }
  virtual std::string GetText() const { return text_; }

 private:
  std::string text_;
};

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual void Open(const std::string& url) { lastOpened = url; }
  std::string lastOpened;
};

class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;
  // PNG bytes of the last drawn frame; empty when nothing was drawn.
  virtual std::vector<unsigned char> CapturePng() { return {}; }
};

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  virtual void SharePicture(const std::vector<unsigned char>& png, const std::string& text) {
    (void)png;
    lastText = text;
  }
  // Shares a text on its own (an invitation link).
  virtual void ShareText(const std::string& text) { lastText = text; }
  std::string lastText;
};

class Haptics {
 public:
  virtual ~Haptics() = default;
  virtual void Vibrate() {}
};

using App = Facility<Application, Application>;
using ClipboardService = Facility<Clipboard, Clipboard>;
using Links = Facility<UrlOpener, UrlOpener>;
using Capture = Facility<ScreenCapture, ScreenCapture>;
using Share = Facility<ShareSheet, ShareSheet>;
using Vibration = Facility<Haptics, Haptics>;

}  // namespace platform

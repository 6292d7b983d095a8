// A throw-away content folder for tests that load scene, template and picture files.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace testing_support {

// Makes a fresh folder under the system's temporary directory, writes test files into it, and
// removes it with all its contents when the object is destroyed.
class TempContent {
 public:
  TempContent() {
    static int counter = 0;
    // The process id separates test programs running side by side; the counter separates folders
    // within one.
    path_ = std::filesystem::temp_directory_path() /
            ("lexicarta-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~TempContent() {
    std::error_code ec;
    // The error_code overload reports failure without throwing out of a destructor.
    std::filesystem::remove_all(path_, ec);
  }
  TempContent(const TempContent&) = delete;

  std::string Path() const { return path_.string(); }
  void Write(const std::string& relative, const std::string& text) const {
    auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support

// Reading the words after a verb: values checked for form and range, and the
// options render and sheet share. Files and modules are looked at later.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ffgl_host {

constexpr double kMinimumFramesPerSecond = 10.0;
constexpr std::uint32_t kLargestSide = 8192;

// What render and sheet share: the module, its settings, the performer's backdrop
// and the host's clock.
struct HostRunOptions {
  std::string modulePath;  // empty: the plugin beside the program
  std::vector<std::string> assignments;
  bool greenScreen = false;
  double framesPerSecond = 30.0;
  float beatsPerMinute = 120.0f;
};

// Walks the words: options with a value, flags, and at most one module path.
class WordReader {
 public:
  explicit WordReader(const std::vector<std::string>& words) : words_(words) {}

  bool done() const { return index_ >= words_.size(); }
  const std::string& word() const { return words_[index_]; }
  void skip() { ++index_; }
  // The value after the current option word; false when there is none.
  bool value(std::string& text, std::string& error) {
    if (index_ + 1 >= words_.size()) {
      error = words_[index_] + " needs a value";
      return false;
    }
    text = words_[index_ + 1];
    index_ += 2;
    return true;
  }

 private:
  const std::vector<std::string>& words_;
  std::size_t index_ = 0;
};

bool parseNumber(const std::string& text, double& value);
bool parseWhole(const std::string& text, std::uint32_t lowest, std::uint32_t highest, std::uint32_t& value);
// WIDTHxHEIGHT, each side 1 to kLargestSide.
bool parseSize(const std::string& text, std::uint32_t& width, std::uint32_t& height);

// Sets `error` to "OPTION TEXT: WANTED" and returns false.
bool badValue(const std::string& option, const std::string& text, const char* wanted, std::string& error);

// Reads the option render and sheet share at the reader, or the module path; any
// other option word is an error.
bool parseHostRunOption(WordReader& reader, HostRunOptions& run, std::string& error);

}  // namespace ffgl_host

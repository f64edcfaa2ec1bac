// The capture pass as two programs: one for every "Subject Key", and one with the
// keys that read alpha alone compiled in, the default and what an effect on a
// keyed clip uses. Both are built and first drawn at set-up, so a switch of key
// mid-show only selects another program.
#pragma once

#include <string>

namespace cloneweave {

constexpr int kCapturePrograms = 2;

// Where capture.glsl takes the definition of KEY_BY_ALPHA.
constexpr const char* kKeyMarker = "//#include key";

// The program for "Subject Key" option `matte`: 0 for the colour keys, 1 for the
// keys by alpha alone.
int captureProgramIndex(int matte);

// capture.glsl for program `index` (out of range is clamped), KEY_BY_ALPHA defined
// for program 1.
std::string captureProgramSource(int index);

}  // namespace cloneweave

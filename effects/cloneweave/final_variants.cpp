/*
 * Maps the "Front Copy", "Subject Key", "Background" and plain choices to one of the twelve final
 * programs, and builds each program's source from its index alone. The index keeps the variant as
 * index mod kFinalVariants and the class in the multiple above it, so finalProgramSource can
 * rebuild the defines without the options.
 */
#include "effects/cloneweave/final_variants.h"

#include <algorithm>

#include "effects/cloneweave/final.glsl.h"
#include "effects/cloneweave/look.glsl.h"
#include "effects/cloneweave/subject_key.h"
#include "fx/gl/include_expansion.h"

namespace cloneweave {

int finalVariantIndex(int front) { return std::clamp(front, 0, kFinalVariants - 1); }

namespace {

// The "Background" option index that finalProgramIndex treats as "Input Background".
constexpr int kInputBackground = 0;

}  // namespace

bool drawsPlain(int order, float glow, float mix) { return order == 0 && glow == 0.0f && mix == 1.0f; }

int finalProgramIndex(int front, int matte, int background, bool plain) {
  const int variant = finalVariantIndex(front);
  if (!keysByAlphaAlone(matte)) return variant;
  if (background != kInputBackground) return variant + kFinalVariants;
  // Worked example with front 1 and a key by alpha alone: over "Input Background" and plain gives
  // 1 + 9 = 10, not plain gives 7, and any other background gives 4. A colour key gives 1.
  return variant + (plain ? 3 : 2) * kFinalVariants;
}

int finalProgramFor(int front, int matte, int background, const FrameValues& values, float mix) {
  return finalProgramIndex(front, matte, background, drawsPlain(values.order, values.glow, mix));
}

std::string finalProgramSource(int index) {
  const int program = std::clamp(index, 0, kFinalPrograms - 1);
  std::string defines = "#define FRONT_COPY " + std::to_string(program % kFinalVariants);
  // The thresholds nest, so index 10 passes all three checks and gets every define. This mirrors
  // the order in finalProgramIndex.
  if (program >= kFinalVariants) defines += "\n#define KEY_BY_ALPHA 1";
  if (program >= 2 * kFinalVariants) defines += "\n#define INPUT_BACKGROUND 1";
  if (program >= 3 * kFinalVariants) defines += "\n#define PLAIN 1";
  const std::string source = fx::expandInclude(finalSource, "//#include look", lookSource);
  return fx::expandInclude(source, kFrontCopyMarker, defines);
}

// The index is clamped to 0..2 first, so the result only ever defines FRONT_COPY, which is the
// program that serves every key.
std::string finalVariantSource(int index) { return finalProgramSource(finalVariantIndex(index)); }

}  // namespace cloneweave

// The life-cycle soak: many cycles of instantiate, a few frames with random
// parameters, deinstantiate, all through plugMain on one GL context; then one
// instance through frames whose viewport changes every time. After every cycle the
// live GL objects must be exactly the host's own again. Resident memory is reported
// for every run and judged for runs of 1000 cycles or more, which must grow by less
// than 1 MiB per 1000 cycles after the warm-up; shorter runs say too little.
//   orvan_soak [cycles=50]
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "tests/soak/gl_object_census.h"
#include "tests/soak/in_process_host.h"
#include "tools/hosting/ffgl_values.h"

namespace {

constexpr int kJudgedCycles = 1000;
// Long enough for the driver's caches to fill before resident memory is judged;
// short runs only report it.
constexpr int kWarmUpCycles = 100;
constexpr int kShortWarmUpCycles = 10;
constexpr int kResizeFrames = 300;
constexpr std::uint32_t kHostWidth = 64;
constexpr std::uint32_t kHostHeight = 36;
constexpr hosting::Rgba8 kHostBackground = {10, 20, 30, 255};

struct Memory {
  long resident;
  std::size_t heapInUse;  // bytes malloc has handed out and not had back
};

long residentBytes() {
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * sysconf(_SC_PAGESIZE);
}

Memory memoryNow() {
  const struct mallinfo2 info = mallinfo2();
  return {residentBytes(), info.uordblks + info.hblkhd};
}

// A picture with a keyed subject: opaque colour inside a block, transparent around it.
hosting::Image subjectPicture(std::uint32_t shift) {
  hosting::Image picture = hosting::Image::filled(kHostWidth, kHostHeight, {0, 0, 0, 0});
  for (std::uint32_t y = 8; y < 28; ++y) {
    for (std::uint32_t x = 0; x < 14; ++x) picture.set((x + shift) % kHostWidth, y, {200, 120, 40, 255});
  }
  return picture;
}

class Soak {
 public:
  explicit Soak(soak::InProcessHost& host) : host_(host), parameterCount_(countParameters()) {}

  // One instance's whole life; false on any refused call.
  bool cycle() {
    static const std::uint32_t kViewports[][2] = {{64, 36}, {160, 90}, {320, 180}, {48, 48}, {16, 200}, {333, 17}};
    const auto& viewport = kViewports[pick(0, 5)];
    const ffgl::FFInstanceID instance = host_.instantiate(viewport[0], viewport[1]);
    if (!instance) return fail("instantiation refused");
    const int frames = pick(2, 5);
    for (int f = 0; f < frames; ++f) {
      randomParameters(instance);
      if (!host_.setBeat(instance, 60.0f + static_cast<float>(pick(0, 120)), unit())) return fail("beat refused");
      if (!host_.uploadInput(subjectPicture(pick(0, 50)))) return fail("input upload failed");
      if (!host_.frame(instance, kHostBackground)) return fail("frame refused");
    }
    return host_.deinstantiate(instance) || fail("deinstantiation refused");
  }

  // One instance through kResizeFrames frames, a new viewport before each.
  bool resizeStorm() {
    const ffgl::FFInstanceID instance = host_.instantiate(kHostWidth, kHostHeight);
    if (!instance) return fail("instantiation refused");
    for (int f = 0; f < kResizeFrames; ++f) {
      if (!host_.resize(instance, pick(1, 640), pick(1, 360))) return fail("resize refused");
      if (f % 10 == 0) randomParameters(instance);
      if (!host_.frame(instance, kHostBackground)) return fail("frame refused");
    }
    return host_.deinstantiate(instance) || fail("deinstantiation refused");
  }

 private:
  static int countParameters() {
    return static_cast<int>(
        soak::callPlugMain(ffgl::FF_GET_NUM_PARAMETERS, hosting::mixedUInt(0), nullptr).UIntValue);
  }

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  float unit() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(random_); }

  // Every parameter somewhere in or a little past its range, mostly low (the product
  // of two uniform draws); Freeze is pressed and released like any event.
  void randomParameters(ffgl::FFInstanceID instance) {
    for (int index = 0; index < parameterCount_; ++index) {
      host_.setFloat(instance, index, std::uniform_real_distribution<float>(-0.5f, 34.0f)(random_) * unit());
    }
  }

  bool fail(const char* what) {
    std::fprintf(stderr, "soak: %s\n", what);
    return false;
  }

  soak::InProcessHost& host_;
  int parameterCount_;
  std::mt19937 random_{20240611u};
};

// The live GL objects are the host's own again, and every name deleted since the
// last check is really gone.
bool sameAsBaseline(const soak::LiveGlObjects& baseline, const char* when) {
  const soak::LiveGlObjects now = soak::liveGlObjects();
  bool same = true;
  for (const auto& [kind, name] : soak::takeDeletedNamesStillAlive()) {
    std::fprintf(stderr, "soak: %s: deleted %s name %u is still an object\n", when, soak::kindName(kind), name);
    same = false;
  }
  for (std::size_t k = 0; k < soak::kGlObjectKinds; ++k) {
    if (now[k] == baseline[k]) continue;
    std::fprintf(stderr, "soak: %s: %zu %s alive, the host's own are %zu\n", when, now[k].size(),
                 soak::kindName(static_cast<soak::GlObjectKind>(k)), baseline[k].size());
    same = false;
  }
  return same;
}

void printGlTotals() {
  const auto totals = soak::glObjectTotals();
  for (std::size_t k = 0; k < soak::kGlObjectKinds; ++k) {
    std::printf("soak: %-13s created %llu, deleted %llu, stray deletes %llu\n",
                soak::kindName(static_cast<soak::GlObjectKind>(k)), totals[k].created, totals[k].deleted,
                totals[k].strayDeletes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int cycles = argc > 1 ? std::atoi(argv[1]) : 50;
  if (cycles <= 0) {
    std::fprintf(stderr, "usage: orvan_soak [cycles > 0]\n");
    return 2;
  }
  // Blocks of texture size are mapped and unmapped one by one, so that resident
  // memory follows what is live; glibc's default would keep freed texture storage
  // in the heap and report its high-water mark instead.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);

  std::string error;
  const auto host = soak::InProcessHost::create(kHostWidth, kHostHeight, error);
  if (!host) {
    std::fprintf(stderr, "soak: no host: %s\n", error.c_str());
    return 1;
  }
  if (!soak::installGlObjectCensus()) {
    std::fprintf(stderr, "soak: the GL entry points were not loaded\n");
    return 1;
  }
  // The host's framebuffer and input texture were made before the census started
  // counting; its baseline is what a cycle must come back to.
  const soak::LiveGlObjects baseline = soak::liveGlObjects();
  Soak soak(*host);
  bool ok = true;

  const int warmUpCycles = cycles >= kJudgedCycles ? kWarmUpCycles : kShortWarmUpCycles;
  for (int c = 0; c < warmUpCycles && ok; ++c) ok = soak.cycle() && sameAsBaseline(baseline, "after a warm-up cycle");
  const Memory afterWarmUp = memoryNow();
  int done = 0;
  for (; done < cycles && ok; ++done) ok = soak.cycle() && sameAsBaseline(baseline, "after a cycle");
  const Memory afterCycles = memoryNow();
  const long growth = afterCycles.resident - afterWarmUp.resident;
  const double perThousand = static_cast<double>(growth) / 1024.0 * kJudgedCycles / (done > 0 ? done : 1);
  std::printf("soak: %d cycles after %d warm-up cycles; resident %ld KiB -> %ld KiB (%+.0f KiB per 1000 cycles); "
              "heap in use %zu KiB -> %zu KiB\n",
              done, warmUpCycles, afterWarmUp.resident / 1024, afterCycles.resident / 1024, perThousand,
              afterWarmUp.heapInUse / 1024, afterCycles.heapInUse / 1024);
  if (ok && cycles >= kJudgedCycles && perThousand >= 1024.0) {
    std::fprintf(stderr, "soak: resident memory grew by 1 MiB or more per 1000 cycles\n");
    ok = false;
  }

  if (ok) {
    ok = soak.resizeStorm() && sameAsBaseline(baseline, "after the resize frames");
    std::printf("soak: %d frames with a new viewport each; resident %ld KiB after them\n", kResizeFrames,
                residentBytes() / 1024);
  }

  printGlTotals();
  for (const auto& totals : soak::glObjectTotals()) {
    if (totals.strayDeletes != 0) ok = false;
  }
  std::printf("soak: %s\n", ok ? "passed" : "FAILED");
  return ok ? 0 : 1;
}

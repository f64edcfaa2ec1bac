// Instances on several threads, as hosts with one context per layer drive them:
// two threads each run their own instance in their own context, frame after
// frame, while a third makes and ends instances in a third context. Every call
// looks its identifier up in the module's set of live instances, which the third
// thread changes meanwhile. Built with ThreadSanitizer (ORVAN_TSAN), which fails
// the run on any data race; the frames must all succeed as well.
//   threaded_instances_test MODULE
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/hosting/gl_context.h"
#include "tools/hosting/host_framebuffer.h"
#include "tools/hosting/host_session.h"
#include "tools/hosting/input_texture.h"
#include "tools/hosting/transport.h"

namespace {

constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 36;
constexpr int kFrames = 60;
constexpr int kLifetimes = 12;

// Creating a context sets process environment and fills the host's entry-point
// table: one thread at a time.
std::mutex contextCreation;
std::atomic<int> failures{0};

void report(const std::string& text) {
  std::fprintf(stderr, "threaded_instances_test: %s\n", text.c_str());
  failures.fetch_add(1);
}

std::unique_ptr<hosting::GlContext> threadContext() {
  const std::lock_guard<std::mutex> lock(contextCreation);
  std::string error;
  auto context = hosting::createHeadlessContext(error);
  if (!context) report("no context: " + error);
  return context;
}

void driveFrames(const hosting::Host& host, const char* name) {
  const auto context = threadContext();
  if (!context) return;
  std::string error;
  auto input = hosting::InputTexture::create(hosting::Image::filled(kWidth, kHeight, {180, 90, 30, 255}), 0, 0, error);
  auto output = hosting::HostFramebuffer::create(kWidth, kHeight, error);
  auto instance = host.instantiate(kWidth, kHeight, error);
  if (!input || !output || !instance) {
    report(std::string(name) + ": " + error);
    return;
  }
  for (int frame = 0; frame < kFrames; ++frame) {
    const hosting::Transport transport = hosting::transportAtFrame(static_cast<std::uint32_t>(frame), 30.0, 120.0f);
    if (host.renderFrame(*instance, input->record(), *output, transport) != ffgl::FF_SUCCESS) {
      report(std::string(name) + ": frame " + std::to_string(frame) + " failed");
    }
  }
  if (instance->deinstantiate() != ffgl::FF_SUCCESS) report(std::string(name) + ": deinstantiation failed");
}

void makeAndEndInstances(const hosting::Host& host) {
  const auto context = threadContext();
  if (!context) return;
  for (int i = 0; i < kLifetimes; ++i) {
    std::string error;
    auto instance = host.instantiate(kWidth, kHeight, error);
    if (!instance) {
      report("lifetime " + std::to_string(i) + ": " + error);
      continue;
    }
    if (instance->deinstantiate() != ffgl::FF_SUCCESS) report("lifetime " + std::to_string(i) + ": deinstantiation failed");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: threaded_instances_test MODULE\n");
    return 2;
  }
  std::string error;
  const auto host = hosting::Host::open(argv[1], error);
  if (!host) {
    std::fprintf(stderr, "threaded_instances_test: %s\n", error.c_str());
    return 1;
  }
  std::vector<std::thread> threads;
  threads.emplace_back(driveFrames, std::cref(*host), "first");
  threads.emplace_back(driveFrames, std::cref(*host), "second");
  threads.emplace_back(makeAndEndInstances, std::cref(*host));
  for (std::thread& thread : threads) thread.join();
  if (failures.load() != 0) return 1;
  std::printf("threaded_instances_test: %d frames on each of two threads, %d instances made and ended on a third\n",
              kFrames, kLifetimes);
  return 0;
}

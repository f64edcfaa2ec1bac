// libFuzzer entry points: every input is a sequence of host calls into plugMain on
// one headless GL context, with at most four live instances, all deinstantiated at
// the end of the input so that inputs do not depend on each other. Besides the
// address and undefined-behaviour checks, a call breaking the host contract aborts:
// a refused identifier that was answered, a frame that should have run and did
// not, a frame that left another framebuffer or viewport bound, an instantiation or
// deinstantiation that failed, or a text handed back that cannot be read.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ffgl/ffgl_abi.h"
#include "tests/fuzz/fuzz_gl_host.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/host_call.h"
#include "tests/fuzz/instance_book.h"

namespace {

using namespace ffgl;

// Frames and parameter writes count only when they reach a live instance with a
// record or struct to read; the ones the plugin accepted are counted apart.
struct CallTotals {
  unsigned long long inputs = 0;
  unsigned long long calls = 0;
  unsigned long long liveFrames = 0;
  unsigned long long framesRendered = 0;
  unsigned long long liveParameterWrites = 0;
  unsigned long long parameterWritesAccepted = 0;
  unsigned long long instantiations = 0;
};

// The fuzzer's process-wide harness: the GL host made once, and the call totals
// printed when libFuzzer exits.
struct Harness {
  std::unique_ptr<fuzz::FuzzGlHost> gl;
  CallTotals totals;
  bool trace = false;  // ORVAN_FUZZ_TRACE set: every call is printed, to read a crashing input
  // ORVAN_FUZZ_MAX_SIDE: cuts the viewport sides told to the plugin, for long runs
  // that want volume more than huge histories.
  std::uint32_t largestSide = 0xFFFFFFFFu;
};

Harness& harness() {
  static Harness* instance = new Harness;  // never destroyed: the exit report reads it
  return *instance;
}

void printTotals() {
  const CallTotals& t = harness().totals;
  const unsigned long long live = t.liveFrames + t.liveParameterWrites;
  std::fprintf(stderr,
               "orvan-fuzz totals: %llu inputs, %llu plugMain calls, %llu instantiations; to live instances "
               "%llu frames (%llu rendered) + %llu parameter writes (%llu accepted) = %.1f%% of calls\n",
               t.inputs, t.calls, t.instantiations, t.liveFrames, t.framesRendered, t.liveParameterWrites,
               t.parameterWritesAccepted, t.calls ? 100.0 * static_cast<double>(live) / static_cast<double>(t.calls) : 0.0);
}

[[noreturn]] void contractBroken(const char* what, FFUInt32 code) {
  std::fprintf(stderr, "orvan-fuzz: host contract broken by code %u: %s\n", code, what);
  std::abort();
}

bool isFail(FFMixed result) { return result.UIntValue == FF_FAIL; }

bool isFailPointer(FFMixed result) {
  return result.PointerValue == nullptr ||
         reinterpret_cast<std::uintptr_t>(result.PointerValue) == static_cast<std::uintptr_t>(FF_FAIL);
}

FFMixed call(FFUInt32 code, FFMixed input, FFInstanceID instance) {
  ++harness().totals.calls;
  if (!harness().trace) return plugMain(code, input, instance);
  const auto start = std::chrono::steady_clock::now();
  const FFMixed result = plugMain(code, input, instance);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  std::fprintf(stderr, "plugMain(%u, %p, %p) -> %p in %.1f ms\n", code, input.PointerValue, instance,
               result.PointerValue, took.count());
  return result;
}

// Reads what a pointer result points at, so a dangling or unterminated text shows.
void readBack(FFUInt32 code, FFMixed result) {
  volatile std::size_t sink = 0;
  switch (code) {
    case FF_GET_INFO: {
      PluginInfoStruct info;
      std::memcpy(&info, result.PointerValue, sizeof info);
      sink = info.APIMajorVersion;
      break;
    }
    case FF_GET_EXTENDED_INFO: {
      const auto* info = static_cast<const PluginExtendedInfoStruct*>(result.PointerValue);
      sink = (info->Description ? std::strlen(info->Description) : 0) + (info->About ? std::strlen(info->About) : 0);
      break;
    }
    case FF_GET_PARAMETER_NAME:
    case FF_GET_PARAMETER_DISPLAY:
    case FF_GET_PLUGIN_SHORT_NAME:
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_FILE_PARAMETER_EXTENSION:
      if (!isFailPointer(result)) sink = std::strlen(static_cast<const char*>(result.PointerValue));
      break;
    default:
      break;
  }
  (void)sink;
}

bool needsLiveInstance(FFUInt32 code) {
  switch (code) {
    case FF_SET_PARAMETER:
    case FF_PROCESS_OPENGL:
    case FF_DEINSTANTIATE_GL:
    case FF_SET_TIME:
    case FF_RESIZE:
    case FF_SET_BEATINFO:
    case FF_GET_PARAMETER_EVENTS:
      return true;
    default:
      return false;
  }
}

void runCall(fuzz::HostCall& hostCall, fuzz::InstanceBook& book, const fuzz::FuzzGlHost& gl) {
  const FFUInt32 code = hostCall.code;
  if (code == FF_INSTANTIATE_GL && book.full()) return;
  const bool live = book.isLive(hostCall.instance);
  if (code == FF_PROCESS_OPENGL) gl.prepareFrame(hostCall.dirtyState);

  const FFMixed result = call(code, hostCall.input, hostCall.instance);

  CallTotals& totals = harness().totals;
  if (live && hostCall.input.PointerValue) {
    if (code == FF_PROCESS_OPENGL) {
      ++totals.liveFrames;
      if (!isFail(result)) ++totals.framesRendered;
    } else if (code == FF_SET_PARAMETER || code == FF_SET_PARAMETER_ELEMENT_VALUE) {
      ++totals.liveParameterWrites;
      if (!isFail(result)) ++totals.parameterWritesAccepted;
    }
  }

  if (!live && hostCall.instance && needsLiveInstance(code) && !isFail(result)) {
    contractBroken("an identifier that is not a live instance was accepted", code);
  }
  if (code == FF_PROCESS_OPENGL) {
    if (live && hostCall.frameAcceptable && isFail(result)) contractBroken("a valid frame was refused", code);
    if (live && !isFail(result) && hostCall.hostFramebufferIsOurs && !gl.hostStateRestored()) {
      contractBroken("the frame left another framebuffer, viewport or program bound", code);
    }
    gl.cleanUp();
  }
  if (code == FF_INSTANTIATE_GL && hostCall.input.PointerValue) {
    if (isFailPointer(result)) contractBroken("instantiation with a viewport failed", code);
    ++totals.instantiations;
    book.added(result.PointerValue);
  }
  if (code == FF_DEINSTANTIATE_GL && live) {
    if (isFail(result)) contractBroken("deinstantiating a live instance failed", code);
    book.removed(hostCall.instance);
  }
  readBack(code, result);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string error;
  harness().gl = fuzz::FuzzGlHost::create(error);
  if (!harness().gl) {
    std::fprintf(stderr, "orvan-fuzz: no GL host: %s\n", error.c_str());
    std::exit(1);
  }
  harness().trace = std::getenv("ORVAN_FUZZ_TRACE") != nullptr;
  if (const char* side = std::getenv("ORVAN_FUZZ_MAX_SIDE")) {
    harness().largestSide = static_cast<std::uint32_t>(std::strtoul(side, nullptr, 10));
  }
  std::atexit(printTotals);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Harness& h = harness();
  ++h.totals.inputs;
  fuzz::FuzzInput input(data, size, h.largestSide);
  fuzz::InstanceBook book;
  while (!input.exhausted()) {
    fuzz::HostCall hostCall = fuzz::HostCall::decode(input, book, *h.gl);
    runCall(hostCall, book, *h.gl);
  }
  while (!book.live().empty()) {
    const FFInstanceID instance = book.live().back();
    if (isFail(call(FF_DEINSTANTIATE_GL, fuzz::noInput(), instance))) {
      contractBroken("deinstantiating a live instance failed", FF_DEINSTANTIATE_GL);
    }
    book.removed(instance);
  }
  call(FF_DEINITIALISE, fuzz::noInput(), nullptr);
  return 0;
}

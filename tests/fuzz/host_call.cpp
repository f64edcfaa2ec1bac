#include "tests/fuzz/host_call.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace fuzz {

using namespace ffgl;

namespace {

constexpr std::uint32_t kLargestHostBuffer = 10000;
constexpr std::uint8_t kLastUsedCode = 60;

// What a host sends between instantiation and tear-down, weighted the way a running
// show does: parameter writes most, frames next, then beat, time, resize and polling.
// Most code bytes pick from here, so that a good share of every input reaches the
// live instances; the code bytes 0..60 are the codes themselves.
const FFUInt32 kRunningHostCalls[] = {
    FF_SET_PARAMETER,         FF_SET_PARAMETER, FF_SET_PARAMETER,        FF_SET_PARAMETER,
    FF_SET_PARAMETER,         FF_SET_PARAMETER, FF_SET_PARAMETER_ELEMENT_VALUE,
    FF_PROCESS_OPENGL,        FF_PROCESS_OPENGL, FF_PROCESS_OPENGL,
    FF_SET_BEATINFO,          FF_SET_TIME,      FF_RESIZE,
    FF_GET_PARAMETER_DISPLAY, FF_GET_PARAMETER, FF_GET_PARAMETER_EVENTS, FF_GET_PARAM_DISPLAY_NAME,
};

FFMixed rawValue(std::uint64_t bits) {
  FFMixed value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

FFMixed pointerValue(const void* address) {
  FFMixed value;
  value.PointerValue = const_cast<void*>(address);
  return value;
}

// A float's bits in the low half, as hosts send them; the high half is whatever
// was in the host's variable.
FFMixed floatBits(FuzzInput& in) {
  const float value = in.floatValue();
  std::uint32_t low;
  std::memcpy(&low, &value, sizeof low);
  const std::uint64_t high = in.byte() < 192 ? 0 : in.u32();
  return rawValue(low | (high << 32));
}

bool present(FuzzInput& in) { return in.byte() >= 16; }

// The size a host learns from its size query, asked as hosts ask it: no instance, no buffer.
std::size_t thumbnailBytes() {
  GetThumbnailStruct query{};
  plugMain(FF_GET_THUMBNAIL, pointerValue(&query), nullptr);
  return std::size_t{query.width} * query.height * 4;
}

}  // namespace

template <typename T>
T* HostCall::make(std::size_t count) {
  std::shared_ptr<T> block(new T[count](), std::default_delete<T[]>());
  blocks_.push_back(block);
  return block.get();
}

char* HostCall::keep(std::string text) {
  char* copy = make<char>(text.size() + 1);
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

FFGLTextureStruct* HostCall::decodeTexture(FuzzInput& in, const FuzzGlHost& gl) {
  auto* texture = make<FFGLTextureStruct>();
  const std::uint8_t kind = in.byte() % 10;
  constexpr std::uint32_t picture = FuzzGlHost::kPictureSide;
  if (kind < 4) {
    const std::uint32_t allocated = (kind & 1) ? picture : 0;
    *texture = FFGLTextureStruct{picture, picture, allocated, allocated, gl.pictureTexture()};
  } else if (kind < 6) {
    constexpr std::uint32_t padded = FuzzGlHost::kPaddedSide;
    *texture = FFGLTextureStruct{picture, picture, padded, padded, gl.paddedTexture()};
  } else if (kind == 6) {
    *texture = FFGLTextureStruct{in.pictureSide(), in.pictureSide(), in.pictureSide(), in.pictureSide(), gl.pictureTexture()};
  } else if (kind == 7) {
    *texture = FFGLTextureStruct{in.pictureSide(), in.pictureSide(), in.pictureSide(), in.pictureSide(), 0};
  } else if (kind == 8) {
    *texture = FFGLTextureStruct{picture, picture, picture, picture, in.u32()};
  } else {
    // The host's own output texture as input: a feedback loop GL leaves undefined, not unsafe.
    constexpr std::uint32_t output = FuzzGlHost::kFramebufferSide;
    *texture = FFGLTextureStruct{output, output, output, output, gl.framebufferTexture()};
  }
  return texture;
}

void HostCall::decodeFrame(FuzzInput& in, const FuzzGlHost& gl) {
  if (in.byte() < 8) {
    input = pointerValue(nullptr);
    return;
  }
  auto* record = make<ProcessOpenGLStruct>();
  record->numInputTextures = in.byte() % 5u;
  if (in.byte() >= 12) {
    const std::size_t entries = record->numInputTextures > 0 ? record->numInputTextures : 1;
    record->inputTextures = make<FFGLTextureStruct*>(entries);
    for (std::size_t i = 0; i < entries; ++i) {
      record->inputTextures[i] = in.byte() >= 12 ? decodeTexture(in, gl) : nullptr;
    }
  }
  const std::uint8_t target = in.byte();
  record->HostFBO = target < 224 ? gl.framebuffer() : target < 240 ? 0 : in.u32();
  hostFramebufferIsOurs = record->HostFBO == gl.framebuffer();
  const std::uint8_t dirty = in.byte();
  dirtyState = dirty < 128 ? 0 : dirty & 63;

  const FFGLTextureStruct* first =
      record->numInputTextures > 0 && record->inputTextures ? record->inputTextures[0] : nullptr;
  frameAcceptable = first && first->Handle != 0 && first->Width != 0 && first->Height != 0;
  input = pointerValue(record);
}

HostCall HostCall::decode(FuzzInput& in, InstanceBook& book, const FuzzGlHost& gl) {
  HostCall call;
  const std::uint8_t selector = in.byte();
  if (selector <= kLastUsedCode) {
    call.code = selector;
  } else if (selector < 244) {
    call.code = kRunningHostCalls[(selector - kLastUsedCode - 1u) % std::size(kRunningHostCalls)];
  } else {
    call.code = in.u32();
  }
  call.instance = book.pick(in);

  switch (call.code) {
    case FF_SET_PARAMETER:
      if (present(in)) {
        auto* set = call.make<SetParameterStruct>();
        set->ParameterNumber = in.index();
        set->NewParameterValue = in.byte() < 208 ? floatBits(in) : pointerValue(call.keep(in.text()));
        call.input = pointerValue(set);
      }
      break;
    case FF_PROCESS_OPENGL:
      call.decodeFrame(in, gl);
      break;
    case FF_INSTANTIATE_GL:
    case FF_RESIZE:
      if (present(in)) {
        auto* viewport = call.make<FFGLViewportStruct>();
        *viewport = in.viewport();
        call.input = pointerValue(viewport);
      }
      break;
    case FF_SET_TIME:
      if (present(in)) {
        auto* seconds = call.make<double>();
        *seconds = in.doubleValue();
        call.input = pointerValue(seconds);
      }
      break;
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE:
    case FF_GET_FILE_PARAMETER_EXTENSION:
    case FF_GET_SEPARATOR_ELEMENT_INDEX:
      if (present(in)) {
        // All four are two u32 fields: a parameter and an element, extension or separator.
        auto* query = call.make<GetParameterElementNameStruct>();
        query->ParameterNumber = in.index();
        query->ElementNumber = in.index();
        call.input = pointerValue(query);
      }
      break;
    case FF_SET_PARAMETER_ELEMENT_VALUE:
      if (present(in)) {
        auto* set = call.make<SetParameterElementValueStruct>();
        set->ParameterNumber = in.index();
        set->ElementNumber = in.index();
        set->NewParameterValue = floatBits(in);
        call.input = pointerValue(set);
      }
      break;
    case FF_SET_BEATINFO:
      if (present(in)) {
        auto* beat = call.make<SetBeatinfoStruct>();
        beat->bpm = in.floatValue();
        beat->barPhase = in.floatValue();
        call.input = pointerValue(beat);
      }
      break;
    case FF_SET_HOSTINFO:
      if (present(in)) {
        auto* info = call.make<SetHostinfoStruct>();
        info->name = present(in) ? call.keep(in.text()) : nullptr;
        info->version = present(in) ? call.keep(in.text()) : nullptr;
        call.input = pointerValue(info);
      }
      break;
    case FF_GET_RANGE:
      if (present(in)) {
        auto* query = call.make<GetRangeStruct>();
        query->parameterNumber = in.index();
        query->range = RangeStruct{in.floatValue(), in.floatValue()};
        call.input = pointerValue(query);
      }
      break;
    case FF_GET_THUMBNAIL:
      if (present(in)) {
        auto* query = call.make<GetThumbnailStruct>();
        // Whatever the host left in the sizes: the plugin only writes them.
        query->width = in.byte() % 17u;
        query->height = in.byte() % 17u;
        // A host asks the size first and hands over a buffer of exactly that many
        // bytes (the call carries no capacity), so a write past it is caught.
        if (present(in)) query->rgbaPixelBuffer = call.make<std::uint8_t>(std::max<std::size_t>(thumbnailBytes(), 1));
        call.input = pointerValue(query);
      }
      break;
    case FF_GET_PARAMETER_EVENTS:
      if (present(in)) {
        auto* query = call.make<GetParamEventsStruct>();
        if (in.byte() < 32) {
          query->numEvents = in.u32();  // a count query: the plugin writes this field only
        } else {
          query->numEvents = in.byte() % 40u;
          query->events = call.make<ParamEventStruct>(query->numEvents > 0 ? query->numEvents : 1);
        }
        call.input = pointerValue(query);
      }
      break;
    case FF_GET_PARAM_GROUP:
    case FF_GET_PARAM_DISPLAY_NAME:
      if (present(in)) {
        auto* query = call.make<GetStringStruct>();
        query->parameterNumber = in.index();
        const std::uint8_t mode = in.byte();
        query->stringBuffer.maxToWrite = mode < 192 ? mode % 40u : in.u16() % (kLargestHostBuffer + 1);
        if (present(in)) query->stringBuffer.address = call.make<char>(query->stringBuffer.maxToWrite + 1);
        call.input = pointerValue(query);
      }
      break;
    default:
      // Codes with a number or nothing as input: any 64 bits, of which a plugin reads
      // at most the low 32. No pointer is ever made up here.
      call.input = rawValue(in.byte() < 128 ? in.byte() : in.u64());
      break;
  }
  return call;
}

}  // namespace fuzz

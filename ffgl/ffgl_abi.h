// The FreeFrame GL 2.x binary interface: the types, codes and constants a host and
// a plugin exchange through plugMain. Layouts are fixed by the standard and checked
// below, because a silent mismatch corrupts whatever the host reads back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ffgl {

using FFUInt32 = std::uint32_t;
using FFResult = std::uint32_t;

// Kept a plain union without constructors: a class type with any special member is
// returned through a hidden pointer on MSVC x64 instead of in RAX, breaking the ABI.
union FFMixed {
  // Codes, results and the bits of a float go in UIntValue. On 64-bit targets it covers only the
  // low four bytes, so dispatch's result() clears PointerValue before setting it.
  FFUInt32 UIntValue;
  // Addresses of structs and strings travel here in both directions; this member makes the union
  // pointer-sized, eight bytes on 64-bit targets as asserted below.
  void* PointerValue;
};

using FFInstanceID = void*;

constexpr FFResult FF_SUCCESS = 0;
// All 32 bits are set, so no success code or small count equals it; dispatch answers unknown
// codes, unknown instances and bad arguments with it.
constexpr FFResult FF_FAIL = 0xFFFFFFFFu;
constexpr FFUInt32 FF_TRUE = 1;
constexpr FFUInt32 FF_FALSE = 0;
constexpr FFUInt32 FF_SUPPORTED = 1;
constexpr FFUInt32 FF_UNSUPPORTED = 0;

// Function codes.
enum FunctionCode : FFUInt32 {
  // The numbers are fixed and this enum defines none from 24 to 30. Listed codes that dispatch has
  // no case for, such as FF_INITIALISE or FF_PROCESSFRAME, reach its default and fail.
  FF_GET_INFO = 0,
  FF_INITIALISE = 1,
  FF_DEINITIALISE = 2,
  FF_PROCESSFRAME = 3,
  FF_GET_NUM_PARAMETERS = 4,
  FF_GET_PARAMETER_NAME = 5,
  FF_GET_PARAMETER_DEFAULT = 6,
  FF_GET_PARAMETER_DISPLAY = 7,
  FF_SET_PARAMETER = 8,
  FF_GET_PARAMETER = 9,
  FF_GET_PLUGIN_CAPS = 10,
  FF_INSTANTIATE = 11,
  FF_DEINSTANTIATE = 12,
  FF_GET_EXTENDED_INFO = 13,
  FF_PROCESSFRAMECOPY = 14,
  FF_GET_PARAMETER_TYPE = 15,
  FF_GET_INPUT_STATUS = 16,
  FF_PROCESS_OPENGL = 17,
  FF_INSTANTIATE_GL = 18,
  FF_DEINSTANTIATE_GL = 19,
  FF_SET_TIME = 20,
  FF_CONNECT = 21,
  FF_DISCONNECT = 22,
  FF_RESIZE = 23,
  FF_GET_NUM_PARAMETER_ELEMENTS = 31,
  FF_GET_PARAMETER_USAGE = 32,
  FF_GET_PLUGIN_SHORT_NAME = 33,
  FF_INITIALISE_V2 = 34,
  FF_GET_PARAMETER_ELEMENT_NAME = 35,
  FF_GET_PARAMETER_ELEMENT_VALUE = 36,
  FF_SET_PARAMETER_ELEMENT_VALUE = 37,
  FF_SET_BEATINFO = 38,
  FF_SET_HOSTINFO = 39,
  FF_SET_SAMPLERATE = 40,
  FF_GET_RANGE = 41,
  FF_GET_THUMBNAIL = 42,
  FF_GET_NUM_FILE_PARAMETER_EXTENSIONS = 43,
  FF_GET_FILE_PARAMETER_EXTENSION = 44,
  FF_GET_PRAMETER_VISIBILITY = 45,  // misspelt in the standard's own header
  FF_GET_PARAMETER_EVENTS = 46,
  FF_GET_NUM_ELEMENT_SEPARATORS = 47,
  FF_GET_SEPARATOR_ELEMENT_INDEX = 48,
  FF_ENABLE_PLUGIN_CAP = 49,
  FF_GET_PARAM_GROUP = 50,
  FF_GET_PARAM_DISPLAY_NAME = 51,
};

// Capabilities.
constexpr FFUInt32 FF_CAP_SET_TIME = 5;
constexpr FFUInt32 FF_CAP_MINIMUM_INPUT_FRAMES = 10;
constexpr FFUInt32 FF_CAP_MAXIMUM_INPUT_FRAMES = 11;
constexpr FFUInt32 FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION = 16;

// Plugin types.
constexpr FFUInt32 FF_EFFECT = 0;
constexpr FFUInt32 FF_SOURCE = 1;
constexpr FFUInt32 FF_MIXER = 2;

// Parameter types.
constexpr FFUInt32 FF_TYPE_BOOLEAN = 0;
constexpr FFUInt32 FF_TYPE_EVENT = 1;
constexpr FFUInt32 FF_TYPE_RED = 2;
constexpr FFUInt32 FF_TYPE_GREEN = 3;
constexpr FFUInt32 FF_TYPE_BLUE = 4;
constexpr FFUInt32 FF_TYPE_XPOS = 5;
constexpr FFUInt32 FF_TYPE_YPOS = 6;
constexpr FFUInt32 FF_TYPE_STANDARD = 10;
constexpr FFUInt32 FF_TYPE_OPTION = 11;
constexpr FFUInt32 FF_TYPE_BUFFER = 12;
constexpr FFUInt32 FF_TYPE_INTEGER = 13;
// FF_TYPE_FILE and FF_TYPE_TEXT are the two types dispatch treats as text: their defaults and
// values go through the text getters and setters, and every other type goes through the float
// ones.
constexpr FFUInt32 FF_TYPE_FILE = 14;
constexpr FFUInt32 FF_TYPE_TEXT = 100;
constexpr FFUInt32 FF_TYPE_HUE = 200;
constexpr FFUInt32 FF_TYPE_SATURATION = 201;
constexpr FFUInt32 FF_TYPE_BRIGHTNESS = 202;
constexpr FFUInt32 FF_TYPE_ALPHA = 203;

constexpr FFUInt32 FF_USAGE_STANDARD = 0;
constexpr FFUInt32 FF_USAGE_FFT = 1;

constexpr FFUInt32 FF_INPUT_NOTINUSE = 0;
constexpr FFUInt32 FF_INPUT_INUSE = 1;

// Parameter event flags (64-bit).
constexpr std::uint64_t FF_EVENT_FLAG_VISIBILITY = 0x01;
constexpr std::uint64_t FF_EVENT_FLAG_DISPLAY_NAME = 0x02;
constexpr std::uint64_t FF_EVENT_FLAG_VALUE = 0x04;
constexpr std::uint64_t FF_EVENT_FLAG_ELEMENTS = 0x08;

// Only four-byte members, so there is no padding: versions at 0 and 4, the ID at 8, the name at 12
// and the type at 28, 32 bytes in all.
struct PluginInfoStruct {
  FFUInt32 APIMajorVersion;
  FFUInt32 APIMinorVersion;
  char PluginUniqueID[4];  // not NUL-terminated
  char PluginName[16];     // zero-padded, not terminated when all 16 are used
  FFUInt32 PluginType;
};

// The two versions fill bytes 0 to 7 and the strings sit at 8 and 16. The four-byte size at 24 is
// followed by four bytes of padding, so the block pointer aligns at 32, giving 40 bytes.
struct PluginExtendedInfoStruct {
  FFUInt32 PluginMajorVersion;
  FFUInt32 PluginMinorVersion;
  const char* Description;
  const char* About;
  FFUInt32 FreeFrameExtendedDataSize;
  void* FreeFrameExtendedDataBlock;
};

// FFMixed aligns to eight, so four bytes of padding follow the parameter number. The new value
// holds a float's bits for float parameters and a string pointer for text ones.
struct SetParameterStruct {
  FFUInt32 ParameterNumber;
  FFMixed NewParameterValue;
};

struct SetBeatinfoStruct {
  float bpm;
  float barPhase;
};

struct SetHostinfoStruct {
  const char* name;
  const char* version;
};

struct RangeStruct {
  float min;
  float max;
};

// All members are four bytes, so the range starts right after the number at offset 4 and the whole
// is 12 bytes; dispatch fills range from the parameter's info.
struct GetRangeStruct {
  FFUInt32 parameterNumber;
  RangeStruct range;
};

// maxToWrite bounds the bytes the plugin copies into address; on 64-bit targets four bytes of tail
// padding round the struct to 16.
struct StringBufferStruct {
  char* address;
  FFUInt32 maxToWrite;
};

struct GetStringStruct {
  FFUInt32 parameterNumber;
  StringBufferStruct stringBuffer;
};

// dispatch copies width x height x 4 bytes into rgbaPixelBuffer, so a 64 by 64 thumbnail needs a
// 16384-byte buffer.
struct GetThumbnailStruct {
  FFUInt32 width;
  FFUInt32 height;
  void* rgbaPixelBuffer;
};

struct FFGLViewportStruct {
  FFUInt32 x, y, width, height;
};

struct FFGLTextureStruct {
  FFUInt32 Width, Height;
  FFUInt32 HardwareWidth, HardwareHeight;
  FFUInt32 Handle;
};

// Padding after the four-byte count puts the texture pointer array at 8 and HostFBO at 16, and
// tail padding rounds the struct to 24.
struct ProcessOpenGLStruct {
  FFUInt32 numInputTextures;
  FFGLTextureStruct** inputTextures;
  FFUInt32 HostFBO;
};

// Element value queries use this layout too, through the alias below, since both name a parameter
// and an element by number.
struct GetParameterElementNameStruct {
  FFUInt32 ParameterNumber;
  FFUInt32 ElementNumber;
};
using GetParameterElementValueStruct = GetParameterElementNameStruct;

struct SetParameterElementValueStruct {
  FFUInt32 ParameterNumber;
  FFUInt32 ElementNumber;
  FFMixed NewParameterValue;
};

struct GetSeparatorElementIndexStruct {
  FFUInt32 ParameterNumber;
  FFUInt32 SeparatorIndex;
};

struct GetFileParameterExtensionStruct {
  FFUInt32 ParameterNumber;
  FFUInt32 ExtensionNumber;
};

struct ParamEventStruct {
  FFUInt32 ParameterNumber;
  std::uint64_t eventFlags;
};

struct GetParamEventsStruct {
  FFUInt32 numEvents;
  ParamEventStruct* events;
};

// Log callback handed over through SetLogCallback.
#if defined(_WIN32)
#define FFGL_CALL __stdcall
#else
#define FFGL_CALL
#endif
using PFNLog = void(FFGL_CALL*)(char* message);

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
// Checked only where pointers are 64 bits; on 32-bit targets the offsets and sizes differ and
// nothing here is asserted.
static_assert(sizeof(FFMixed) == 8 && alignof(FFMixed) == 8);
static_assert(sizeof(PluginInfoStruct) == 32);
static_assert(offsetof(PluginInfoStruct, PluginUniqueID) == 8);
static_assert(offsetof(PluginInfoStruct, PluginName) == 12);
static_assert(offsetof(PluginInfoStruct, PluginType) == 28);
static_assert(sizeof(PluginExtendedInfoStruct) == 40);
static_assert(offsetof(PluginExtendedInfoStruct, Description) == 8);
static_assert(offsetof(PluginExtendedInfoStruct, About) == 16);
static_assert(offsetof(PluginExtendedInfoStruct, FreeFrameExtendedDataSize) == 24);
static_assert(offsetof(PluginExtendedInfoStruct, FreeFrameExtendedDataBlock) == 32);
static_assert(sizeof(SetParameterStruct) == 16);
static_assert(offsetof(SetParameterStruct, NewParameterValue) == 8);
static_assert(sizeof(SetBeatinfoStruct) == 8);
static_assert(offsetof(SetBeatinfoStruct, barPhase) == 4);
static_assert(sizeof(SetHostinfoStruct) == 16);
static_assert(offsetof(SetHostinfoStruct, version) == 8);
static_assert(sizeof(RangeStruct) == 8);
static_assert(sizeof(GetRangeStruct) == 12);
static_assert(offsetof(GetRangeStruct, range) == 4);
static_assert(sizeof(StringBufferStruct) == 16);
static_assert(offsetof(StringBufferStruct, maxToWrite) == 8);
static_assert(sizeof(GetStringStruct) == 24);
static_assert(offsetof(GetStringStruct, stringBuffer) == 8);
static_assert(sizeof(GetThumbnailStruct) == 16);
static_assert(offsetof(GetThumbnailStruct, rgbaPixelBuffer) == 8);
static_assert(sizeof(FFGLViewportStruct) == 16);
static_assert(sizeof(FFGLTextureStruct) == 20);
static_assert(offsetof(FFGLTextureStruct, Handle) == 16);
static_assert(sizeof(ProcessOpenGLStruct) == 24);
static_assert(offsetof(ProcessOpenGLStruct, inputTextures) == 8);
static_assert(offsetof(ProcessOpenGLStruct, HostFBO) == 16);
static_assert(sizeof(GetParameterElementNameStruct) == 8);
static_assert(sizeof(SetParameterElementValueStruct) == 16);
static_assert(offsetof(SetParameterElementValueStruct, NewParameterValue) == 8);
static_assert(sizeof(GetSeparatorElementIndexStruct) == 8);
static_assert(sizeof(GetFileParameterExtensionStruct) == 8);
static_assert(sizeof(ParamEventStruct) == 16);
static_assert(offsetof(ParamEventStruct, eventFlags) == 8);
static_assert(sizeof(GetParamEventsStruct) == 16);
static_assert(offsetof(GetParamEventsStruct, events) == 8);
#endif

}  // namespace ffgl

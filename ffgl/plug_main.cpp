// The module's two exports. Everything behind them lives in dispatch.cpp.
#include "ffgl/dispatch.h"

#if defined(_WIN32)
// C linkage keeps plugMain and SetLogCallback unmangled, so hosts find them by name; on Windows
// they go into the DLL export table.
#define FFGL_EXPORT extern "C" __declspec(dllexport)
#else
#define FFGL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

FFGL_EXPORT ffgl::FFMixed FFGL_CALL plugMain(ffgl::FFUInt32 functionCode, ffgl::FFMixed inputValue,
                                             ffgl::FFInstanceID instanceID) {
  // dispatch is noexcept and catches everything, so no exception leaves plugMain.
  return ffgl::dispatch(functionCode, inputValue, instanceID);
}

FFGL_EXPORT void FFGL_CALL SetLogCallback(ffgl::PFNLog callback) { ffgl::setLogCallback(callback); }

// The record a host passes with FF_PROCESS_OPENGL for any number of inputs (none
// for a source, two for a mixer), owning the texture records and the pointer
// array it points at for as long as the call needs them.
#pragma once

#include <vector>

#include "ffgl/ffgl_abi.h"

namespace hosting {

class FrameRecord {
 public:
  FrameRecord(std::vector<ffgl::FFGLTextureStruct> inputs, ffgl::FFUInt32 hostFramebuffer);
  FrameRecord(const FrameRecord&) = delete;
  FrameRecord& operator=(const FrameRecord&) = delete;

  const ffgl::ProcessOpenGLStruct& record() const { return record_; }

 private:
  std::vector<ffgl::FFGLTextureStruct> inputs_;
  std::vector<ffgl::FFGLTextureStruct*> pointers_;
  ffgl::ProcessOpenGLStruct record_{};
};

}  // namespace hosting

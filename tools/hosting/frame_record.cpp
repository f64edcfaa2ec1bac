/*
 * Owns the input texture records, an array of pointers to them, and the process record pointing
 * into both. Deleting the copy operations also removes the implicit move, so those pointers never
 * dangle.
 */
#include "tools/hosting/frame_record.h"

#include <utility>

namespace hosting {

FrameRecord::FrameRecord(std::vector<ffgl::FFGLTextureStruct> inputs, ffgl::FFUInt32 hostFramebuffer)
    : inputs_(std::move(inputs)) {
  for (ffgl::FFGLTextureStruct& input : inputs_) pointers_.push_back(&input);
  record_.numInputTextures = static_cast<ffgl::FFUInt32>(pointers_.size());
  // With no inputs, as for a source, the record gets a null array and a count of 0.
  record_.inputTextures = pointers_.empty() ? nullptr : pointers_.data();
  record_.HostFBO = hostFramebuffer;
}

}  // namespace hosting

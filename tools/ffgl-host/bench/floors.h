// The GL side of the baselines for one measured situation: textures shaped like the
// effect's history and trail target, a target at history size, and one draw call per
// baseline. Each draw leaves the GPU work queued; the caller waits for it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ffgl/ffgl_abi.h"
#include "fx/gl/gl_api.h"
#include "fx/gl/layered_frame_store.h"
#include "tools/ffgl-host/bench/cost_model.h"
#include "tools/ffgl-host/bench/programs.h"
#include "tools/hosting/host_framebuffer.h"

namespace ffgl_host {

class BenchFloors {
 public:
  // Needs the host's context current; `programs` and `output` must outlive it. Every
  // layer of the history holds `layer` (history size, RGBA8), and the occupancy of
  // every layer is recorded from it as the effect records it.
  static std::unique_ptr<BenchFloors> create(const BenchPrograms& programs, const CostModel& model,
                                             const ffgl::FFGLTextureStruct& input,
                                             const hosting::HostFramebuffer& output,
                                             const std::vector<std::uint8_t>& layer, std::string& error);

  BenchFloors(const BenchFloors&) = delete;
  BenchFloors& operator=(const BenchFloors&) = delete;
  ~BenchFloors();

  // The input copied into the output at output size.
  void drawCopy() const;
  // One read of the input per history texel: the capture pass's reads.
  void drawCaptureFloor() const;
  // The trail pass's reads of the history array per history texel.
  void drawTrailFloor() const;
  // One read of the input and one of a history-sized texture per output pixel.
  void drawFinalFloor() const;

  // What the effect's own passes draw with when the bench runs them one by one.
  GLuint input() const { return input_; }
  float maxU() const { return maxU_; }
  float maxV() const { return maxV_; }
  GLuint historyArray() const { return historyArray_; }
  GLuint occupancyArray() const { return occupancy_.texture(); }
  GLuint trailTexture() const { return trailTexture_; }
  const CostModel& model() const { return model_; }
  const hosting::HostFramebuffer& output() const { return output_; }
  void bindHistoryTarget() const;

 private:
  BenchFloors(const BenchPrograms& programs, const CostModel& model, const ffgl::FFGLTextureStruct& input,
              const hosting::HostFramebuffer& output);

  void drawInput() const;
  void bindTexture(GLenum unit, GLenum target, GLuint texture) const;

  const BenchPrograms& programs_;
  const CostModel model_;
  GLuint input_;
  float maxU_, maxV_;
  const hosting::HostFramebuffer& output_;
  GLuint historyArray_ = 0;
  fx::LayeredFrameStore occupancy_;
  GLuint trailTexture_ = 0;
  GLuint targetTexture_ = 0;
  GLuint targetFramebuffer_ = 0;
};

}  // namespace ffgl_host

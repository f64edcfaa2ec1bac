// The bench's own shaders, which frame the plugin's timings: a plain copy of the
// input, and "fetch floors" that read the textures a pass of the effect reads, as
// often as the cost model says, and write their sum with no other work. A pass can
// never be cheaper than its floor on the same GPU.
#pragma once

#include <memory>
#include <string>

#include "fx/gl/gl_api.h"

namespace ffgl_host {

class BenchPrograms {
 public:
  // Needs the host's context current.
  static std::unique_ptr<BenchPrograms> create(std::string& error);

  BenchPrograms(const BenchPrograms&) = delete;
  BenchPrograms& operator=(const BenchPrograms&) = delete;
  ~BenchPrograms();

  struct Copy {
    GLuint program = 0;
    GLint in = -1, maxUV = -1;
  };
  struct FinalFloor {
    GLuint program = 0;
    GLint in = -1, trail = -1, maxUV = -1;
  };
  struct TrailFloor {
    GLuint program = 0;
    GLint hist = -1, reads = -1, extraRows = -1, readsPerLayer = -1, texel = -1;
  };

  const Copy& copy() const { return copy_; }
  const FinalFloor& finalFloor() const { return finalFloor_; }
  const TrailFloor& trailFloor() const { return trailFloor_; }
  // Empty: the full-screen triangle comes from gl_VertexID.
  GLuint vertexArray() const { return vertexArray_; }

 private:
  BenchPrograms() = default;

  Copy copy_;
  FinalFloor finalFloor_;
  TrailFloor trailFloor_;
  GLuint vertexArray_ = 0;
};

}  // namespace ffgl_host

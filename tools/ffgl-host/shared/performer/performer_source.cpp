/*
 * Hands out performer frames at a fixed rate; each call moves on one frame.
 */
#include "tools/ffgl-host/shared/performer/performer_source.h"

namespace ffgl_host {

bool PerformerSource::next(hosting::Image& picture) {
  picture = performerFrame(width_, height_, frame_ / framesPerSecond_, backdrop_);
  ++frame_;
  return true;
}

}  // namespace ffgl_host

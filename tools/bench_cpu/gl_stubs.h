// A GL that does nothing, for timing the CPU side of a frame: every entry point the
// plugin reaches, the OpenGL 1.1 exports and the loader's table alike, counts its
// call and returns at once. Creation calls hand out fresh names and every status
// query answers success, so the effect builds and reaches its steady state.
#pragma once

namespace bench_cpu {

struct GlCallCounts {
  long calls = 0;      // every GL call
  long creations = 0;  // calls that make a GL object or its storage
};

// Points every entry of fx::glProcs at a counting no-op.
void installGlStubs();

// The counts since the process started; they only grow.
const GlCallCounts& glCallCounts();

}  // namespace bench_cpu

// The steady clock of a render: ORVAN_FIXED_DT for the plugin, the host's time and
// bar phase for each frame, and the length of the run.
#pragma once

#include <cstdint>
#include <string>

namespace ffgl_host {

// The ORVAN_FIXED_DT text for a frame rate: 1/fps with every digit a double holds,
// so the plugin's step rounds to the same float as the host's frame time.
std::string fixedStepText(double framesPerSecond);

// How many frames a render makes: --frames, else --seconds at the frame rate (at
// least one), else `fallbackSeconds`, where 0 means "until the input ends" (0).
std::uint32_t framesToRender(std::uint32_t frames, double seconds, double framesPerSecond, double fallbackSeconds);

// The frame at which a press of "Freeze" at `seconds` happens.
std::uint32_t frameAtSeconds(double seconds, double framesPerSecond);

}  // namespace ffgl_host

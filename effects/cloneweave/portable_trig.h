// Sine and cosine that give the same bits on every platform the plugin ships for.
// The C runtimes' sinf and cosf are not (MinGW's and glibc's differ in the last
// bit for some angles), and the copy layout's angles become offsets and scales
// that decide pixels, so the Windows DLL and the Linux module would draw
// different frames. These evaluate in double with nothing but IEEE additions and
// multiplications (the build forbids fused multiply-adds) and round once to float.
#pragma once

namespace cloneweave {

float portableSin(float radians);
float portableCos(float radians);

}  // namespace cloneweave

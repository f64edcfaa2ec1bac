// Uniform uploads that skip locations a program does not have (-1), which the GL
// would accept silently anyway but which cost a driver call each.
#pragma once

#include "fx/gl/gl_procs.h"

namespace fx {

inline void setUniform(GLint location, int value) {
  if (location >= 0) glProcs.glUniform1i(location, value);
}
inline void setUniform(GLint location, float value) {
  if (location >= 0) glProcs.glUniform1f(location, value);
}
inline void setUniform(GLint location, float x, float y) {
  if (location >= 0) glProcs.glUniform2f(location, x, y);
}
inline void setUniform(GLint location, float x, float y, float z) {
  if (location >= 0) glProcs.glUniform3f(location, x, y, z);
}
inline void setUniformArray(GLint location, const float* values, int count) {
  if (location >= 0) glProcs.glUniform1fv(location, count, values);
}
inline void setUniformPairs(GLint location, const float* pairs, int count) {
  if (location >= 0) glProcs.glUniform2fv(location, count, pairs);
}
inline void setUniformQuads(GLint location, const float* quads, int count) {
  if (location >= 0) glProcs.glUniform4fv(location, count, quads);
}

}  // namespace fx

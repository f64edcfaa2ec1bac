// What a measuring tool hangs on a plugin instance to time each of its draws inside
// a real frame. A host never attaches one: the draw state then only tests a null
// pointer around each draw. The timer must not change any GL state a pass relies on.
#pragma once

namespace fx {

class DrawTimer {
 public:
  // Around one draw; `label` names the pass and lives as long as the program.
  virtual void beginDraw(const char* label) = 0;
  virtual void endDraw() = 0;

 protected:
  ~DrawTimer() = default;
};

}  // namespace fx

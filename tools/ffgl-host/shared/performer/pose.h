// Where the built-in performer's body parts are at a moment of its dance: a
// stick-figure skeleton that travels across the frame and back over six seconds
// (from the right, through the middle at 1.5 s, where it almost stops, to the left
// at 3 s), bounces twice a second, waves its arms and steps from foot to foot.
#pragma once

namespace ffgl_host {

// A point of the scene, in units of the frame height, from the bottom-left corner:
// x runs from 0 to the aspect ratio, y from 0 to 1.
struct ScenePoint {
  float x = 0.0f;
  float y = 0.0f;
};

struct PerformerPose {
  ScenePoint hip, neck, head, shoulder;
  // Index 0 is the performer's right side (on the left of the picture), 1 its left.
  ScenePoint elbow[2], hand[2], knee[2], foot[2];
};

// The size of the figure, in units of the frame height.
struct PerformerBuild {
  static constexpr float kHeadRadius = 0.062f;
  static constexpr float kTorso = 0.21f;
  static constexpr float kUpperArm = 0.12f;
  static constexpr float kForearm = 0.11f;
  static constexpr float kThigh = 0.15f;
  static constexpr float kShin = 0.15f;
  static constexpr float kGround = 0.07f;
};

// One whole trip across the frame and back.
constexpr double kPerformerLoopSeconds = 6.0;

PerformerPose performerPose(float aspect, double seconds);

}  // namespace ffgl_host

#include "tools/ffgl-host/shared/performer/pose.h"

#include <algorithm>
#include <cmath>

namespace ffgl_host {

namespace {

constexpr double kTwoPi = 6.283185307179586;

ScenePoint along(ScenePoint from, float length, double angle) {
  return {from.x + length * static_cast<float>(std::sin(angle)), from.y + length * static_cast<float>(std::cos(angle))};
}

// The knee of a leg from hip to foot, bent outwards to the performer's `side`.
ScenePoint kneeBetween(ScenePoint hip, ScenePoint foot, float side) {
  const float dx = foot.x - hip.x, dy = foot.y - hip.y;
  const float reach = PerformerBuild::kThigh + PerformerBuild::kShin;
  const float distance = std::max(std::sqrt(dx * dx + dy * dy), 1e-4f);
  const float span = std::min(distance, reach * 0.999f);
  const float lift = std::sqrt(PerformerBuild::kThigh * PerformerBuild::kThigh - span * span / 4.0f);
  const float midX = hip.x + dx * 0.5f, midY = hip.y + dy * 0.5f;
  return {midX - side * lift * dy / distance, midY + side * lift * dx / distance};
}

}  // namespace

PerformerPose performerPose(float aspect, double seconds) {
  const double t = seconds;
  const double beat = kTwoPi * 2.0 * t;  // two beats a second, 120 bpm
  // The cube holds the figure nearly still in the middle of each crossing, so one
  // moment shows the copies laid out by the effect alone, others a travelling trail.
  const double sweep = std::cos(kTwoPi * t / kPerformerLoopSeconds);
  const float centreX = aspect * static_cast<float>(0.5 + 0.28 * sweep * sweep * sweep);

  PerformerPose pose;
  const float bounce = 0.025f * static_cast<float>(0.5 + 0.5 * std::cos(beat));
  pose.hip = {centreX + 0.015f * static_cast<float>(std::sin(beat / 2.0)),
              PerformerBuild::kGround + (PerformerBuild::kThigh + PerformerBuild::kShin) * 0.965f - bounce};
  const double lean = 0.14 * std::sin(kTwoPi * 0.5 * t);
  pose.neck = along(pose.hip, PerformerBuild::kTorso, lean);
  pose.head = along(pose.neck, 0.085f, lean * 1.6);
  pose.shoulder = along(pose.hip, PerformerBuild::kTorso - 0.025f, lean);

  for (int i = 0; i < 2; ++i) {
    const float side = i == 0 ? -1.0f : 1.0f;
    const double phase = beat / 2.0 + i * kTwoPi / 2.0;
    // Arms: angles from straight down, opening outwards, one arm up while the other drops.
    const double upper = 0.5 + 1.3 * (0.5 + 0.5 * std::sin(phase));
    const double bend = 0.2 + 1.0 * (0.5 + 0.5 * std::sin(beat + i * 1.7));
    pose.elbow[i] = along(pose.shoulder, PerformerBuild::kUpperArm, kTwoPi / 2.0 - side * upper);
    pose.hand[i] = along(pose.elbow[i], PerformerBuild::kForearm, kTwoPi / 2.0 - side * (upper + bend));
    // Legs: a wide stance, each foot stepping up in turn.
    const float step = 0.045f * static_cast<float>(std::max(0.0, std::sin(phase)));
    pose.foot[i] = {centreX + side * (0.065f + 0.02f * static_cast<float>(std::cos(phase))),
                    PerformerBuild::kGround + step};
    pose.knee[i] = kneeBetween(pose.hip, pose.foot[i], side);
  }
  return pose;
}

}  // namespace ffgl_host

#include "effects/cloneweave/portable_trig.h"

#include <cmath>

namespace cloneweave {

namespace {

// pi / 2 in two parts: the first has 33 significant bits, so that its product with
// any quadrant count below 2^20 is exact, and the second holds the rest.
constexpr double kHalfPiHigh = 1.57079632673412561417e+00;
constexpr double kHalfPiLow = 6.07710050650619224932e-11;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;

// Taylor series about 0 up to the terms below one part in 2^60 of the result for
// |r| <= pi / 4: the error of the series is far under the double's own rounding.
double sinNearZero(double r) {
  if (r == 0.0) return r;  // the series would turn -0 into +0
  const double r2 = r * r;
  double sum = 1.0 / 355687428096000.0;  // 1 / 17!
  sum = sum * r2 - 1.0 / 1307674368000.0;
  sum = sum * r2 + 1.0 / 6227020800.0;
  sum = sum * r2 - 1.0 / 39916800.0;
  sum = sum * r2 + 1.0 / 362880.0;
  sum = sum * r2 - 1.0 / 5040.0;
  sum = sum * r2 + 1.0 / 120.0;
  sum = sum * r2 - 1.0 / 6.0;
  return r + r * r2 * sum;
}

double cosNearZero(double r) {
  const double r2 = r * r;
  double sum = 1.0 / 6402373705728000.0;  // 1 / 18!
  sum = sum * r2 - 1.0 / 20922789888000.0;
  sum = sum * r2 + 1.0 / 87178291200.0;
  sum = sum * r2 - 1.0 / 479001600.0;
  sum = sum * r2 + 1.0 / 3628800.0;
  sum = sum * r2 - 1.0 / 40320.0;
  sum = sum * r2 + 1.0 / 720.0;
  sum = sum * r2 - 1.0 / 24.0;
  sum = sum * r2 + 0.5;
  return 1.0 - r2 * sum;
}

// Sine (`cosine` false) or cosine of x: x = n pi / 2 + r with |r| <= pi / 4, then
// the quadrant n mod 4 picks the series and the sign. Exact reduction holds while
// |x| is below about 2^20 x pi / 2 (1.6 million radians; the layout's angles grow
// with the effect's running time by at most 3 radians a second, so for days).
float evaluate(double x, bool cosine) {
  if (!std::isfinite(x)) return static_cast<float>(x - x);  // NaN, as the runtimes give
  const double n = std::floor(x * kTwoOverPi + 0.5);
  const double r = (x - n * kHalfPiHigh) - n * kHalfPiLow;
  const double quarterTurns = n - 4.0 * std::floor(n / 4.0);
  const int quadrant = (static_cast<int>(quarterTurns) + (cosine ? 1 : 0)) & 3;
  double value = 0.0;
  switch (quadrant) {
    case 0:
      value = sinNearZero(r);
      break;
    case 1:
      value = cosNearZero(r);
      break;
    case 2:
      value = -sinNearZero(r);
      break;
    default:
      value = -cosNearZero(r);
      break;
  }
  return static_cast<float>(value);
}

}  // namespace

float portableSin(float radians) { return evaluate(radians, false); }
float portableCos(float radians) { return evaluate(radians, true); }

}  // namespace cloneweave

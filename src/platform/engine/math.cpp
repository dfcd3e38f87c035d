/*
 * Builds, blends and takes apart rotations held as quaternions. Near-zero lengths give the
 * identity instead of a division by zero, and LookRotation and Slerp's near-parallel case finish
 * through the same Normalized.
 */
#include "platform/engine/math.h"

#include <algorithm>

namespace eng {

Quat Normalized(Quat q) {
  float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (l < 1e-12f) return {};
  return {q.x / l, q.y / l, q.z / l, q.w / l};
}

Quat Slerp(Quat a, Quat b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation, so flipping b when the dot product is negative makes the blend
  // take the shorter way round.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // For nearly equal rotations sin(th) below approaches zero, so a straight blend, normalized
  // again, replaces the division by it.
  if (d > 0.9995f) {
    return Normalized(Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
  }
  float th = std::acos(d), s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

Quat Quat::LookRotation(Vec3 dir, Vec3 up) {
  Vec3 f = Normalized(dir);
  if (Length(f) < 1e-6f) return {};
  Vec3 r = Cross(up, f);
  if (Length(r) < 1e-6f) r = Cross(Vec3{0, 0, 1}, f);  // looking straight up or down
  r = Normalized(r);
  Vec3 u = Cross(f, r);
  // Rotation matrix columns r, u, f to quaternion.
  float m00 = r.x, m01 = u.x, m02 = f.x, m10 = r.y, m11 = u.y, m12 = f.y, m20 = r.z, m21 = u.z, m22 = f.z;
  float tr = m00 + m11 + m22;
  Quat q;
  // Each branch divides by a component that is well away from zero. For the identity matrix tr is
  // 3, so s is 4 and w is 1.
  if (tr > 0) {
    float s = std::sqrt(tr + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return Normalized(q);
}

Vec3 Quat::EulerDegrees() const {
  // For q = Ry * Rx * Rz: pitch from the forward vector's height, then yaw and roll.
  Quat q = Normalized(*this);
  float sx = 2 * (q.w * q.x - q.y * q.z);
  // Rounding can push the sine just past 1, where asin would return NaN.
  sx = std::clamp(sx, -1.0f, 1.0f);
  float ex, ey, ez;
  ex = std::asin(sx);
  // With pitch near 90 degrees up or down, yaw and roll turn about the same line and cannot be
  // told apart, so the other branch puts the whole turn into yaw.
  if (std::fabs(sx) < 0.9999f) {
    ey = std::atan2(2 * (q.x * q.z + q.w * q.y), 1 - 2 * (q.x * q.x + q.y * q.y));
    ez = std::atan2(2 * (q.x * q.y + q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z));
  } else {
    ey = std::atan2(-2 * (q.x * q.z - q.w * q.y), 1 - 2 * (q.y * q.y + q.z * q.z));
    ez = 0;
  }
  // Brings negative angles into range: a pitch of -10 comes out as 350.
  auto wrap = [](float rad) {
    float d = rad * kRad2Deg;
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 359.9995f) d = 0;  // keep -0.0001 from printing as 360
    return d;
  };
  return {wrap(ex), wrap(ey), wrap(ez)};
}

}  // namespace eng

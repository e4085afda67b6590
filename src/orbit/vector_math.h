// SPDX-License-Identifier: GPL-3.0-or-later
// The few vector operations the orbit's geometry needs.
#pragma once

#include <cmath>

#include "orbit/orbit_types.h"

namespace kwel {

inline Vector3 operator-(const Vector3& a, const Vector3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vector3 operator+(const Vector3& a, const Vector3& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vector3 operator*(double k, const Vector3& a) {
  return {k * a.x, k * a.y, k * a.z};
}
inline double dot(const Vector3& a, const Vector3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vector3 cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double norm(const Vector3& a) {
  return std::sqrt(dot(a, a));
}

}  // namespace kwel

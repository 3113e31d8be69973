/*
 * Holds plain values without shared state, so they can be copied freely. Vectors start at zero,
 * Quaternion and Matrix4 at the identity, and Color at opaque white. Simple arithmetic is inline
 * here, with the compound operators built on the binary ones; the longer rotation and matrix work
 * is defined in math.cpp.
 */
#pragma once
// Small value types of the engine: vectors, rotations, colours and the affine matrix that ties a
// transform to its parent. World units are the pixel art's pixels; y points up; angles are degrees.

#include <cmath>
#include <numbers>

namespace engine {

struct Vector2 {
  float x = 0, y = 0;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  // Division is unchecked: a zero divisor gives infinities or NaN.
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vector2& operator+=(Vector2 o) { return *this = *this + o; }
  constexpr Vector2& operator-=(Vector2 o) { return *this = *this - o; }
  constexpr Vector2& operator*=(float s) { return *this = *this * s; }
  // Compares exactly, without a tolerance, so results of different calculations may differ in the
  // last bit.
  constexpr bool operator==(const Vector2&) const = default;

  [[nodiscard]] float length() const { return std::sqrt(x * x + y * y); }
  // Saves the square root when comparing distances; compare it with the squared limit, such as 25
  // for a distance of 5.
  [[nodiscard]] constexpr float sqrLength() const { return x * x + y * y; }
  // A vector no longer than 1e-6 gives zero rather than a huge or NaN result, so callers cannot
  // count on unit length.
  [[nodiscard]] Vector2 normalized() const {
    float l = length();
    return l > 1e-6f ? *this / l : Vector2{};
  }
  [[nodiscard]] static float distance(Vector2 a, Vector2 b) { return (a - b).length(); }
  [[nodiscard]] static constexpr float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
};
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
  float x = 0, y = 0, z = 0;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Deliberately implicit: a Vector2 can be passed wherever a Vector3 is expected, with z set to
  // 0.
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}  // NOLINT: as in the content's maths

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  constexpr Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  constexpr Vector3& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const Vector3&) const = default;

  [[nodiscard]] constexpr Vector2 xy() const { return {x, y}; }
  [[nodiscard]] float length() const { return std::sqrt(x * x + y * y + z * z); }
  [[nodiscard]] Vector3 normalized() const {
    float l = length();
    return l > 1e-6f ? *this / l : Vector3{};
  }
  [[nodiscard]] static float distance(Vector3 a, Vector3 b) { return (a - b).length(); }
  [[nodiscard]] static constexpr float dot(Vector3 a, Vector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
  }
  // The order of the arguments sets the sign: x cross y gives +z, and y cross x gives -z.
  [[nodiscard]] static constexpr Vector3 cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  // Multiplies axis by axis, unlike dot, which sums the products.
  [[nodiscard]] static constexpr Vector3 scale(Vector3 a, Vector3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
  }
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

// A unit quaternion. Euler angles follow the content's convention: degrees, applied about z, then
// x, then y (so a 2D rotation is just the z angle).
struct Quaternion {
  // The defaults are the identity, which normalized() relies on when it returns {}.
  float x = 0, y = 0, z = 0, w = 1;

  [[nodiscard]] static Quaternion identity() { return {}; }
  [[nodiscard]] static Quaternion angleAxis(float degrees, Vector3 axis);
  [[nodiscard]] static Quaternion euler(Vector3 degrees);
  [[nodiscard]] static Quaternion euler(float x, float y, float z) { return euler({x, y, z}); }
  // The angles may differ from those given to euler() yet describe the same rotation: euler(100,
  // 0, 0) reads back as about (80, 180, 180).
  [[nodiscard]] Vector3 eulerAngles() const;  // each in [0, 360)
  // Negating the vector part inverts unit quaternions only; normalize first if the length may have
  // drifted.
  [[nodiscard]] Quaternion inverse() const { return {-x, -y, -z, w}; }
  [[nodiscard]] Quaternion normalized() const;

  Quaternion operator*(const Quaternion& o) const;
  Vector3 operator*(Vector3 v) const;
  // q and -q describe the same rotation but compare as unequal.
  bool operator==(const Quaternion&) const = default;
};

struct Color {
  // The range is a convention; the constructors do not clamp.
  float r = 1, g = 1, b = 1, a = 1;  // each 0 … 1

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  // Leaves r, g and b as they are, so the colour is not premultiplied by alpha.
  [[nodiscard]] constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
  [[nodiscard]] static constexpr Color white() { return {1, 1, 1, 1}; }
  [[nodiscard]] static constexpr Color black() { return {0, 0, 0, 1}; }
  [[nodiscard]] static constexpr Color clear() { return {0, 0, 0, 0}; }
};

// Column-major affine 4×4 matrix (last row 0 0 0 1).
struct Matrix4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  [[nodiscard]] static Matrix4 trs(Vector3 t, const Quaternion& r, Vector3 s);
  [[nodiscard]] Matrix4 operator*(const Matrix4& o) const;
  [[nodiscard]] Vector3 transformPoint(Vector3 p) const;
  [[nodiscard]] Vector3 transformVector(Vector3 v) const;
  // Assumes the last row is 0 0 0 1. A matrix with a determinant near zero gives one that sends
  // every point to the origin.
  [[nodiscard]] Matrix4 inverseAffine() const;
  // The column is the outer index: at(1, 3), the y translation, is m[3 * 4 + 1] = m[13]. Indices
  // are not checked.
  [[nodiscard]] float& at(int row, int col) { return m[col * 4 + row]; }
  [[nodiscard]] float at(int row, int col) const { return m[col * 4 + row]; }
};

// Rounds to the nearest whole number, halves to the even neighbour (2.5 → 2, 3.5 → 4).
[[nodiscard]] inline float roundHalfEven(float v) { return std::nearbyint(v); }
// nearbyint follows the current floating-point rounding mode; halves go to even under the default
// one.
[[nodiscard]] inline double roundHalfEven(double v) { return std::nearbyint(v); }

// NaN fails both comparisons and is returned unchanged.
[[nodiscard]] inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// t is not clamped, so lerp(10, 20, 1.5) gives 25; pass it through clamp01 to stay between the
// ends.
[[nodiscard]] inline float lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace engine

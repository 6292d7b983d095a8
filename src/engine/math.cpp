/*
 * Turns colours into hex text and back, intersects rectangles, and builds, inverts and chains 2D
 * affine transforms, all on plain values with no shared state.
 */
#include "engine/math.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool ParseHtmlColor(const std::string& text, Color& out) {
  std::string hex = (!text.empty() && text[0] == '#') ? text.substr(1) : text;
  if (hex.size() != 6 && hex.size() != 8) return false;
  // Alpha keeps its 1 when only six digits are given. A pair such as "80" becomes 8 * 16 + 0 =
  // 128, so 128 / 255, about 0.502.
  float channels[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = {channels[0], channels[1], channels[2], channels[3]};
  return true;
}

std::string ToHtmlColor(const Color& color) {
  auto byte = [](float v) { return static_cast<int>(std::lround(Clamp01(v) * 255.0f)); };
  char buffer[16];
  // Opacity is judged after rounding: alpha 0.999 becomes 255 and is left out, while 0.5 becomes
  // 128 and is written as 80.
  if (byte(color.a) == 255) {
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", byte(color.r), byte(color.g), byte(color.b));
  } else {
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", byte(color.r), byte(color.g), byte(color.b),
                  byte(color.a));
  }
  return buffer;
}

Rect Rect::Intersect(const Rect& other) const {
  float x0 = std::max(x, other.x), y0 = std::max(y, other.y);
  float x1 = std::min(x + width, other.x + other.width), y1 = std::min(y + height, other.y + other.height);
  // Rectangles that do not meet would give a negative size, so it stops at zero.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Affine2D Affine2D::Compose(Vec2 translation, float rotationDegrees, Vec2 scale) {
  float radians = rotationDegrees * 3.14159265358979f / 180.0f;
  float cs = std::cos(radians), sn = std::sin(radians);
  // Scale applies first, then rotation, then translation.
  return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, translation.x, translation.y};
}

Affine2D Affine2D::Inverse() const {
  float det = a * d - b * c;
  // A transform that flattens the plane has no inverse; the all-zero result sends every point to
  // the origin.
  if (det == 0) return {0, 0, 0, 0, 0, 0};
  float inv = 1.0f / det;
  Affine2D r{d * inv, -b * inv, -c * inv, a * inv, 0, 0};
  // The offset is undone in the inverted axes: with scale 2 and tx 10, r.a is 0.5 and r.tx is -5,
  // so 16 maps back to 3.
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

Affine2D operator*(const Affine2D& m, const Affine2D& n) {
  return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b, m.a * n.c + m.c * n.d,
          m.b * n.c + m.d * n.d, m.a * n.tx + m.c * n.ty + m.tx, m.b * n.tx + m.d * n.ty + m.ty};
}

}  // namespace engine

// Index
//   [SECTION] Building blocks
//   [SECTION] The body: back, rounded side, rim, gasket and glass
//   [SECTION] The lens
//   [SECTION] The side controls
//   [SECTION] Textures
#include "tools/model/HandsetModel.h"

#include <cmath>
#include <filesystem>
#include <vector>

#include "phone/kit/PhoneSprites.h"
#include "tools/txd/SpriteTextures.h"

namespace HandsetModel {
namespace {

using Phone3DRenderer::ModelVertex;
namespace Slot = Phone3DRenderer;

constexpr float kPi = 3.14159265358979f;
constexpr int kCornerSteps = 8;    // segments of a rounded corner
constexpr int kProfileSteps = 12;  // segments of the side, back to front
constexpr int kLensSteps = 32;

// [SECTION] Building blocks
struct Builder {
  Dff::Model model;

  uint16_t Vertex(const float p[3], const float n[3], float u, float v) {
    ModelVertex vertex{};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < 3; ++k) {
      vertex.position[k] = p[k];
      vertex.normal[k] = length > 0 ? n[k] / length : 0.0f;
    }
    vertex.uv[0] = u;
    vertex.uv[1] = v;
    model.vertices.push_back(vertex);
    return static_cast<uint16_t>(model.vertices.size() - 1);
  }
  void Triangle(uint16_t a, uint16_t b, uint16_t c, uint32_t slot) {
    model.triangles.push_back({{a, b, c}, static_cast<uint16_t>(slot)});
  }
  // Corners in order round the quad.
  void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d, uint32_t slot) {
    Triangle(a, b, c, slot);
    Triangle(a, c, d, slot);
  }
};

// A point of the outline: its place in the x-z plane, its outward direction there, and how
// far round the outline it lies (0..1).
struct OutlinePoint {
  float x, z, nx, nz, along;
};

// The rounded rectangle, starting at the top of its right-hand (+x) side and going round
// counter-clockwise seen from the front, its first point repeated at the end so that
// texture coordinates run on without a seam.
std::vector<OutlinePoint> Outline() {
  std::vector<OutlinePoint> points;
  const float cx = kHalfWidth - kCorner, cz = kHalfHeight - kCorner;
  const float centres[4][2] = {{cx, cz}, {-cx, cz}, {-cx, -cz}, {cx, -cz}};
  for (int corner = 0; corner < 4; ++corner) {
    for (int step = 0; step <= kCornerSteps; ++step) {
      const float angle = (static_cast<float>(corner) + static_cast<float>(step) / kCornerSteps) * kPi / 2;
      const float nx = std::cos(angle), nz = std::sin(angle);
      points.push_back({centres[corner][0] + kCorner * nx, centres[corner][1] + kCorner * nz, nx, nz, 0});
    }
  }
  points.push_back(points.front());
  float length = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    length += std::hypot(points[i].x - points[i - 1].x, points[i].z - points[i - 1].z);
    points[i].along = length;
  }
  for (OutlinePoint& point : points) point.along /= length;
  return points;
}

// The side's profile at angle phi (-90 degrees at the back, 90 at the front): an ellipse
// that draws in by kRim at either face.
struct Profile {
  float inset, y, outward, up;  // the normal's part along the outline's direction and along y
};
Profile ProfileAt(float phi) {
  const float c = std::cos(phi), s = std::sin(phi);
  return {kRim * (1 - c), kHalfThickness * s, c / kRim, s / kHalfThickness};
}

// The back's texture laid flat over the back as it is seen from behind.
void BackUv(float x, float z, float& u, float& v) {
  u = (x + kHalfWidth) / (2 * kHalfWidth);
  v = (kHalfHeight - z) / (2 * kHalfHeight);
}
// The glass's texture over the glass as seen from the front: the same space as the canvas's
// glass layer.
constexpr float kGlassHalfWidth = kHalfWidth - kRim, kGlassHalfHeight = kHalfHeight - kRim;
void GlassUv(float x, float z, float& u, float& v) {
  u = (kGlassHalfWidth - x) / (2 * kGlassHalfWidth);
  v = (kGlassHalfHeight - z) / (2 * kGlassHalfHeight);
}

// [SECTION] The body: back, rounded side, rim, gasket and glass

uint32_t SideSlot(float phiMiddle) {
  if (phiMiddle < kPi / 4) return Slot::kBack;            // the back's metal runs round to the front's edge
  if (phiMiddle < kPi * 5 / 12) return Slot::kChrome;     // the polished chamfer
  return Slot::kBlack;                                    // the gasket round the glass
}

void Side(Builder& b, const std::vector<OutlinePoint>& outline) {
  for (int j = 0; j < kProfileSteps; ++j) {
    const float phi0 = -kPi / 2 + kPi * static_cast<float>(j) / kProfileSteps;
    const float phi1 = -kPi / 2 + kPi * static_cast<float>(j + 1) / kProfileSteps;
    const uint32_t slot = SideSlot((phi0 + phi1) / 2);
    std::vector<uint16_t> ring[2];
    for (int r = 0; r < 2; ++r) {
      const float phi = r ? phi1 : phi0;
      const Profile profile = ProfileAt(phi);
      for (const OutlinePoint& o : outline) {
        const float p[3] = {o.x - o.nx * profile.inset, profile.y, o.z - o.nz * profile.inset};
        const float n[3] = {o.nx * profile.outward, profile.up, o.nz * profile.outward};
        float u = 0.5f, v = 0.5f;
        if (slot == Slot::kBack) BackUv(p[0], p[2], u, v);
        if (slot == Slot::kChrome) {
          u = o.along;
          v = (phi - kPi / 4) / (kPi / 6);
        }
        ring[r].push_back(b.Vertex(p, n, u, v));
      }
    }
    for (size_t i = 0; i + 1 < outline.size(); ++i) b.Quad(ring[0][i], ring[0][i + 1], ring[1][i + 1], ring[1][i], slot);
  }
}

// A flat face over the outline drawn in by the rim, at height y, as a fan from its middle.
void Face(Builder& b, const std::vector<OutlinePoint>& outline, float y, uint32_t slot) {
  const float n[3] = {0, y > 0 ? 1.0f : -1.0f, 0};
  const auto uv = [&](float x, float z, float& u, float& v) {
    if (slot == Slot::kFront) GlassUv(x, z, u, v);
    else BackUv(x, z, u, v);
  };
  const float middle[3] = {0, y, 0};
  float u, v;
  uv(0, 0, u, v);
  const uint16_t centre = b.Vertex(middle, n, u, v);
  std::vector<uint16_t> ring;
  for (const OutlinePoint& o : outline) {
    const float p[3] = {o.x - o.nx * kRim, y, o.z - o.nz * kRim};
    uv(p[0], p[2], u, v);
    ring.push_back(b.Vertex(p, n, u, v));
  }
  for (size_t i = 0; i + 1 < ring.size(); ++i) b.Triangle(centre, ring[i], ring[i + 1], slot);
}

// The display: the part of the glass the canvas lies on, a hair in front of it.
void Display(Builder& b) {
  const float y = kHalfThickness + kDisplayLift, n[3] = {0, 1, 0};
  const float left = kGlassHalfWidth - kDisplay[0] * 2 * kGlassHalfWidth;
  const float right = kGlassHalfWidth - kDisplay[2] * 2 * kGlassHalfWidth;
  const float top = kGlassHalfHeight - kDisplay[1] * 2 * kGlassHalfHeight;
  const float bottom = kGlassHalfHeight - kDisplay[3] * 2 * kGlassHalfHeight;
  const float corners[4][3] = {{left, y, top}, {right, y, top}, {right, y, bottom}, {left, y, bottom}};
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  uint16_t at[4];
  for (int i = 0; i < 4; ++i) at[i] = b.Vertex(corners[i], n, uv[i][0], uv[i][1]);
  b.Quad(at[0], at[1], at[2], at[3], Slot::kScreen);
}

// [SECTION] The lens
// On the back at its top corner on the viewer's right (the left seen from behind): a
// polished collar standing out of the back, a dark inner wall, the glass of the lens set in.
constexpr float kLensX = -(kHalfWidth - 12.0f), kLensZ = kHalfHeight - 12.0f;
constexpr float kCollarRadius = 5.2f, kLensRadius = 4.0f, kCollarHeight = 0.7f, kLensDepth = 0.3f;

void Ring(Builder& b, float radius0, float y0, float radius1, float y1, float ny, uint32_t slot, bool inward) {
  std::vector<uint16_t> first, second;
  for (int i = 0; i <= kLensSteps; ++i) {
    const float angle = 2 * kPi * static_cast<float>(i) / kLensSteps;
    const float c = std::cos(angle), s = std::sin(angle);
    const float side = inward ? -1.0f : 1.0f;
    const float n[3] = {ny == 0 ? side * c : 0, ny, ny == 0 ? side * s : 0};
    const float p0[3] = {kLensX + radius0 * c, y0, kLensZ + radius0 * s};
    const float p1[3] = {kLensX + radius1 * c, y1, kLensZ + radius1 * s};
    const float u = static_cast<float>(i) / kLensSteps;
    first.push_back(b.Vertex(p0, n, u, 0));
    second.push_back(b.Vertex(p1, n, u, 1));
  }
  for (int i = 0; i < kLensSteps; ++i) b.Quad(first[i], first[i + 1], second[i + 1], second[i], slot);
}

void Lens(Builder& b) {
  const float back = -kHalfThickness, top = back - kCollarHeight, glass = top + kLensDepth;
  Ring(b, kCollarRadius, back, kCollarRadius, top, 0, Slot::kChrome, false);
  Ring(b, kCollarRadius, top, kLensRadius, top, -1, Slot::kChrome, false);
  Ring(b, kLensRadius, top, kLensRadius, glass, 0, Slot::kBlack, true);
  const float n[3] = {0, -1, 0}, middle[3] = {kLensX, glass, kLensZ};
  const uint16_t centre = b.Vertex(middle, n, 0.5f, 0.5f);
  std::vector<uint16_t> rim;
  for (int i = 0; i <= kLensSteps; ++i) {
    const float angle = 2 * kPi * static_cast<float>(i) / kLensSteps;
    const float c = std::cos(angle), s = std::sin(angle);
    const float p[3] = {kLensX + kLensRadius * c, glass, kLensZ + kLensRadius * s};
    rim.push_back(b.Vertex(p, n, 0.5f + 0.5f * c, 0.5f - 0.5f * s));
  }
  for (int i = 0; i < kLensSteps; ++i) b.Triangle(centre, rim[i], rim[i + 1], Slot::kLens);
}

// [SECTION] The side controls
// A button is a block set into the side, reaching out of it by out; only its outer faces
// are made (the rest lies inside the body). side is +1 on the viewer's left, -1 on the right.
// Heights are measured down from the handset's top, as the flat handset places its buttons.
void Button(Builder& b, float side, float out, float fromTop, float toTop, float y0, float y1, uint32_t slot) {
  const float x0 = side * (kHalfWidth - 0.5f), x1 = side * (kHalfWidth + out);
  const float z0 = kHalfHeight - toTop, z1 = kHalfHeight - fromTop;
  const auto face = [&](const float (&p)[4][3], float nx, float ny, float nz) {
    const float n[3] = {nx, ny, nz};
    uint16_t at[4];
    for (int i = 0; i < 4; ++i) at[i] = b.Vertex(p[i], n, 0.5f, 0.5f);
    b.Quad(at[0], at[1], at[2], at[3], slot);
  };
  face({{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}, side, 0, 0);
  face({{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, 0, 0, 1);
  face({{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}}, 0, 0, -1);
  face({{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}, 0, 1, 0);
  face({{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, 0, -1, 0);
}

void SideControls(Builder& b) {
  // The flat handset's buttons, as fractions of its width from its top: the silent switch
  // 0.271-0.326, volume up 0.388-0.504, volume down 0.535-0.651, power 0.357-0.527.
  constexpr float w = 2 * kHalfWidth;
  // The switch is black: the renderer tells its side by it, and paints it with the toggle's
  // band.
  Button(b, 1, 0.9f, 0.271f * w, 0.326f * w, -1.2f, 1.2f, Slot::kBlack);
  Button(b, 1, 0.8f, 0.388f * w, 0.504f * w, -1.6f, 1.6f, Slot::kChrome);
  Button(b, 1, 0.8f, 0.535f * w, 0.651f * w, -1.6f, 1.6f, Slot::kChrome);
  Button(b, -1, 0.8f, 0.357f * w, 0.527f * w, -1.6f, 1.6f, Slot::kChrome);
}

}  // namespace

Dff::Model Build() {
  Builder b;
  for (std::string_view name : Phone3DRenderer::kSlotTextures) b.model.materials.emplace_back(name);
  const std::vector<OutlinePoint> outline = Outline();
  Face(b, outline, -kHalfThickness, Slot::kBack);
  Side(b, outline);
  Face(b, outline, kHalfThickness, Slot::kFront);
  Display(b);
  Lens(b);
  SideControls(b);
  return std::move(b.model);
}

// [SECTION] Textures

bool BuildTextures(const std::string& svgFolder, const std::string& workFolder, Txd::Dictionary& out,
                   std::string& error) {
  std::error_code ignored;
  std::filesystem::create_directories(workFolder, ignored);
  out = {};
  for (const TextureSpec& spec : kTextures) {
    const std::string name = spec.name, svg = svgFolder + "/" + name + ".svg", png = workFolder + "/" + name + ".png";
    std::vector<uint32_t> pixels;
    if (!std::filesystem::exists(svg)) {
      error = "no picture " + svg + " for the model's texture \"" + name + "\"";
      return false;
    }
    const PhoneSprites::Sprite sprite{spec.name, spec.width, spec.height, PhoneSprites::Pixels::Opaque,
                                      PhoneSprites::Storage::Argb32};
    Txd::Texture texture;
    if (!SpriteTextures::RenderSvg(svg, png, spec.width, spec.height, pixels, error) ||
        !SpriteTextures::FromPixels(sprite, std::move(pixels), texture, error)) {
      return false;
    }
    out.textures.push_back(std::move(texture));
  }
  return true;
}

}  // namespace HandsetModel

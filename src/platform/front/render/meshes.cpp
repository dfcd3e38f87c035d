/*
 * Generates the vertices and triangles of the built-in shapes. BuildShape picks a recipe and runs
 * it through a Builder, whose V appends a vertex and returns its index for Tri and Quad to join
 * up. Boxes and solids of revolution have helpers of their own; the plane, sphere and arrow head
 * are laid out by hand. ShapeByName maps a name to the enum value that BuildShape takes.
 */
#include "platform/front/render/meshes.h"

#include <cmath>

#include "platform/engine/math.h"

namespace front {

namespace {

struct Builder {
  MeshData m;
  unsigned V(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    m.vertices.push_back({x, y, z, nx, ny, nz, u, v});
    return static_cast<unsigned>(m.vertices.size() - 1);
  }
  void Tri(unsigned a, unsigned b, unsigned c) { m.indices.insert(m.indices.end(), {a, b, c}); }
  // Splits along the a-c diagonal, so the corners must come in order round the edge.
  void Quad(unsigned a, unsigned b, unsigned c, unsigned d) {
    Tri(a, b, c);
    Tri(a, c, d);
  }
  // An axis-aligned box from lo to hi, faces facing out.
  void Box(eng::Vec3 lo, eng::Vec3 hi) {
    struct Face {
      eng::Vec3 n, u, v;
    };
    // For each face u cross v equals n, which is what makes the corners below run counterclockwise
    // seen from outside. Keep that when changing a row.
    const Face faces[] = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                          {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                          {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
    eng::Vec3 c = (lo + hi) * 0.5f, h = (hi - lo) * 0.5f;
    for (const Face& f : faces) {
      unsigned base = 0;
      for (int k = 0; k < 4; ++k) {
        // The corners go (-1,-1), (1,-1), (1,1), (-1,1) in u and v. Each face has four vertices of
        // its own, 24 in all, so normals stay flat at the edges.
        float su = (k == 1 || k == 2) ? 1.f : -1.f, sv = (k >= 2) ? 1.f : -1.f;
        eng::Vec3 p = f.n + f.u * su + f.v * sv;
        p = {c.x + p.x * h.x, c.y + p.y * h.y, c.z + p.z * h.z};
        unsigned i = V(p.x, p.y, p.z, f.n.x, f.n.y, f.n.z, (su + 1) / 2, (sv + 1) / 2);
        if (k == 0) base = i;
      }
      Quad(base, base + 1, base + 2, base + 3);
    }
  }
  // A solid of revolution about `axis` (0 x, 1 y) from y0 to y1 with radii r0 and r1.
  void Revolve(int axis, float y0, float y1, float r0, float r1, int n, bool caps) {
    // Places a point at angle `a` and distance `r` from the axis; `nr` and `ny` are the normal's
    // parts away from the axis and along it.
    auto put = [&](float a, float y, float r, float nr, float ny, float u, float v) {
      float c = std::cos(a), s = std::sin(a);
      if (axis == 1) return V(c * r, y, s * r, c * nr, ny, s * nr, u, v);
      return V(y, c * r, s * r, ny, c * nr, s * nr, u, v);
    };
    // Tilts the side normals to suit the taper; y0 and y1 must differ. The cone, radius 0.5 to 0
    // over height 1, has slope 0.5 and len 1.118, so its normals are 0.894 outward and 0.447 along
    // the axis.
    float slope = (r0 - r1) / (y1 - y0), len = std::sqrt(1 + slope * slope);
    for (int i = 0; i < n; ++i) {
      float a0 = 2 * eng::kPi * i / n, a1 = 2 * eng::kPi * (i + 1) / n;
      // Segments share no vertices, so the last can end at u = 1 where the first starts at 0, and
      // the texture does not run backwards across the seam.
      float u0 = static_cast<float>(i) / n, u1 = static_cast<float>(i + 1) / n;
      unsigned a = put(a0, y0, r0, 1 / len, slope / len, u0, 0), b = put(a1, y0, r0, 1 / len, slope / len, u1, 0);
      unsigned c = put(a1, y1, r1, 1 / len, slope / len, u1, 1), d = put(a0, y1, r1, 1 / len, slope / len, u0, 1);
      Quad(a, d, c, b);
      if (caps) {
        auto cap = [&](float y, float r, float ny, bool flip) {
          // A cone's tip has no radius and so gets no cap.
          if (r <= 0) return;
          unsigned m0 = put(0, y, 0, 0, ny, 0.5f, 0.5f);
          unsigned p0 = put(a0, y, r, 0, ny, 0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::sin(a0));
          unsigned p1 = put(a1, y, r, 0, ny, 0.5f + 0.5f * std::cos(a1), 0.5f + 0.5f * std::sin(a1));
          // The two ends are seen from opposite sides, so their triangles run in opposite orders.
          if (flip) Tri(m0, p0, p1);
          else Tri(m0, p1, p0);
        };
        cap(y0, r0, -1, true);
        cap(y1, r1, 1, false);
      }
    }
  }
};

}  // namespace

MeshData BuildShape(Shape s) {
  Builder b;
  switch (s) {
    case Shape::Box: b.Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}); break;
    case Shape::Plane: {
      unsigned a = b.V(-0.5f, 0, -0.5f, 0, 1, 0, 0, 0), c = b.V(0.5f, 0, -0.5f, 0, 1, 0, 1, 0);
      unsigned d = b.V(0.5f, 0, 0.5f, 0, 1, 0, 1, 1), e = b.V(-0.5f, 0, 0.5f, 0, 1, 0, 0, 1);
      // Wound to face up only, matching the normals.
      b.Quad(a, e, d, c);
      break;
    }
    case Shape::Cylinder: b.Revolve(1, -0.5f, 0.5f, 0.5f, 0.5f, 24, true); break;
    case Shape::Cone: b.Revolve(1, -0.5f, 0.5f, 0.5f, 0.0f, 24, true); break;
    case Shape::Wheel: b.Revolve(0, -0.5f, 0.5f, 1.0f, 1.0f, 20, true); break;  // radius 1, width 1 along x
    case Shape::Sphere: {
      const int rings = 12, segs = 20;
      // Both loops include their last step: 13 rows of 21 vertices. Column 20 lies on column 0 but
      // has u = 1, and each pole is a whole row of vertices at one point.
      for (int r = 0; r <= rings; ++r)
        for (int k = 0; k <= segs; ++k) {
          float th = eng::kPi * r / rings, ph = 2 * eng::kPi * k / segs;
          float x = std::sin(th) * std::cos(ph), y = std::cos(th), z = std::sin(th) * std::sin(ph);
          b.V(x * 0.5f, y * 0.5f, z * 0.5f, x, y, z, static_cast<float>(k) / segs, static_cast<float>(r) / rings);
        }
      for (int r = 0; r < rings; ++r)
        for (int k = 0; k < segs; ++k) {
          // `c` is the vertex straight below `a`, one row of 21 further on.
          unsigned a = r * (segs + 1) + k, c = a + segs + 1;
          b.Quad(a, a + 1, c + 1, c);
        }
      break;
    }
    case Shape::Arrow: {
      // A flat arrow pointing +Z: a shaft and a head, 1 long, 1 wide, 0.2 thick.
      b.Box({-0.15f, -0.1f, -0.5f}, {0.15f, 0.1f, 0.05f});
      float y0 = -0.1f, y1 = 0.1f;
      unsigned t0 = b.V(-0.5f, y1, 0.05f, 0, 1, 0, 0, 0), t1 = b.V(0.5f, y1, 0.05f, 0, 1, 0, 1, 0);
      unsigned t2 = b.V(0, y1, 0.5f, 0, 1, 0, 0.5f, 1);
      b.Tri(t0, t2, t1);
      unsigned u0 = b.V(-0.5f, y0, 0.05f, 0, -1, 0, 0, 0), u1 = b.V(0.5f, y0, 0.05f, 0, -1, 0, 1, 0);
      unsigned u2 = b.V(0, y0, 0.5f, 0, -1, 0, 0.5f, 1);
      b.Tri(u0, u1, u2);
      // Adds one upright wall of the head. The normal is the edge's direction crossed with up, so
      // edges must be given in the order used below, left corner to tip to right corner and back,
      // to face out.
      auto side = [&](float ax, float az, float bx, float bz) {
        eng::Vec3 n = eng::Normalized(eng::Cross({bx - ax, 0, bz - az}, {0, 1, 0}));
        unsigned p = b.V(ax, y0, az, n.x, n.y, n.z, 0, 0), q = b.V(bx, y0, bz, n.x, n.y, n.z, 1, 0);
        unsigned r = b.V(bx, y1, bz, n.x, n.y, n.z, 1, 1), t = b.V(ax, y1, az, n.x, n.y, n.z, 0, 1);
        b.Quad(p, q, r, t);
      };
      side(-0.5f, 0.05f, 0, 0.5f);
      side(0, 0.5f, 0.5f, 0.05f);
      side(0.5f, 0.05f, -0.5f, 0.05f);
      break;
    }
    case Shape::CarBody:
      // In the unit box the wheels share: a lower body over the wheels and a cabin set back.
      // The lower body sits high and a little narrow so the wheels show below and beside it.
      b.Box({-0.41f, -0.2f, -0.5f}, {0.41f, 0.1f, 0.5f});
      b.Box({-0.37f, 0.1f, -0.3f}, {0.37f, 0.5f, 0.2f});
      break;
  }
  return b.m;
}

// CarBody and Wheel have no name here and are reached only through the enum. `out` is untouched
// when the name is not found.
bool ShapeByName(std::string_view name, Shape& out) {
  struct Entry {
    std::string_view name;
    Shape shape;
  };
  static constexpr Entry kShapes[] = {{"box", Shape::Box},     {"cylinder", Shape::Cylinder}, {"sphere", Shape::Sphere},
                                      {"plane", Shape::Plane}, {"cone", Shape::Cone},         {"arrow", Shape::Arrow}};
  for (const Entry& e : kShapes)
    if (e.name == name) {
      out = e.shape;
      return true;
    }
  return false;
}

}  // namespace front

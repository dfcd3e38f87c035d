/*
 * Draws an engine world's 3D view with OpenGL. DrawWorld flattens the objects into a list of
 * items, draws the casters among them into the sun's depth map, then runs the lit pass for each
 * requested camera picture and last for the screen, all from the same list and shadow map. Init
 * has to succeed first: it makes the programs, meshes and shadow map, and on a software renderer
 * picks smaller sizes, after which the view is drawn small and scaled up. Textures and picture
 * targets are made on first use and kept until the destructor.
 */
#include "platform/front/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <string_view>
#include <cmath>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/engine/components.h"
#include "platform/front/meshes.h"
#include "platform/front/pictures.h"
#include "platform/front/shaders.h"
#include "platform/vehicle/vehicle.h"

namespace front {

namespace {

constexpr int kShadowSize = 1024;
constexpr float kShadowExtent = 35;
constexpr int kTargetW = 480, kTargetH = 270;
// On a software renderer every pixel shaded costs CPU time: the 3D view is
// drawn at this share of the window's size and scaled up (widgets stay sharp).
constexpr float kSoftwareViewScale = 0.5f;
// A quarter of the shadow texels over a smaller square near the camera: about
// the same sharpness where the car is, none far off.
constexpr int kSoftwareShadowSize = 512;
// Half a side: 48 m over 512 texels is about 9.4 cm a texel, against 70 m over 1024, about 6.8 cm,
// on a GPU.
constexpr float kSoftwareShadowExtent = 24;

// `count` is in indices, not triangles. Drawing needs only `vao` and `count`, as the vertex array
// remembers the index buffer; the buffer names are kept to be deleted.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
};

GLuint Compile(GLenum kind, const std::string& src, std::string& err) {
  GLuint s = glCreateShader(kind);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // Zeroed, so the text is terminated even if the driver writes nothing.
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    err = std::string("shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint Link(const char* vs, const char* fs, std::string& err, GlslTarget t = GlslTarget::Desktop330) {
  GLuint v = Compile(GL_VERTEX_SHADER, WithVersion(vs, t, false), err);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, WithVersion(fs, t, true), err);
  if (!f) { glDeleteShader(v); return 0; }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // The program keeps the attached shaders alive; they go when it is deleted, also on the failing
  // path below.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    err = std::string("shader link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Attributes 0, 1 and 2 are read from `Vertex` at px, nx and u, so the three floats from px, the
// three from nx and the two from u must each stay side by side. The shaders' inputs have to use
// the same numbers.
GpuMesh Upload(const MeshData& m) {
  GpuMesh g;
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(Vertex)), m.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &g.ibo);
  // This binding is stored in the vertex array, so it must be made while `g.vao` is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(unsigned)), m.indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, px)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, nx)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
  // Unbound so that a later index buffer binding cannot change this mesh.
  glBindVertexArray(0);
  g.count = static_cast<GLsizei>(m.indices.size());
  return g;
}

// Holds position and rotation only. Callers multiply the size in afterwards, so it stretches the
// mesh along the object's own axes.
glm::mat4 Pose(const eng::Object& o) {
  eng::Vec3 p = o.position();
  eng::Quat q = o.rotation();
  glm::mat4 m = glm::translate(glm::mat4(1), glm::vec3(p.x, p.y, p.z));
  // The engine's quaternion, applied as a matrix (columns are the rotated axes).
  eng::Vec3 ax = q * eng::Vec3{1, 0, 0}, ay = q * eng::Vec3{0, 1, 0}, az = q * eng::Vec3{0, 0, 1};
  glm::mat4 r(1);
  r[0] = glm::vec4(ax.x, ax.y, ax.z, 0);
  r[1] = glm::vec4(ay.x, ay.y, ay.z, 0);
  r[2] = glm::vec4(az.x, az.y, az.z, 0);
  return m * r;
}

// A view that keeps the engine's axes: +X right, +Y up, looking along +Z.
glm::mat4 ViewOf(const eng::Object& o) {
  eng::Vec3 e = o.position();
  eng::Quat q = o.rotation();
  eng::Vec3 r = q * eng::Vec3{1, 0, 0}, u = q * eng::Vec3{0, 1, 0}, f = q * eng::Vec3{0, 0, 1};
  glm::mat4 v(1);
  // The rows are the camera's axes, which undoes its rotation. Forward is negated because GL's
  // view space looks along -Z, as glm::perspective expects.
  v[0][0] = r.x; v[1][0] = r.y; v[2][0] = r.z;
  v[0][1] = u.x; v[1][1] = u.y; v[2][1] = u.z;
  v[0][2] = -f.x; v[1][2] = -f.y; v[2][2] = -f.z;
  // The eye's position measured along those axes, taken away. The last sign is plus because its
  // row is already negated: for an unturned camera at z = -6, a point at z = 4 gets -4 - 6 = -10,
  // ten units ahead.
  v[3][0] = -eng::Dot(r, e);
  v[3][1] = -eng::Dot(u, e);
  v[3][2] = eng::Dot(f, e);
  return v;
}

// One draw call. `mesh` points into Impl::meshes, a std::map, whose entries do not move when
// others are added. A `tex` of 0 means plain colour. Items are built with braces, so the order of
// the fields matters.
struct Item {
  const GpuMesh* mesh;
  glm::mat4 model;
  glm::vec4 color;
  GLuint tex = 0;
  glm::vec2 uvScale{1, 1};
  bool shadow = true;
};

}  // namespace

struct Renderer::Impl {
  GLuint lit = 0, depth = 0, sky = 0, upscale = 0, emptyVao = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = kShadowSize;
  float shadowExtent = kShadowExtent;  // half the side of the square the sun's shadows cover, m
  float viewScale = 1;  // of the window's pixels the 3D view is drawn at
  struct View { GLuint fbo = 0, color = 0, depth = 0; int w = 0, h = 0; } view;
  std::map<Shape, GpuMesh> meshes;
  std::unordered_map<std::string, GLuint> textures;  // 0: nobody draws it
  struct Target { GLuint fbo = 0, color = 0, depth = 0; };
  // By the camera's `target` name. Tex looks here first, so a material using that name shows what
  // the camera sees.
  std::unordered_map<std::string, Target> targets;
  // Degrees turned so far, kept between frames because the controller gives a speed and not an
  // angle.
  std::unordered_map<const eng::Object*, float> wheelSpin;
  double lastTime = 0;
  // Points from the sun towards the ground; ShadowPass steps back along it to place its eye.
  glm::vec3 sunDir = glm::normalize(glm::vec3(-0.45f, -1.0f, 0.35f));
  std::vector<Item> items;

  // Throws for a shape that Init did not upload.
  const GpuMesh& M(Shape s) { return meshes.at(s); }

  GLuint Tex(const std::string& name) {
    if (name.empty()) return 0;
    // Targets win even if the name was looked up earlier and cached in `textures`. Gather runs
    // before the camera pictures are drawn, so in the frame that first makes a target its name
    // still falls through to the lookup below.
    if (auto t = targets.find(name); t != targets.end()) return t->second.color;
    auto it = textures.find(name);
    if (it != textures.end()) return it->second;
    Picture pic = DrawPicture(name);
    GLuint id = 0;
    if (!pic.empty()) {
      glGenTextures(1, &id);
      glBindTexture(GL_TEXTURE_2D, id);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pic.width, pic.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pic.rgba.data());
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      // Floors get a `uvScale` above 1, the ground 300, so the picture has to repeat.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    // A 0 is stored as well, so a name without a picture is not asked for again each frame.
    textures.emplace(name, id);
    return id;
  }

  Target& TargetFor(const std::string& name) {
    // Indexing adds a zeroed entry for a new name, and `fbo` tells whether it has been built. The
    // reference stays good when the map grows, as an unordered_map does not move its elements.
    Target& t = targets[name];
    if (t.fbo) return t;
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTargetW, kTargetH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kTargetW, kTargetH);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    return t;
  }

  // Called for each frame drawn small, and returns at once while the size is the same. It binds
  // the framebuffer only when it rebuilds, so DrawWorld binds it again itself.
  void SizeView(int w, int h) {
    if (view.fbo && view.w == w && view.h == h) return;
    if (!view.fbo) {
      glGenFramebuffers(1, &view.fbo);
      glGenTextures(1, &view.color);
      glGenRenderbuffers(1, &view.depth);
    }
    view.w = w;
    view.h = h;
    glBindTexture(GL_TEXTURE_2D, view.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Linear, to smooth the picture when it is stretched over the window.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindRenderbuffer(GL_RENDERBUFFER, view.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, w, h);  // half the bytes to clear and test
    glBindFramebuffer(GL_FRAMEBUFFER, view.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, view.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, view.depth);
  }

  void Gather(eng::World& w, float dt);
  void AddCar(const eng::Object& o, const eng::MeshRenderer& mr, glm::mat4 pose, glm::vec4 color, GLuint tex, float dt);
  void Pass(const glm::mat4& view, const glm::mat4& proj, const glm::vec3& eye, const glm::mat4& light);
  glm::mat4 ShadowPass(const glm::vec3& focus);
};

// Adds the body and window band, then the wheels in one of three ways: none if a direct child has
// a renderer of its own, one on each usable wheel object if the controller lists any, or else four
// placed from the controller's measures. Without a controller fixed measures are used, and the
// wheels neither steer nor turn.
void Renderer::Impl::AddCar(const eng::Object& o, const eng::MeshRenderer& mr, glm::mat4 pose, glm::vec4 color,
                            GLuint tex, float dt) {
  glm::vec3 size(mr.size.x, mr.size.y, mr.size.z);
  // The car's size is already in this matrix, so the band's numbers below are shares of the car
  // and not metres: 0.31 up on a car 1.2 high is about 0.37 from its middle.
  glm::mat4 body = glm::scale(pose, size);
  items.push_back({&M(Shape::CarBody), body, color, tex});
  // Windows: a dark band around the cabin.
  items.push_back({&M(Shape::Box), glm::scale(glm::translate(body, {0, 0.31f, -0.05f}), {0.76f, 0.3f, 0.52f}),
                   {0.12f, 0.15f, 0.2f, 1}, 0});
  // A car model with wheels of its own (the garage's) draws only the body here.
  for (const eng::Object* c : o.children())
    if (c->Get<eng::MeshRenderer>()) return;
  auto* cc = o.GetInParent<eng::CarController>();
  float wheelBase = cc ? cc->wheelBase : 2.6f, track = cc ? cc->track : 1.55f;
  float radius = cc ? cc->wheelRadius : 0.34f;
  GLuint rim = Tex("rim_classic");
  if (eng::Object* r = o.FindChild("Rims"))
    if (auto* m = r->Get<eng::Material>(); m && !m->mainTexture.empty()) rim = Tex(m->mainTexture);
  // `m` sits at the wheel's centre with X along the axle; `side` is 1 or -1 and says which face is
  // the outer one.
  auto wheelAt = [&](glm::mat4 m, float side) {
    items.push_back({&M(Shape::Wheel), glm::scale(m, {kWheelWidth, radius, radius}), {0.08f, 0.08f, 0.08f, 1}, 0});
    // The rim design on the outer face.
    glm::mat4 hub = glm::translate(m, {side * (kWheelWidth * 0.5f + 0.006f), 0, 0});
    // Turns the disc's axis from Y onto the axle. It stands 6 mm outside the tyre's face, so the
    // two do not fight for the same depth. It casts no shadow, as the tyre behind it does.
    hub = glm::rotate(hub, glm::radians(90.0f), {0, 0, 1});
    items.push_back({&M(Shape::Cylinder), glm::scale(hub, {radius * 1.6f, 0.01f, radius * 1.6f}), {1, 1, 1, 1}, rim,
                     {1, 1}, false});
  };
  // Wheel objects the package moves: draw a wheel on each that draws nothing itself.
  std::function<bool(const eng::Object&)> drawsItself = [&](const eng::Object& x) {
    // Looks through the whole subtree, since a wheel's mesh may hang several objects down. The
    // std::function is there so that the lambda can call itself.
    if (x.Get<eng::MeshRenderer>()) return true;
    for (const eng::Object* c : x.children())
      if (drawsItself(*c)) return true;
    return false;
  };
  if (cc && !cc->wheels.empty()) {
    for (size_t k = 0; k < cc->wheels.size(); ++k) {
      const eng::Object* wo = cc->wheels[k].get();
      if (!wo || !wo->activeInHierarchy() || drawsItself(*wo)) continue;
      // The wheel's offset from the car, measured along the car's right axis. A wheel exactly in
      // the middle counts as right.
      float side = Dot(wo->position() - o.position(), o.rotation() * eng::Vec3{1, 0, 0}) >= 0 ? 1.f : -1.f;
      wheelAt(Pose(*wo), side);
    }
    // These wheels take their pose from their objects, so the steering and spin worked out below
    // must not be added.
    return;
  }
  float steer = 0, spin = 0;
  if (cc) {
    steer = cc->steerAngle;
    float& s = wheelSpin[&o];
    // km/h over 3.6 is m/s, over the radius rad/s, then degrees for this frame: at 36 km/h, radius
    // 0.34 and 1/60 s that is about 28. The lower limit keeps a zero radius from dividing, and
    // fmod keeps the angle small enough for a float to stay exact on long drives.
    s = std::fmod(s + cc->speedKmh / 3.6f / std::max(0.05f, radius) * dt * eng::kRad2Deg, 360.0f);
    spin = s;
  }
  for (int k = 0; k < 4; ++k) {
    // Bit 0 picks the side and bit 1 the end: 0 is rear left, 1 rear right, 2 front left, 3 front
    // right.
    float side = (k & 1) ? 1.f : -1.f, front = (k & 2) ? 1.f : -1.f;
    // `pose` is the car's middle, so the wheel's underside comes level with the body's: a height
    // of 1.2 and radius of 0.34 put the hub at -0.26.
    glm::mat4 m = glm::translate(pose, {side * track * 0.5f, -size.y * 0.5f + radius, front * wheelBase * 0.5f});
    // Steering comes before the spin, so that the wheel turns about its already steered axle. The
    // other way round it would wobble.
    if (front > 0) m = glm::rotate(m, glm::radians(steer), {0, 1, 0});
    m = glm::rotate(m, glm::radians(spin), {1, 0, 0});
    wheelAt(m, side);
  }
}

// Rebuilds the list from the enabled components of active objects. The sort at the end puts
// see-through items last, which Pass relies on, and keeps the world's order within each group;
// nothing is sorted by distance.
void Renderer::Impl::Gather(eng::World& w, float dt) {
  items.clear();
  for (auto& op : w.objects()) {
    const eng::Object& o = *op;
    if (!o.activeInHierarchy() || o.destroyed()) continue;
    for (auto& c : o.components()) {
      if (!c->enabled()) continue;
      if (auto* mr = dynamic_cast<const eng::MeshRenderer*>(c.get())) {
        glm::vec4 color(mr->color.r, mr->color.g, mr->color.b, mr->color.a);
        GLuint tex = 0;
        if (auto* mat = mr->material.get()) {
          // A material's colour replaces the renderer's own; the two are not multiplied.
          color = {mat->color.r, mat->color.g, mat->color.b, mat->color.a};
          tex = Tex(mat->mainTexture);
        }
        glm::mat4 pose = Pose(o);
        if (mr->mesh == "car") { AddCar(o, *mr, pose, color, tex, dt); continue; }
        Shape s;
        // A name no shape answers to is still drawn, as a box.
        if (!ShapeByName(mr->mesh, s)) s = Shape::Box;
        glm::vec2 uv(1, 1);
        // One repeat for each 4 units, and at least one: a plane of 20 by 2 gets 5 by 1.
        if (tex && s == Shape::Plane) uv = {std::max(1.0f, mr->size.x / 4), std::max(1.0f, mr->size.z / 4)};
        // Flat floors cast no shadow worth a pass over the whole shadow map.
        bool casts = s != Shape::Plane && !(s == Shape::Box && mr->size.y < 0.3f && mr->size.x * mr->size.z > 100);
        // A box of 20 x 0.2 x 10 covers 200 and counts as a floor, so it casts nothing; one of 10
        // x 0.2 x 10 covers exactly 100 and still casts.
        items.push_back({&M(s), glm::scale(pose, {mr->size.x, mr->size.y, mr->size.z}), color, tex, uv, casts});
      } else if (auto* gm = dynamic_cast<const eng::GroundMarking*>(c.get())) {
        // Three painted lines: both sides and the far end; the near end is the way in.
        glm::mat4 pose = glm::translate(Pose(o), {0, 0.015f, 0});
        glm::vec4 col(gm->color.r, gm->color.g, gm->color.b, gm->color.a);
        const float t = 0.12f;
        items.push_back({&M(Shape::Box), glm::scale(glm::translate(pose, {-gm->width / 2, 0, 0}), {t, 0.02f, gm->depth}), col, 0, {1, 1}, false});
        items.push_back({&M(Shape::Box), glm::scale(glm::translate(pose, {gm->width / 2, 0, 0}), {t, 0.02f, gm->depth}), col, 0, {1, 1}, false});
        // Longer by one line's thickness, so that it fills both far corners out to the side lines'
        // outer edges.
        items.push_back({&M(Shape::Box), glm::scale(glm::translate(pose, {0, 0, gm->depth / 2}), {gm->width + t, 0.02f, t}), col, 0, {1, 1}, false});
      } else if (auto* sp = dynamic_cast<const eng::SpriteRenderer*>(c.get())) {
        if (o.GetInParent<eng::Canvas>()) continue;  // widgets draw those
        // The plane lies flat; this stands it up with its upper side towards -Z, facing a viewer
        // who looks along +Z.
        glm::mat4 m = glm::rotate(Pose(o), glm::radians(-90.0f), {1, 0, 0});
        items.push_back({&M(Shape::Plane), m, {sp->color.r, sp->color.g, sp->color.b, sp->color.a}, Tex(sp->picture), {1, 1}, false});
      }
    }
  }
  // Opaque first, then see-through ones.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return (a.color.a < 0.999f) < (b.color.a < 0.999f); });
}

// Draws the casters as the sun sees them and returns the matrix that Pass needs to look the
// shadows up. It leaves the shadow framebuffer and viewport set, so the caller must bind its own
// before drawing.
glm::mat4 Renderer::Impl::ShadowPass(const glm::vec3& focus) {
  const float extent = shadowExtent;
  glm::mat4 view = glm::lookAt(focus - sunDir * 60.0f, focus, {0, 1, 0});
  // The eye is 60 units back from the focus, so depth 1 to 140 takes in casters up to 59 units
  // towards the sun and 80 beyond the focus.
  glm::mat4 proj = glm::ortho(-extent, extent, -extent, extent, 1.0f, 140.0f);
  glm::mat4 light = proj * view;
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glViewport(0, 0, shadowSize, shadowSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  glUseProgram(depth);
  glUniformMatrix4fv(glGetUniformLocation(depth, "uLight"), 1, GL_FALSE, glm::value_ptr(light));
  GLint um = glGetUniformLocation(depth, "uModel");
  for (const Item& it : items) {
    if (!it.shadow || it.color.a < 0.5f) continue;
    glUniformMatrix4fv(um, 1, GL_FALSE, glm::value_ptr(it.model));
    glBindVertexArray(it.mesh->vao);
    glDrawElements(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr);
  }
  return light;
}

// Draws the gathered items, the ground and the sky into whatever framebuffer and viewport the
// caller has set. It expects depth testing on, with depth writes on and GL_LESS, and leaves them
// that way.
void Renderer::Impl::Pass(const glm::mat4& view, const glm::mat4& proj, const glm::vec3& eye, const glm::mat4& light) {
  glm::mat4 vp = proj * view;
  // The sky fills whatever nothing else covers: only depth needs clearing.
  glClear(GL_DEPTH_BUFFER_BIT);
  glUseProgram(lit);
  glUniformMatrix4fv(glGetUniformLocation(lit, "uViewProj"), 1, GL_FALSE, glm::value_ptr(vp));
  glUniformMatrix4fv(glGetUniformLocation(lit, "uLight"), 1, GL_FALSE, glm::value_ptr(light));
  glUniform3fv(glGetUniformLocation(lit, "uSunDir"), 1, glm::value_ptr(sunDir));
  glUniform1i(glGetUniformLocation(lit, "uTex"), 0);
  glUniform1i(glGetUniformLocation(lit, "uShadow"), 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTex);
  // Back to unit 0, because `draw` binds each item's texture on the active unit; on unit 1 it
  // would replace the shadow map.
  glActiveTexture(GL_TEXTURE0);
  GLint um = glGetUniformLocation(lit, "uModel"), uc = glGetUniformLocation(lit, "uColor");
  GLint ut = glGetUniformLocation(lit, "uHasTex"), us = glGetUniformLocation(lit, "uUvScale");

  // The ground everything stands on, a little below the scene's own floors.
  Item ground{&M(Shape::Plane), glm::scale(glm::translate(glm::mat4(1), {eye.x, -0.62f, eye.z}), {1500, 1, 1500}),
              {0.36f, 0.5f, 0.32f, 1}, Tex("grass"), {300, 300}};
  auto draw = [&](const Item& it) {
    glUniformMatrix4fv(um, 1, GL_FALSE, glm::value_ptr(it.model));
    glUniform4fv(uc, 1, glm::value_ptr(it.color));
    // With no texture, name 0 is bound below and this flag tells the shader so.
    glUniform1f(ut, it.tex ? 1.0f : 0.0f);
    glUniform2fv(us, 1, glm::value_ptr(it.uvScale));
    glBindTexture(GL_TEXTURE_2D, it.tex);
    glBindVertexArray(it.mesh->vao);
    glDrawElements(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr);
  };
  // Opaque things first, then the ground and the sky where nothing covered
  // them (on a software renderer each pixel shaded twice costs), then the
  // see-through ones.
  bool blending = false, skyDrawn = false;
  // Needs `lit` in use on entry, as the ground goes through `draw`, and puts it back at the end,
  // since glUniform calls act on the current program.
  auto drawSky = [&] {
    draw(ground);
    // The cleared depth is 1, and a fragment right at the far plane passes against that with
    // GL_LEQUAL but not with GL_LESS.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(sky);
    glm::mat4 inv = glm::inverse(vp);
    glUniformMatrix4fv(glGetUniformLocation(sky, "uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(glGetUniformLocation(sky, "uEye"), 1, glm::value_ptr(eye));
    glBindVertexArray(emptyVao);
    // No buffers are read, so the shader has to place the three corners from the vertex number. A
    // core profile still wants a vertex array bound, hence the empty one.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glUseProgram(lit);
    skyDrawn = true;
  };
  for (const Item& it : items) {
    // The first see-through item ends the opaque part. The limit must match the one Gather sorts
    // by, or opaque items could come after this switch and be drawn without writing depth. The sky
    // goes first because blending needs the finished background.
    if (it.color.a < 0.999f && !blending) {
      drawSky();
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      // See-through items are tested against depth but do not write it, so one does not hide
      // another drawn later behind it.
      glDepthMask(GL_FALSE);
      blending = true;
    }
    draw(it);
  }
  if (blending) {
    glDisable(GL_BLEND);
    // glClear obeys the depth mask as well: left off, the next Pass could not clear its depth.
    glDepthMask(GL_TRUE);
  }
  // Without see-through items the loop never reached the sky; an empty list ends here too.
  if (!skyDrawn) drawSky();
}

Renderer::Renderer() : p_(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
  // The GL context may already be gone when the window failed to open.
  if (!p_->lit) return;
  for (auto& [s, m] : p_->meshes) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [n, t] : p_->textures) glDeleteTextures(1, &t);
  for (auto& [n, t] : p_->targets) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.color);
    glDeleteRenderbuffers(1, &t.depth);
  }
  // GL skips name 0, so a view that was never sized, or an Init that stopped half way, needs no
  // checks here.
  glDeleteFramebuffers(1, &p_->view.fbo);
  glDeleteTextures(1, &p_->view.color);
  glDeleteRenderbuffers(1, &p_->view.depth);
  glDeleteFramebuffers(1, &p_->shadowFbo);
  glDeleteTextures(1, &p_->shadowTex);
  glDeleteVertexArrays(1, &p_->emptyVao);
  glDeleteProgram(p_->lit);
  glDeleteProgram(p_->depth);
  glDeleteProgram(p_->sky);
  glDeleteProgram(p_->upscale);
}

// False with a reason in `err` at the first thing that fails. `lit` is made first, and the
// destructor takes it as the sign that there is something to delete.
bool Renderer::Init(std::string& err) {
  Impl& p = *p_;
  if (!(p.lit = Link(kLitVertex, kLitFragment, err))) return false;
  if (!(p.depth = Link(kDepthVertex, kDepthFragment, err))) return false;
  if (!(p.sky = Link(kSkyVertex, kSkyFragment, err))) return false;
  if (!(p.upscale = Link(kUpscaleVertex, kUpscaleFragment, err))) return false;
  glGenVertexArrays(1, &p.emptyVao);
  std::string_view gpu = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // The names Mesa's CPU renderers report. The sizes must be settled here, before the shadow map
  // is made from them.
  if (gpu.find("llvmpipe") != gpu.npos || gpu.find("softpipe") != gpu.npos || gpu.find("swrast") != gpu.npos) {
    p.viewScale = kSoftwareViewScale;
    p.shadowSize = kSoftwareShadowSize;
    p.shadowExtent = kSoftwareShadowExtent;
  }
  // Each shape that Gather, AddCar or Pass may ask for must be listed, because M throws on a
  // missing one.
  for (Shape s : {Shape::Box, Shape::Cylinder, Shape::Sphere, Shape::Plane, Shape::Cone, Shape::Arrow, Shape::CarBody, Shape::Wheel})
    p.meshes[s] = Upload(BuildShape(s));
  glGenTextures(1, &p.shadowTex);
  glBindTexture(GL_TEXTURE_2D, p.shadowTex);
  // `viewScale` is below 1 only on a software renderer, so it serves as that test; 16 bits are
  // less memory to clear and compare.
  glTexImage2D(GL_TEXTURE_2D, 0, p.viewScale < 1 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, p.shadowSize, p.shadowSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &p.shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, p.shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, p.shadowTex, 0);
  // There is no colour attachment, so drawing and reading colour are both turned off; otherwise
  // the framebuffer may count as incomplete.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) { err = "shadow framebuffer incomplete"; return false; }
  return true;
}

// The active camera without a `target` that has the highest depth, or null if there is none, in
// which case DrawWorld shows just ground and sky.
eng::Component* Renderer::ScreenCamera(eng::World& w) {
  const eng::TypeInfo* t = w.registry().Find<eng::Camera>();
  eng::Camera* best = nullptr;
  for (eng::Component* c : w.InstancesOf(*t)) {
    auto* cam = static_cast<eng::Camera*>(c);
    if (!cam->isActiveAndEnabled() || !cam->target.empty() || cam->object().destroyed()) continue;
    if (!best || cam->depth >= best->depth) best = cam;  // the later of equals draws last, on top
  }
  return best;
}

// Tries the programs for a target and throws them away. False with `supported` false means the
// driver cannot take that GLSL at all, and `err` is untouched; false with it true means a program
// failed and `err` says why.
bool Renderer::CompileAll(GlslTarget t, bool& supported, std::string& err) {
  supported = t == GlslTarget::Desktop330 || epoxy_has_gl_extension("GL_ARB_ES3_compatibility");
  if (!supported) return false;
  const std::pair<const char*, const char*> programs[] = {
      {kLitVertex, kLitFragment}, {kDepthVertex, kDepthFragment}, {kSkyVertex, kSkyFragment},
      {kUpscaleVertex, kUpscaleFragment}};
  for (auto& [vs, fs] : programs) {
    GLuint p = Link(vs, fs, err, t);
    if (!p) return false;
    glDeleteProgram(p);
  }
  return true;
}

unsigned Renderer::Texture(const std::string& name) { return p_->Tex(name); }

void Renderer::DrawWorld(eng::World& w, int width, int height, const std::set<std::string>& pictures) {
  Impl& p = *p_;
  double now = w.time().realtime;
  // A stall of 2 s counts as 0.1 s and a clock that steps back as 0, so wheels do not leap. The
  // first call, measured from 0, is limited the same way.
  float dt = static_cast<float>(std::clamp(now - p.lastTime, 0.0, 0.1));
  p.lastTime = now;
  p.Gather(w, dt);
  glEnable(GL_DEPTH_TEST);
  // ViewOf mirrors an axis, which flips the triangles' winding on screen, while the lookAt used
  // without a camera does not, so no single front-face setting would fit both.
  glDisable(GL_CULL_FACE);
  auto* screen = static_cast<eng::Camera*>(ScreenCamera(w));

  // The limits keep the angle away from 0 and 180 degrees, where the projection breaks down.
  auto proj = [](float fov, float aspect) { return glm::perspective(glm::radians(std::clamp(fov, 5.0f, 150.0f)), aspect, 0.1f, 800.0f); };
  auto eyeOf = [](const eng::Object& o) { eng::Vec3 e = o.position(); return glm::vec3(e.x, e.y, e.z); };
  auto focusOf = [&](const eng::Object& o) {
    // Twelve units ahead and down to height 0, so that the shadow square lies where the camera
    // looks: from (0, 2, -6) facing +Z the focus is (0, 0, 6).
    eng::Vec3 f = o.position() + o.forward() * 12.0f;
    return glm::vec3(f.x, 0, f.z);
  };
  // One map for the whole frame. The picture cameras below use it too, though it covers only the
  // square around the screen camera's focus.
  glm::mat4 light = p.ShadowPass(screen ? focusOf(screen->object()) : glm::vec3(0));

  // Cameras into pictures first (the assist camera's frame), then the screen.
  const eng::TypeInfo* ct = w.registry().Find<eng::Camera>();
  for (eng::Component* c : w.InstancesOf(*ct)) {
    auto* cam = static_cast<eng::Camera*>(c);
    // A picture not asked for this frame is skipped; if it was drawn before, its texture keeps the
    // last image.
    if (cam->target.empty() || !cam->isActiveAndEnabled() || !pictures.count(cam->target)) continue;
    Impl::Target& t = p.TargetFor(cam->target);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, kTargetW, kTargetH);
    p.Pass(ViewOf(cam->object()), proj(cam->fov, float(kTargetW) / kTargetH), eyeOf(cam->object()), light);
  }
  // The screen's view, straight into the window or into the smaller target.
  int vw = width, vh = height;
  if (p.viewScale < 1 && width > 0 && height > 0) {
    vw = std::max(1, static_cast<int>(std::lround(width * p.viewScale)));
    vh = std::max(1, static_cast<int>(std::lround(height * p.viewScale)));
    p.SizeView(vw, vh);
    glBindFramebuffer(GL_FRAMEBUFFER, p.view.fbo);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  glViewport(0, 0, vw, vh);
  // Taken from the window, not from the rounded small size, so that the view is undistorted once
  // stretched. A height of 0 gives 1 in place of a division by zero.
  float aspect = height > 0 ? float(width) / height : 1;
  if (screen) {
    p.Pass(ViewOf(screen->object()), proj(screen->fov, aspect), eyeOf(screen->object()), light);
  } else {
    // No camera on: a calm sky from the origin.
    glm::mat4 v = glm::lookAt(glm::vec3(0, 2, -6), glm::vec3(0, 1.5f, 0), {0, 1, 0});
    glClearColor(0, 0, 0, 1);
    // Pass would otherwise draw the gathered items from this fixed eye. The picture cameras are
    // done with the list by now.
    p.items.clear();
    p.Pass(v, proj(60, aspect), {0, 2, -6}, light);
  }
  // The scaling triangle below has to cover the window whatever depth is stored there.
  glDisable(GL_DEPTH_TEST);
  // The sizes differ only if the view went into the smaller target, so a view drawn straight into
  // the window skips this.
  if (vw != width || vh != height) {
    // A textured triangle: a scaling blit is far slower on a software renderer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glUseProgram(p.upscale);
    glUniform1i(glGetUniformLocation(p.upscale, "uView"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, p.view.color);
    glBindVertexArray(p.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
}

}  // namespace front

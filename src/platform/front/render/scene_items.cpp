#include <algorithm>
#include <cmath>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/components.h"
#include "platform/engine/json.h"
#include "platform/engine/models.h"
#include "platform/front/render/render_items.h"
#include "platform/front/render/renderer.h"
#include "platform/physics/physics.h"
#include "platform/vehicle/vehicle.h"

namespace front {

namespace {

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

// No body and no behaviour of its own: nothing moves it but a parent's
// script (a barrier's arm), which the batches check for frame by frame.
bool Still(const eng::Object& o) { return !o.Get<eng::Behaviour>() && !o.GetInParent<eng::RigidBody>(); }

std::string Stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// A model stands on the floor of its renderer's size box: the object's
// position is the box's centre, as for a shape, so a shape swapped for a
// model keeps its place.
glm::mat4 ModelFrame(const glm::mat4& pose, const eng::MeshRenderer& mr) {
  return glm::translate(pose, {0, -mr.size.y * 0.5f, 0});
}

}  // namespace

glm::vec4 Linear(float r, float g, float b, float a) { return {r * r, g * g, b * b, a}; }

glm::vec4 MeshSphere(const GpuMesh& mesh, const glm::mat4& model) {
  glm::vec3 c(model * glm::vec4(mesh.center[0], mesh.center[1], mesh.center[2], 1));
  float s = std::max(
      {glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])), glm::length(glm::vec3(model[2]))});
  return {c, mesh.radius * s};
}

glm::vec4 DrawItem::Sphere() const { return instances ? bound : MeshSphere(*mesh, model); }

void ItemGatherer::ReadCarSizes(const std::string& dataDir) {
  carWheels_.clear();
  lods_.clear();
  dataDir_ = dataDir;
  auto r = eng::json::ParseFile(dataDir + "/models/cars/cars.json", "data/models/cars/cars.json");
  if (!r.root) return;  // no list yet: wheels take the car controller's radius
  const eng::json::Node* list = r.root->isArray() ? &*r.root : r.root->find("cars");
  if (!list || !list->isArray()) return;
  for (const auto& car : list->items) {
    const eng::json::Node* model = car.find("model");
    if (!model || !model->isString()) continue;
    WheelSize s;
    if (const auto* n = car.find("wheelRadius"); n && n->isNumber()) s.radius = static_cast<float>(n->number);
    if (const auto* n = car.find("wheelWidth"); n && n->isNumber()) s.width = static_cast<float>(n->number);
    carWheels_[Stem(model->text)] = s;
  }
}

int ItemGatherer::LowerFiles(const std::string& model) {
  if (dataDir_.empty()) return 0;
  auto [it, added] = lods_.emplace(model, 0);
  if (added) {
    std::error_code ec;
    while (it->second < eng::kModelLods &&
           std::filesystem::is_regular_file(dataDir_ + "/models/" + eng::LodModelPath(model, it->second + 1), ec))
      ++it->second;
  }
  return it->second;
}

std::string ItemGatherer::ModelFileFor(const std::string& model, float height, float distance, float fovY) {
  int lods = LowerFiles(model);
  if (fovY <= 0 || lods == 0) return model;
  int level = std::min(eng::ModelLodFor(eng::ScreenShare(height, distance, fovY)), lods);
  return eng::LodModelPath(model, level);
}

void ItemGatherer::AddModel(const Model& m, const glm::mat4& pose, glm::vec4 tint, bool paintOnly) {
  for (const Model::Part& p : m.parts) {
    const Model::Material& mat = m.materials[static_cast<size_t>(p.material)];
    glm::vec4 c = mat.color;
    if (!paintOnly) c *= tint;
    else if (mat.name == "Paint") c = glm::vec4(glm::vec3(tint), mat.color.a);
    DrawItem it{.mesh = p.mesh,
                .model = pose * p.local,
                .color = c,
                .emissive = mat.emissive,
                .tex = mat.base,
                .specular = mat.specular,
                .shininess = mat.shininess};
    out_->push_back(it);
  }
}

void ItemGatherer::AddProp(const eng::Object& o, const eng::MeshRenderer& mr, const Model& m, const glm::mat4& pose,
                           glm::vec4 color) {
  glm::mat4 frame = ModelFrame(pose, mr);
  glm::vec3 centre(frame * glm::vec4((m.lo + m.hi) * 0.5f, 1));
  // Its height, as a car's, or for a long low one (a container, painted
  // bays) the radius round it: drawn by height alone, a flat thing would
  // always be far.
  float size = std::max(m.hi.y - m.lo.y, glm::length(m.hi - m.lo) * 0.5f);
  const Model* low = LowerFiles(mr.model) > 0 ? h_.model(eng::LodModelPath(mr.model, 1)) : nullptr;
  if (!low) {
    AddModel(m, frame, color, false);
    return;
  }
  // It keeps the file it drew until it is a tenth past the switch, so a
  // camera swaying there does not flip it (and the kept shadow) every frame.
  PropDetail& was = propFar_[&o];
  float distance = glm::length(centre - eye_) * (was.far ? 1.1f : 1 / 1.1f);
  bool far = ModelFileFor(mr.model, size, distance, fovY_) != mr.model;
  was = {far, frame_};
  ++propsSeen_;
  if (!Still(o)) {
    // It may move, so it is never merged: the file its size asks for alone.
    AddModel(far ? *low : m, frame, color, false);
    return;
  }
  // Still: both files every frame, so what is merged stays the same while
  // the camera moves; the batches draw one of them by the patch's props.
  size_t first = out_->size();
  AddModel(m, frame, color, false);
  size_t own = out_->size();
  AddModel(*low, frame, color, false);
  for (size_t i = first; i < out_->size(); ++i) {
    DrawItem& it = (*out_)[i];
    it.detail = i < own ? 1 : 2;
    it.far = far;
    it.ground = {centre.x, centre.z};
  }
}

void ItemGatherer::AddShape(const eng::Object& o, const eng::MeshRenderer& mr, const glm::mat4& pose, glm::vec4 color,
                            GLuint tex) {
  (void)o;
  Shape s;
  if (!ShapeByName(mr.mesh, s)) s = Shape::Box;
  bool floor = s == Shape::Box && mr.size.y < 0.3f && mr.size.x * mr.size.z > 100;
  DrawItem it{.mesh = &h_.shape(s),
              .model = glm::scale(pose, {mr.size.x, mr.size.y, mr.size.z}),
              .color = color,
              .tex = tex};
  if (tex && (s == Shape::Plane || floor)) {
    // Ground textures tile in metres, the same on every floor whatever its size.
    it.worldUv = true;
    it.uvScale = {0.25f, 0.25f};
  } else if (tex && s == Shape::Box) {
    // A wall: its texture at its own size on every face (brick a metre a
    // tile), not stretched once over each face however long.
    it.faceUv = true;
  }
  // Flat floors cast no shadow worth a pass over the whole shadow map; a
  // plane lying on a box's top draws in front of it.
  it.shadow = s != Shape::Plane && !floor;
  if (s == Shape::Plane) it.decal = 1;
  out_->push_back(it);
}

void ItemGatherer::AddWheels(const eng::Object& o, const eng::MeshRenderer& mr, const glm::mat4& pose,
                             const Model* body, float dt) {
  // A car with wheels of its own (the garage's) draws only the body here.
  for (const eng::Object* c : o.children())
    if (c->Get<eng::MeshRenderer>()) return;
  auto* cc = o.GetInParent<eng::CarController>();
  WheelSize ws;
  if (cc) ws.radius = cc->wheelRadius;
  if (body)
    if (auto it = carWheels_.find(Stem(mr.model)); it != carWheels_.end()) ws = it->second;
  const Model* tyre = body ? h_.model(eng::kTyreModel) : nullptr;
  const Model* rim = body ? h_.model(mr.rim.empty() ? eng::kDefaultRimModel : mr.rim) : nullptr;
  GLuint rimPicture = h_.texture("rim_classic");
  if (eng::Object* r = o.FindChild("Rims"))
    if (auto* m = r->Get<eng::Material>(); m && !m->mainTexture.empty()) rimPicture = h_.texture(m->mainTexture);
  // `m`: the wheel's centre, x along the axle; `side` +1 on the car's right.
  auto wheelAt = [&](const glm::mat4& m, float side) {
    bool near = wheelModels_ && glm::length(glm::vec3(m[3]) - eye_) < kWheelDetailDistance;
    if (tyre && rim && near) {
      // Models share one frame (radius 1, width 1, the rim's face towards the
      // car's left, -x): mirrored on the right, so the face looks out. A plain
      // tyre casts their shadow: thousands of triangles less for the sun's pass.
      glm::mat4 s = glm::scale(m, {-side * ws.width, ws.radius, ws.radius});
      size_t first = out_->size();
      AddModel(*tyre, s, {1, 1, 1, 1}, false);
      AddModel(*rim, s, {1, 1, 1, 1}, false);
      // Both faces: a rim's spokes are open shapes, seen from either side.
      for (size_t i = first; i < out_->size(); ++i) {
        (*out_)[i].shadow = false;
        (*out_)[i].closed = false;
      }
      out_->push_back(
          {.mesh = &h_.shape(Shape::Wheel), .model = glm::scale(m, {ws.width, ws.radius, ws.radius}), .seen = false});
      return;
    }
    float width = tyre ? ws.width : kWheelWidth;
    out_->push_back({.mesh = &h_.shape(Shape::Wheel),
                     .model = glm::scale(m, {width, ws.radius, ws.radius}),
                     .color = Linear(0.08f, 0.08f, 0.08f, 1)});
    // The rim design on the outer face.
    glm::mat4 hub = glm::translate(m, {side * (width * 0.5f + 0.006f), 0, 0});
    hub = glm::rotate(hub, glm::radians(90.0f), {0, 0, 1});
    out_->push_back({.mesh = &h_.shape(Shape::Cylinder),
                     .model = glm::scale(hub, {ws.radius * 1.6f, 0.01f, ws.radius * 1.6f}),
                     .tex = rimPicture,
                     .specular = 0.5f,
                     .shininess = 48,
                     .shadow = false});
  };
  std::function<bool(const eng::Object&)> drawsItself = [&](const eng::Object& x) {
    if (x.Get<eng::MeshRenderer>()) return true;
    for (const eng::Object* c : x.children())
      if (drawsItself(*c)) return true;
    return false;
  };
  // Wheel objects the package moves (suspension, steering, spin): a wheel on
  // each that draws nothing itself.
  if (cc && !cc->wheels.empty()) {
    for (size_t k = 0; k < cc->wheels.size(); ++k) {
      const eng::Object* wo = cc->wheels[k].get();
      if (!wo || !wo->activeInHierarchy() || drawsItself(*wo)) continue;
      float side = Dot(wo->position() - o.position(), o.rotation() * eng::Vec3{1, 0, 0}) >= 0 ? 1.f : -1.f;
      wheelAt(Pose(*wo), side);
    }
    return;
  }
  float steer = 0, spin = 0;
  if (cc) {
    steer = cc->steerAngle;
    float& s = wheelSpin_[&o];
    s = std::fmod(s + cc->speedKmh / 3.6f / std::max(0.05f, ws.radius) * dt * eng::kRad2Deg, 360.0f);
    spin = s;
  }
  float wheelBase = cc ? cc->wheelBase : 2.6f, track = cc ? cc->track : 1.55f;
  for (int k = 0; k < 4; ++k) {
    float side = (k & 1) ? 1.f : -1.f, front = (k & 2) ? 1.f : -1.f;
    glm::mat4 m;
    static constexpr const char* kNodes[] = {"Wheel_RL", "Wheel_RR", "Wheel_FL", "Wheel_FR"};
    auto node = body ? body->nodes.find(kNodes[k]) : decltype(body->nodes.end()){};
    if (body && node != body->nodes.end()) {
      glm::vec3 at(node->second[3]);
      m = glm::translate(ModelFrame(pose, mr), at);
      side = at.x >= 0 ? 1.f : -1.f;
    } else {
      m = glm::translate(pose, {side * track * 0.5f, -mr.size.y * 0.5f + ws.radius, front * wheelBase * 0.5f});
    }
    if (front > 0) m = glm::rotate(m, glm::radians(steer), {0, 1, 0});
    m = glm::rotate(m, glm::radians(spin), {1, 0, 0});
    wheelAt(m, side);
  }
}

void ItemGatherer::AddCar(const eng::Object& o, const eng::MeshRenderer& mr, const glm::mat4& pose, glm::vec4 color,
                          GLuint tex, float dt) {
  const Model* body = mr.model.empty() ? nullptr : h_.model(mr.model);
  bool ownWheels = false;  // the far file wears plain wheels of its own
  wheelModels_ = true;
  if (body) {
    std::string file = ModelFileFor(mr.model, body->hi.y - body->lo.y, glm::length(glm::vec3(pose[3]) - eye_), fovY_);
    if (file != mr.model)
      if (const Model* low = h_.model(file)) {
        body = low;
        ownWheels = file == eng::LodModelPath(mr.model, eng::kModelLods);
        wheelModels_ = false;  // a car drawn smaller wears the plain tyre and rim picture
      }
    size_t first = out_->size();
    AddModel(*body, ModelFrame(pose, mr), color, true);
    if (ownWheels) {
      // Drawn this small, its shadow is a soft dark patch under it, not its
      // shape in the sun's map: every far car's patch is one draw.
      for (size_t i = first; i < out_->size(); ++i) (*out_)[i].shadow = false;
      glm::vec3 c = (body->lo + body->hi) * 0.5f, size = body->hi - body->lo;
      glm::mat4 m = glm::translate(ModelFrame(pose, mr), {c.x, kBlobLift, c.z});
      out_->push_back({.mesh = &h_.shape(Shape::Plane),
                       .model = glm::scale(m, {size.x * 1.35f, 1, size.z * 1.2f}),
                       .color = {0, 0, 0, kBlobDarkness},
                       .tex = h_.texture("blob_shadow"),
                       .specular = 0,
                       .shadow = false,
                       .closed = false,
                       .decal = 2});
    }
  } else {
    glm::vec3 size(mr.size.x, mr.size.y, mr.size.z);
    glm::mat4 b = glm::scale(pose, size);
    out_->push_back({.mesh = &h_.shape(Shape::CarBody),
                     .model = b,
                     .color = color,
                     .tex = tex,
                     .specular = 0.35f,
                     .shininess = 40});
    // Windows: a dark band around the cabin.
    out_->push_back({.mesh = &h_.shape(Shape::Box),
                     .model = glm::scale(glm::translate(b, {0, 0.31f, -0.05f}), {0.76f, 0.3f, 0.52f}),
                     .color = Linear(0.12f, 0.15f, 0.2f, 1),
                     .specular = 0.6f,
                     .shininess = 64});
  }
  wheelsFrom_ = out_->size();  // wheels swap models with the eye's distance: never merged
  if (!ownWheels) AddWheels(o, mr, pose, body, dt);
}

void ItemGatherer::Gather(eng::World& w, float dt, const glm::vec3& eye, std::vector<DrawItem>& out) {
  out.clear();
  out_ = &out;
  ++frame_;
  propsSeen_ = 0;
  eye_ = eye;
  auto* screen = static_cast<const eng::Camera*>(Renderer::ScreenCamera(w));
  fovY_ = screen ? screen->fov : 0;
  for (auto& op : w.objects()) {
    const eng::Object& o = *op;
    if (!o.activeInHierarchy() || o.destroyed()) continue;
    size_t first = out.size();
    wheelsFrom_ = SIZE_MAX;
    for (auto& c : o.components()) {
      if (!c->enabled()) continue;
      if (auto* mr = dynamic_cast<const eng::MeshRenderer*>(c.get())) {
        glm::vec4 color = Linear(mr->color.r, mr->color.g, mr->color.b, mr->color.a);
        GLuint tex = 0;
        if (auto* mat = mr->material.get()) {
          color = Linear(mat->color.r, mat->color.g, mat->color.b, mat->color.a);
          tex = h_.texture(mat->mainTexture);
        }
        glm::mat4 pose = Pose(o);
        if (mr->mesh == "car") {
          AddCar(o, *mr, pose, color, tex, dt);
        } else if (const Model* m = mr->model.empty() ? nullptr : h_.model(mr->model)) {
          AddProp(o, *mr, *m, pose, color);
        } else {
          AddShape(o, *mr, pose, color, tex);
        }
      } else if (auto* gm = dynamic_cast<const eng::GroundMarking*>(c.get())) {
        // Three painted lines: both sides and the far end; the near end is the
        // way in. Lifted and pulled towards the eye, so they never fight the floor.
        glm::mat4 pose = glm::translate(Pose(o), {0, 0.03f, 0});
        glm::vec4 col = Linear(gm->color.r, gm->color.g, gm->color.b, gm->color.a);
        const float t = 0.15f;
        auto line = [&](float x, float z, float sx, float sz) {
          out.push_back({.mesh = &h_.shape(Shape::Plane),
                         .model = glm::scale(glm::translate(pose, {x, 0, z}), {sx, 1, sz}),
                         .color = col,
                         .specular = 0.05f,
                         .shadow = false,
                         .decal = 2});
        };
        line(-gm->width / 2, 0, t, gm->depth);
        line(gm->width / 2, 0, t, gm->depth);
        line(0, gm->depth / 2, gm->width + t, t);
      } else if (auto* sp = dynamic_cast<const eng::SpriteRenderer*>(c.get())) {
        if (o.GetInParent<eng::Canvas>()) continue;  // widgets draw those
        glm::mat4 m = glm::rotate(Pose(o), glm::radians(-90.0f), {1, 0, 0});
        out.push_back({.mesh = &h_.shape(Shape::Plane),
                       .model = m,
                       .color = Linear(sp->color.r, sp->color.g, sp->color.b, sp->color.a),
                       .tex = h_.texture(sp->picture),
                       .shadow = false,
                       .closed = false,
                       .decal = 1});
      }
    }
    if (out.size() > first && Still(o))
      for (size_t i = first; i < std::min(out.size(), wheelsFrom_); ++i) out[i].still = true;
  }
  // Opaque first, then see-through ones.
  std::stable_sort(out.begin(), out.end(),
                   [](const DrawItem& a, const DrawItem& b) { return a.seeThrough() < b.seeThrough(); });
  // Props of scenes gone are forgotten, not kept for the whole session.
  if (propFar_.size() > 2 * propsSeen_ + 64) std::erase_if(propFar_, [&](auto& p) { return p.second.frame != frame_; });
  out_ = nullptr;
}

}  // namespace front

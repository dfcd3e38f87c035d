#pragma once
// The 3D view: the scene's meshes, models, cars, ground markings and world
// sprites lit by one sun with a filtered shadow map, under the scene's sky;
// cameras as the scene switches them, and cameras with a `target` drawn into
// pictures. Quality tiers (RenderSettings.quality) trade detail for time.
#include <memory>
#include <set>
#include <string>

#include "platform/engine/models.h"
#include "platform/engine/world.h"
#include "platform/front/gl/flavour.h"
#include "platform/front/render/pass.h"

namespace front {

class Renderer {
 public:
  Renderer();
  ~Renderer();
  // Needs a current GL 3.3 or ES 3.0 context (the flavour LiveGl() says).
  bool Init(std::string& err);
  // Draws into the bound framebuffer of width x height. `pictures` are the
  // picture names visible this frame (cameras drawing into an unseen one skip).
  void DrawWorld(eng::World& w, int width, int height, const std::set<std::string>& pictures);
  // The floor a frame is measured against: one full-screen textured triangle.
  void DrawFloorFrame(int width, int height);
  // The GL texture of a picture, an image file under data/ ("pictures/x.png",
  // "textures/asphalt.png") or a camera target; 0 for a name nobody draws.
  unsigned Texture(const std::string& name);
  // Reads models and makes pictures before a scene shows (the window installs
  // this as the world's ModelFiles, so scene loads go through it).
  eng::ModelFiles& modelFiles();
  void SetDataDir(const std::string& dir);
  // The screen camera this frame, or nullptr (then only sky and ground draw).
  static eng::Component* ScreenCamera(eng::World& w);
  // Compiles and links every program and variant for `t` in the current
  // context. For the phone's GLSL ES, `supported` is false when this GL cannot take it.
  static bool CompileAll(GlslTarget t, bool& supported, std::string& err);
  // Draw calls and triangles of the last frame drawn by any renderer in the
  // process (there is one window): what the drawing benchmark reports.
  static DrawCounts LastFrame();
  // The tier in use and its name ("low", "medium", "high").
  int tier() const;
  static const char* TierName(int tier);

 private:
  struct Impl;
  std::unique_ptr<Impl> p_;
};

}  // namespace front

#pragma once
// The 3D view: the scene's meshes, cars, ground markings and world sprites
// lit by one sun with a shadow map, under a sky; cameras as the scene
// switches them, and cameras with a `target` drawn into pictures.
#include <memory>
#include <set>
#include <string>

#include "platform/engine/world.h"
#include "platform/front/shaders.h"

namespace front {

class Renderer {
 public:
  Renderer();
  ~Renderer();
  bool Init(std::string& err);  // needs a current GL 3.3 context
  // Draws into the bound framebuffer of width x height. `pictures` are the
  // picture names visible this frame (cameras drawing into an unseen one skip).
  void DrawWorld(eng::World& w, int width, int height, const std::set<std::string>& pictures);
  // The GL texture of a picture or a camera target; 0 for a name nobody draws.
  unsigned Texture(const std::string& name);
  // The screen camera this frame, or nullptr (then only sky and ground draw).
  static eng::Component* ScreenCamera(eng::World& w);
  // Compiles and links every program for `t` in the current context. For the
  // phone's GLSL ES, `supported` is false when this GL cannot take it.
  static bool CompileAll(GlslTarget t, bool& supported, std::string& err);

 private:
  struct Impl;
  std::unique_ptr<Impl> p_;
};

}  // namespace front

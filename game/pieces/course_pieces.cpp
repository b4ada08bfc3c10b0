/*
 * Builds the simple solids a course is made of, plus its daylight. Each Add function for a solid
 * hands MakeObject a fill callback, which adds a renderer through AddRenderer and, where wanted, a
 * collider of matching dimensions. Sizes go into the mesh and collider themselves, while the node
 * gets only a position and rotation. Without a render scene the pieces still get their colliders,
 * just no renderer.
 */
#include "game/pieces/course_pieces.h"

#include <cstdio>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/image.h"
#include "engine/render/light_component.h"
#include "engine/render/primitives.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"

namespace game {

namespace {

// Names a mesh by its kind and dimensions, so equal pieces ask the render scene for the same key.
// A box of 2.5 by 1 by 0.333333 gives "box:2.5:1:0.3333". Dimensions are rounded to four
// significant digits, so sizes that agree that far get the same key; any new shape parameter that
// changes the mesh has to go into the key too.
std::string Key(const char* kind, std::initializer_list<float> dims) {
  std::string k = kind;
  char buf[32];
  for (float d : dims) {
    std::snprintf(buf, sizeof buf, ":%.4g", static_cast<double>(d));
    k += buf;
  }
  return k;
}

// Builds the piece inside a build scope, so its components see every field set
// before they are created.
engine::Object& MakeObject(engine::World& world, engine::Object* parent, const std::string& name, glm::vec3 position,
                           glm::quat rotation, const std::function<void(engine::Object&)>& fill) {
  // Position and rotation are local, so they count from the parent. They are set before fill runs,
  // so the components are added to an object already in place.
  return world.Build(name, [&](engine::Object& o) {
    o.node().SetLocalPosition(position);
    o.node().SetLocalRotation(rotation);
    fill(o);
  }, parent);
}

void AddRenderer(engine::World& world, engine::Object& o, const std::string& key,
                 const std::function<engine::MeshData()>& make, const PieceLook& look) {
  engine::RenderScene* render = engine::RenderOf(world);
  // A world without a render scene gets no renderer, and make is not called.
  if (!render) return;
  auto& r = o.AddComponent<engine::MeshRenderer>();
  r.mesh = render->Mesh(key, make);
  r.material() = MaterialFor(world, look);
}

}  // namespace

// Turns a look into a material. Colour, tiling and the unlit flag are set first, so they hold even
// when the function returns early for a missing render scene or an empty texture name. A name
// other than the three below also leaves the plain colour.
engine::Material MaterialFor(engine::World& world, const PieceLook& look) {
  engine::Material m;
  m.baseColor = look.color;
  m.textureTiling = look.tiling;
  m.unlit = look.unlit;
  engine::RenderScene* render = engine::RenderOf(world);
  if (!render || look.texture.empty()) return m;
  if (look.texture == "checker")
    m.texture = render->Texture("checker", [] {
      return engine::MakeCheckerImage(256, 8, {0.92f, 0.92f, 0.92f, 1}, {0.72f, 0.74f, 0.78f, 1});
    });
  else if (look.texture == "stripes")
    m.texture = render->Texture("stripes", [] {
      return engine::MakeStripeImage(256, 8, {1, 0.85f, 0.1f, 1}, {0.12f, 0.12f, 0.14f, 1}, false);
    });
  else if (look.texture == "asphalt")
    m.texture = render->Texture("asphalt", [] {
      return engine::MakeNoiseImage(256, 32, 7, {0.30f, 0.31f, 0.33f, 1}, {0.42f, 0.43f, 0.45f, 1});
    });
  return m;
}

engine::Object& AddBox(engine::World& world, engine::Object* parent, const std::string& name, glm::vec3 position,
                       glm::vec3 size, const PieceLook& look, PieceCollider collider, glm::quat rotation) {
  return MakeObject(world, parent, name, position, rotation, [&](engine::Object& o) {
    AddRenderer(world, o, Key("box", {size.x, size.y, size.z}), [size] { return engine::MakeBox(size); }, look);
    if (collider != PieceCollider::None) {
      auto& c = o.AddComponent<engine::BoxCollider>();
      c.size = size;
      // None was ruled out above, so what is not a Trigger becomes a solid collider.
      c.isTrigger = collider == PieceCollider::Trigger;
    }
  });
}

engine::Object& AddRamp(engine::World& world, engine::Object* parent, const std::string& name, glm::vec3 position,
                        float width, float length, float height, const PieceLook& look, glm::quat rotation) {
  // Made once, outside the callback, so the collider and the drawn mesh share the same lifted
  // vertices. With a height of 2 the points run from -1 to 1, and adding 1 moves them to 0 to 2.
  // The position passed in is therefore the middle of the ramp's base, unlike a box, whose mesh is
  // not shifted.
  engine::MeshData mesh = engine::MakeRamp(width, length, height);
  // The primitive is centred on the origin: lift it so its base sits on the object.
  for (glm::vec3& p : mesh.positions) p.y += height * 0.5f;
  return MakeObject(world, parent, name, position, rotation, [&](engine::Object& o) {
    auto& c = o.AddComponent<engine::MeshCollider>();
    c.vertices = mesh.positions;
    c.convex = true;
    // The lambda copies the mesh, so it does not depend on this function's local variable.
    AddRenderer(world, o, Key("ramp", {width, length, height}), [mesh] { return mesh; }, look);
  });
}

engine::Object& AddCylinder(engine::World& world, engine::Object* parent, const std::string& name,
                            glm::vec3 position, float radius, float height, const PieceLook& look,
                            PieceCollider collider, glm::quat rotation) {
  return MakeObject(world, parent, name, position, rotation, [&](engine::Object& o) {
    AddRenderer(world, o, Key("cylinder", {radius, height}),
                [=] { return engine::MakeCylinder(radius, height, 32); }, look);
    if (collider != PieceCollider::None) {
      // The collider gets its own, finer mesh (48 against 32 for the drawn one), built from the
      // same radius and height. It does not come from the renderer, so it exists without a render
      // scene too.
      engine::MeshData mesh = engine::MakeCylinder(radius, height, 48);
      auto& c = o.AddComponent<engine::MeshCollider>();
      c.vertices = mesh.positions;
      c.convex = true;
      c.isTrigger = collider == PieceCollider::Trigger;
    }
  });
}

engine::Object& AddSphere(engine::World& world, engine::Object* parent, const std::string& name, glm::vec3 position,
                          float radius, const PieceLook& look, PieceCollider collider) {
  return MakeObject(world, parent, name, position, glm::quat(1, 0, 0, 0), [&](engine::Object& o) {
    AddRenderer(world, o, Key("sphere", {radius}), [=] { return engine::MakeSphere(radius, 24, 16); }, look);
    if (collider != PieceCollider::None) {
      auto& c = o.AddComponent<engine::SphereCollider>();
      c.radius = radius;
      c.isTrigger = collider == PieceCollider::Trigger;
    }
  });
}

engine::Object& AddCapsule(engine::World& world, engine::Object* parent, const std::string& name,
                           glm::vec3 position, float radius, float height, const PieceLook& look) {
  return MakeObject(world, parent, name, position, glm::quat(1, 0, 0, 0), [&](engine::Object& o) {
    AddRenderer(world, o, Key("capsule", {radius, height}), [=] { return engine::MakeCapsule(radius, height); },
                look);
  });
}

// Fog and sky belong to the render scene and are skipped without one, but the Sun object is
// created either way. Each call creates another Sun.
void AddDaylight(engine::World& world, float fogStart, float fogEnd) {
  if (auto* render = engine::RenderOf(world)) {
    render->fog = {engine::FogMode::Linear, {0.78f, 0.85f, 0.92f}, fogStart, fogEnd, 0.01f};
    render->sky = engine::Sky{};
  }
  engine::Object& sun = world.CreateObject("Sun");
  auto& light = sun.AddComponent<engine::LightComponent>();
  light.kind = engine::LightComponent::Kind::Directional;
  light.color = {1.0f, 0.96f, 0.88f};
  light.intensity = 1.1f;
  // The light points mostly downwards, tilted towards positive x and z, so upright pieces are lit
  // from the side as well as from above.
  sun.node().SetRotation(engine::LookRotation(glm::vec3(0.4f, -1.0f, 0.6f)));
}

}  // namespace game

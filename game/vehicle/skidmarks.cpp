/*
 * Draws tyre marks as strips of quads on the ground. A WheelSkidmarks on each wheel reports every
 * sliding physics step to the Skidmarks it found and keeps the returned index to continue its
 * mark; -1 means the next section starts a new one. Skidmarks stores the sections in a ring of
 * maxMarks slots, numbered by an ever-growing numMarks, so the oldest are overwritten. In the late
 * frame, if anything was added, it rebuilds the whole mesh and uploads it.
 */
#include "game/vehicle/skidmarks.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_wheel.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_device.h"
#include "engine/render/render_scene.h"

namespace game {

// --- Skidmarks ------------------------------------------------------------------------

Skidmarks* Skidmarks::Find(engine::World& world) { return world.FindComponent<Skidmarks>(true); }

void Skidmarks::OnCreate() {
  // At least one slot, because section numbers are taken modulo the size.
  maxMarks = std::max(1, maxMarks);
  skidmarks.assign(static_cast<std::size_t>(maxMarks), markSection{});
  // Vertices are world positions.
  if (node().parent() == nullptr) {
    node().SetLocalPosition(glm::vec3(0.0f));
    node().SetLocalRotation(glm::quat(1, 0, 0, 0));
    node().SetLocalScale(glm::vec3(1.0f));
  } else {
    node().SetPosition(glm::vec3(0.0f));
    node().SetRotation(glm::quat(1, 0, 0, 0));
  }
  if (!object().GetComponent<engine::MeshRenderer>() && engine::RenderOf(world())) {
    auto& r = object().AddComponent<engine::MeshRenderer>();
    // A decal: black darkened by the vertex alpha, drawn over the road without
    // writing depth.
    engine::Material& m = r.material();
    m.baseColor = {0.05f, 0.045f, 0.04f, 0.85f};
    m.unlit = true;
    m.alphaBlend = true;
    m.doubleSided = true;
    m.specular = 0.0f;
    r.SetEnabled(false);  // nothing to draw yet
  }
}

void Skidmarks::OnDestroy() {
  if (handle_) {
    if (engine::RenderScene* render = engine::RenderOf(world())) render->device().DestroyMesh(handle_);
    handle_ = {};
  }
}

// Stores one section and returns its running number, to be passed back as lastIndex for the next
// section of the same mark. A strength above 1 is cut to 1; below 0 nothing is stored and -1 comes
// back. A section with lastIndex -1 is only a start: it gets its edges when the next one shows the
// direction.
int Skidmarks::AddSkidMark(glm::vec3 pos, glm::vec3 normal, float intensity, int lastIndex) {
  if (skidmarks.empty()) skidmarks.assign(static_cast<std::size_t>(std::max(1, maxMarks)), markSection{});
  if (intensity > 1.0f) intensity = 1.0f;
  if (intensity < 0.0f) return -1;
  const int size = static_cast<int>(skidmarks.size());
  markSection& cur = skidmarks[static_cast<std::size_t>(numMarks % size)];
  cur.pos = pos + normal * groundOffset;
  cur.normal = normal;
  cur.intensity = intensity;
  cur.lastIndex = lastIndex;
  if (lastIndex != -1) {
    markSection& last = skidmarks[static_cast<std::size_t>(((lastIndex % size) + size) % size)];
    // Square to the travel and in the ground plane: moving along +z on level ground gives -x,
    // which becomes the posl side.
    glm::vec3 across = glm::cross(cur.pos - last.pos, normal);
    float len = glm::length(across);
    glm::vec3 x;
    if (len > 1e-6f && std::isfinite(len)) {
      x = across / len;
    } else {
      // No way forward (the tyre slid on the spot): keep the mark's last direction, or
      // any direction across the ground, so the mesh never gets a non-finite vertex.
      x = glm::vec3(last.tangent);
      if (glm::length(x) < 1e-6f) {
        // On level ground this gives -x; a normal along z leaves nothing to cross, hence the fixed
        // axis after it.
        x = glm::cross(glm::vec3(0, 0, 1), normal);
        if (glm::length(x) < 1e-6f) x = glm::vec3(1, 0, 0);
        x = glm::normalize(x);
      }
    }
    cur.posl = cur.pos + x * markWidth * 0.5f;
    cur.posr = cur.pos - x * markWidth * 0.5f;
    cur.tangent = glm::vec4(x, 1.0f);
    if (last.lastIndex == -1) {
      // The first quad of a mark has no length.
      last.tangent = cur.tangent;
      // Both ends use the new section's edges, because the start had no direction when it was
      // stored.
      last.posl = cur.pos + x * markWidth * 0.5f;
      last.posr = cur.pos - x * markWidth * 0.5f;
    }
  }
  const int used = numMarks;
  // Not wrapped, so that BuildMesh can tell a stored section from one already overwritten.
  numMarks += 1;
  updated = true;
  return used;
}

// Makes one quad per section that continues another. With 4 slots and numMarks 6, sections 2 to 5
// are stored and those continuing section 3 or later are drawn. Following a link to an overwritten
// slot would stretch a quad across to an unrelated mark.
SkidMesh Skidmarks::BuildMesh() const {
  SkidMesh out;
  engine::MeshData& m = out.mesh;
  const int size = static_cast<int>(skidmarks.size());
  if (size == 0) return out;
  const int count = std::min(numMarks, size);
  const std::size_t reserve = static_cast<std::size_t>(count) * 4;
  m.positions.reserve(reserve);
  m.normals.reserve(reserve);
  m.colors.reserve(reserve);
  m.uvs.reserve(reserve);
  out.tangents.reserve(reserve);
  m.indices.reserve(static_cast<std::size_t>(count) * 6);
  for (int i = 0; i < count; ++i) {
    const markSection& c = skidmarks[static_cast<std::size_t>(i)];
    // Drawn only while the section it continues still exists.
    if (c.lastIndex == -1 || c.lastIndex <= numMarks - size) continue;
    const markSection& l = skidmarks[static_cast<std::size_t>(c.lastIndex % size)];
    const auto k = static_cast<std::uint32_t>(m.positions.size());
    m.positions.insert(m.positions.end(), {l.posl, l.posr, c.posl, c.posr});
    m.normals.insert(m.normals.end(), {l.normal, l.normal, c.normal, c.normal});
    out.tangents.insert(out.tangents.end(), {l.tangent, l.tangent, c.tangent, c.tangent});
    const glm::vec4 lc{0, 0, 0, l.intensity}, cc{0, 0, 0, c.intensity};
    m.colors.insert(m.colors.end(), {lc, lc, cc, cc});
    m.uvs.insert(m.uvs.end(), {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    m.indices.insert(m.indices.end(), {k, k + 2, k + 1, k + 2, k + 3, k + 1});
  }
  return out;
}

void Skidmarks::AttachEmitters() {
  std::vector<engine::WheelCollider*> wheels;
  // Collects first and adds afterwards, so the hierarchy isn't changed while it is being walked.
  for (engine::Object* root : world().roots()) root->GetComponentsInChildren(wheels, true);
  for (engine::WheelCollider* w : wheels)
    if (!w->object().GetComponent<WheelSkidmarks>()) w->object().AddComponent<WheelSkidmarks>();
}

void Skidmarks::OnLateFrame() {
  // Done once, on the first late frame; wheels created later get no emitter from here.
  if (!skidmake) {
    AttachEmitters();
    skidmake = true;
  }
  if (!updated) return;
  updated = false;
  mesh_ = BuildMesh();
  Upload();
}

// The vertex colours carry the darkness in alpha; the renderer multiplies them with the
// material's colour.
void Skidmarks::Upload() {
  engine::RenderScene* render = engine::RenderOf(world());
  auto* r = object().GetComponent<engine::MeshRenderer>();
  if (!render || !r) return;
  // This is the case while there are only starts, which make no quads.
  if (mesh_.mesh.Empty()) {
    r->SetEnabled(false);
    return;
  }
  engine::MeshData draw = mesh_.mesh;
  for (glm::vec4& c : draw.colors) c = glm::vec4(1.0f, 1.0f, 1.0f, c.a);
  // Keeps the existing mesh when the device can update it and uploads a new one otherwise; an
  // empty handle leaves the renderer off.
  if (!handle_ || !render->device().UpdateMesh(handle_, draw)) handle_ = render->device().UploadMesh(draw);
  r->mesh = handle_;
  r->SetEnabled(static_cast<bool>(handle_));
}

void Skidmarks::Inspect(nlohmann::json& out) const {
  // Counts every section ever added, so it can exceed maxMarks.
  out["numMarks"] = numMarks;
  out["maxMarks"] = maxMarks;
  out["quads"] = mesh_.mesh.positions.size() / 4;
}

// --- WheelSkidmarks ---------------------------------------------------------------------

void WheelSkidmarks::OnCreate() {
  skidCaller = object().parent();
  wheel_col = object().GetComponent<engine::WheelCollider>();
  skidmarks = Skidmarks::Find(world());
  if (!skidmarks) engine::log::Info("No skidmarks object found. Skidmarks will not be drawn");
}

void WheelSkidmarks::OnPhysicsStep() {
  Skidmarks* marks = skidmarks.get();
  engine::WheelCollider* wc = wheel_col.get();
  engine::PhysicsWheel* pw = wc ? wc->wheel() : nullptr;
  if (!marks || !pw) return;
  engine::WheelHit hit;
  if (!pw->GetGroundHit(hit)) {
    // Leaving the ground ends the mark, so landing doesn't join it across the gap.
    lastSkidmark = -1;
    return;
  }
  const float slip = std::fabs(hit.sidewaysSlip);
  if (slip > startSlipValue) {
    glm::vec3 velocity{0.0f};
    if (engine::Object* caller = skidCaller.get())
      if (auto* rb = caller->GetComponent<engine::Rigidbody>(); rb && rb->body()) velocity = rb->body()->LinearVelocity();
    const float step = static_cast<float>(world().clock().fixedDeltaTime);
    // Placed two physics steps ahead of the contact point: 0.8 m at 20 m/s with a 0.02 s step.
    // Half the slip is the strength, so 0.6 gives 0.3 and full strength comes at 2.
    lastSkidmark = marks->AddSkidMark(hit.point + velocity * 2.0f * step, hit.normal, slip * 0.5f, lastSkidmark);
  } else {
    lastSkidmark = -1;
  }
}

}  // namespace game

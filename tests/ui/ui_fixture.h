#pragma once
// A world with an interface system on a 1280x720 window and one canvas, plus helpers
// that read geometry back out of draw lists.
#include <gtest/gtest.h>

#include <cctype>
#include <stdexcept>
#include <string>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_driver.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_system.h"

namespace uitest {

// The component, or a test failure (an exception) when it is missing.
template <class T>
T& Comp(const engine::Object& o) {
  T* c = o.GetComponent<T>();
  if (!c) throw std::logic_error("missing component on " + o.Path());
  return *c;
}

template <class T>
T& Ref(const engine::WeakRef<T>& w) {
  T* p = w.get();
  if (!p) throw std::logic_error("empty reference");
  return *p;
}

struct UiFixture : ::testing::Test {
  engine::World world;
  engine::UiSystem ui{world};
  engine::UiDriver driver{ui};
  engine::Object* canvas = nullptr;

  void SetUp() override {
    ui.SetScreenSize({1280, 720});
    canvas = &engine::CreateCanvas(world, "Canvas");
  }

  engine::Button& MakeButton(const std::string& name, glm::vec2 pos, glm::vec2 size, int* clicks,
                             engine::Object* parent = nullptr) {
    engine::Button& b = engine::CreateButton(world, parent ? *parent : *canvas, name,
                                             {engine::UiAnchor::TopLeft, pos, size}, "");
    if (clicks) b.onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }

  // One pointer event, delivered to the widgets by a frame.
  void Send(const engine::PointerEvent& e) {
    ui.Feed(e);
    world.Frame(1.0 / 60);
  }
  void Tap(glm::vec2 p, int id = 1) {
    ui.Feed({id, engine::PointerPhase::Began, p});
    ui.Feed({id, engine::PointerPhase::Ended, p});
    world.Frame(1.0 / 60);
  }
};

// A test-name-safe version of a case description.
inline std::string CaseName(std::string s) {
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
}

// Area covered by the triangles of a draw list (optionally only those of one texture).
inline float TriangleArea(const engine::UiDrawList& list, std::optional<engine::UiTextureId> texture = {}) {
  float area = 0;
  for (const auto& cmd : list.commands) {
    if (texture && cmd.texture != *texture) continue;
    for (std::uint32_t i = cmd.firstIndex; i < cmd.firstIndex + cmd.indexCount; i += 3) {
      glm::vec2 a = list.vertices[list.indices[i]].position, b = list.vertices[list.indices[i + 1]].position,
                c = list.vertices[list.indices[i + 2]].position;
      area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
  }
  return area;
}

}  // namespace uitest

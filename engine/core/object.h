#pragma once
// A game object: a name, a tag, a layer, an active flag, a node and its components.
// Objects are owned by the world; hold them through WeakRef.
#include <array>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/weak_ref.h"

namespace engine {

class World;

class Object : public Lifetime {
public:
  Object(World& world, std::string name);
  ~Object() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Node& node() { return node_; }
  const Node& node() const { return node_; }
  World& world() const { return *world_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  // Destroys this object and its children at the end of the current world step.
  void Destroy();
  bool destroying() const { return destroying_; }
  // Keeps this (root) object when another scene is loaded.
  void KeepAcrossLoads();
  bool keptAcrossLoads() const { return kept_; }

  Object* parent() const { return node_.parent() ? &node_.parent()->object() : nullptr; }
  Object* child(std::size_t i) const { return node_.child(i) ? &node_.child(i)->object() : nullptr; }
  std::size_t childCount() const { return node_.childCount(); }
  Object* Find(std::string_view path) const;  // descendant by name path
  std::string Path() const;                   // names from the root, "/"-separated

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && t->alive()) return t;
    return nullptr;
  }

  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Node* n : node_.children())
      if (auto* t = n->object().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }

  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && t->alive()) out.push_back(t);
    for (Node* n : node_.children()) n->object().GetComponentsInChildren(out, includeInactive);
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Calls f(T&) for each component of this object that is a T (a component type or an
  // interface one implements) and is active and enabled, in order. Works on a
  // snapshot: f may add components (they are not visited), disable or destroy them
  // (they are skipped). Engine systems use it to call into game code.
  template <class T, class F>
  void ForEachActive(F&& f) const {
    // The first few on the stack (one receiver is the common case), the rest on the heap.
    using Entry = std::pair<WeakRef<Component>, T*>;
    constexpr std::size_t kInline = 4;
    std::array<Entry, kInline> first;
    std::vector<Entry> more;
    std::size_t n = 0;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) {
        if (n < kInline) first[n] = Entry(c.get(), t);
        else more.emplace_back(c.get(), t);
        ++n;
      }
    auto visit = [&f](const Entry& e) {
      if (Component* c = e.first.get(); c && c->isActiveAndEnabled()) f(*e.second);
    };
    for (std::size_t i = 0; i < n && i < kInline; ++i) visit(first[i]);
    for (const Entry& e : more) visit(e);
  }

private:
  friend class World;
  friend class Node;
  void Attach(std::unique_ptr<Component> component);
  void OnParentChanged();
  void MarkDestroying();

  World* world_;
  Node node_{this};
  bool activeSelf_ = true;
  bool destroying_ = false;
  bool kept_ = false;
  bool awakePending_ = false;  // in the world's list of objects to awaken after a build
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine

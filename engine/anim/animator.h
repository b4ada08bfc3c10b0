#pragma once
// An animation state machine on an object. The controller (shared by every animator
// that plays it) lists parameters, states and transitions; each state plays a clip or
// a 1D blend of clips picked by a float parameter, at a speed that may follow a
// parameter (negative plays backwards). The animator samples the clips onto the nodes
// below its object every frame, calls the operations named by clip events, tells state
// behaviours when a state is entered and left, and then runs the IK pass.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/anim_clip.h"
#include "engine/core/component.h"

namespace engine {

class Animator;
class Node;

enum class AnimParamType { Float, Int, Bool, Trigger };

struct AnimParam {
  AnimParamType type = AnimParamType::Float;
  float f = 0.0f;
  int i = 0;
  bool b = false;  // bool value, or a trigger that is set and not yet consumed
};

enum class CondMode { Greater, Less, Equals, NotEqual, If, IfNot };

// One condition of a transition. Int/float compare with `threshold`; bool and trigger
// use If (true/set) and IfNot. A trigger that lets a transition fire is consumed.
struct AnimCondition {
  std::string parameter;
  CondMode mode = CondMode::If;
  float threshold = 0.0f;
};

struct AnimTransition {
  std::string from;  // "" or "*": from any state (except the target itself)
  std::string to;
  std::vector<AnimCondition> conditions;  // all must hold
  std::optional<float> exitTime;  // normalized time of the source state that must be reached
  float duration = 0.1f;          // cross-fade seconds
};

// Told when the animator enters or leaves a state that carries it.
class StateBehaviour {
public:
  virtual ~StateBehaviour() = default;
  virtual void OnStateEnter(Animator&, const std::string& /*state*/) {}
  virtual void OnStateExit(Animator&, const std::string& /*state*/) {}
};

struct BlendEntry {
  std::shared_ptr<const AnimClip> clip;
  float threshold = 0.0f;
};

struct AnimState {
  std::string name;
  std::vector<BlendEntry> motions;  // one clip, or a 1D blend ordered by threshold
  std::string blendParameter;       // float parameter choosing the blend
  float speed = 1.0f;
  std::string speedParameter;       // "" or a float multiplying `speed`
  std::vector<std::shared_ptr<StateBehaviour>> behaviours;
  float length() const;             // seconds of the first motion
  bool loops() const;
};

struct AnimatorController {
  std::string defaultState;
  std::map<std::string, AnimParam> parameters;
  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;

  void AddFloat(const std::string& n, float v = 0.0f) { parameters[n] = AnimParam{AnimParamType::Float, v, 0, false}; }
  void AddInt(const std::string& n, int v = 0) { parameters[n] = AnimParam{AnimParamType::Int, 0.0f, v, false}; }
  void AddBool(const std::string& n, bool v = false) { parameters[n] = AnimParam{AnimParamType::Bool, 0.0f, 0, v}; }
  void AddTrigger(const std::string& n) { parameters[n] = AnimParam{AnimParamType::Trigger, 0.0f, 0, false}; }
  AnimState& AddState(const std::string& name, std::shared_ptr<const AnimClip> clip = nullptr);
  AnimTransition& AddTransition(const std::string& from, const std::string& to);
  const AnimState* Find(std::string_view name) const;
};

// Receives the operations named by clip events (the animator sends each event to every
// receiver on its object; one that knows the name returns true).
class AnimationEventReceiver {
public:
  virtual ~AnimationEventReceiver() = default;
  virtual bool OnAnimationEvent(std::string_view function) = 0;
};

// Called in the IK pass of each update, before the goals are solved.
class AnimatorIKReceiver {
public:
  virtual ~AnimatorIKReceiver() = default;
  virtual void OnAnimatorIK(Animator& animator) = 0;
};

enum class IKGoal { LeftHand = 0, RightHand = 1, LeftFoot = 2, RightFoot = 3 };

// The limb a goal moves: three nodes from the root down, and a bend hint in the
// animator root's local space (elbows out and back, knees forward).
struct IKChain {
  Node* upper = nullptr;
  Node* lower = nullptr;
  Node* end = nullptr;
  glm::vec3 hintLocal{0.0f, 0.0f, 1.0f};
};

class Animator : public Component {
public:
  // Read when the component is created and again whenever it has changed (at the next
  // update or parameter call): a new controller starts in its default state.
  std::shared_ptr<const AnimatorController> controller;
  float speed = 1.0f;   // multiplies every state's speed
  bool applyPose = true;

  // Parameters. Setting an unknown name or the wrong type is ignored with a warning.
  void SetFloat(std::string_view name, float v);
  void SetInteger(std::string_view name, int v);
  void SetBool(std::string_view name, bool v);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  float GetFloat(std::string_view name) const;
  int GetInteger(std::string_view name) const;
  bool GetBool(std::string_view name) const;
  bool HasParameter(std::string_view name) const;

  const std::string& currentState() const { return state_; }
  bool IsInState(std::string_view name) const { return state_ == name; }
  float stateTime() const { return time_; }          // seconds into the current state
  float normalizedTime() const;                      // passes of its clip, e.g. 1.5
  bool inTransition() const { return fade_ < fadeLength_; }
  // Jumps to a state at once, without a fade (behaviours are told).
  void Play(std::string_view state);

  // IK goals, world space; weights in [0, 1]. Before each IK pass every goal goes back to
  // weight 0 at the animated end of its limb.
  void SetIKChain(IKGoal goal, IKChain chain) {
    chains_[static_cast<int>(goal)] = chain;
    chainsKept_ = false;
  }
  void SetIKPosition(IKGoal goal, const glm::vec3& p) { goals_[static_cast<int>(goal)].position = p; }
  void SetIKRotation(IKGoal goal, const glm::quat& r) { goals_[static_cast<int>(goal)].rotation = r; }
  void SetIKPositionWeight(IKGoal goal, float w) { goals_[static_cast<int>(goal)].positionWeight = w; }
  void SetIKRotationWeight(IKGoal goal, float w) { goals_[static_cast<int>(goal)].rotationWeight = w; }
  float GetIKPositionWeight(IKGoal goal) const { return goals_[static_cast<int>(goal)].positionWeight; }

  // Advances by dt game seconds: transitions, time, events, pose, IK. OnLateFrame calls
  // it with the frame's game time, so it sees the parameters every OnFrame has set.
  void Update(float dt);

  // Current state, time and parameters, for dumps.
  void Describe(nlohmann::json& out) const;

  void OnCreate() override;
  void OnStart() override;
  void OnLateFrame() override;

  // Every call of a clip event, for tests and traces: (state, function).
  std::function<void(const std::string&, const std::string&)> onEvent;

private:
  struct Goal {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float positionWeight = 0.0f;
    float rotationWeight = 0.0f;
  };
  // Pose accumulation for one update.
  struct Accum {
    glm::vec3 pos{0.0f};
    glm::quat rot{1.0f, 0.0f, 0.0f, 0.0f};
    float posW = 0.0f, rotW = 0.0f;
  };
  // A node the animator moves: its rest pose and what this update's clips put on it
  // (`acc` holds only when `sampled` is the current update's number).
  struct Rest {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Accum acc;
    std::uint64_t sampled = 0;
  };
  void EnsureReady();
  AnimParam* Param(std::string_view name, AnimParamType type, bool warn) const;
  bool Holds(const AnimCondition& c) const;
  void Enter(const std::string& state, float fade);
  void FireEvents(const AnimState& s, float from, float to);
  void SendEvent(const std::string& function);
  void ApplyPose();
  void SampleState(const AnimState& s, float time, float weight);
  void RunIK();
  Node* Bind(const std::string& path);
  void KeepRest(Node* node);
  const std::vector<Rest*>& Bindings(const AnimClip& clip);

  std::shared_ptr<const AnimatorController> bound_;  // controller the state below is for
  mutable std::map<std::string, AnimParam, std::less<>> params_;
  std::string state_;
  float time_ = 0.0f;
  std::string prevState_;
  float prevTime_ = 0.0f;
  float fade_ = 0.0f, fadeLength_ = 0.0f;
  std::map<std::string, Node*> paths_;
  std::map<Node*, Rest> rest_;  // entries stay where they are: bindings point at them
  // Per clip of the bound controller, the entry each of its tracks moves (null: no such
  // node), in track order.
  std::map<const AnimClip*, std::vector<Rest*>> bindings_;
  std::uint64_t update_ = 0;   // numbers the pose updates
  std::vector<float> weights_;  // a state's blend weights (storage kept between updates)
  bool chainsKept_ = false;     // the IK chains' nodes have rest entries
  mutable std::vector<std::string> warned_;
  bool freshEnter_ = true;
  std::array<IKChain, 4> chains_{};
  std::array<Goal, 4> goals_{};
};

}  // namespace engine

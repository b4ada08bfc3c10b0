/*
 * Runs a state machine over animation clips and writes the resulting pose to nodes. An update
 * advances the current state's clock, fires the clip events it passed, takes at most one listed
 * transition, sums weighted clip samples per node, writes them out and then runs IK on top.
 * Updates, parameter setters and jumps first bind the assigned controller, and a changed
 * controller resets parameters and state. Parameters steer transitions, blend weights and playback
 * speed.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/anim/two_bone_ik.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

// A blend is timed by its first motion. Without a clip the length is 0, so callers check it before
// dividing.
float AnimState::length() const {
  return motions.empty() || !motions.front().clip ? 0.0f : motions.front().clip->length;
}

bool AnimState::loops() const { return !motions.empty() && motions.front().clip && motions.front().clip->loop; }

AnimState& AnimatorController::AddState(const std::string& name, std::shared_ptr<const AnimClip> clip) {
  AnimState s;
  s.name = name;
  if (clip) s.motions.push_back(BlendEntry{std::move(clip), 0.0f});
  states.push_back(std::move(s));
  // The first state added becomes the default unless a default is already set.
  if (defaultState.empty()) defaultState = name;
  return states.back();
}

AnimTransition& AnimatorController::AddTransition(const std::string& from, const std::string& to) {
  // With no conditions and no exit time, the transition fires on the first update that reaches it,
  // so the caller fills in its tests through the reference before adding another.
  transitions.push_back(AnimTransition{from, to, {}, std::nullopt, 0.1f});
  return transitions.back();
}

const AnimState* AnimatorController::Find(std::string_view name) const {
  for (auto& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

// --- parameters ------------------------------------------------------------------

AnimParam* Animator::Param(std::string_view name, AnimParamType type, bool warn) const {
  // A parameter of another type counts as missing.
  auto it = params_.find(name);
  if (it != params_.end() && it->second.type == type) return &it->second;
  if (warn) {
    std::string key(name);
    // One warning per name, so a call repeated every frame does not flood the log.
    if (std::find(warned_.begin(), warned_.end(), key) == warned_.end()) {
      warned_.push_back(key);
      log::Warning("Animator on " + object().name + ": no parameter \"" + key + "\" of that type");
    }
  }
  return nullptr;
}

void Animator::SetFloat(std::string_view n, float v) {
  EnsureReady();
  if (auto* p = Param(n, AnimParamType::Float, true)) p->f = v;
}
void Animator::SetInteger(std::string_view n, int v) {
  EnsureReady();
  if (auto* p = Param(n, AnimParamType::Int, true)) p->i = v;
}
void Animator::SetBool(std::string_view n, bool v) {
  EnsureReady();
  if (auto* p = Param(n, AnimParamType::Bool, true)) p->b = v;
}
void Animator::SetTrigger(std::string_view n) {
  EnsureReady();
  // Stays set until a transition that tests it fires, ResetTrigger clears it or another controller
  // is bound.
  if (auto* p = Param(n, AnimParamType::Trigger, true)) p->b = true;
}
void Animator::ResetTrigger(std::string_view n) {
  EnsureReady();
  if (auto* p = Param(n, AnimParamType::Trigger, true)) p->b = false;
}
float Animator::GetFloat(std::string_view n) const {
  auto* p = Param(n, AnimParamType::Float, true);
  return p ? p->f : 0.0f;
}
int Animator::GetInteger(std::string_view n) const {
  auto* p = Param(n, AnimParamType::Int, true);
  return p ? p->i : 0;
}
bool Animator::GetBool(std::string_view n) const {
  // The first lookup is silent because a trigger may also be read here; only the second one warns.
  auto* p = Param(n, AnimParamType::Bool, false);
  if (!p) p = Param(n, AnimParamType::Trigger, true);
  return p && p->b;
}
bool Animator::HasParameter(std::string_view n) const { return params_.find(n) != params_.end(); }

// --- state machine -----------------------------------------------------------------

void Animator::EnsureReady() {
  // Compares pointers, so parameters added to the same controller after binding are not picked up.
  if (controller == bound_) return;
  bound_ = controller;
  bindings_.clear();  // the old controller's clips may go with it
  params_.clear();
  state_.clear();
  prevState_.clear();
  time_ = prevTime_ = 0.0f;
  fade_ = fadeLength_ = 0.0f;
  if (!bound_) return;
  // Copied so that animators sharing a controller each keep their own values.
  for (auto& [k, v] : bound_->parameters) params_[k] = v;
  if (!bound_->Find(bound_->defaultState))
    log::Warning("Animator on " + object().name + ": default state \"" + bound_->defaultState + "\" does not exist");
  // state_ was cleared above, so this entry calls no exit behaviour and has no fade.
  Enter(bound_->defaultState, 0.0f);
}

float Animator::normalizedTime() const {
  if (!bound_) return 0.0f;
  const AnimState* s = bound_->Find(state_);
  float len = s ? s->length() : 0.0f;
  // A state of zero length counts as fully passed, so exit times up to 1 do not block it.
  return len > 0.0f ? time_ / len : 1.0f;
}

void Animator::Play(std::string_view state) {
  EnsureReady();
  if (!bound_ || !bound_->Find(state)) {
    log::Warning("Animator on " + object().name + ": no state \"" + std::string(state) + "\"");
    return;
  }
  // Playing the current state restarts it from 0 and calls its exit and enter behaviours.
  Enter(std::string(state), 0.0f);
}

// Exit behaviours run while state_ still names the old state, and enter behaviours run once every
// field describes the new one. The old time is saved before the reset so the outgoing clip
// continues from there during the fade.
void Animator::Enter(const std::string& state, float fade) {
  std::string old = state_;
  if (!old.empty())
    if (const AnimState* s = bound_->Find(old))
      for (auto& b : s->behaviours) b->OnStateExit(*this, old);
  prevState_ = old;
  prevTime_ = time_;
  state_ = state;
  time_ = 0.0f;
  fade_ = 0.0f;
  fadeLength_ = old.empty() ? 0.0f : std::max(0.0f, fade);
  freshEnter_ = true;
  if (const AnimState* s = bound_->Find(state_))
    for (auto& b : s->behaviours) b->OnStateEnter(*this, state_);
}

// An unknown parameter fails every mode, IfNot included.
bool Animator::Holds(const AnimCondition& c) const {
  auto it = params_.find(c.parameter);
  if (it == params_.end()) return false;
  const AnimParam& p = it->second;
  float v = p.type == AnimParamType::Float ? p.f : p.type == AnimParamType::Int ? static_cast<float>(p.i) : 0.0f;
  switch (c.mode) {
    case CondMode::Greater: return v > c.threshold;
    case CondMode::Less: return v < c.threshold;
    // An int is compared with the rounded threshold, so 2.6 matches 3; a float must be exactly
    // equal.
    case CondMode::Equals: return p.type == AnimParamType::Int ? p.i == static_cast<int>(std::lround(c.threshold)) : v == c.threshold;
    case CondMode::NotEqual: return p.type == AnimParamType::Int ? p.i != static_cast<int>(std::lround(c.threshold)) : v != c.threshold;
    case CondMode::If: return p.b;
    case CondMode::IfNot: return !p.b;
  }
  return false;
}

// Only the first motion's events count, even in a blend. Names are collected before the first call
// because a handler may change state, and the loop that calls them no longer reads the clip.
void Animator::FireEvents(const AnimState& s, float from, float to) {
  if (s.motions.empty() || !s.motions.front().clip) return;
  const AnimClip& clip = *s.motions.front().clip;
  float len = clip.length;
  bool fresh = freshEnter_;
  // Cleared before handlers run, so a state entered by a handler can set it again.
  freshEnter_ = false;
  std::vector<std::string> calls;
  for (const AnimEvent& e : clip.events) {
    int passes = 0;
    if (clip.loop && len > 0.0f) {
      // Whole passes over e.time + k * len inside (from, to] (or [to, from) backwards).
      double lo = std::min(from, to), hi = std::max(from, to);
      // With length 1 and an event at 0.25, going from 0.9 to 2.3 gives floor(2.05) - floor(0.65)
      // = 2 passes, at 1.25 and 2.25.
      passes = static_cast<int>(std::floor((hi - e.time) / len) - std::floor((lo - e.time) / len));
      // The range leaves out its start, so an event at 0 needs this extra pass right after entry.
      if (fresh && from == 0.0f && e.time == 0.0f) ++passes;
      // Bounds the calls per event when one step spans very many loops.
      passes = std::min(passes, 16);
    } else if (to > from) {
      // Once the time is held at the clip's end, from equals to and no event repeats.
      passes = (e.time > from || (fresh && e.time == from)) && e.time <= to ? 1 : 0;
    } else if (to < from) {
      passes = e.time < from && e.time >= to ? 1 : 0;
    }
    for (int k = 0; k < passes; ++k) calls.push_back(e.function);
  }
  std::string state = s.name;
  for (auto& f : calls) {
    if (onEvent) onEvent(state, f);
    SendEvent(f);
  }
}

void Animator::SendEvent(const std::string& function) {
  // Each receiver is asked even after another has handled the name, because the call stands left
  // of the ||.
  bool handled = false;
  // Over a snapshot: a receiver may add components to this object.
  object().ForEachActive<AnimationEventReceiver>(
      [&](AnimationEventReceiver& r) { handled = r.OnAnimationEvent(function) || handled; });
  if (!handled) log::Warning("Animation event \"" + function + "\" on " + object().name + " has no receiver");
}

void Animator::Update(float dt) {
  EnsureReady();
  if (!bound_) return;
  const AnimState* s = bound_->Find(state_);
  if (!s) return;
  float sp = s->speed * speed * (s->speedParameter.empty() ? 1.0f : GetFloat(s->speedParameter));
  float len = s->length();
  float from = time_;
  time_ += dt * sp;
  // A looping time is not wrapped, so normalizedTime can count passes; other states hold at 0 or
  // at their end.
  if (!s->loops()) time_ = std::clamp(time_, 0.0f, len);
  if (fade_ < fadeLength_) {
    // The fade runs on plain dt, so playback speed does not change how long it lasts.
    fade_ += dt;
    if (const AnimState* p = bound_->Find(prevState_)) {
      prevTime_ += dt * p->speed * speed;
      if (!p->loops()) prevTime_ = std::clamp(prevTime_, 0.0f, p->length());
    }
  }
  std::string before = state_;
  FireEvents(*s, from, time_);

  // An event handler may have jumped to another state; otherwise look for a transition.
  if (state_ == before) {
    // List order is priority: the first transition that passes its tests wins.
    for (const AnimTransition& t : bound_->transitions) {
      bool any = t.from.empty() || t.from == "*";
      if (!any && t.from != state_) continue;
      if (t.to == state_) continue;
      // An exit time of 0.8 on a 2 second clip is reached at 1.6 seconds and stays reached in
      // later loops.
      if (t.exitTime && normalizedTime() < *t.exitTime) continue;
      if (!std::all_of(t.conditions.begin(), t.conditions.end(), [&](const AnimCondition& c) { return Holds(c); }))
        continue;
      if (!bound_->Find(t.to)) continue;  // a transition to nowhere neither fires nor spends triggers
      // Triggers are spent only here, after all conditions held, so a transition that fails leaves
      // them set.
      for (const AnimCondition& c : t.conditions) {
        auto it = params_.find(c.parameter);
        if (it != params_.end() && it->second.type == AnimParamType::Trigger) it->second.b = false;
      }
      Enter(t.to, t.duration);
      break;
    }
  }
  // A transition with a duration taken just above has fade 0, so this pose still shows the old
  // state in full.
  if (applyPose) ApplyPose();
  RunIK();
}

// --- pose --------------------------------------------------------------------------

void Animator::KeepRest(Node* node) {
  // Only the first call for a node records it, before the animator moves it; later calls would
  // capture an animated pose.
  if (node && !rest_.count(node)) {
    Rest& r = rest_[node];
    r.position = node->localPosition();
    r.rotation = node->localRotation();
  }
}

const std::vector<Animator::Rest*>& Animator::Bindings(const AnimClip& clip) {
  auto [it, fresh] = bindings_.try_emplace(&clip);
  std::vector<Rest*>& bound = it->second;
  // Paths are resolved once per clip, and again if its number of tracks changes.
  if (fresh || bound.size() != clip.tracks.size()) {
    bound.clear();
    for (const AnimTrack& tr : clip.tracks) {
      Node* n = Bind(tr.path);
      bound.push_back(n ? &rest_.at(n) : nullptr);
    }
  }
  return bound;
}

Node* Animator::Bind(const std::string& path) {
  auto it = paths_.find(path);
  if (it != paths_.end()) return it->second;
  Node* n = path.empty() ? &object().node() : object().node().Find(path);
  if (!n) log::Warning("Animator on " + object().name + ": no node \"" + path + "\"");
  // A miss is stored as null too, so a missing node is searched for and warned about once.
  paths_[path] = n;
  KeepRest(n);
  return n;
}

void Animator::SampleState(const AnimState& s, float time, float weight) {
  if (weight <= 0.0f || s.motions.empty()) return;
  float len = s.length();
  // All motions share this phase and stay in step: 0.5 seconds into a 1 second first motion puts a
  // 2 second clip at 1.
  float phase = len > 0.0f ? time / len : 0.0f;  // passes of the first motion
  // 1D blend weights: the two entries around the parameter's value.
  std::vector<float>& w = weights_;
  w.assign(s.motions.size(), 0.0f);
  if (s.motions.size() == 1 || s.blendParameter.empty()) {
    w[0] = 1.0f;
  } else {
    float v = GetFloat(s.blendParameter);
    if (v <= s.motions.front().threshold) w.front() = 1.0f;
    else if (v >= s.motions.back().threshold) w.back() = 1.0f;
    else
      for (std::size_t i = 0; i + 1 < s.motions.size(); ++i) {
        float a = s.motions[i].threshold, b = s.motions[i + 1].threshold;
        if (v >= a && v <= b) {
          // Thresholds 0 and 4 with value 1 give f = 0.25, so the weights are 0.75 and 0.25.
          float f = b > a ? (v - a) / (b - a) : 0.0f;
          w[i] = 1.0f - f;
          w[i + 1] = f;
          break;
        }
      }
  }
  for (std::size_t i = 0; i < s.motions.size(); ++i) {
    if (w[i] <= 0.0f || !s.motions[i].clip) continue;
    const AnimClip& clip = *s.motions[i].clip;
    float t = phase * clip.length;
    // floor also wraps negative times: -0.25 in a 1 second clip becomes 0.75.
    if (clip.loop && clip.length > 0.0f) t = t - std::floor(t / clip.length) * clip.length;
    t = std::clamp(t, 0.0f, clip.length);
    float ww = weight * w[i];
    const std::vector<Rest*>& bound = Bindings(clip);
    for (std::size_t k = 0; k < clip.tracks.size(); ++k) {
      const AnimTrack& tr = clip.tracks[k];
      Rest* r = bound[k];
      if (!r) continue;
      // The first sample of an update clears the old sums; later clips, or the other state of a
      // fade, add to them.
      if (r->sampled != update_) {
        r->acc = Accum{};
        r->sampled = update_;
      }
      Accum& a = r->acc;
      if (!tr.position.empty()) {
        a.pos += SampleKeys(tr.position, t) * ww;
        a.posW += ww;
      }
      if (!tr.rotation.empty()) {
        glm::quat q = SampleKeys(tr.rotation, t);
        // q and -q are the same rotation, but summing opposite signs would cancel out, so the sign
        // follows the sum so far.
        if (a.rotW > 0.0f && glm::dot(a.rot, q) < 0.0f) q = -q;
        a.rot = a.rotW > 0.0f ? a.rot + q * ww : q * ww;
        a.rotW += ww;
      }
    }
  }
}

void Animator::ApplyPose() {
  // A new number makes every earlier accumulation stale without visiting it.
  ++update_;
  const AnimState* cur = bound_->Find(state_);
  // 0.025 seconds into a 0.1 second fade, the new state weighs 0.25 and the old one 0.75.
  float w = fadeLength_ > 0.0f && fade_ < fadeLength_ ? fade_ / fadeLength_ : 1.0f;
  if (w < 1.0f)
    if (const AnimState* p = bound_->Find(prevState_)) SampleState(*p, prevTime_, 1.0f - w);
  if (cur) SampleState(*cur, time_, w);
  // Each node gets its rest pose blended with what the clips put on it, in one write.
  for (auto& [node, rest] : rest_) {
    // Nodes that no clip touched return to rest, which also undoes the previous IK pass.
    glm::vec3 position = rest.position;
    glm::quat rotation = rest.rotation;
    if (rest.sampled == update_) {
      const Accum& a = rest.acc;
      // Rest fills the missing weight: if only the new state moves this node at weight 0.25, rest
      // supplies 0.75.
      if (a.posW > 0.0f) position = a.pos + rest.position * std::max(0.0f, 1.0f - a.posW);
      if (a.rotW > 0.0f) {
        glm::quat q = a.rot;
        if (a.rotW < 1.0f) {
          glm::quat r = rest.rotation;
          if (glm::dot(q, r) < 0.0f) r = -r;
          q += r * (1.0f - a.rotW);
        }
        rotation = glm::normalize(q);
      }
    }
    node->SetLocalPosition(position);
    node->SetLocalRotation(rotation);
  }
}

void Animator::RunIK() {
  // Goals start each pass where the animated limb ends, with weight 0: a receiver that
  // raises a weight without placing the goal keeps the animated pose.
  for (std::size_t i = 0; i < goals_.size(); ++i) {
    Goal& g = goals_[i];
    g.positionWeight = g.rotationWeight = 0.0f;
    if (Node* end = chains_[i].end) {
      g.position = end->position();
      g.rotation = end->rotation();
    }
  }
  object().ForEachActive<AnimatorIKReceiver>([&](AnimatorIKReceiver& r) { r.OnAnimatorIK(*this); });
  for (std::size_t i = 0; i < chains_.size(); ++i) {
    const IKChain& ch = chains_[i];
    const Goal& g = goals_[i];
    if (!ch.upper || !ch.lower || !ch.end) continue;
    // Rest is recorded before this chain is solved, so the next pose can undo the IK even on nodes
    // without a track.
    if (applyPose && !chainsKept_) {
      KeepRest(ch.upper);
      KeepRest(ch.lower);
      KeepRest(ch.end);
    }
    if (g.positionWeight > 0.0f) {
      glm::vec3 hint = ch.lower->position() + object().node().TransformDirection(ch.hintLocal);
      SolveTwoBoneIK(*ch.upper, *ch.lower, *ch.end, g.position, hint, g.positionWeight);
    }
    // Comes after the position solve and blends from the rotation the end has by then.
    if (g.rotationWeight > 0.0f)
      ch.end->SetRotation(glm::normalize(glm::slerp(ch.end->rotation(), g.rotation, std::min(1.0f, g.rotationWeight))));
  }
  // Set only while posing, so turning applyPose on later still records the chains.
  if (applyPose) chainsKept_ = true;
}

// Does not bind a newly assigned controller, so it reports the one last bound.
void Animator::Describe(nlohmann::json& out) const {
  out["state"] = state_;
  out["time"] = time_;
  out["normalizedTime"] = normalizedTime();
  auto& ps = out["parameters"];
  ps = nlohmann::json::object();
  for (auto& [k, p] : params_) {
    switch (p.type) {
      case AnimParamType::Float: ps[k] = p.f; break;
      case AnimParamType::Int: ps[k] = p.i; break;
      case AnimParamType::Bool:
      case AnimParamType::Trigger: ps[k] = p.b; break;
    }
  }
}

void Animator::OnCreate() { EnsureReady(); }

// Picks up a controller assigned after creation; with the same one it does nothing.
void Animator::OnStart() { EnsureReady(); }

void Animator::OnLateFrame() { Update(static_cast<float>(world().clock().deltaTime)); }

}  // namespace engine

#pragma once
// Where a frame's time goes, for benchmarks. The world and the physics world tell an
// observer just before they hand work to a component, a hook, Bullet or the wheel
// model, and just after it is back. Calls nest (a component's cast is Bullet's work
// inside the component's), so an observer that splits time keeps a stack. With no
// observer set the cost is a pointer test per call.
namespace engine {

enum class Work : unsigned char {
  Component,        // a component's OnStart, OnPhysicsStep, OnFrame, OnLateFrame, a
                    // routine's step or wait condition, a trigger or collision handler
  Hook,             // an engine system's FrameStart, Input, LateFrame or FrameEnd hook
  PhysicsStepHook,  // a PhysicsStep hook (the physics scene: syncs, the step, events)
  Wheels,           // the physics world's wheel model (suspension, drive, grip)
  BulletStep,       // one Bullet step
  BulletStatics,    // a batch of static colliders handed to Bullet
  BulletCast,       // a cast answered by Bullet (the filtering callbacks run inside)
  BulletPose,       // a moved body's or collider's bounds updated in Bullet's broadphase
};

class WorkObserver {
public:
  virtual ~WorkObserver() = default;
  virtual void WorkBegin(Work work) = 0;
  virtual void WorkEnd(Work work) = 0;
};

// Brackets one piece of work for an optional observer.
class WorkScope {
public:
  WorkScope(WorkObserver* observer, Work work) : observer_(observer), work_(work) {
    if (observer_) observer_->WorkBegin(work_);
  }
  ~WorkScope() {
    if (observer_) observer_->WorkEnd(work_);
  }
  WorkScope(const WorkScope&) = delete;
  WorkScope& operator=(const WorkScope&) = delete;

private:
  WorkObserver* observer_;
  Work work_;
};

}  // namespace engine

// Objects in Direct3D 9's default pool (render targets, depth surfaces, the backdrop copy)
// must all be gone before their device can be reset. Each one is held by a PoolHeld<T>
// that links itself to its device wrapper when it is given an object; the wrapper drops
// every linked object before a reset (the game's own, seen by the device hooks' lost step,
// or ours), and each user makes its object again when it next needs it. The links are
// intrusive: nothing is allocated, so dropping and re-making fit in a frame.
//
// Threads: the device's thread only (see render/Render.h).
#pragma once

#include "render/Render.h"

namespace render {

// One link of a device's list. Its owner is a PoolHeld<T>, which never moves while linked.
struct PoolLink {
  PoolLink* next = nullptr;
  PoolLink* previous = nullptr;
  Device* device = nullptr;
  void* owner = nullptr;
  void (*drop)(void* owner) = nullptr;    // releases the held object
  void (*forget)(void* owner) = nullptr;  // lets go of it unreleased: its device is gone
};

}  // namespace render

namespace DefaultPool {

void Link(render::Device& device, render::PoolLink& link);
void Unlink(render::PoolLink& link);
// Releases every linked object of the device and empties its list.
void ReleaseAll(render::Device& device);
// Empties the list of a device that went with its game: every owner lets go of its object
// without releasing it, since the object went too.
void ForgetAll(render::Device& device);
uint32_t Count(const render::Device& device);

}  // namespace DefaultPool

namespace render {

// The one owner of a default-pool object of one device. Neither copied nor moved: the
// device's list points at it.
template <class T>
class PoolHeld {
 public:
  PoolHeld() {
    link_.owner = this;
    link_.drop = &Drop;
    link_.forget = &Forget;
  }
  ~PoolHeld() { Reset(); }
  PoolHeld(const PoolHeld&) = delete;
  PoolHeld& operator=(const PoolHeld&) = delete;

  T* Get() const { return object_.Get(); }
  explicit operator bool() const { return static_cast<bool>(object_); }
  // Takes the reference of a freshly made object of device (null: holds nothing).
  void Adopt(Device& device, T* object) {
    Reset();
    if (!object) return;
    object_.Reset(object);
    DefaultPool::Link(device, link_);
  }
  void Reset() {
    DefaultPool::Unlink(link_);
    object_.Reset();
  }

 private:
  static void Drop(void* owner) { static_cast<PoolHeld*>(owner)->object_.Reset(); }
  static void Forget(void* owner) { static_cast<PoolHeld*>(owner)->object_.Detach(); }

  PoolLink link_;
  Com<T> object_;
};

}  // namespace render

/*
 * Simulates the kernel's named mutexes and shared memory mappings for the plug-in, and lets a test
 * act as another module using the same names. Named objects live in one table and handles in
 * another; a handle stores only its object's name, so each use looks the object up again. An
 * object lasts while its handle count is above zero. The public methods take the kernel's lock,
 * and the private helpers they share expect it to be held already. Timeouts and module holds run
 * on the game's clock.
 */
#include "sim/SimKernel.h"

#include <cstring>

#include "sim/SimGame.h"

namespace sim {

// [SECTION] The plug-in's side (the platform layer)

SimKernel::Object* SimKernel::Find(const std::string& name) {
  auto it = objects_.find(name);
  return it == objects_.end() ? nullptr : it->second.get();
}

SimKernel::Object* SimKernel::Create(const std::string& name, Kind kind) {
  auto object = std::make_unique<Object>();
  object->kind = kind;
  Object* raw = object.get();
  objects_[name] = std::move(object);
  return raw;
}

// The record's own address serves as the handle, so opening one name twice gives two distinct
// handles. The object must already exist, because Find's result is used unchecked.
SimKernel::Handle* SimKernel::NewHandle(const std::string& name) {
  auto handle = std::make_unique<Handle>();
  handle->name = name;
  Handle* raw = handle.get();
  handles_[raw] = std::move(handle);
  ++Find(name)->handles;
  return raw;
}

// The handle is only searched for, never dereferenced, so a closed one yields null, as does one of
// the other kind.
SimKernel::Object* SimKernel::ObjectOf(Platform::KernelHandle handle, Kind kind) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return nullptr;
  Object* object = Find(it->second->name);
  return object && object->kind == kind ? object : nullptr;
}

void SimKernel::CloseHandle(Platform::KernelHandle handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return;
  // Copied because erasing the record destroys the name it holds.
  const std::string name = it->second->name;
  handles_.erase(it);
  Object* object = Find(name);
  if (object && --object->handles <= 0) objects_.erase(name);
}

// No timer ends a hold; it lapses when someone next looks. A 50 ms hold taken at tick 1000 is
// still in force at 1049 and gone at 1050.
void SimKernel::ExpireModuleHold(Object& mutex) {
  if (mutex.owned && mutex.byModule && game_.Clock().Ticks() >= mutex.moduleReleaseAt) {
    mutex.owned = false;
    mutex.byModule = false;
  }
}

Platform::KernelHandle SimKernel::OpenMutex(const char* name) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An unnamed mutex is an object of its own.
  const std::string key = name && *name ? std::string(name) : "\x01unnamed " + std::to_string(++anonymous_);
  Object* object = Find(key);
  if (object && object->kind != Kind::Mutex) return nullptr;  // ERROR_INVALID_HANDLE
  if (!object) Create(key, Kind::Mutex);
  return NewHandle(key);
}

Platform::MutexWait SimKernel::WaitMutex(Platform::KernelHandle handle, uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!ObjectOf(handle, Kind::Mutex)) return Platform::MutexWait::Failed;
  // With a timeout of 0 the deadline is now, yet the loop still tries once, so a free mutex is
  // taken and a held one times out without sleeping.
  const uint64_t deadline = timeoutMs == kForever ? UINT64_MAX : game_.Clock().Ticks() + timeoutMs;
  for (;;) {
    // Looked up again on each pass: another thread may have closed the last handle.
    Object* mutex = ObjectOf(handle, Kind::Mutex);
    if (!mutex) return Platform::MutexWait::Failed;
    ExpireModuleHold(*mutex);
    if (!mutex->owned) {
      mutex->owned = true;
      mutex->owner = std::this_thread::get_id();
      mutex->recursion = 1;
      // Abandonment is reported to one waiter only, who owns the mutex all the same.
      const bool abandoned = mutex->abandoned;
      mutex->abandoned = false;
      return abandoned ? Platform::MutexWait::Abandoned : Platform::MutexWait::Owned;
    }
    // A module hold leaves the owner field untouched, so it may still name this thread from an
    // earlier wait; byModule keeps that from passing as recursion.
    if (!mutex->byModule && mutex->owner == std::this_thread::get_id()) {
      ++mutex->recursion;
      return Platform::MutexWait::Owned;
    }
    if (game_.Clock().Ticks() >= deadline) return Platform::MutexWait::TimedOut;
    // Game time passes as sleeping lets it: at once in single-threaded tests, with the
    // frames in whole start-ups.
    lock.unlock();
    // The lock is dropped meanwhile so that another thread can release or close the mutex.
    game_.Clock().Sleep(1);
    lock.lock();
  }
}

void SimKernel::ReleaseMutex(Platform::KernelHandle handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  Object* mutex = ObjectOf(handle, Kind::Mutex);
  // Windows refuses a release by a thread that does not own the mutex.
  if (!mutex || !mutex->owned || mutex->byModule || mutex->owner != std::this_thread::get_id()) return;
  // Two successful waits by one thread need two releases before the mutex is free.
  if (--mutex->recursion == 0) mutex->owned = false;
}

void SimKernel::CloseMutex(Platform::KernelHandle handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  CloseHandle(handle);
}

bool SimKernel::OpenMapping(const char* name, uint32_t size, Platform::NamedMapping& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!name || !*name || size == 0) return false;
  Object* object = Find(name);
  const bool existed = object != nullptr;
  if (object && object->kind != Kind::Mapping) return false;
  // An existing mapping keeps its size; a view larger than it fails.
  if (object && object->size < size) return false;
  if (!object) {
    object = Create(name, Kind::Mapping);
    // The parentheses zero the bytes, so whoever creates the mapping starts from zeros.
    object->bytes.reset(new uint8_t[size]());
    object->size = size;
  }
  out.handle = NewHandle(name);
  out.view = object->bytes.get();
  out.existed = existed;
  return true;
}

void SimKernel::CloseMapping(Platform::NamedMapping& mapping) {
  std::lock_guard<std::mutex> lock(mutex_);
  CloseHandle(mapping.handle);
  mapping = Platform::NamedMapping{};
}

// [SECTION] Other modules of the process

void SimKernel::HoldMutexAsModule(const std::string& name, uint32_t forMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  Object* mutex = Find(name);
  if (!mutex) mutex = Create(name, Kind::Mutex);
  if (mutex->kind != Kind::Mutex) return;
  // This count has no handle record, so the plug-in closing its own handles cannot destroy the
  // mutex.
  ++mutex->handles;
  mutex->owned = true;
  mutex->byModule = true;
  mutex->recursion = 1;
  mutex->moduleReleaseAt = forMs == kForever ? UINT64_MAX : game_.Clock().Ticks() + forMs;
}

void SimKernel::ReleaseModuleHold(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  Object* mutex = Find(name);
  if (mutex && mutex->kind == Kind::Mutex && mutex->byModule) {
    mutex->owned = false;
    mutex->byModule = false;
  }
}

void SimKernel::AbandonModuleHold(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  Object* mutex = Find(name);
  if (mutex && mutex->kind == Kind::Mutex && mutex->byModule) {
    mutex->owned = false;
    mutex->byModule = false;
    mutex->abandoned = true;
  }
}

uint8_t* SimKernel::MapAsModule(const std::string& name, uint32_t size) {
  std::lock_guard<std::mutex> lock(mutex_);
  Object* object = Find(name);
  if (object && (object->kind != Kind::Mapping || object->size < size)) return nullptr;
  if (!object) {
    object = Create(name, Kind::Mapping);
    object->bytes.reset(new uint8_t[size]());
    object->size = size;
  }
  // Counted without a handle record, so the returned bytes outlive the plug-in's handles.
  ++object->handles;
  return object->bytes.get();
}

// [SECTION] What is open

bool SimKernel::IsMutexOwned(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  Object* mutex = Find(name);
  if (!mutex || mutex->kind != Kind::Mutex) return false;
  // Without this, a hold whose time has run out would still read as owned until the next wait.
  ExpireModuleHold(*mutex);
  return mutex->owned;
}

int SimKernel::OpenHandles(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  Object* object = Find(name);
  return object ? object->handles : 0;
}

}  // namespace sim

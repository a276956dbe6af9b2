// The simulated process's named kernel objects: the mutexes by which sibling plug-ins take
// turns patching the game's call sites, and the named file mappings they share. The
// plug-in reaches them through the platform layer; a test plays the other modules of the
// process through the "other modules" methods. Waits run on the simulated game's clock,
// so a wait of seconds costs a test nothing.
//
// Index
//   [SECTION] The plug-in's side (the platform layer)
//   [SECTION] Other modules of the process
//   [SECTION] What is open
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/Platform.h"

namespace sim {

class SimGame;

class SimKernel {
 public:
  static constexpr uint32_t kForever = 0xFFFFFFFF;  // INFINITE

  explicit SimKernel(SimGame& game) : game_(game) {}
  SimKernel(const SimKernel&) = delete;
  SimKernel& operator=(const SimKernel&) = delete;

  // [SECTION] The plug-in's side (the platform layer)
  // As Windows has it: names are one namespace for every kind of object (a mutex cannot
  // be made under a mapping's name), a mutex is owned by a thread and taken again by that
  // thread without waiting, and an object lives while any handle to it is open.
  Platform::KernelHandle OpenMutex(const char* name);
  Platform::MutexWait WaitMutex(Platform::KernelHandle handle, uint32_t timeoutMs);
  void ReleaseMutex(Platform::KernelHandle handle);
  void CloseMutex(Platform::KernelHandle handle);
  bool OpenMapping(const char* name, uint32_t size, Platform::NamedMapping& out);
  void CloseMapping(Platform::NamedMapping& mapping);

  // [SECTION] Other modules of the process
  // Another module takes the mutex (creating it when needed) and holds it for forMs of
  // game time, or until ReleaseModuleHold. Its handle stays open for the run.
  void HoldMutexAsModule(const std::string& name, uint32_t forMs = kForever);
  void ReleaseModuleHold(const std::string& name);
  // The holding module's thread ends without releasing: the next wait is abandoned.
  void AbandonModuleHold(const std::string& name);
  // Another module creates or opens a mapping and keeps it mapped for the run; null when
  // the name belongs to another kind of object or the mapping is smaller than size.
  uint8_t* MapAsModule(const std::string& name, uint32_t size);

  // [SECTION] What is open
  bool IsMutexOwned(const std::string& name);
  // Handles (a mapping's handle and view count as one) of every module on the object.
  int OpenHandles(const std::string& name);

 private:
  enum class Kind { Mutex, Mapping };
  struct Object {
    Kind kind = Kind::Mutex;
    int handles = 0;
    // A mutex.
    bool owned = false;
    bool byModule = false;
    std::thread::id owner;
    uint32_t recursion = 0;
    uint64_t moduleReleaseAt = 0;
    bool abandoned = false;
    // A mapping: zeros when created, as the paging file gives them.
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t size = 0;
  };
  struct Handle {
    std::string name;
  };

  Object* Find(const std::string& name);
  Object* Create(const std::string& name, Kind kind);
  Handle* NewHandle(const std::string& name);
  Object* ObjectOf(Platform::KernelHandle handle, Kind kind);
  void CloseHandle(Platform::KernelHandle handle);
  void ExpireModuleHold(Object& mutex);

  SimGame& game_;
  std::mutex mutex_;  // never held across a wait
  std::map<std::string, std::unique_ptr<Object>> objects_;
  std::map<const void*, std::unique_ptr<Handle>> handles_;
  uint64_t anonymous_ = 0;
};

}  // namespace sim

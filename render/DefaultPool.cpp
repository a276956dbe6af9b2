/*
 * Keeps a device's objects in a doubly linked list headed by device.defaultPool, newest first; a
 * null link.device marks a link that is in no list, which makes a repeated Unlink do nothing.
 */
#include "render/DefaultPool.h"

namespace DefaultPool {

void Link(render::Device& device, render::PoolLink& link) {
  Unlink(link);
  link.device = &device;
  link.previous = nullptr;
  link.next = device.defaultPool;
  if (link.next) link.next->previous = &link;
  device.defaultPool = &link;
}

void Unlink(render::PoolLink& link) {
  if (!link.device) return;
  if (link.previous) {
    link.previous->next = link.next;
  } else {
    link.device->defaultPool = link.next;
  }
  if (link.next) link.next->previous = link.previous;
  link.next = link.previous = nullptr;
  link.device = nullptr;
}

void ReleaseAll(render::Device& device) {
  while (render::PoolLink* link = device.defaultPool) {
    // Unlinked before the callback: drop leaves the list alone, so the loop ends only because the
    // head has already moved on.
    Unlink(*link);
    link->drop(link->owner);
  }
}

void ForgetAll(render::Device& device) {
  while (render::PoolLink* link = device.defaultPool) {
    Unlink(*link);
    link->forget(link->owner);
  }
}

uint32_t Count(const render::Device& device) {
  uint32_t count = 0;
  for (const render::PoolLink* link = device.defaultPool; link; link = link->next) ++count;
  return count;
}

}  // namespace DefaultPool

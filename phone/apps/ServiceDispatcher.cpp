// Index
//   [SECTION] The request queue
//   [SECTION] Units
#include "phone/apps/ServiceDispatcher.h"

#include "host/GameState.h"
#include "host/Log.h"

namespace ServiceDispatcher {
namespace {

// A ring of the waiting kinds: queueing allocates nothing.
struct RequestQueue {
  int32_t kinds[kMaxPending] = {};
  size_t first = 0;
  size_t count = 0;
};

RequestQueue g_queue;

const char* KindName(int32_t kind) {
  switch (kind) {
    case kPolice:
      return "police";
    case kFire:
      return "fire";
    default:
      return "medical";
  }
}

}  // namespace

// [SECTION] The request queue

bool Request(int32_t kind) {
  RequestQueue& q = g_queue;
  if (q.count == kMaxPending) {
    Log::Print("services: %s dropped - four requests pending", KindName(kind));
    return false;
  }
  q.kinds[(q.first + q.count) % kMaxPending] = kind;
  ++q.count;
  Log::Print("services: %s requested", KindName(kind));
  return true;
}

bool CanTraceCaller() {
  float x = 0.0f, y = 0.0f;
  return Host::CurrentInterior() == 0 && Host::PlayerXY(x, y);
}

size_t PendingCount() { return g_queue.count; }

int32_t PendingKind(size_t index) {
  const RequestQueue& q = g_queue;
  return index < q.count ? q.kinds[(q.first + index) % kMaxPending] : -1;
}

bool TakeRequest(int32_t& kind) {
  RequestQueue& q = g_queue;
  if (q.count == 0) return false;
  kind = q.kinds[q.first];
  q.first = (q.first + 1) % kMaxPending;
  --q.count;
  return true;
}

// [SECTION] Units
// Waiting for the dispatcher's own issue: the units, their crews and the deliveries come
// with it, and its Update takes the waiting requests with TakeRequest.
void SetTextSink(TextSink) {}

void SetRestaurantNumbers(const char*, const char*, const char*) {}

void Update() {}

}  // namespace ServiceDispatcher

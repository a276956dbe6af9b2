// The city services: police, fire and medical units and food deliveries sent to CJ.
//
// Emergency calls queue requests, and the dispatcher's update takes the oldest, one a
// frame. At most four wait: a call beyond them is told that every unit is busy rather than
// promised help that would never come. Game's main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ServiceDispatcher {

// What a request asks for.
enum RequestKind : int32_t {
  kPolice = 0,
  kFire = 1,
  kMedical = 2,
};

constexpr size_t kMaxPending = 4;

// Queues a request of kind (0 police, 1 fire, anything else medical), with its log line.
// False when four requests are waiting already: the request is dropped.
bool Request(int32_t kind);
// The caller can be found: CJ is outdoors and has a position.
bool CanTraceCaller();
// The requests waiting, oldest first.
size_t PendingCount();
int32_t PendingKind(size_t index);
// Takes the oldest waiting request; false when none waits.
bool TakeRequest(int32_t& kind);

// Where the dispatcher's texts (refunds of deliveries) go: a sender number and a text.
using TextSink = void (*)(const std::string& sender, const std::string& text);

void SetTextSink(TextSink sink);
// The restaurants' numbers; null reads as empty.
void SetRestaurantNumbers(const char* pizza, const char* burger, const char* chicken);
// Once per frame: the pending request and the units under way.
void Update();

}  // namespace ServiceDispatcher

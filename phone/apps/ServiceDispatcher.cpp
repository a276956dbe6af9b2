#include "phone/apps/ServiceDispatcher.h"

namespace ServiceDispatcher {

// Waiting for the dispatcher's own issue: no request can be made before it.
void SetTextSink(TextSink) {}

void SetRestaurantNumbers(const char*, const char*, const char*) {}

void Update() {}

}  // namespace ServiceDispatcher

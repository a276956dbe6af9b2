// The city services: police, fire and medical units and food deliveries sent to CJ.
#pragma once

#include <string>

namespace ServiceDispatcher {

// Where the dispatcher's texts (refunds of deliveries) go: a sender number and a text.
using TextSink = void (*)(const std::string& sender, const std::string& text);

void SetTextSink(TextSink sink);
// The restaurants' numbers; null reads as empty.
void SetRestaurantNumbers(const char* pizza, const char* burger, const char* chicken);
// Once per frame: the pending request and the units under way.
void Update();

}  // namespace ServiceDispatcher

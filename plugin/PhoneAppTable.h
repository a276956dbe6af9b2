// The apps' registration with the shell (phone/shell/PhoneApps.h), wired here, where every
// subsystem is known.
#pragma once

namespace PhoneAppTable {

// The wiring the registration made on the way undone (the city services' text sink and
// restaurants, wired on their first frame): as at load.
void Reset();
// Whether the city services have been wired since load.
bool ServicesWired();

}  // namespace PhoneAppTable

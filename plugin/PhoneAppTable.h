// The apps' registration with the shell (phone/shell/PhoneApps.h), wired here, where every
// subsystem is known; and the one call that puts every app's state back to its start.
#pragma once

namespace PhoneAppTable {

// Each app's own state back to how the module loaded it (each app's ResetState), with the
// wiring the registration made on the way (the city services' text sink).
void ResetApps();

}  // namespace PhoneAppTable

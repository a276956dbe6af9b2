// The phone's version: the start-up logs it and the About screen shows it. It lives at the
// bottom layer so that every subsystem may name the one text.
#pragma once

constexpr const char* kPhoneVersion = "0.2.0";

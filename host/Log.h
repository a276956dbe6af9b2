// The one text log beside the game executable, shared by every component and thread.
#pragma once

namespace Log {

// Opens the log once; later calls change nothing. Null names take the family defaults.
void Open(const char* fileName, const char* title);

// One line: "[hh:mm:ss] " and the message. Dropped while no log is open.
void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Closes the log, so that the next Open starts one anew.
void Close();
// Whether a log is open (lines are written).
bool IsOpen();

}  // namespace Log

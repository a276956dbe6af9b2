// Reshapes a photo the game has just written to the gallery: on a thread of its own, each
// crop cuts the photo's width down to the wanted proportions around its centre and writes it
// back over the file as a JPEG, so that the game thread never waits for the encoder. The
// JPEG goes to "<photo>.tmp" first and replaces the photo only once it is whole: a crop that
// fails anywhere leaves the photo as the game wrote it, and no temporary file.
//
// The game thread shares with the crop threads the count of running crops and the list of
// photos whose crops have ended, whose pictures the phone must then read again.
#pragma once

#include <cstdint>
#include <string>

namespace PhotoCropper {

// Game's main thread: starts the crop of the photo at path (ANSI code page) to aspect
// (width / height). Nothing for an empty path or an aspect of 0 or less; a thread that cannot
// start leaves the photo uncropped ("picture: could not start the crop of %s").
void Start(const std::string& path, float aspect);
// Any thread: no crop is running.
bool Idle();
// Game's main thread: takes the path of one photo whose crop has ended (cropped or not) into
// path; false when there is none. Reuses path's room.
bool TakeEnded(std::string& path);

// How a crop's thread is started: Platform::RunThread unless a test hands in its own. The
// procedure takes its argument over; a starter that returns false must not run it. Null
// puts the platform's back.
using ThreadStarter = bool (*)(uint32_t (*procedure)(void*), void* argument);
void SetThreadStarter(ThreadStarter starter);

// No crop running or ended, the platform's starter: as at load. For a game that ended, whose
// crops' threads ended with it.
void Reset();

}  // namespace PhotoCropper

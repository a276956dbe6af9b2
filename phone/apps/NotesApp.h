// The notes app: free-text notes in the phone's store values under "note.0", "note.1", ...
// (the newest first), read afresh whenever they are needed and saved whenever the editor is
// left. The note being edited and its text are the phone state's. Game's main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "phone/shell/PhoneState.h"

// The note open in the editor.
struct NotesState {
  bool operator==(const NotesState&) const = default;
  int32_t noteIndex = -1;  // -1: a new note
  std::string noteText;
};
extern NotesState g_notes;

namespace NotesApp {

// Every value of the app back to its start, as at load.
void ResetState();

// "note.0", "note.1", ... up to the first missing number; anything after a gap is not read.
std::vector<std::string> Load();
// The same into notes, whose strings keep their room (a list kept from frame to frame
// allocates nothing once grown).
void Load(std::vector<std::string>& notes);
// Erases "note.0" on up to the first missing one, writes the list from "note.0" and saves
// the store. A note stored past a gap is left as it is.
void Save(const std::vector<std::string>& notes);
// The text up to its first line break, as far as a row cuts it to its width from
// (PhoneDraw::MeasuredStart), or "New Note" when that is empty.
std::string_view Title(std::string_view text);
// The editor's Done or back: a new note (index -1 or one no longer stored) goes in front
// unless blank; a stored one is replaced, or removed when blank. Blank: only spaces and line
// breaks.
void Commit(int32_t index, const std::string& text);
// The editor's Delete Note or Discard: the note at index goes when there is one.
void Delete(int32_t index);

// Screens 26 and 27, drawn by the router.
void List();
void Editor();

}  // namespace NotesApp

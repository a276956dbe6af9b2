/*
 * Draws the playback controls from the state the caller fills in and returns at most one action
 * per frame. Mode, speed and position are written straight into that state; a change of mode alone
 * returns None.
 */
#include "trainer/pages/PlaybackPanel.h"

#include "imgui.h"
#include "trainer/menu/TrainerUi.h"

namespace PlaybackPanel {

PlaybackAction Draw(PlaybackPanelState& state) {
  PlaybackAction action = PlaybackAction::None;
  static const char* const kPlayModes[] = {"Play once", "Loop full clip", "Hold last frame"};
  ImGui::SetNextItemWidth(210);
  ImGui::Combo("On Play", &state.playMode, kPlayModes, IM_ARRAYSIZE(kPlayModes));
  if (TrainerUi::PrimaryButton("Play Animation")) action = PlaybackAction::Play;

  TrainerUi::SameLineIfRoom(95);
  ImGui::BeginDisabled(!state.active);
  if (TrainerUi::Button(state.paused ? "Resume" : "Pause")) action = PlaybackAction::PauseOrResume;
  TrainerUi::SameLineIfRoom(95);
  if (TrainerUi::Button("Restart")) action = PlaybackAction::Restart;
  TrainerUi::SameLineIfRoom(80);
  if (TrainerUi::Button("Stop")) action = PlaybackAction::Stop;
  ImGui::EndDisabled();

  ImGui::Text("Position   %.2f / %.2f s", static_cast<double>(state.currentTime), static_cast<double>(state.totalTime));
  // A clip without a length has no position to seek to.
  const bool seekable = state.active && state.totalTime > 0.0f;
  ImGui::BeginDisabled(!seekable);
  // Worked out afresh from the clip's time: 1.5 of 6 seconds gives 0.25. The controls below may
  // then overwrite it, so on Seek the caller must use the value before the next Draw replaces it.
  state.position = state.totalTime > 0.0f ? state.currentTime / state.totalTime : 0.0f;
  ImGui::SetNextItemWidth(-1);
  if (ImGui::SliderFloat("##animation-position", &state.position, 0.0f, 1.0f, "")) action = PlaybackAction::Seek;
  if (TrainerUi::SmallButton("First frame")) {
    state.position = 0.0f;
    action = PlaybackAction::Seek;
  }
  TrainerUi::SameLineIfRoom(110);
  if (TrainerUi::SmallButton("Last frame")) {
    state.position = 1.0f;
    action = PlaybackAction::Seek;
  }
  ImGui::EndDisabled();

  ImGui::SetNextItemWidth(210);
  // Drawn outside the disabled blocks, so the speed can be set before anything plays.
  if (ImGui::SliderFloat("Playback speed", &state.speed, 0.1f, 3.0f, "%.2fx")) action = PlaybackAction::Speed;
  return action;
}

}  // namespace PlaybackPanel

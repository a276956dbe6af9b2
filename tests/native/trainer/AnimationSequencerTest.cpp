// The animation sequencer and its player against the simulated game's blocks, tasks and
// clips: which steps are refused, the time limits, hold and loop, pause and seek, every
// interruption, and that every way out gives back what was taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/native/trainer/AnimationGame.h"
#include "trainer/animation/AnimationSequencer.h"

using testsupport::AnimationGame;
using testsupport::kLongAnimation;
using testsupport::kLongLibrary;
using testsupport::Step;

namespace {

// Drives the sequencer by requests and reads the outcome from its status text and from the
// simulated game's records of tasks, clips and library references. A call such as PlayStep or Stop
// takes effect in the next tick, so the tests run at least one frame before they look. A step goes
// from its library through a constructed task to a clip, which appears with the game's next step,
// and only then is it playing. With frames of 100 ms, frame counts stand for exact times: 30
// frames are 3 seconds.
constexpr const char* kInvalid = "Invalid animation name, library, blend speed or duration";
constexpr const char* kStepCount = "Choose between 1 and 256 sequence steps";
constexpr const char* kInterrupted = "Animation interrupted; press Play to retry";

// The ped library is resident, so this step reaches "Starting" in the tick that takes the request,
// with no loading frames in between.
SequenceStep Idle() { return Step("ped", "IDLE_stance"); }

// Fresh game processes stay where the trainer's singletons, built once a run, and the hooks it
// patches into the game's code last as long as the process.
TEST(AnimationSequencer, StepsOutsideTheLimitsAreRefusedWithTheirStatus) {
  struct Case {
    const char* name;
    std::function<void(SequenceStep&)> change;
    std::string status;  // after the tick that takes the request
  };
  const std::string starting = "Starting ped / IDLE_stance";
  // Most limits are tried on both sides: a duration is -1 or positive, a blend lies above 0 and up
  // to 1000, names have at most 15 and 23 characters. NaN needs its own case, since each ordered
  // comparison with it is false. 0x20DD adds bit 0 to the allowed 0x20DC; the sequencer sets that
  // bit itself, as the flags 0x1 of a plain step show.
  const Case cases[] = {
      {"duration 0", [](SequenceStep& s) { s.durationMs = 0; }, kInvalid},
      {"duration -2", [](SequenceStep& s) { s.durationMs = -2; }, kInvalid},
      {"duration -1", [](SequenceStep& s) { s.durationMs = -1; }, starting},
      {"duration 3000", [](SequenceStep& s) { s.durationMs = 3000; }, starting},
      {"blend 0", [](SequenceStep& s) { s.blend = 0; }, kInvalid},
      {"blend 1000", [](SequenceStep& s) { s.blend = 1000; }, starting},
      {"blend 1000.5", [](SequenceStep& s) { s.blend = 1000.5f; }, kInvalid},
      {"blend NaN", [](SequenceStep& s) { s.blend = std::numeric_limits<float>::quiet_NaN(); }, kInvalid},
      {"library of 15", [](SequenceStep& s) { s = Step(kLongLibrary, kLongAnimation); },
       std::string("Starting ") + kLongLibrary + " / " + kLongAnimation},
      {"library of 16", [](SequenceStep& s) { s.library = std::string(kLongLibrary) + "P"; }, kInvalid},
      {"animation of 24", [](SequenceStep& s) { s = Step(kLongLibrary, std::string(kLongAnimation) + "X"); }, kInvalid},
      {"empty library", [](SequenceStep& s) { s.library.clear(); }, kInvalid},
      {"flags 0x20DC", [](SequenceStep& s) { s.flags = 0x20DC; }, starting},
      {"flags 0x20DD", [](SequenceStep& s) { s.flags = 0x20DD; }, kInvalid},
  };
  // All cases share one process, so each must end stopped and balanced before the next begins.
  // Stop leads to "Stopped" even when the step was refused and nothing ran.
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
    AnimationGame a;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SequenceStep step = Idle();
      c.change(step);
      AnimationSequencer::PlayStep(step, false);
      a.game.RunFrame();
      EXPECT_EQ(a.Status(), c.status);
      AnimationSequencer::Stop();
      a.game.RunFrame();
      EXPECT_EQ(a.Status(), "Stopped");
      a.ExpectBalanced();
    }

    AnimationSequencer::PlaySequence({}, false);  // an empty list is no request
    a.game.RunFrame();
    EXPECT_EQ(a.Status(), "Stopped");
    AnimationSequencer::PlaySequence(std::vector<SequenceStep>(257, Idle()), false);
    a.game.RunFrame();
    EXPECT_EQ(a.Status(), kStepCount);
    // The longest list allowed, one step shorter than the refused one; its first step starts in
    // the same tick.
    AnimationSequencer::PlaySequence(std::vector<SequenceStep>(256, Idle()), false);
    a.game.RunFrame();
    EXPECT_EQ(a.Status(), "Starting ped / IDLE_stance");
    EXPECT_EQ(AnimationSequencer::StepCount(), 256u);
  });
}

TEST(AnimationSequencer, AStreamedLibraryLoadsThenPlaysAndEachStatusIsLoggedOnce) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    AnimationGame a;
    AnimationSequencer::PlayStep(Step("DANCING", "DAN_LOOP_A"), false);
    a.game.RunFrame();
    EXPECT_EQ(a.Status(), "Loading DANCING...");
    // While loading, the sequencer holds a request on the library; once the clip plays it holds a
    // reference, checked below.
    EXPECT_EQ(a.game.Animation().Requests("DANCING"), 1);
    ASSERT_TRUE(a.FramesUntil("Playing DANCING / DAN_LOOP_A", 10));
    const std::vector<sim::SimGameAnimation::Construction> made = a.game.Animation().Constructions();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].animation, "DAN_LOOP_A");
    EXPECT_EQ(made[0].library, "DANCING");
    EXPECT_EQ(made[0].flags, 0x1u);
    EXPECT_EQ(made[0].time, -1);
    // True although the step did not ask to hold, so this argument does not mirror the step's own
    // holdLastFrame.
    EXPECT_TRUE(made[0].holdLastFrame);
    EXPECT_EQ(a.game.Animation().References("DANCING"), 1);
    // The clip lasts 2 seconds, or 20 frames, so 30 leave room for it to end.
    ASSERT_TRUE(a.FramesUntil("Finished", 30));
    a.ExpectBalanced();
    // The whole list is compared, so a status logged again on a later tick, or one out of order,
    // fails the test.
    EXPECT_EQ(a.Statuses(),
              (std::vector<std::string>{"Queued", "Loading DANCING...",
                                        "Task started: DANCING / DAN_LOOP_A in scripted primary slot; default task preserved",
                                        "Starting DANCING / DAN_LOOP_A", "Association ready; duration=2.000000 seconds",
                                        "Playing DANCING / DAN_LOOP_A", "Finished"}));
  });
}

TEST(AnimationSequencer, StoppingTwiceInAFrameSaysStoppingOnceThenStopped) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    AnimationGame a;
    // Looping keeps the clip from finishing by itself, so what ends it here can only be Stop.
    AnimationSequencer::PlayStep(Idle(), true);
    a.game.RunFrames(3);
    AnimationSequencer::Stop();
    AnimationSequencer::Stop();
    a.game.RunFrame();
    const std::vector<std::string> statuses = a.Statuses();
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses[statuses.size() - 2], "Stopping");
    EXPECT_EQ(statuses.back(), "Stopped");
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Stopping"), 1);
    a.ExpectBalanced();
    // The second Stop must not ask the game to abort the task again.
    EXPECT_EQ(a.game.Animation().AbortRequests(), 1);
  });
}

TEST(AnimationSequencer, ALibraryHasFifteenSecondsAndAClipFiveFromAFreePlayer) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    AnimationGame a;
    a.game.Animation().AddLibrary("SLOW", {{"x", 1.0f}}, false, 1000);
    AnimationSequencer::PlayStep(Step("SLOW", "x"), false);
    // The first frame takes the request at time 0 and the other 149 add 14.9 s, so the next frame
    // reaches 15 s and the load fails.
    a.game.RunFrames(150);  // the request's tick, then 14.9 s
    EXPECT_EQ(a.Status(), "Loading SLOW...");
    a.game.RunFrame();
    EXPECT_EQ(a.Status(), "Animation library did not load: SLOW");
    // A library that timed out must have its request given back too.
    a.ExpectBalanced();

    // In a vehicle for ten seconds, then free: the five seconds count from there.
    const HostAddr car = a.game.World().SpawnVehicle(411, 0, 0, 0);
    a.game.World().SeatPlayer(car);
    // With clips kept from starting, the task is made but the status stays at "Starting" until the
    // time limit ends it.
    a.game.Animation().SetClipsStart(false);
    AnimationSequencer::PlayStep(Idle(), false);
    // Ten seconds of waiting is twice the limit for a clip, so a clock running from the request
    // would already have failed the step.
    a.game.RunFrames(100);
    EXPECT_EQ(a.Status(), "Waiting for player to be on foot and free");
    a.game.World().SeatPlayer(0);
    // The player is free and the step starts in this frame, which is time 0. The 49 frames after
    // it reach 4.9 s, and one more makes the 5 s.
    a.game.RunFrame();
    EXPECT_EQ(a.Status(), "Starting ped / IDLE_stance");
    a.game.RunFrames(49);
    EXPECT_EQ(a.Status(), "Starting ped / IDLE_stance");
    a.game.RunFrame();
    EXPECT_EQ(a.Status(), "Animation failed to start: ped / IDLE_stance");
    a.ExpectBalanced();
  });
}

TEST(AnimationSequencer, ATaskPoolRunDryFailsTheStartAndConstructsNothing) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    AnimationGame a;
    a.game.Animation().SetTaskRoom(0);
    AnimationSequencer::PlayStep(Idle(), false);
    // One frame is enough: without room for a task the step fails at once and does not wait out
    // the five seconds.
    a.game.RunFrame();
    EXPECT_EQ(a.Status(), "Animation failed to start: ped / IDLE_stance");
    EXPECT_TRUE(a.game.Animation().Constructions().empty());
    a.ExpectBalanced();
  });
}

TEST(AnimationSequencer, UnknownLibrariesAndAnimationsFinishWithTheirNames) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    AnimationGame a;
    AnimationSequencer::PlayStep(Step("NOPE", "x"), false);
    // A library the game does not know is refused in the first tick.
    a.game.RunFrame();
    EXPECT_EQ(a.Status(), "Animation library not found: NOPE");
    AnimationSequencer::PlayStep(Step("DANCING", "missing"), false);
    // The animation can only be looked up once its library is loaded, so this failure comes some
    // frames later. The reference taken by then must be returned, which the balance check shows.
    ASSERT_TRUE(a.FramesUntil("Animation not found: DANCING / missing", 10));
    a.ExpectBalanced();
  });
}

TEST(AnimationSequencer, ALoopingClipRunsOnAndADurationRestartsItEveryThreeSeconds) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    AnimationGame a;
    AnimationSequencer::PlayStep(Step("DANCING", "DAN_LOOP_A"), true);
    // Ten seconds are about five rounds of this 2 second clip, yet only one task is constructed:
    // flag 0x2 makes the clip loop in the game, without a restart by the sequencer.
    a.game.RunFrames(100);
    EXPECT_EQ(a.Status(), "Playing DANCING / DAN_LOOP_A");
    ASSERT_EQ(a.game.Animation().Constructions().size(), 1u);
    EXPECT_EQ(a.game.Animation().Constructions()[0].flags, 0x3u);

    // Started in the tick that takes the request; the clip comes with the game's next step,
    // and 3 s of play later the step starts again, through its library, in the next tick.
    AnimationSequencer::PlayStep(Step("ped", "IDLE_stance", 3000), true);
    a.game.RunFrames(2);
    ASSERT_EQ(a.game.Animation().Constructions().size(), 2u);
    a.game.RunFrames(30);
    EXPECT_EQ(a.game.Animation().Constructions().size(), 2u);
    a.game.RunFrame();
    EXPECT_EQ(a.game.Animation().Constructions().size(), 3u);
    // One round takes 32 frames: one for the clip to appear after its task is constructed, 30 for
    // the 3 s of play, and one for the tick that starts the step again.
    a.game.RunFrames(32);
    EXPECT_EQ(a.game.Animation().Constructions().size(), 4u);
    EXPECT_TRUE(AnimationSequencer::IsActive());
    // Each restart must get rid of the task before it, or the count would grow with the rounds.
    EXPECT_EQ(a.game.Animation().LiveTasks(), 1);
  });
}

TEST(AnimationSequencer, OnlyTheLastStepOfASequenceThatDoesNotLoopHolds) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    AnimationGame a;
    // All three steps ask to hold, so reaching the third shows that the request is ignored for the
    // first two.
    const std::vector<SequenceStep> steps = {Step("SHORT", "a", -1, true), Step("SHORT", "b", -1, true),
                                             Step("SHORT", "c", -1, true)};
    AnimationSequencer::PlaySequence(steps, false);
    ASSERT_TRUE(a.FramesUntil("Holding final pose", 40));
    EXPECT_EQ(AnimationSequencer::StepIndex(), 2u);
    a.game.RunFrames(30);
    EXPECT_EQ(a.Status(), "Holding final pose");
    EXPECT_TRUE(AnimationSequencer::IsPaused());
    // The held pose is a clip at speed 0, which is why IsPaused is true while the status still
    // says it is holding.
    EXPECT_EQ(a.game.Animation().ClipSpeed(a.game.Animation().ScriptedClip()), 0.0f);

    // A speed set while holding keeps CJ in the final pose, now paused there; Resume plays
    // the clip again from its start.
    const HostAddr clip = a.game.Animation().ScriptedClip();
    AnimationSequencer::SetSpeed(2.0f);
    a.game.RunFrames(3);
    EXPECT_TRUE(AnimationSequencer::IsPaused());
    // Clip "c" is half a second long, so 0.5 is its last frame; the new speed must not move it on
    // or rewind it.
    EXPECT_EQ(a.game.Animation().ClipTime(clip), 0.5f);
    EXPECT_EQ(a.game.Animation().ClipSpeed(clip), 0.0f);
    AnimationSequencer::SetPaused(false);
    a.game.RunFrame();
    EXPECT_EQ(a.Status(), "Playing SHORT / c");
    EXPECT_LT(a.game.Animation().ClipTime(a.game.Animation().ScriptedClip()), 0.5f);

    AnimationSequencer::PlaySequence(steps, true);
    a.game.RunFrames(60);
    // The first run and one pass through the looped list give about six constructions, so more
    // than eight means the list has started over. The count below stays at the one hold of the
    // first run, as a looped sequence does not hold its last step.
    EXPECT_GT(a.game.Animation().Constructions().size(), 8u);
    const std::vector<std::string> statuses = a.Statuses();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Holding final pose"), 1);
  });
}

TEST(AnimationSequencer, PauseHoldsTheDurationAndSeekingPausesOnTheFrame) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    AnimationGame a;
    AnimationSequencer::PlayStep(Step("DANCING", "dnce_M_a", 1000), false);
    ASSERT_TRUE(a.FramesUntil("Playing DANCING / dnce_M_a", 10));
    // About 0.4 s of the one second is used before the pause.
    a.game.RunFrames(4);
    AnimationSequencer::SetPaused(true);
    a.game.RunFrame();
    EXPECT_EQ(a.Status(), "Paused");
    const HostAddr clip = a.game.Animation().ScriptedClip();
    const float pausedAt = a.game.Animation().ClipTime(clip);
    // Three seconds of pause are longer than the whole duration. If they counted, the step would
    // be over on resuming; instead it plays for three more frames and finishes shortly after.
    a.game.RunFrames(30);
    EXPECT_EQ(a.Status(), "Paused");
    EXPECT_EQ(a.game.Animation().ClipTime(clip), pausedAt);
    AnimationSequencer::SetPaused(false);
    a.game.RunFrames(3);
    EXPECT_EQ(a.Status(), "Playing DANCING / dnce_M_a");
    ASSERT_TRUE(a.FramesUntil("Finished", 5));

    AnimationSequencer::PlayStep(Step("DANCING", "dnce_M_a"), true);
    ASSERT_TRUE(a.FramesUntil("Playing DANCING / dnce_M_a", 10));
    // The position is a fraction of the clip: 1.0 on this 4 second clip is the time 4.0. Wrapped
    // round as a loop would, it would land on 0.
    AnimationSequencer::SetPosition(1.0f);
    a.game.RunFrame();
    EXPECT_EQ(a.Status(), "Paused");
    const HostAddr looping = a.game.Animation().ScriptedClip();
    EXPECT_EQ(a.game.Animation().ClipTime(looping), 4.0f) << "the end of a looping clip, not its start";
    EXPECT_EQ(a.game.Animation().ClipSpeed(looping), 0.0f);
    // Seeking stops the clip but leaves it looping, so it can go on looping after the restart.
    EXPECT_TRUE(a.game.Animation().ClipFlags(looping) & HostOffset::ClipLoopedBit);
    AnimationSequencer::Restart();
    a.game.RunFrames(2);
    EXPECT_EQ(a.Status(), "Playing DANCING / dnce_M_a");
    // Read through the clip found before Restart, which shows that this clip itself went back to
    // its beginning.
    EXPECT_LT(a.game.Animation().ClipTime(looping), 0.5f);
  });
}

TEST(AnimationSequencer, EveryInterruptionFinishesAndGivesBackWhatWasTaken) {
  struct Case {
    const char* name;
    std::function<void(sim::SimGame&)> interrupt;
  };
  // The cases change the tasks, the player's state, the clump or ped the clip hangs on, the clip
  // itself, or the walk input. All must end in the same status.
  const Case cases[] = {
      {"a response task in slot 0", [](sim::SimGame& g) { g.Animation().PutGameTask(0); }},
      {"an event task in slot 2", [](sim::SimGame& g) { g.Animation().PutGameTask(2); }},
      {"death", [](sim::SimGame& g) { g.World().SetPlayerHealth(0); }},
      {"a vehicle", [](sim::SimGame& g) { g.World().SeatPlayer(g.World().SpawnVehicle(411, 0, 0, 0)); }},
      {"the clump replaced", [](sim::SimGame& g) { g.Animation().ReplaceClump(); }},
      {"the player ped replaced", [](sim::SimGame& g) { g.Animation().ReplacePlayerPed(); }},
      {"the task finished", [](sim::SimGame& g) { g.Animation().FinishScriptedTask(); }},
      {"the clip blending out", [](sim::SimGame& g) { g.Animation().BlendOut(g.Animation().ScriptedClip()); }},
      {"walking by hand", [](sim::SimGame& g) { g.Animation().SetWalk(0, 0, -128); }},
      {"steering by hand", [](sim::SimGame& g) { g.Animation().SetWalk(0, 21, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Changes such as death or a replaced ped would carry over to the next case, so each has its
    // own process.
    OSTRELLE_EXPECT_IN_FRESH_PROCESS([&] {
      AnimationGame a;
      // A looping step cannot reach its own end, so leaving the playing state must come from the
      // interruption.
      AnimationSequencer::PlayStep(Step("DANCING", "DAN_LOOP_A"), true);
      ASSERT_TRUE(a.FramesUntil("Playing DANCING / DAN_LOOP_A", 10));
      c.interrupt(a.game);
      a.game.RunFrames(2);
      EXPECT_EQ(a.Status(), kInterrupted);
      EXPECT_FALSE(AnimationSequencer::IsActive());
      // Two more frames let the game finish dropping the task and the clip before the balance is
      // checked.
      a.game.RunFrames(2);
      a.ExpectBalanced();
      EXPECT_TRUE(a.game.Animation().PlayerClips().empty()) << "the clip is gone from the clump";
    });
  }
}

TEST(AnimationSequencer, WalkInputWithTheMenuOpenLeavesTheClipPlaying) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    AnimationGame a;
    AnimationSequencer::PlayStep(Step("DANCING", "DAN_LOOP_A"), true);
    ASSERT_TRUE(a.FramesUntil("Playing DANCING / DAN_LOOP_A", 10));
    a.AltZ();
    // The same input interrupts a clip within two frames when the menu is closed; here five frames
    // pass with the menu open.
    a.game.Animation().SetWalk(0, 0, -128);
    a.game.RunFrames(5);
    EXPECT_EQ(a.Status(), "Playing DANCING / DAN_LOOP_A");
  });
}

TEST(AnimationSequencer, ANewStepReplacesTheRunningOneFromLoading) {
  OSTRELLE_EXPECT_IN_FRESH_PROCESS([] {
    AnimationGame a;
    AnimationSequencer::PlayStep(Step("DANCING", "DAN_LOOP_A"), true);
    ASSERT_TRUE(a.FramesUntil("Playing DANCING / DAN_LOOP_A", 10));
    // Requested without a Stop. One tick must end the old task, give back DANCING and start the
    // new step, so a single live task remains.
    AnimationSequencer::PlayStep(Idle(), false);
    a.game.RunFrame();
    EXPECT_EQ(a.Status(), "Starting ped / IDLE_stance");
    EXPECT_EQ(a.game.Animation().References("DANCING"), 0);
    EXPECT_EQ(a.game.Animation().Requests("DANCING"), 0);
    EXPECT_EQ(a.game.Animation().LiveTasks(), 1);
  });
}

}  // namespace

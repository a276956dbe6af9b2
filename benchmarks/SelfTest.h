// The program's own cases, run only when asked (--ostrelle_self_test, with
// --benchmark_filter=SelfTest/): they show how the program tells a case that failed in some
// repetitions only, which ctest checks with one repetition and with five
// (tests/native/benchmarks/failing-cases.sh). Each call of a case is one repetition of it:
//   SelfTest/passes                 never fails, and meets its goal;
//   SelfTest/fails-after-its-loop   fails once its loop ran, in repetitions 1 and 4;
//   SelfTest/fails-before-its-loop  fails before its loop starts, in repetition 3.
#pragma once

namespace SelfTest {

// Adds the cases to those the program runs; before the cases run.
void Register();

}  // namespace SelfTest

// A DLL whose export of a trainer name uses the stdcall convention, for the check that
// refuses one: a caller using the C convention would have its stack unbalanced.
extern "C" __declspec(dllexport) int __attribute__((stdcall)) OstrelleTrainerActionState(int index) {
  return index > 0 ? 1 : -1;
}

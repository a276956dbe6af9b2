// A DLL linked with --no-seh, for the check that refuses one.
extern "C" __declspec(dllexport) int NoSehAnswer() { return 42; }

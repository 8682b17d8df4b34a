// A module for the module layer's tests: one exported function.
extern "C" __attribute__((visibility("default"))) int SampleAnswer() { return 42; }

// A library that the delay loader's tests load; the tests tell its copies apart by their files.
#define TLM_DELAYED_EXPORT extern "C" __attribute__((visibility("default")))

TLM_DELAYED_EXPORT int TlmDelayedAnswer() { return 42; }

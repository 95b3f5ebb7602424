// Library unloads against the end of the process: once the main thread begins to exit, no other
// thread unmaps a library under the destructors the exit runs.
#pragma once

namespace tlm::platform {

/// The main thread begins to exit: later unloads are refused, and one under way is waited for.
void BeginProcessExit();

/// Whether the caller may unload a library now; false once the process is exiting, when the
/// library stays loaded until the process is gone. A true answer is matched by EndUnload.
bool BeginUnload();
void EndUnload();

}  // namespace tlm::platform

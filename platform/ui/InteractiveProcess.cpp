// The interactive-process test: whether this process may show UI (a display or a terminal),
// with the host profile's setting and a test override.
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <mutex>

#include "tlmwin/SystemRoot.h"
#include "tlmwin/ui.h"

namespace tlm::platform {
namespace {

struct OverrideState {
  std::mutex lock;
  std::optional<bool> value;
};

OverrideState& Override() {
  static OverrideState* state = new OverrideState;
  return *state;
}

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

bool HasTerminal() { return isatty(STDIN_FILENO) || isatty(STDOUT_FILENO) || isatty(STDERR_FILENO); }

}  // namespace

bool IsInteractiveProcess() {
  {
    std::lock_guard<std::mutex> guard(Override().lock);
    if (Override().value) return *Override().value;
  }
  std::string setting = HostProfile::Get("ui", "interactive", "auto");
  for (auto& c : setting) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (setting == "on") return true;
  if (setting == "off") return false;
  return HasDisplay() || HasTerminal();
}

void SetInteractiveOverride(std::optional<bool> interactive) {
  std::lock_guard<std::mutex> guard(Override().lock);
  Override().value = interactive;
}

}  // namespace tlm::platform

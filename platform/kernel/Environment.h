// The process environment as the layer's calls see it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tlm::platform {

/// The value of an environment variable (names compared without case): what
/// SetEnvironmentVariableW set, else the real environment, else the layer's answer for the
/// Windows variables the driver expects (SystemRoot, TEMP, USERPROFILE ...).
std::optional<std::u16string> EnvironmentValue(std::u16string_view name);

/// The environment a child process gets: the real environment with SetEnvironmentVariableW's
/// changes, as "NAME=value" texts.
std::vector<std::string> EnvironmentForChild();

}  // namespace tlm::platform

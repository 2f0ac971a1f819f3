#pragma once
// The player's settings that live outside the save record, in a small text file beside it: one
// "name=value" line each.

#include <optional>
#include <string>

namespace device {

constexpr const char* SETTINGS_FILE = "settings.txt";

// The value of a setting; nothing when the file or the line is missing.
std::optional<std::string> readSetting(const std::string& file, const std::string& name);
// Sets one setting and keeps the others; the file is replaced only once the new one is whole.
// False when it could not be written.
bool writeSetting(const std::string& file, const std::string& name, const std::string& value);

}  // namespace device

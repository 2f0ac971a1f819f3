/*
 * Keeps settings as name=value lines: reading returns the text after '=' on the first line of that
 * name, and writing drops every line of that name and every empty line, appends the new one at the
 * end and replaces the whole file.
 */
#include "device/Settings.h"

#include <fstream>
#include <vector>

#include "device/SaveFile.h"

namespace device {

std::optional<std::string> readSetting(const std::string& file, const std::string& name) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // The '=' must follow the name at once, so the name "vol" never matches the line
        // "volume=3".
        if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 &&
            line[name.size()] == '=') {
            return line.substr(name.size() + 1);
        }
    }
    return std::nullopt;
}

bool writeSetting(const std::string& file, const std::string& name, const std::string& value) {
    std::vector<std::string> lines;
    {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            const bool same = line.size() > name.size() &&
                              line.compare(0, name.size(), name) == 0 && line[name.size()] == '=';
            if (!same && !line.empty()) lines.push_back(line);
        }
    }
    lines.push_back(name + "=" + value);
    std::string text;
    for (const std::string& l : lines)
        text += l + '\n';
    // Written as the save is: whole or not at all, and for the player's eyes only.
    return replaceFile(file, std::vector<int8_t>(text.begin(), text.end())) == 0;
}

}  // namespace device

#include "device/Settings.h"

#include <cstdio>
#include <fstream>
#include <vector>

namespace device {

std::optional<std::string> readSetting(const std::string& file, const std::string& name) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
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
    const std::string tmp = file + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        for (const std::string& l : lines)
            out << l << '\n';
        out.flush();
        if (!out) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace device

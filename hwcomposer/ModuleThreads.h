// Counts this process's threads that carry one of the composer module's thread names, so that a
// test or the simulator can tell that closing the device or unloading the module stopped them.
#pragma once

#include <dirent.h>
#include <stdio.h>

#include <string>

namespace hwc {

// -1 when the thread list cannot be read.
inline int moduleThreadCount() {
    int n = 0;
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr) return -1;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        std::string path = std::string("/proc/self/task/") + e->d_name + "/comm";
        FILE* f = fopen(path.c_str(), "r");
        if (f == nullptr) continue;
        char name[32] = {0};
        if (fgets(name, sizeof(name), f) != nullptr) {
            std::string s(name);
            if (!s.empty() && s.back() == '\n') s.pop_back();
            if (s == "VSyncThreadHWC" || s == "DisplayThread" || s == "FBThread") n++;
        }
        fclose(f);
    }
    closedir(dir);
    return n;
}

}  // namespace hwc

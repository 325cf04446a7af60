// System properties: a process-wide table, preloaded from ANDROID_PROPERTIES.
#include <cutils/properties.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex gLock;
std::map<std::string, std::string> gTable;
// Set once the environment has been parsed. property_reset parses it again.
bool gLoaded = false;

bool validKey(const char* key) {
    // Null and empty keys are rejected, as are keys of PROPERTY_KEY_MAX characters or more.
    return key && key[0] && strlen(key) < PROPERTY_KEY_MAX;
}

// Caller holds gLock.
void loadEnvironmentLocked() {
    gLoaded = true;
    const char* env = getenv("ANDROID_PROPERTIES");
    if (!env) return;
    std::string all(env);
    size_t pos = 0;
    // The test uses <= so that a trailing empty entry is still visited. end + 1 then passes the
    // size and ends the loop.
    while (pos <= all.size()) {
        // Entries are split on comma, semicolon or newline. "a=1,b=2;c" gives a=1 and b=2, and c
        // is skipped for having no '='.
        size_t end = all.find_first_of(",;\n", pos);
        if (end == std::string::npos) end = all.size();
        std::string entry = all.substr(pos, end - pos);
        size_t eq = entry.find('=');
        if (eq != std::string::npos) {
            std::string key = entry.substr(0, eq);
            // Only the first '=' splits the entry, so "k=a=b" gives the value "a=b".
            std::string value = entry.substr(eq + 1);
            // Empty and oversized values are skipped. A later duplicate key overwrites the earlier
            // one.
            if (validKey(key.c_str()) && value.size() < PROPERTY_VALUE_MAX && !value.empty()) {
                gTable[key] = value;
            }
        }
        pos = end + 1;
    }
}

}  // namespace

extern "C" int property_get(const char* key, char* value, const char* default_value) {
    if (!key || !value) return -1;
    std::string result;
    {
        std::lock_guard<std::mutex> l(gLock);
        if (!gLoaded) loadEnvironmentLocked();
        auto it = gTable.find(key);
        if (it != gTable.end()) {
            result = it->second;
        } else if (default_value) {
            result = default_value;
        }
    }
    // value must hold PROPERTY_VALUE_MAX bytes. Longer text is cut so that the terminator fits. A
    // missing key with a null default yields "" and returns 0.
    if (result.size() >= PROPERTY_VALUE_MAX) result.resize(PROPERTY_VALUE_MAX - 1);
    memcpy(value, result.c_str(), result.size() + 1);
    return static_cast<int>(result.size());
}

extern "C" int property_set(const char* key, const char* value) {
    if (!validKey(key)) return -1;
    if (value && strlen(value) >= PROPERTY_VALUE_MAX) return -1;
    std::lock_guard<std::mutex> l(gLock);
    if (!gLoaded) loadEnvironmentLocked();
    // A null or empty value removes the key instead of storing it.
    if (!value || !value[0]) {
        gTable.erase(key);
    } else {
        gTable[key] = value;
    }
    return 0;
}

extern "C" void property_reset(void) {
    std::lock_guard<std::mutex> l(gLock);
    gTable.clear();
    // Drops every property set at run time and loads the environment ones again.
    loadEnvironmentLocked();
}

// android::Singleton<T>: one instance per process, created under a lock on first getInstance().
// Instances live until the program (or the library that owns them) is unloaded; destroyInstance()
// deletes the instance so that tests can start from a fresh one.
#pragma once
#include <utils/Mutex.h>

namespace android {

template <typename TYPE>
class Singleton {
public:
    static TYPE& getInstance() {
        Mutex::Autolock _l(sLock);
        if (sInstance == nullptr) sInstance = new TYPE();
        return *sInstance;
    }
    static bool hasInstance() {
        Mutex::Autolock _l(sLock);
        return sInstance != nullptr;
    }
    // Deletes the instance; the next getInstance() creates a new one. Nothing may still use it.
    static void destroyInstance() {
        TYPE* old;
        {
            Mutex::Autolock _l(sLock);
            old = sInstance;
            sInstance = nullptr;
        }
        delete old;
    }

protected:
    Singleton() = default;
    ~Singleton() = default;

private:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;
    static inline Mutex sLock;
    static inline TYPE* sInstance = nullptr;
};

}  // namespace android

// The storage of the instance lives in the template itself; the macro is kept so that code written
// for the platform compiles unchanged.
#define ANDROID_SINGLETON_STATIC_INSTANCE(TYPE) template class ::android::Singleton<TYPE>;

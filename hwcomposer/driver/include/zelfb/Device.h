// The one seam through which the composer reaches its devices: open, request, close.
//
// Calls behave like the system calls: a descriptor or 0 on success, -1 with errno set on failure.
// By default they reach the simulated display driver in this process (zelfb/SimDriver.h); a test
// may install a backend of its own.
#pragma once
#include <fcntl.h>

#include <cstdint>

namespace zelfb {

class DeviceBackend {
public:
    virtual ~DeviceBackend() = default;
    virtual int open(const char* path, int flags) = 0;
    virtual int ioctl(int fd, unsigned long request, uintptr_t arg) = 0;
    virtual int close(int fd) = 0;
};

// Replaces the backend (null restores the simulated driver); returns the previous one.
DeviceBackend* setDeviceBackend(DeviceBackend* backend);

int openDevice(const char* path, int flags);
int ioctlDevice(int fd, unsigned long request, uintptr_t arg = 0);
// A pointer argument (an integer argument, such as 0 or an orientation, takes the call above).
template <typename T>
inline int ioctlDevice(int fd, unsigned long request, T* arg) {
    return ioctlDevice(fd, request, reinterpret_cast<uintptr_t>(arg));
}
int closeDevice(int fd);

}  // namespace zelfb

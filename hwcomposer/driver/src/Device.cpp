// The device seam: every open, request and close of the composer goes through here.
#include <zelfb/Device.h>

#include <atomic>

#include <zelfb/SimDriver.h>

namespace zelfb {

namespace {

// Forwards each call to the process-wide SimDriver, so every descriptor the composer opens names a
// simulated device while this backend is installed.
class SimBackend : public DeviceBackend {
public:
    int open(const char* path, int flags) override { return SimDriver::instance().open(path, flags); }
    int ioctl(int fd, unsigned long request, uintptr_t arg) override {
        return SimDriver::instance().ioctl(fd, request, arg);
    }
    int close(int fd) override { return SimDriver::instance().close(fd); }
};

SimBackend gSimBackend;
// Starts on the simulator; loaded atomically on each call, so a swap takes effect at the next
// call, while a call already running finishes on the backend it loaded.
std::atomic<DeviceBackend*> gBackend{&gSimBackend};

}  // namespace

DeviceBackend* setDeviceBackend(DeviceBackend* backend) {
    // A null backend reinstalls the simulator, and a null return means the simulator was in force,
    // so passing the result back restores the previous state.
    DeviceBackend* previous = gBackend.exchange(backend ? backend : &gSimBackend);
    return previous == &gSimBackend ? nullptr : previous;
}

int openDevice(const char* path, int flags) { return gBackend.load()->open(path, flags); }
int ioctlDevice(int fd, unsigned long request, uintptr_t arg) { return gBackend.load()->ioctl(fd, request, arg); }
int closeDevice(int fd) { return gBackend.load()->close(fd); }

}  // namespace zelfb

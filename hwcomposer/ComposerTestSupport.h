// Test helpers for the composer module: composition lists with real graphic buffers, and waiting
// on a condition with a deadline.
#pragma once

#include <pthread.h>
#include <string.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <hardware/hwcomposer.h>
#include <ui/GraphicBuffer.h>

namespace hwctest {

// A composition list of `count` layers, all OpenGL layers (kind 0) without buffers at first.
class LayerList {
public:
    explicit LayerList(size_t count)
        : mStorage(sizeof(hwc_layer_list_t) + count * sizeof(hwc_layer_t)) {
        get()->numHwLayers = static_cast<uint32_t>(count);
    }
    hwc_layer_list_t* get() { return reinterpret_cast<hwc_layer_list_t*>(mStorage.data()); }
    hwc_layer_t& layer(size_t i) { return get()->hwLayers[i]; }

private:
    std::vector<unsigned char> mStorage;
};

// Graphic buffers and per-identity layer mutexes that outlive the lists pointing at them.
class LayerFactory {
public:
    ~LayerFactory() {
        for (auto& m : mMutexes) pthread_mutex_destroy(m.second.get());
    }

    // An RGBA buffer of one colour (bytes R, G, B, A).
    android::sp<android::GraphicBuffer> solidRgba(uint32_t w, uint32_t h, uint32_t rgba) {
        android::sp<android::GraphicBuffer> buffer = new android::GraphicBuffer(w, h, 1, 0x33);
        uint8_t* p = buffer->data();
        for (size_t i = 0; i + 4 <= buffer->getSize(); i += 4) memcpy(p + i, &rgba, 4);
        mBuffers.push_back(buffer);
        return buffer;
    }

    pthread_mutex_t* mutexFor(uint32_t identity) {
        auto& m = mMutexes[identity];
        if (!m) {
            m = std::make_unique<pthread_mutex_t>();
            pthread_mutex_init(m.get(), nullptr);
        }
        return m.get();
    }

    // Turns `layer` into a media (kind 3) or camera (kind 4) layer showing `buffer` in `frame`.
    void media(hwc_layer_t& layer, uint32_t identity, const android::sp<android::GraphicBuffer>& buffer,
               android::Rect frame, int kind = HWC_LAYER_TYPE_MEDIA) {
        layer = hwc_layer_t{};
        layer.layerType = kind;
        layer.identity = identity;
        layer.mutex = mutexFor(identity);
        layer.graphicBuffer = buffer.get();
        layer.handle = buffer->handle;
        layer.sourceCrop = android::Rect(0, 0, buffer->getWidth(), buffer->getHeight());
        layer.displayFrame = frame;
    }

private:
    std::vector<android::sp<android::GraphicBuffer>> mBuffers;
    std::map<uint32_t, std::unique_ptr<pthread_mutex_t>> mMutexes;
};

// Polls `done` until it holds or `timeoutMs` passes.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace hwctest

// Pixel formats and their sizes.
#pragma once
#include <cstddef>
#include <cstdint>

#include <system/graphics.h>

namespace android {

typedef int32_t PixelFormat;

// Bytes per pixel of a packed format; 0 for planar YUV formats and unknown ones.
size_t bytesPerPixel(PixelFormat format);

}  // namespace android

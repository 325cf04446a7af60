/* Pixel formats and transforms of the graphics stack. */
#pragma once

enum {
    HAL_PIXEL_FORMAT_RGBA_8888 = 1,
    HAL_PIXEL_FORMAT_RGBX_8888 = 2,
    HAL_PIXEL_FORMAT_RGB_888 = 3,
    HAL_PIXEL_FORMAT_RGB_565 = 4,
    HAL_PIXEL_FORMAT_BGRA_8888 = 5,
    /* planar 4:2:0, Y then U then V, every plane packed at the image width */
    HAL_PIXEL_FORMAT_I420 = 0x100,
    /* 32-bit RGBA of the maker's video path, laid out as RGBA 8888 */
    HAL_PIXEL_FORMAT_VENDOR_RGBA = 0x1FF,
    /* planar 4:2:0, Y then V then U; Y stride a multiple of 16, chroma stride ALIGN(stride / 2, 16) */
    HAL_PIXEL_FORMAT_YV12 = 0x32315659,
};

enum {
    HAL_TRANSFORM_FLIP_H = 0x01,
    HAL_TRANSFORM_FLIP_V = 0x02,
    HAL_TRANSFORM_ROT_90 = 0x04,
    HAL_TRANSFORM_ROT_180 = 0x03,
    HAL_TRANSFORM_ROT_270 = 0x07,
};

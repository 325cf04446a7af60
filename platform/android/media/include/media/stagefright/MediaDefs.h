// Media type names the framework uses to describe port formats.
#pragma once

namespace android {

extern const char *MEDIA_MIMETYPE_AUDIO_RAW;
// Compressed audio of any codec that the FFmpeg libraries decode; the codec travels in the role.
extern const char *MEDIA_MIMETYPE_AUDIO_FFMPEG;

}  // namespace android

// Media type names the framework uses to describe port formats.
#include <media/stagefright/MediaDefs.h>

namespace android {

const char *MEDIA_MIMETYPE_AUDIO_RAW = "audio/raw";
const char *MEDIA_MIMETYPE_AUDIO_FFMPEG = "audio/ffmpeg";

}  // namespace android

/* Messages of the audio task. */
#ifndef AUD_MSG_H
#define AUD_MSG_H

#include "kal_types.h"

typedef enum {
    AUD_FORMAT_AMR,
    AUD_FORMAT_MIDI,
    AUD_FORMAT_WAV,
    AUD_FORMAT_MP3
} aud_format_enum;

typedef struct {
    kal_uint8 left;
    kal_uint8 right;
} aud_gain_struct;

typedef struct aud_play_req_struct {
    MSG_HDR_FIELDS
    aud_format_enum format;
    kal_uint8 repeat;
    kal_uint8 volume;
    kal_uint32 file_handle;
    kal_wchar file_name[64];
    void (*on_done)(kal_int32 result);
} aud_play_req_struct;

typedef struct {
    MSG_HDR_FIELDS
    kal_uint8 path;
    aud_gain_struct gain[4];
} aud_volume_req_struct;

/* MSG_ID_AUD_EVENT_IND has no carrier of its own yet; its message entry stays "not found". */

#endif

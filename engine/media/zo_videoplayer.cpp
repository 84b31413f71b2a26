// The video player: shows a stream on the software screen at its frame rate, timed by
// the driver's double-buffered sound, by a voice playing a separate sound file, or by the
// frame timer; and the full-screen loop that plays a stream until it ends or is stopped.
#include <cstring>

#include "engine/data/zo_str.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_dsp.h"
#include "engine/kernel/zo_mem.h"
#include "engine/media/zo_joystick.h"
#include "engine/media/zo_keyboard.h"
#include "engine/media/zo_mouse.h"
#include "engine/media/zo_sound.h"
#include "engine/media/zo_videostream.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_screen.h"

// Characters and logical keys that stop a video.
static const int32_t stopkeys[] = {27, 32, 13};

zo_tvideoplayer *zo_videostream_newplayer(zo_tvideostream *stream, int32_t flags)
{
    if (!stream || (!stream->bitmap && !stream->sound))
        return nullptr;
    zo_tvideoplayer *player =
        (zo_tvideoplayer *)zo_mem_clearallocdebug(sizeof(zo_tvideoplayer), __FILE__, __LINE__);
    if (!player)
        return nullptr;
    player->stream = stream;
    player->flags = flags;
    const int32_t pw = stream->bitmap ? stream->bitmap->sizex : 0;
    const int32_t ph = stream->bitmap ? stream->bitmap->sizey : 0;
    const int32_t sw = zo_screen_getsizex(), sh = zo_screen_getsizey();
    if (pw == sw && ph == sh)
        player->flags &= ~ZO_VIDEOPLAYER_SCALE;
    else if (pw > sw || ph > sh)
        player->flags |= ZO_VIDEOPLAYER_SCALE;
    if (zo_tsound *block = stream->sound) {
        if (zo_driver_soundinitdoublebuffer(block->data, block->freq, block->stereo, block->size,
                                            255, 0) == -1) {
            stream->soundfrequency = 0;
            zo_sound_free(block);
            stream->sound = nullptr;
        }
    }
    return player;
}

void zo_videostream_setplayeraudiostream(zo_tvideoplayer *player, const char *name)
{
    if (player)
        zo_str_copy(player->audiofile, name);
}

zo_tvideostream *zo_videostream_getplayervideostream(zo_tvideoplayer *player)
{
    return player ? player->stream : nullptr;
}

// The frame picture into the screen buffer: scaled to the whole screen, or centred 1:1
// with what does not fit cut evenly on both sides. Both hold host-order pixels.
static void drawframe(zo_tvideoplayer *player, zo_tbitmap *frame)
{
    uint16_t *screen = zo_screen_getbuffer();
    if (!screen || frame->crunch != 0 || frame->bitpixel != 16)
        return;
    const uint16_t *pixels = (const uint16_t *)frame->picture;
    const int32_t pw = frame->sizex, ph = frame->sizey;
    const int32_t sw = zo_screen_getsizex(), sh = zo_screen_getsizey();
    if (player->flags & ZO_VIDEOPLAYER_SCALE) {
        zo_dsp_boxzoom16(pixels, pw, ph, screen, sw, sh);
        return;
    }
    const int32_t w = pw < sw ? pw : sw, h = ph < sh ? ph : sh;
    const int32_t sx = pw > sw ? (pw - sw) / 2 : 0, sy = ph > sh ? (ph - sh) / 2 : 0;
    const int32_t dx = sw > pw ? (sw - pw) / 2 : 0, dy = sh > ph ? (sh - ph) / 2 : 0;
    for (int32_t row = 0; row < h; row++)
        std::memcpy(screen + (int64_t)(dy + row) * sw + dx, pixels + (int64_t)(sy + row) * pw + sx,
                    (size_t)w * 2);
}

// Whether the next frame is due; 0 while it is not yet time.
static int32_t frameisdue(zo_tvideoplayer *player)
{
    zo_tvideostream *stream = player->stream;
    const int32_t fps = stream->framepersecond;
    if (fps <= 0)
        return 0; // a stream without pictures has no frame time
    zo_tsound *block = stream->sound;
    int32_t position;
    if (stream->voice != -1 && (position = zo_sound_getpos(stream->voice)) > 0 && block &&
        block->freq > 0) {
        // 64-bit products: a long sound's byte position times 1000 passes 32 bits
        const int64_t audio = ((int64_t)(position >> (block->stereo + 1))) * 1000 / block->freq;
        const int64_t frame = (int64_t)stream->currentframe * 1000 / fps;
        player->time = (int32_t)frame;
        return frame < audio;
    }
    if (block && stream->voice == -1 && zo_driver_issoundenabled())
        return zo_driver_soundwritedoublebuffer(block->data, 255, 0) != 0;
    player->time += zo_driver_gettimer();
    const int32_t period = 1000 / fps;
    if (player->time < period)
        return 0;
    // the remainder carries over; at most one frame per step
    player->time = period > 0 ? player->time % period : 0;
    return 1;
}

int32_t zo_videostream_streamplayer(zo_tvideoplayer *player)
{
    if (!player || !player->stream || !frameisdue(player))
        return 0;
    zo_tvideostream *stream = player->stream;
    zo_videostream_read(stream);
    if ((player->flags & ZO_VIDEOPLAYER_DRAW) && stream->bitmap)
        drawframe(player, stream->bitmap);
    return 1;
}

// 1 while a stop key, joystick button 0 or 1 or a mouse button is down.
static int32_t stopstate()
{
    const int32_t typed = zo_keyboard_inkey();
    for (int32_t key : stopkeys)
        if (typed == key || zo_keyboard_getkey(key))
            return 1;
    if (zo_joystick_getbutton(0, 0) || zo_joystick_getbutton(0, 1))
        return 1;
    return zo_mouse_getleftbutton() || zo_mouse_getrightbutton() ? 1 : 0;
}

// Starts the separate sound beside a stream without its own: the player's audio file, or
// the stream's name + ".snd". 1 when a voice plays it.
static int32_t startvoice(zo_tvideoplayer *player)
{
    zo_tvideostream *stream = player->stream;
    char name[ZO_STR_SIZE];
    if (player->audiofile[0]) {
        zo_str_copy(name, player->audiofile);
    } else {
        zo_str_copy(name, stream->name);
        zo_str_append(name, ".snd");
    }
    zo_tsound *sound = zo_sound_load(name);
    if (!sound)
        return 0;
    zo_sound_free(stream->sound);
    stream->sound = sound;
    stream->voice = zo_sound_playvoice2d(sound, 255, 256, 0, 2);
    if (stream->voice == -1) {
        zo_sound_free(sound);
        stream->sound = nullptr;
        return 0;
    }
    return 1;
}

void zo_videostream_runplayer(zo_tvideoplayer *player)
{
    if (!player || !player->stream)
        return;
    zo_tvideostream *stream = player->stream;
    const bool stoppable = !(player->flags & ZO_VIDEOPLAYER_NOSTOP);
    int32_t previous = stoppable ? stopstate() : 0;
    stream->voice = -1;
    const int32_t voiced = stream->soundfrequency == 0 ? startvoice(player) : 0;
    for (;;) {
        if (zo_videostream_streamplayer(player))
            zo_screen_flush();
        else
            zo_driver_readinput();
        zo_sound_mixer();
        if (stream->currentframe == stream->nbframe - 1)
            break;
        // a stream with no frames (a writer that never closed) or no pictures never
        // reaches a last frame: one step shows what there is
        if (stream->nbframe <= 0 || stream->framepersecond <= 0)
            break;
        if (stoppable) {
            const int32_t state = stopstate();
            if (state == 0 && previous == 1)
                break;
            previous = state;
        }
    }
    if (voiced) {
        zo_sound_stop(stream->voice);
        stream->voice = -1;
        zo_sound_free(stream->sound);
        stream->sound = nullptr;
    }
}

int32_t zo_videostream_freeplayer(zo_tvideoplayer *player)
{
    if (!player)
        return 0;
    if (player->stream && player->stream->sound)
        zo_driver_soundresetdoublebuffer();
    zo_mem_deallocdebug(player, __FILE__, __LINE__);
    return 0;
}

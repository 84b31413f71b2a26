// The .vid container: a ZOVD chunk holding eleven header chunks, then per frame a VIDE
// chunk (the 16-bit picture packed with the compressor method of PACK) and, with sound,
// a SOUN chunk (one block at sound codec level 4). Methods 9 and 10 code each frame
// against the one before it; the writer steers their quantization towards a frame size.
#include <cstring>
#include <utility>

#include "engine/data/zo_str.h"
#include "engine/files/zo_crunch.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/media/zo_sound.h"
#include "engine/media/zo_videostream.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"

// Reads and writes the container one frame per call, with all back-end state hanging from the
// stream's video pointer between open and close. Reading checks the whole header before it changes
// the stream's settings, then walks the frame chunks with a saved offset and goes back to the
// first one after the last frame. Writing packs a frame, unpacks its own result and keeps that as
// the reference, so that writer and reader predict from the same picture. The frame count is known
// only at the end, so a written file has to be closed for its header to be completed.
static const char vid_loadfunction[] = "zo_videostream_openvid";

// Back-end state, held in the stream's video pointer.
struct vidstate {
    // Stays -1 until a file is opened, which tells refuse whether there is a handle to close.
    int32_t file;
    int32_t filesize;   // reading: the limit of every chunk lookup
    int32_t nbframepos; // writing: file position of the NBFR value
    // The writer's working value: it starts at the stream's quantization and is steered after each
    // frame, while the stream's own value stays as the floor.
    int32_t quantization;
    // Set by openwrite alone. Reading answers 0 when it is set, writing answers 0 when it is not,
    // and close uses it to decide whether the header must be completed.
    int32_t writing;
    // Null when the stream has no pictures. Methods 9 and 10 use it as their reference, so its
    // size must match the frame picture's.
    zo_tbitmap *previous; // the last decoded frame
    uint8_t *packed;      // reading: one VIDE payload
    int32_t packedsize;
    uint8_t *work; // reading: method 10 work room
    uint8_t *soundpacked;
    int32_t soundpackedsize;
    int32_t first; // offset in the ZOVD payload of the first frame chunk
    // Moves on when a chunk is closed and returns to first when the frames start again.
    int32_t next;  // offset in the ZOVD payload of the next chunk to look up
};

// A .vid frame method: compressor methods 0 to 10.
static bool validmethod(int32_t method)
{
    // Methods 0 to 5 work on plain bytes, 6 to 8 on a picture by itself, 9 and 10 on a picture and
    // its reference. Both opens check the range, and the last else in encodeframe relies on it to
    // mean method 10.
    return method >= 0 && method <= 10;
}

static int32_t pixelbytes(zo_tbitmap *picture)
{
    // Two bytes per 16-bit pixel: 320 x 200 gives 128000. The product is 32-bit, which fits for
    // pictures read from a file because openread limits the frame bytes to a quarter of INT32_MAX.
    return picture->sizex * picture->sizey * 2;
}

static void releasestate(zo_tvideostream *stream, vidstate *state)
{
    // Also runs for a state that was only partly set up, whose buffers are still null from the
    // cleared allocation. It doesn't close the file, so a caller holding an open handle closes it
    // first.
    zo_bitmap_free(state->previous);
    zo_mem_deallocdebug(state->packed, __FILE__, __LINE__);
    zo_mem_deallocdebug(state->work, __FILE__, __LINE__);
    zo_mem_deallocdebug(state->soundpacked, __FILE__, __LINE__);
    zo_mem_deallocdebug(state, __FILE__, __LINE__);
    // With the pointer null, a later read, write or close of this stream returns at once instead
    // of using freed state.
    stream->videopointer = nullptr;
}

static uint8_t *allocbuffer(int32_t bytes)
{
    return (uint8_t *)zo_mem_allocdebug(bytes, __FILE__, __LINE__);
}

// Refuses the file: closes it and releases what the open acquired.
static int32_t refuse(zo_tvideostream *stream, vidstate *state, const char *name, const char *what)
{
    zo_sys_loaderror(vid_loadfunction, name, what);
    // The chunk records belong to the handle, so they are dropped while it is still open. The 0
    // returned is the failed open's own answer, which lets callers return this call directly.
    if (state->file >= 0) {
        zo_filechunck_drop(state->file);
        zo_file_close(state->file);
    }
    releasestate(stream, state);
    return 0;
}

// A buffer for one chunk's payload: no larger than the file that holds the chunk.
static int32_t clampfile(int32_t bytes, int32_t filesize)
{
    // If the worst-case packed size is 131000 bytes but the file has only 40000, 40000 is enough.
    return bytes < filesize ? bytes : filesize;
}

static int32_t openread(zo_tvideostream *stream, vidstate *state, const char *name)
{
    // The size is taken before opening because it also bounds every later chunk lookup.
    state->filesize = zo_file_getsize(name);
    if (state->filesize <= 0)
        return refuse(stream, state, name, "empty file");
    zo_file_open(name, &state->file, 1);
    if (state->file < 0 || zo_file_error != 0)
        return refuse(stream, state, name, "cannot open");
    const int32_t file = state->file, limit = state->filesize;
    // ZOVD stays open for as long as the stream does. The header and frame chunks are looked up
    // inside it, and closing the stream drops it.
    if (zo_filechunck_openread(file, limit, "ZOVD", 0) < 0)
        return refuse(stream, state, name, "no ZOVD chunck");

    // Header values go into locals first, so a refused file leaves the stream's size, rate and
    // sound settings as they were.
    int32_t version = 0, sizex = 0, sizey = 0, pack = 0, nbframe = 0, fps = 0;
    int32_t freq = 0, samples = 0, stereo = 0, scru = 0;
    struct field {
        const char *tag;
        int32_t *value;
    };
    const field fields[] = {{"VERS", &version}, {"SIZX", &sizex},   {"SIZY", &sizey},
                            {"PACK", &pack},    {"NBFR", &nbframe}, {"FSEC", &fps},
                            {"SFRE", &freq},    {"SAMP", &samples}, {"STER", &stereo},
                            {"SCRU", &scru}};
    // Ten of the eleven header chunks hold one integer and are read by this loop. NAME holds a
    // packed string and is read separately below.
    for (const field &f : fields)
        if (zo_filechunck_readvalue(file, limit, f.tag, f.value) < 0)
            return refuse(stream, state, name, "missing header chunck");
    if (zo_filechunck_openread(file, limit, "NAME", 0) < 0)
        return refuse(stream, state, name, "missing header chunck");
    char text[ZO_STR_SIZE] = {0};
    zo_filechunck_readpackedstring(file, text);
    zo_filechunck_close(file);
    // SCRU was already read in the loop. It is opened again only because closing it gives the
    // offset just past it, and as the last header chunk it ends where the first frame begins.
    if (zo_filechunck_openread(file, limit, "SCRU", 0) < 0)
        return refuse(stream, state, name, "missing header chunck");
    state->first = state->next = zo_filechunck_close(file);

    if (version < ZO_VIDEOSTREAM_MINVERSION)
        return refuse(stream, state, name, "version too old");
    if (!validmethod(pack))
        return refuse(stream, state, name, "unknown frame method");
    // The mask accepts only 0 and 1 for stereo, which is used as a shift count below.
    if (fps < 0 || freq < 0 || samples < 0 || (stereo & ~1))
        return refuse(stream, state, name, "bad header value");
    // Computed in 64 bits, since a header can claim 40000 x 40000, whose 3.2 billion bytes don't
    // fit in 32. The size is tested only when there are pictures; a sound-only file may hold
    // anything there.
    const int64_t framebytes = (int64_t)sizex * sizey * 2;
    if (fps != 0 && (sizex <= 0 || sizey <= 0 || framebytes > INT32_MAX / 4))
        return refuse(stream, state, name, "bad frame size");
    // Every frame and sound block is decoded from a chunk of this file: a size that no
    // chunk the file can hold decodes to is refused before anything is sized from it.
    if (fps != 0 && framebytes > zo_crunch_getunpackbound(pack, limit))
        return refuse(stream, state, name, "bad frame size");
    // A sample takes 2 bytes in mono and 4 in stereo: 1470 stereo samples shift left by 2 to 5880
    // bytes.
    const int64_t soundbytes = (int64_t)samples << (stereo + 1);
    // decodesound accepts a block only if its chunk has at least this level 4 length, so a block
    // whose packed length exceeds the whole file could never be played.
    if (freq != 0 && (soundbytes > INT32_MAX / 4 ||
                      zo_sound_getcrunchlength(4, stereo, (int32_t)soundbytes) > limit))
        return refuse(stream, state, name, "bad sound block size");
    // The frame and previous pictures, the packed buffer and method 10's work room, the
    // sound block and its packed buffer. A packed buffer holds one chunk's payload, so it
    // never needs more than the file.
    const int32_t packedsize =
        fps != 0 ? clampfile(zo_crunch_getsize((int32_t)framebytes), limit) : 0;
    const int32_t worksize = pack == ZO_CRUNCH_BLOCKLZ ? zo_crunch_getsize((int32_t)framebytes) : 0;
    const int32_t soundpackedsize =
        freq != 0 ? clampfile(zo_crunch_getsize((int32_t)soundbytes), limit) : 0;
    // The frame bytes count twice, for the previous picture made below and for the stream's frame
    // picture, which this function doesn't create. At 320 x 200 that is 256000 bytes before the
    // packed and work buffers.
    const int64_t need = fps != 0 ? framebytes * 2 + packedsize + worksize : 0;
    const int64_t soundneed = freq != 0 ? soundbytes + soundpackedsize : 0;
    if (!zo_lowmem_canalloc(need + soundneed))
        return refuse(stream, state, name, "not enough memory");

    // All checks have passed and nothing below refuses the file, so the stream can now take the
    // header's values.
    zo_str_copy(stream->name, text);
    stream->sizex = sizex;
    stream->sizey = sizey;
    stream->videocrunch = pack;
    stream->nbframe = nbframe;
    stream->framepersecond = fps;
    stream->soundfrequency = freq;
    stream->sampleperframe = samples;
    stream->soundstereo = stereo;
    stream->soundcrunch = scru;
    if (fps != 0) {
        state->previous = zo_bitmap_create(stream->name, sizex, sizey, 16);
        state->packedsize = packedsize;
        state->packed = allocbuffer(packedsize);
        if (worksize > 0)
            state->work = allocbuffer(worksize);
    }
    if (freq != 0) {
        state->soundpackedsize = soundpackedsize;
        state->soundpacked = allocbuffer(soundpackedsize);
    }
    return 1;
}

static int32_t openwrite(zo_tvideostream *stream, vidstate *state, const char *name)
{
    // Checked before the output file is created, so a wrong method never touches the disk.
    if (!validmethod(stream->videocrunch)) {
        zo_sys_loaderror(vid_loadfunction, name, "unknown frame method");
        releasestate(stream, state);
        return 0;
    }
    state->writing = 1;
    // a record reused after reading another file starts its count again, or NBFR would
    // promise frames this file does not hold
    stream->nbframe = 0;
    // Without pictures there is no previous picture, and writevid then skips the video part.
    if (stream->framepersecond != 0) {
        state->previous = zo_bitmap_create(stream->name, stream->sizex, stream->sizey, 16);
        state->quantization = stream->quantization;
    }
    // With pictures, a block covers one frame: 44100 Hz at 25 frames gives 1764 samples, and the
    // division drops any remainder. Without pictures, the block size in bytes sets it: 8192 bytes
    // in stereo shift right by 2 to 2048 samples.
    if (stream->soundfrequency != 0)
        stream->sampleperframe = stream->framepersecond != 0
                                     ? stream->soundfrequency / stream->framepersecond
                                     : stream->maxsizeperframe >> (stream->soundstereo + 1);
    // written beside the old file, which it replaces whole at the close
    zo_file_openreplace(name, &state->file);
    if (state->file < 0 || zo_file_error != 0) {
        zo_sys_loaderror(vid_loadfunction, name, "cannot create");
        zo_file_close(state->file);
        releasestate(stream, state);
        return 0;
    }
    const int32_t file = state->file;
    // Left open on purpose: the header and all frame chunks are written inside it, and closevid
    // closes it.
    zo_filechunck_openwrite(file, "ZOVD");
    auto value = [file](const char *tag, int32_t v) {
        zo_filechunck_openwrite(file, tag);
        zo_filechunck_writeint(file, v);
        zo_filechunck_close(file);
    };
    // The version written is the running engine's; openread compares it with the oldest version it
    // accepts.
    value("VERS", zo_orvandel_getversion());
    zo_filechunck_openwrite(file, "NAME");
    zo_filechunck_writepackedstring(file, stream->name);
    zo_filechunck_close(file);
    value("SIZX", stream->sizex);
    value("SIZY", stream->sizey);
    value("PACK", stream->videocrunch);
    // Taken just before the NBFR chunk is written, so the 8 bytes that precede the value are
    // added: a chunk starting at 100 has its value at 108. The 0 written next is replaced by
    // closevid.
    state->nbframepos = zo_file_getpos(file) + 8;
    value("NBFR", 0);
    value("FSEC", stream->framepersecond);
    value("SFRE", stream->soundfrequency);
    value("SAMP", stream->sampleperframe);
    value("STER", stream->soundstereo);
    // Must stay the last header chunk, because openread takes the end of SCRU as the start of the
    // frames.
    value("SCRU", stream->soundcrunch);
    return 1;
}

int32_t zo_videostream_openvid(zo_tvideostream *stream, const char *name, int32_t mode)
{
    if (!stream || !name)
        return 0;
    vidstate *state = (vidstate *)zo_mem_clearallocdebug(sizeof(vidstate), __FILE__, __LINE__);
    if (!state)
        return 0;
    // The cleared allocation would leave 0 here, which refuse would take for an open handle.
    state->file = -1;
    stream->videopointer = state;
    // Mode 1 reads; any other value creates a file.
    return mode == 1 ? openread(stream, state, name) : openwrite(stream, state, name);
}

void zo_videostream_closevid(zo_tvideostream *stream)
{
    vidstate *state = stream ? (vidstate *)stream->videopointer : nullptr;
    if (!state)
        return;
    if (state->writing) {
        // The chunk is closed while the position is still at the end of the data, and only then
        // does the file go back to fill in the frame count. Seeking first would close ZOVD from
        // the wrong place.
        zo_filechunck_close(state->file); // ZOVD: its size
        zo_file_seek(state->file, state->nbframepos, 0);
        zo_file_writeint(state->file, stream->nbframe);
    } else {
        zo_filechunck_drop(state->file);
    }
    zo_file_close(state->file);
    releasestate(stream, state);
}

// Reads the payload of the next chunk of the tag into buffer (capacity bytes): its size,
// or -1 when the chunk is missing or larger than the buffer (then skipped).
static int32_t readchunk(vidstate *state, const char *tag, uint8_t *buffer, int32_t capacity)
{
    // The search starts at the saved offset, so calls must follow the order of the file. When the
    // tag isn't found, the offset stays where it was.
    if (zo_filechunck_openread(state->file, state->filesize, tag, state->next) < 0)
        return -1;
    int32_t payload = zo_filechunck_getcurrentpayload(state->file);
    int32_t got = -1;
    // The payload size comes from the file, so it is compared with the buffer before any byte is
    // read. A short read counts as a failure too.
    if (payload >= 0 && payload <= capacity &&
        zo_file_read(state->file, buffer, payload) == payload && zo_file_error == 0)
        got = payload;
    // Closed even if nothing was read, which moves the offset past a chunk that was too large and
    // keeps later frames in step.
    state->next = zo_filechunck_close(state->file);
    return got;
}

static void decodeframe(zo_tvideostream *stream, vidstate *state)
{
    zo_tbitmap *frame = stream->bitmap;
    const int32_t bytes = pixelbytes(frame);
    int32_t packed = readchunk(state, "VIDE", state->packed, state->packedsize);
    int32_t result = -1;
    if (packed >= 0) {
        void *source = state->packed;
        void *destination = frame->picture;
        const int32_t method = stream->videocrunch;
        // Methods above 5 need the picture's dimensions, and also receive the previous picture and
        // the work room, which is null unless the method is 10.
        if (method <= 5)
            result = zo_crunch_unpackbounded(&source, packed, &destination, bytes, method);
        else
            result = zo_crunch_unpackpicturebounded(state->work, &source, packed,
                                                    state->previous->picture, &destination,
                                                    frame->sizex, frame->sizey, bytes, method);
    }
    // Covers a missing chunk, one too large for the buffer and a failed unpack alike. The black
    // picture then serves as the reference for the next frame, just as the writer does after a
    // frame it couldn't pack.
    if (result < 0)
        std::memset(frame->picture, 0, bytes); // a damaged or missing frame shows black
}

static void decodesound(zo_tvideostream *stream, vidstate *state)
{
    zo_tsound *block = stream->sound;
    zo_sound_crunch(block, 0);
    int32_t packed = readchunk(state, "SOUN", state->soundpacked, state->soundpackedsize);
    // The decoder below isn't told how long its input is, so the length is checked here. The -1 of
    // a missing chunk is also below the limit and gives silence.
    if (packed < zo_sound_getcrunchlength(4, block->stereo, block->size)) {
        std::memset(block->data, 0, block->size);
        return;
    }
    const uint8_t *input = state->soundpacked;
    int16_t *output = (int16_t *)block->data;
    zo_sound_decrunch4(&input, &output, block->stereo, block->size);
}

int32_t zo_videostream_readvid(zo_tvideostream *stream)
{
    vidstate *state = stream ? (vidstate *)stream->videopointer : nullptr;
    if (!state || state->writing)
        return 0;
    stream->currentframe++;
    // The counter and the chunk offset go back together. With 3 frames, successive reads answer 0,
    // 1, 2, 0.
    if (stream->currentframe >= stream->nbframe) {
        stream->currentframe = 0;
        state->next = state->first;
    }
    zo_tbitmap *frame = stream->bitmap;
    // the frame picture and the previous picture match the header's size: open made both
    if (frame && state->previous && frame->sizex == state->previous->sizex &&
        frame->sizey == state->previous->sizey) {
        // The first frame is decoded against black, so a loop gives the same picture each time
        // round. For later frames the swap turns the picture just shown into the reference without
        // copying, and the new frame overwrites the older buffer. Both must happen before
        // decodeframe. The frame's pixel pointer thus changes between reads and shouldn't be kept
        // by callers.
        if (stream->currentframe == 0)
            std::memset(state->previous->picture, 0, pixelbytes(state->previous));
        else
            std::swap(frame->picture, state->previous->picture);
        decodeframe(stream, state);
    }
    // While a player's own voice supplies the sound, the block is left alone and its SOUN chunk
    // stays unread; the next VIDE search then starts from that chunk.
    if (stream->sound && stream->voice == -1 && state->soundpacked)
        decodesound(stream, state);
    return stream->currentframe;
}

int32_t zo_videostream_steerquantization(int32_t q, int32_t least, int32_t S, int32_t M)
{
    // Widened because 16 * m would overflow 32 bits for a large target.
    const int64_t s = S, m = M;
    int32_t step = 0;
    // The value falls by 1 at a time but rises by up to 5. With a target of 8000, frames up to
    // 7000 bytes lower it, 7001 to 9000 keep it, 9001 raises it by 1, and anything above 16000 by
    // 5.
    if (s <= 7 * m / 8)
        return q - 1 < least ? least : q - 1;
    if (s > 16 * m / 8)
        step = 5;
    else if (s > 14 * m / 8)
        step = 4;
    else if (s > 12 * m / 8)
        step = 3;
    else if (s > 10 * m / 8)
        step = 2;
    else if (s > 9 * m / 8)
        step = 1;
    if (step == 0)
        return q;
    q += step;
    // For example, 254 with a step of 5 would be 259 and becomes 256.
    return q > ZO_VIDEOSTREAM_MAXQUANTIZATION ? ZO_VIDEOSTREAM_MAXQUANTIZATION : q;
}

static void printframe(const char *what, int32_t frame, const char *between, int32_t size,
                       const char *after, int32_t quantization)
{
    char text[ZO_STR_SIZE], number[32];
    zo_str_copy(text, what);
    zo_str_inttodec(number, frame);
    zo_str_append(text, number);
    zo_str_append(text, between);
    zo_str_inttodec(number, size);
    zo_str_append(text, number);
    // encodesound passes null here, so its line ends after the size.
    if (after) {
        zo_str_append(text, after);
        zo_str_inttodec(number, quantization);
        zo_str_append(text, number);
    }
    zo_winbox_printconsol(text);
}

static void encodeframe(zo_tvideostream *stream, vidstate *state)
{
    zo_tbitmap *frame = stream->bitmap;
    // The packers read plain pixels, so a picture held packed is unpacked first.
    zo_bitmap_crunch(frame, 0);
    const int32_t w = frame->sizex, h = frame->sizey, bytes = pixelbytes(frame);
    const int32_t method = stream->videocrunch;
    // A frame written while the counter is still -1 is coded with 0; the steered value takes
    // effect from the next frame.
    const int32_t quantization = stream->currentframe == -1 ? 0 : state->quantization;
    uint8_t *buffer = allocbuffer(zo_crunch_getsize(bytes));
    const void *reference = state->previous->picture;
    // Goes in as the raw byte count and comes out as the packed size. Only methods 9 and 10
    // receive the quantization, so steering has no effect on the output of the others.
    int32_t size = bytes, r;
    if (method <= 5)
        r = zo_crunch_pack(frame->picture, nullptr, buffer, 0, &size, method);
    else if (method == 6)
        r = zo_crunch_pack6(frame->picture, buffer, w, h, &size);
    else if (method == 7)
        r = zo_crunch_pack7(frame->picture, buffer, w, h, &size);
    else if (method == 8)
        r = zo_crunch_pack8(frame->picture, buffer, w, h, &size);
    else if (method == 9)
        r = zo_crunch_pack9(frame->picture, reference, buffer, w, h, &size, quantization);
    else
        r = zo_crunch_pack10(frame->picture, reference, buffer, w, h, &size, quantization);
    if (r < 0)
        size = 0; // an empty VIDE chunk: readers show the frame black
    // Printed before steering, so the line shows the quantization this frame was coded with.
    printframe("Video frame ", stream->nbframe, ": ", size, ", quantization: ", quantization);
    // A target of 0 turns steering off and keeps the starting value.
    if (stream->maxsizeperframe != 0)
        state->quantization = zo_videostream_steerquantization(
            state->quantization, stream->quantization, size, stream->maxsizeperframe);
    // Written even when empty, so that each encoded frame has its VIDE chunk and readers stay in
    // step.
    zo_filechunck_openwrite(state->file, "VIDE");
    zo_filechunck_write(state->file, buffer, size);
    zo_filechunck_close(state->file);

    // the frame picture becomes what a reader will show
    void *source = buffer;
    // The unpackers take the addresses of these pointers, so locals are passed and the buffer and
    // picture keep their own. The result replaces the caller's pixels, which can differ from the
    // source after a lossy method.
    void *destination = frame->picture;
    if (size == 0)
        std::memset(frame->picture, 0, bytes);
    else if (method <= 5)
        zo_crunch_unpack(&source, &destination, bytes, method);
    else if (method == 6)
        zo_crunch_unpack6(&source, &destination, w, h, size);
    else if (method == 7)
        zo_crunch_unpack7(&source, &destination, w, h, size);
    else if (method == 8)
        zo_crunch_unpack8(&source, &destination, w, h, size);
    else if (method == 9)
        zo_crunch_unpack9(&source, reference, &destination, w, h, bytes);
    else
        zo_crunch_unpack10(&source, reference, &destination, w, h, bytes);
    // Comes after the unpacking, because methods 9 and 10 still read the old reference there. It
    // is copied rather than swapped so the frame picture keeps the result as well.
    std::memcpy(state->previous->picture, frame->picture, bytes);
    zo_mem_deallocdebug(buffer, __FILE__, __LINE__);
}

static void encodesound(zo_tvideostream *stream, vidstate *state)
{
    zo_tsound *block = stream->sound;
    zo_sound_crunch(block, 0);
    uint8_t *buffer = allocbuffer(zo_crunch_getsize(block->size));
    // Passed in as the block's byte count and replaced by the packed length, which is what the
    // chunk stores.
    int32_t length = block->size;
    zo_sound_crunch4((const int16_t *)block->data, buffer, block->stereo, &length);
    zo_filechunck_openwrite(state->file, "SOUN");
    zo_filechunck_write(state->file, buffer, length);
    zo_filechunck_close(state->file);
    zo_mem_deallocdebug(buffer, __FILE__, __LINE__);
    printframe("Sound frame ", stream->nbframe, ":", length, nullptr, 0);
}

int32_t zo_videostream_writevid(zo_tvideostream *stream)
{
    vidstate *state = stream ? (vidstate *)stream->videopointer : nullptr;
    if (!state || !state->writing)
        return 0;
    // encodeframe copies the frame's bytes into the previous picture, so both must have the same
    // size.
    if (stream->bitmap && state->previous && stream->bitmap->sizex == state->previous->sizex &&
        stream->bitmap->sizey == state->previous->sizey)
        encodeframe(stream, state);
    // Sound follows its picture, the same order in which readvid looks the chunks up.
    if (stream->sound)
        encodesound(stream, state);
    // Counted after encoding, since the console lines number frames from 0. The first call leaves
    // nbframe at 1 and answers 0, and closevid stores this count in the header.
    stream->nbframe++;
    stream->currentframe = stream->nbframe - 1;
    return stream->currentframe;
}

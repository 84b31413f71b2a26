// The world builder's record with its install, free and uninstall, and the WBUI chunk:
// VERS FLAG POS_ GRID BLOC BITM MDEL INST LIGH, each looked up from the start of the
// WBUI payload; blocks of 41 words from version 6229 (89 words before, the wall bit
// moved), names packed from version 6227 (512 raw bytes before). Also the .wbr files.
#include "tools/editors/zo_wbuilder.h"

#include <cstring>
#include <iterator>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/base/zo_light.h"
#include "engine/data/zo_array.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_xarray.h"
#include "engine/files/zo_file.h"
#include "engine/files/zo_filechunck.h"
#include "engine/files/zo_filechunckfile.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_sys.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/picture/zo_bitmapfile.h"
#include "engine/script/zo_vubwrap.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/editors/zo_toolchunk.h"

static const char wbuilder_source[] = "zo_wbuilder";
// The name that refusals report, also for the static helpers below that do the reading.
static const char wbuilder_loader[] = "zo_wbuilder_loadchunck";

// Dark red (128, 0, 0) as a 16-bit screen colour.
static const int32_t WBUILDER_DARKRED = 0x8000;

// The builder's state exists once. Loading, saving and the accessors all work on this record
// through the constant pointer, so loading a second world replaces the first.
static zo_twbuilder wbuilder_record;
zo_twbuilder *const ptr_twbuilder = &wbuilder_record;

// ---------------------------------------------------------------------------
// Life

void zo_wbuilder_install()
{
    // Clears the record without releasing anything. Lists still held at this point would be lost,
    // so zo_wbuilder_free has to run first when the record is in use.
    std::memset(ptr_twbuilder, 0, sizeof *ptr_twbuilder);
}

void zo_wbuilder_uninstall()
{
    zo_wbuilder_free();
}

// Every light's owner is told before the light array changes; the pair is cleared.
static void wbuilder_releaselights(zo_twbuilder *w)
{
    for (int32_t i = 0; i < w->nblight; i++) {
        zo_tlight *l = &w->light[i];
        // The callback gets the parent as its argument, so it is called only when both are set.
        // Clearing them afterwards keeps an owner from being told twice.
        if (l->parent && l->callback)
            l->callback(l->parent);
        l->parent = nullptr;
        l->callback = nullptr;
    }
}

void zo_wbuilder_free()
{
    // Contents go before the arrays that hold them, because the loops still read the pointers and
    // counts. The lights' owners are told before the fields and the light array are freed, while
    // the lights are still whole.
    zo_twbuilder *w = ptr_twbuilder;
    for (int32_t i = 0; i < w->nbbitmap; i++)
        zo_bitmap_free(w->bitmap[i]);
    zo_array_freedebug(&w->nbbitmap, (void **)&w->bitmap, wbuilder_source, __LINE__);
    for (int32_t i = 0; i < w->nbmodel; i++)
        zo_scn3d_free(w->model[i]);
    zo_array_freedebug(&w->nbmodel, (void **)&w->model, wbuilder_source, __LINE__);
    wbuilder_releaselights(w);
    for (int32_t i = 0; i < w->nblight; i++)
        zo_field_free(w->light[i].field);
    zo_array_freedebug(&w->nblight, (void **)&w->light, wbuilder_source, __LINE__);
    if (w->block)
        zo_mem_deallocdebug(w->block, wbuilder_source, __LINE__);
    if (w->instance)
        zo_xarray_freedebug(w->instance, wbuilder_source, __LINE__);
    // Also resets the flags, position and grid size. Loading relies on this: values whose chunks
    // are missing from a file stay zero, and a refused file ends as the empty state.
    std::memset(w, 0, sizeof *w);
}

// ---------------------------------------------------------------------------
// Accessors

zo_twbuilderblock *zo_wbuilder_getblock(int32_t column, int32_t row)
{
    zo_twbuilder *w = ptr_twbuilder;
    // The size test matters as much as the null test, since a column past the end would otherwise
    // land in the next row.
    if (!w->block || column < 0 || row < 0 || column >= w->columns || row >= w->rows)
        return nullptr;
    // Blocks are stored row by row: with 10 columns, column 3 of row 2 is block 23. The pointer
    // leads into the block array itself and is invalid once the builder is freed.
    return &w->block[(int64_t)row * w->columns + column];
}

int32_t zo_wbuilder_getnbinstance()
{
    // The instance array is created by a load, so before the first one, or after a free, the count
    // is 0.
    return ptr_twbuilder->instance ? zo_xarray_getnbcell(ptr_twbuilder->instance) : 0;
}

zo_twbuilderinstance *zo_wbuilder_getindexedinstance(int32_t index)
{
    // This also covers a missing instance array, whose count is 0, so that every index is refused
    // before the array is touched.
    if (index < 0 || index >= zo_wbuilder_getnbinstance())
        return nullptr;
    return (zo_twbuilderinstance *)zo_xarray_getcell(ptr_twbuilder->instance, index, 0);
}

// ---------------------------------------------------------------------------
// Block layouts

// Where the stored words of a block sit in each layout: the thirteen leading fields,
// then the four slots of seven words (model, x, y, z offsets, x, y, z angles).
enum { WBUILDER_LEADING = 13, WBUILDER_SLOTWORDS = 7 };

// Gives the address of leading field i, so that decoding and encoding share one field order. The
// order of this table is the order in the file: moving an entry changes the format and must be
// matched in both place tables.
static int32_t *wbuilder_leading(zo_twbuilderblock *b, int32_t i)
{
    int32_t *fields[WBUILDER_LEADING] = {
        &b->flags,      &b->ceilingshape, &b->ceilinglevel, &b->ceilingtexture, &b->cwalltexture,
        &b->floorshape, &b->floorlevel,   &b->floortexture, &b->fwalltexture,   &b->sector,
        &b->portal,     &b->portalvalue,  &b->collision};
    return fields[i];
}

// Word k of a slot, by address as above. The block keeps one array per quantity while the file
// keeps the seven words of a slot together, so this table does the regrouping in both directions.
static int32_t *wbuilder_slotword(zo_twbuilderblock *b, int32_t slot, int32_t k)
{
    int32_t *words[WBUILDER_SLOTWORDS] = {&b->model[slot],  &b->modelx[slot], &b->modely[slot],
                                          &b->modelz[slot], &b->anglex[slot], &b->angley[slot],
                                          &b->anglez[slot]};
    return words[k];
}

// In the 41-word layout each leading field sits at its own index, which is also how
// wbuilder_encodeblock writes it.
static const int32_t wbuilder_newplaces[WBUILDER_LEADING] = {0, 1, 2, 3,  4,  5, 6,
                                                             7, 8, 9, 10, 11, 12};
// In the 89-word layout the fields are spread out: field 3, the ceiling texture, is word 4 (byte
// 16), and field 4, the ceiling wall texture, is word 17 (byte 68). The words between the listed
// places are not read.
static const int32_t wbuilder_oldplaces[WBUILDER_LEADING] = {0,  1,  2,  4,  17, 29, 30,
                                                             32, 45, 57, 58, 59, 60};

// The block from its stored words in the layout of the version.
static void wbuilder_decodeblock(zo_twbuilderblock *b, const uint8_t *words, bool old)
{
    const int32_t *places = old ? wbuilder_oldplaces : wbuilder_newplaces;
    // The slots follow the leading part and run to the end of the block in both layouts: 61 + 4 *
    // 7 = 89 words and 13 + 4 * 7 = 41 words.
    const int32_t slots = old ? 61 : WBUILDER_LEADING;
    for (int32_t i = 0; i < WBUILDER_LEADING; i++)
        *wbuilder_leading(b, i) = (int32_t)zo_sys_getle32(words + 4 * places[i]);
    for (int32_t s = 0; s < ZO_WBUILDER_NBSLOT; s++)
        for (int32_t k = 0; k < WBUILDER_SLOTWORDS; k++)
            *wbuilder_slotword(b, s, k) =
                (int32_t)zo_sys_getle32(words + 4 * (slots + s * WBUILDER_SLOTWORDS + k));
    // Only old blocks are converted. In a block of the newer layout the same bit is left as it was
    // stored.
    if (old && (b->flags & ZO_WBUILDERBLOCK_OLDWALL))
        b->flags = (b->flags & ~ZO_WBUILDERBLOCK_OLDWALL) | ZO_WBUILDERBLOCK_WALL;
}

static void wbuilder_encodeblock(zo_twbuilderblock *b, uint8_t *words)
{
    // Writes the newer layout only. The buffer must hold 41 words, and all of them are filled: the
    // leading fields take 0 to 12, and the last slot ends at 13 + 3 * 7 + 6 = 40.
    for (int32_t i = 0; i < WBUILDER_LEADING; i++)
        zo_sys_putle32(words + 4 * i, (uint32_t)*wbuilder_leading(b, i));
    for (int32_t s = 0; s < ZO_WBUILDER_NBSLOT; s++)
        for (int32_t k = 0; k < WBUILDER_SLOTWORDS; k++)
            zo_sys_putle32(words + 4 * (WBUILDER_LEADING + s * WBUILDER_SLOTWORDS + k),
                           (uint32_t)*wbuilder_slotword(b, s, k));
}

// ---------------------------------------------------------------------------
// Reading

// The state of one WBUI read: where it reads, the layout the version selects, the
// WBUI payload the grid must fit in, and whether it was refused.
struct wbuilder_reader : zo_ttoolchunkreader {
    // Stays 0 when the file has no VERS chunk, which selects the old block layout and the raw
    // names.
    int32_t version;
    // Kept here because the current payload is that of the innermost open chunk, which is no
    // longer WBUI once a child is opened.
    int32_t payload;
};

static void wbuilder_refuse(wbuilder_reader *r, const char *tag, const char *what)
{
    zo_toolchunk_refuse(r, tag, what);
}

// A name of the open chunk: 512 raw bytes before the packed layout's version.
static void wbuilder_readname(wbuilder_reader *r, char *text)
{
    if (r->version < ZO_WBUILDER_VERSIONPACKED)
        zo_toolchunk_readraw(r, text, ZO_WBUILDER_TEXTSIZE);
    else {
        // The packed reader clears just the first byte before it unpacks, so the whole buffer is
        // zeroed here to leave nothing behind the terminator.
        std::memset(text, 0, ZO_WBUILDER_TEXTSIZE);
        zo_toolchunk_readpacked(r, text, ZO_WBUILDER_TEXTSIZE);
    }
}

// n int32 (or float) values of the open chunk; what the chunk does not hold stays.
static void wbuilder_readwords(wbuilder_reader *r, void *values, int32_t n)
{
    zo_toolchunk_readwords(r, values, n);
}

// A child of WBUI holding n words, looked up from the payload's start; false when
// missing.
static bool wbuilder_readchild(wbuilder_reader *r, const char *tag, void *values, int32_t n)
{
    // Start 0 makes the lookup independent of the order in which the children were stored. A chunk
    // that is found but too short still answers true, so callers set their values beforehand.
    if (zo_filechunck_openread(r->file, r->limit, tag, 0) < 0)
        return false;
    wbuilder_readwords(r, values, n);
    zo_filechunck_close(r->file);
    return true;
}

// The count at the start of the open list chunk (see zo_toolchunk_readcount).
static int32_t wbuilder_readcount(wbuilder_reader *r, const char *tag, int64_t cellsize)
{
    return zo_toolchunk_readcount(r, tag, cellsize);
}

// The grid and its zero-filled blocks. A grid the WBUI chunk could not hold at 164
// bytes a block is refused; a size of 0 or below in either direction is no grid.
static void wbuilder_readgrid(wbuilder_reader *r, zo_twbuilder *w)
{
    // Zero values make a GRID chunk that is too short count as no grid.
    int32_t grid[3] = {0, 0, 0};
    if (!wbuilder_readchild(r, "GRID", grid, 3))
        return;
    // The third word is a float read as an integer, so its bits are copied rather than converted.
    // The block size is kept even when the grid size below turns out to be empty.
    std::memcpy(&w->blocksize, &grid[2], sizeof w->blocksize);
    if (grid[0] <= 0 || grid[1] <= 0)
        return;
    // the count is held to what the chunk can store before anything is multiplied by it
    const int64_t count = (int64_t)grid[0] * grid[1];
    // A payload of 1,640 bytes allows 10 blocks, so a grid of 4 by 3 is refused. Old blocks take
    // more room than 164 bytes, which makes this a looser bound for them. The second test keeps
    // the byte size within the 32 bits that the allocation takes.
    if (count > r->payload / (ZO_WBUILDER_BLOCKWORDS * 4) ||
        count > INT32_MAX / (int64_t)sizeof(zo_twbuilderblock)) {
        wbuilder_refuse(r, "GRID", "bad grid size!");
        return;
    }
    const int64_t bytes = count * (int64_t)sizeof(zo_twbuilderblock);
    if (!zo_lowmem_canload(wbuilder_loader, "BLOC", bytes)) {
        r->damaged = true;
        return;
    }
    // The blocks must start out zeroed, because wbuilder_readblocks does not touch those that lie
    // past the end of a short BLOC chunk.
    w->block =
        (zo_twbuilderblock *)zo_mem_clearallocdebug((int32_t)bytes, wbuilder_source, __LINE__);
    // Set after the size has passed the checks, so a refused or empty grid leaves both at 0 and
    // the loops over columns * rows have nothing to visit.
    w->columns = grid[0];
    w->rows = grid[1];
}

// BLOC over the blocks in the version's layout; what a short chunk does not hold stays
// zero.
static void wbuilder_readblocks(wbuilder_reader *r, zo_twbuilder *w)
{
    if (!w->block || zo_filechunck_openread(r->file, r->limit, "BLOC", 0) < 0)
        return;
    const bool old = r->version < ZO_WBUILDER_VERSIONBLOCK41;
    const int32_t size = 4 * (old ? ZO_WBUILDER_OLDBLOCKWORDS : ZO_WBUILDER_BLOCKWORDS);
    int32_t left = zo_filechunck_getcurrentpayload(r->file);
    // The product fits in 32 bits because wbuilder_readgrid has already bounded it.
    const int32_t count = w->columns * w->rows;
    // Sized for the larger, old layout, so one buffer serves both.
    uint8_t words[4 * ZO_WBUILDER_OLDBLOCKWORDS];
    for (int32_t i = 0; i < count && left > 0; i++) {
        // The last stored block may be cut short. With 164-byte blocks and a payload of 400, the
        // third gets 72 bytes, or 18 words; clearing the buffer first makes its other words zero
        // instead of leftovers of the second block.
        const int32_t n = left < size ? left : size;
        std::memset(words, 0, sizeof words);
        zo_filechunck_read(r->file, words, n);
        wbuilder_decodeblock(&w->block[i], words, old);
        left -= n;
    }
    zo_filechunck_close(r->file);
}

// One sub-chunk of a list entry looked up from *place; when found it is open and true
// is answered, and wbuilder_closecell moves *place past it.
static bool wbuilder_opencell(wbuilder_reader *r, const char *tag, int32_t place)
{
    // When the tag is not found, place stays where it was and the next tag is looked up from the
    // same spot. Once the reader is damaged nothing more is opened, so the remaining lookups of an
    // entry fall through.
    return !r->damaged && zo_filechunck_openread(r->file, r->limit, tag, place) >= 0;
}

static void wbuilder_closecell(wbuilder_reader *r, int32_t *place)
{
    *place = zo_filechunck_close(r->file);
}

// BITM and MDEL: a count, then that many element chunks, each looked up after the
// previous one found; entries without a readable chunk stay null.
static void wbuilder_readlist(wbuilder_reader *r, const char *tag, const char *element, int32_t *nb,
                              void ***cells,
                              void *(*load)(int32_t file, int32_t limit, int32_t start))
{
    if (zo_filechunck_openread(r->file, r->limit, tag, 0) < 0)
        return;
    // A refused count also comes back as 0, but with the reader marked damaged. Either way the
    // list chunk is still closed below, so opens and closes stay paired.
    int32_t count = wbuilder_readcount(r, tag, (int64_t)sizeof(void *));
    if (count > 0 && zo_array_insertblockdebug(nb, (void **)cells, (int32_t)sizeof(void *), 0,
                                               count, wbuilder_source, __LINE__)) {
        // Steps over the 4-byte count at the start of the list's payload.
        int32_t place = 4;
        for (int32_t i = 0; i < count && !r->damaged; i++) {
            if (zo_filechunck_openread(r->file, r->limit, element, place) < 0)
                break;
            // The element is opened and closed just to learn where it ends, because load looks the
            // chunk up again by itself from place. Knowing the end beforehand lets the loop go on
            // to the next element even when load answers null.
            int32_t after = zo_filechunck_close(r->file);
            (*cells)[i] = load(r->file, r->limit, place);
            place = after;
        }
    }
    zo_filechunck_close(r->file);
}

// Returns the picture as a plain pointer to fit the function type of wbuilder_readlist, which
// handles pictures and scenes through the same code. wbuilder_loadscene does this for the models.
static void *wbuilder_loadpicture(int32_t file, int32_t limit, int32_t start)
{
    return zo_bitmap_loadchunck(file, limit, start);
}

static void *wbuilder_loadscene(int32_t file, int32_t limit, int32_t start)
{
    return zo_scn3d_loadchunck(file, limit, start);
}

static void wbuilder_readinstances(wbuilder_reader *r, zo_twbuilder *w)
{
    if (zo_filechunck_openread(r->file, r->limit, "INST", 0) < 0)
        return;
    int32_t count = wbuilder_readcount(r, "INST", (int64_t)sizeof(zo_twbuilderinstance));
    if (count > 0 && zo_xarray_insertblockdebug(w->instance, 0, count, wbuilder_source, __LINE__)) {
        // No chunk encloses an entry: after the count, the sub-chunks of all instances follow one
        // another. They must therefore be read in the order zo_wbuilder_savechunck writes them,
        // with place moving past each one found.
        int32_t place = 4;
        for (int32_t i = 0; i < count && !r->damaged; i++) {
            zo_twbuilderinstance *c = zo_wbuilder_getindexedinstance(i);
            if (wbuilder_opencell(r, "NAME", place)) {
                wbuilder_readname(r, c->name);
                wbuilder_closecell(r, &place);
            }
            if (wbuilder_opencell(r, "MODL", place)) {
                wbuilder_readwords(r, &c->model, 1);
                wbuilder_closecell(r, &place);
            }
            if (wbuilder_opencell(r, "POS_", place)) {
                // Going through a zeroed array gives 0 for coordinates that a short chunk does not
                // hold. Without a POS_ chunk the instance's own values are not touched.
                float pos[3] = {0.0f, 0.0f, 0.0f};
                wbuilder_readwords(r, pos, 3);
                c->posx = pos[0];
                c->posy = pos[1];
                c->posz = pos[2];
                wbuilder_closecell(r, &place);
            }
            if (wbuilder_opencell(r, "ANG_", place)) {
                int32_t ang[3] = {0, 0, 0};
                wbuilder_readwords(r, ang, 3);
                c->angx = ang[0];
                c->angy = ang[1];
                c->angz = ang[2];
                wbuilder_closecell(r, &place);
            }
        }
    }
    zo_filechunck_close(r->file);
}

static void wbuilder_readlights(wbuilder_reader *r, zo_twbuilder *w)
{
    if (zo_filechunck_openread(r->file, r->limit, "LIGH", 0) < 0)
        return;
    int32_t count = wbuilder_readcount(r, "LIGH", (int64_t)sizeof(zo_tlight));
    if (count > 0 &&
        zo_array_insertblockdebug(&w->nblight, (void **)&w->light, (int32_t)sizeof(zo_tlight), 0,
                                  count, wbuilder_source, __LINE__)) {
        // Same flat sequence as for the instances: skip the count, then take NAME, FLAG, POS_,
        // RADS and COLO for each light, in the order they are written.
        int32_t place = 4;
        for (int32_t i = 0; i < count && !r->damaged; i++) {
            zo_tlight *l = &w->light[i];
            if (wbuilder_opencell(r, "NAME", place)) {
                wbuilder_readname(r, l->name);
                wbuilder_closecell(r, &place);
            }
            if (wbuilder_opencell(r, "FLAG", place)) {
                wbuilder_readwords(r, &l->flags, 1);
                wbuilder_closecell(r, &place);
            }
            if (wbuilder_opencell(r, "POS_", place)) {
                float pos[3] = {0.0f, 0.0f, 0.0f};
                wbuilder_readwords(r, pos, 3);
                // The stored position becomes both the starting and the current one. Saving writes
                // the starting one, so a light whose current position has since changed is still
                // saved where it began.
                l->firstposx = l->posx = pos[0];
                l->firstposy = l->posy = pos[1];
                l->firstposz = l->posz = pos[2];
                wbuilder_closecell(r, &place);
            }
            if (wbuilder_opencell(r, "RADS", place)) {
                wbuilder_readwords(r, &l->radius, 1);
                wbuilder_closecell(r, &place);
            }
            if (wbuilder_opencell(r, "COLO", place)) {
                int32_t colour[3] = {0, 0, 0};
                wbuilder_readwords(r, colour, 3);
                l->r = colour[0];
                l->g = colour[1];
                l->b = colour[2];
                wbuilder_closecell(r, &place);
            }
        }
    }
    zo_filechunck_close(r->file);
}

// Empty picture and model entries (their chunks missing or unreadable) are removed and
// every reference renumbered: a texture of a removed picture becomes 0, a slot or an
// instance of a removed model -1; indexes outside the lists stay as stored.
static int32_t wbuilder_compact(int32_t *nb, void **array, int32_t *remap)
{
    // Packs the kept entries to the front in their order and notes where each went. For A, null, B
    // the remap is 0, -1, 1, two entries stay and 1 is returned. The remap needs room for the old
    // count.
    void **cells = (void **)*array;
    int32_t kept = 0;
    const int32_t count = *nb;
    for (int32_t i = 0; i < count; i++) {
        remap[i] = cells[i] ? kept : -1;
        if (cells[i])
            cells[kept++] = cells[i];
    }
    // The entries past kept are empty or were already copied further down, so dropping them from
    // the array loses no object.
    if (kept < count)
        zo_array_deleteblockdebug(nb, array, (int32_t)sizeof(void *), kept, count - kept,
                                  wbuilder_source, __LINE__);
    return count - kept;
}

static void wbuilder_renumber(int32_t *index, const int32_t *remap, int32_t count, int32_t gone)
{
    // With the remap 0, -1, 1, index 2 becomes 1 and index 1 becomes gone, while -1 and 7 stay as
    // they are. The count has to be the one from before compacting, which is the range that stored
    // indexes refer to.
    if (*index >= 0 && *index < count)
        *index = remap[*index] >= 0 ? remap[*index] : gone;
}

static void wbuilder_dropempty(wbuilder_reader *r, zo_twbuilder *w)
{
    const int32_t nbblock = w->block ? w->columns * w->rows : 0;
    // Taken now because compacting lowers the counts in the record, while renumbering needs the
    // old ones.
    const int32_t nbbitmap = w->nbbitmap, nbmodel = w->nbmodel;
    int32_t largest = nbbitmap > nbmodel ? nbbitmap : nbmodel;
    // One remap buffer serves both lists and is sized for the longer: 300 pictures and 50 models
    // need 300 entries, or 1,200 bytes. With both lists empty there is nothing to renumber, which
    // is not an error.
    if (largest <= 0 || !zo_lowmem_canload(wbuilder_loader, "BITM", (int64_t)largest * 4)) {
        if (largest > 0)
            r->damaged = true;
        return;
    }
    int32_t *remap =
        (int32_t *)zo_mem_allocdebug(largest * (int32_t)sizeof(int32_t), wbuilder_source, __LINE__);
    // The picture references must all be renumbered before the models are compacted, since that
    // overwrites the remap. When nothing was removed the indexes are already right and the pass
    // over the blocks is skipped.
    if (nbbitmap > 0 && wbuilder_compact(&w->nbbitmap, (void **)&w->bitmap, remap) > 0) {
        for (int32_t b = 0; b < nbblock; b++) {
            zo_twbuilderblock *k = &w->block[b];
            wbuilder_renumber(&k->ceilingtexture, remap, nbbitmap, 0);
            wbuilder_renumber(&k->cwalltexture, remap, nbbitmap, 0);
            wbuilder_renumber(&k->floortexture, remap, nbbitmap, 0);
            wbuilder_renumber(&k->fwalltexture, remap, nbbitmap, 0);
        }
    }
    if (nbmodel > 0 && wbuilder_compact(&w->nbmodel, (void **)&w->model, remap) > 0) {
        for (int32_t b = 0; b < nbblock; b++)
            for (int32_t s = 0; s < ZO_WBUILDER_NBSLOT; s++)
                wbuilder_renumber(&w->block[b].model[s], remap, nbmodel, -1);
        // Instances refer to models by index just as the block slots do, so they have to follow
        // the same renumbering.
        for (int32_t i = 0; i < zo_wbuilder_getnbinstance(); i++)
            wbuilder_renumber(&zo_wbuilder_getindexedinstance(i)->model, remap, nbmodel, -1);
    }
    zo_mem_deallocdebug(remap, wbuilder_source, __LINE__);
}

// The state from the open WBUI chunk; a refused chunk leaves the empty state.
static void wbuilder_readopen(wbuilder_reader *r)
{
    zo_twbuilder *w = ptr_twbuilder;
    int32_t version = 0;
    // Read before the rest because the layout of blocks and names depends on it. Without a
    // readable VERS the version stays 0, the oldest layout.
    if (zo_filechunck_readvalue(r->file, r->limit, "VERS", &version) == 0)
        r->version = version;
    wbuilder_readchild(r, "FLAG", &w->flags, 1);
    int32_t pos[3] = {0, 0, 0};
    if (wbuilder_readchild(r, "POS_", pos, 3)) {
        w->posx = pos[0];
        w->posy = pos[1];
        w->posz = pos[2];
    }
    // The grid comes before the blocks because it allocates them. From here on each step runs only
    // while the reader is undamaged.
    wbuilder_readgrid(r, w);
    if (!r->damaged)
        wbuilder_readblocks(r, w);
    if (!r->damaged)
        wbuilder_readlist(r, "BITM", "KVXB", &w->nbbitmap, (void ***)&w->bitmap,
                          &wbuilder_loadpicture);
    if (!r->damaged)
        wbuilder_readlist(r, "MDEL", "SCEN", &w->nbmodel, (void ***)&w->model, &wbuilder_loadscene);
    // wbuilder_readinstances inserts into this array, so it must exist by then. It is made even
    // after a refusal, in which case the free at the end releases it.
    w->instance =
        zo_xarray_newarraydebug((int32_t)sizeof(zo_twbuilderinstance), wbuilder_source, __LINE__);
    if (!r->damaged)
        wbuilder_readinstances(r, w);
    if (!r->damaged)
        wbuilder_readlights(r, w);
    // Comes last because it rewrites indexes held by blocks and instances, which must all have
    // been read by then.
    if (!r->damaged)
        wbuilder_dropempty(r, w);
    // Drops everything read so far, so a refusal at a late step, such as the lights, does not
    // leave a half-filled builder behind.
    if (r->damaged)
        zo_wbuilder_free();
}

void zo_wbuilder_loadchunck(int32_t file, int32_t end, int32_t start)
{
    if (zo_filechunck_openread(file, end, "WBUI", start) < 0) {
        zo_winbox_printcolorconsol("zo_wbuilder_loadchunck() error: [WBUI] not found!",
                                   WBUILDER_DARKRED);
        return;
    }
    // Done once WBUI has been found: a file without that chunk leaves the current state as it was,
    // while one whose chunk is later refused leaves it empty.
    zo_wbuilder_free();
    wbuilder_reader r;
    r.file = file;
    r.limit = end;
    r.loader = wbuilder_loader;
    r.damaged = false;
    r.version = 0;
    // Must be taken while WBUI is the chunk just opened; wbuilder_readgrid measures the grid
    // against it.
    r.payload = zo_filechunck_getcurrentpayload(file);
    wbuilder_readopen(&r);
    zo_filechunck_close(file);
}

// ---------------------------------------------------------------------------
// Writing

static void wbuilder_writewords(int32_t file, const char *tag, const int32_t *values, int32_t n)
{
    zo_filechunck_openwrite(file, tag);
    for (int32_t i = 0; i < n; i++)
        zo_filechunck_writeint(file, values[i]);
    zo_filechunck_close(file);
}

static void wbuilder_writefloats(int32_t file, const char *tag, const float *values, int32_t n)
{
    zo_filechunck_openwrite(file, tag);
    for (int32_t i = 0; i < n; i++)
        zo_filechunck_writefloat(file, values[i]);
    zo_filechunck_close(file);
}

// Names are written packed, whatever layout they were read from.
static void wbuilder_writename(int32_t file, const char *text)
{
    zo_filechunck_openwrite(file, "NAME");
    zo_filechunck_writepackedstring(file, text);
    zo_filechunck_close(file);
}

int32_t zo_wbuilder_savechunck(int32_t file)
{
    zo_twbuilder *w = ptr_twbuilder;
    zo_filechunck_openwrite(file, "WBUI");
    // The reader chooses its layouts by this number. Since blocks are written with 41 words and
    // names packed, it has to be at least 6229 for the file to be read back correctly.
    int32_t version = zo_orvandel_getversion();
    wbuilder_writewords(file, "VERS", &version, 1);
    wbuilder_writewords(file, "FLAG", &w->flags, 1);
    int32_t pos[3] = {w->posx, w->posy, w->posz};
    wbuilder_writewords(file, "POS_", pos, 3);
    // Written by hand because it mixes two integers with a float; the reader takes all three as
    // words and copies the bits of the last.
    zo_filechunck_openwrite(file, "GRID");
    zo_filechunck_writeint(file, w->columns);
    zo_filechunck_writeint(file, w->rows);
    zo_filechunck_writefloat(file, w->blocksize);
    zo_filechunck_close(file);

    // Opened even without a grid, which gives an empty chunk; the reader skips it because no
    // blocks were allocated.
    zo_filechunck_openwrite(file, "BLOC");
    if (w->block && w->columns > 0 && w->rows > 0) {
        uint8_t words[4 * ZO_WBUILDER_BLOCKWORDS];
        for (int32_t i = 0; i < w->columns * w->rows; i++) {
            wbuilder_encodeblock(&w->block[i], words);
            zo_filechunck_write(file, words, (int32_t)sizeof words);
        }
    }
    zo_filechunck_close(file);

    // the pictures are prepared as textures in place before they are written
    zo_filechunck_openwrite(file, "BITM");
    // The count comes first and takes the 4 bytes that the reader steps over before it looks for
    // the first element.
    zo_filechunck_writeint(file, w->nbbitmap);
    for (int32_t i = 0; i < w->nbbitmap; i++) {
        zo_material3d_checkbitmap(w->bitmap[i], 1);
        zo_bitmap_savechunck(w->bitmap[i], file);
    }
    zo_filechunck_close(file);

    zo_filechunck_openwrite(file, "MDEL");
    zo_filechunck_writeint(file, w->nbmodel);
    for (int32_t i = 0; i < w->nbmodel; i++)
        zo_scn3d_savechunck(w->model[i], file);
    zo_filechunck_close(file);

    const int32_t nbinstance = zo_wbuilder_getnbinstance();
    zo_filechunck_openwrite(file, "INST");
    zo_filechunck_writeint(file, nbinstance);
    for (int32_t i = 0; i < nbinstance; i++) {
        const zo_twbuilderinstance *c = zo_wbuilder_getindexedinstance(i);
        // The order of these four chunks is part of the format, since entries have no chunk of
        // their own to separate them. A new one must be added at the same place in
        // wbuilder_readinstances.
        wbuilder_writename(file, c->name);
        wbuilder_writewords(file, "MODL", &c->model, 1);
        float p[3] = {c->posx, c->posy, c->posz};
        wbuilder_writefloats(file, "POS_", p, 3);
        int32_t a[3] = {c->angx, c->angy, c->angz};
        wbuilder_writewords(file, "ANG_", a, 3);
    }
    zo_filechunck_close(file);

    zo_filechunck_openwrite(file, "LIGH");
    zo_filechunck_writeint(file, w->nblight);
    for (int32_t i = 0; i < w->nblight; i++) {
        const zo_tlight *l = &w->light[i];
        wbuilder_writename(file, l->name);
        wbuilder_writewords(file, "FLAG", &l->flags, 1);
        // Saves the starting position, not the current one, which the reader then puts into both.
        float p[3] = {l->firstposx, l->firstposy, l->firstposz};
        wbuilder_writefloats(file, "POS_", p, 3);
        wbuilder_writefloats(file, "RADS", &l->radius, 1);
        int32_t c[3] = {l->r, l->g, l->b};
        wbuilder_writewords(file, "COLO", c, 3);
    }
    zo_filechunck_close(file);
    // Closes WBUI, opened at the top, and hands on the result; wbuilder_savefile takes a negative
    // one as failure.
    return zo_filechunck_close(file);
}

// ---------------------------------------------------------------------------
// Files

static void *wbuilder_loadfile(int32_t file, int32_t end, int32_t start)
{
    zo_wbuilder_loadchunck(file, end, start);
    // The load has no result of its own, so the address of the single record is returned whatever
    // was read.
    return ptr_twbuilder;
}

// The object argument is ignored because the save works on the single record. The result is
// reduced to the 0 or -1 expected by zo_wbuilder_save.
static int32_t wbuilder_savefile(void *, int32_t file)
{
    return zo_wbuilder_savechunck(file) < 0 ? -1 : 0;
}

void zo_wbuilder_load(const char *name)
{
    if (!name)
        return;
    zo_filechunck_loadfile("zo_wbuilder_load", name, &wbuilder_loadfile);
}

int32_t zo_wbuilder_save(const char *name)
{
    // An empty name is refused along with a null one, before any file is opened for writing.
    if (!name || !name[0])
        return -1;
    return zo_filechunck_savefile(name, ptr_twbuilder, &wbuilder_savefile) == 0 ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Script registration

// A script's install frees what the builder holds before clearing it, so calling it
// twice loses nothing.
static void wbuilder_scriptinstall()
{
    zo_wbuilder_free();
    zo_wbuilder_install();
}

// The builder's 38 script names in registration order, all int functions: B(name after
// "zo_wbuilder_", native, argument kinds, result kind) for a built operation, N(name,
// result kind) for one not built yet, whose row carries no function and is not
// registered. Instance wrappers take their base as a plain pointer: a null base is
// passed on.
// clang-format off
#define ZO_WBUILDER_SCRIPT(B, N) \
    B(ginstall, zo_wbuilder_ginstall, "o", INT) \
    B(install, wbuilder_scriptinstall, "", INT) \
    B(uninstall, zo_wbuilder_uninstall, "", INT) \
    B(load, zo_wbuilder_load, "t", INT) \
    B(loadchunck, zo_wbuilder_loadchunck, "iii", INT) \
    B(save, zo_wbuilder_save, "t", INT) \
    B(savechunck, zo_wbuilder_savechunck, "i", INT) \
    B(free, zo_wbuilder_free, "", INT) \
    B(installdisplay, zo_wbuilder_installdisplay, "p", INT) \
    B(display, zo_wbuilder_display, "p", INT) \
    B(display2d, zo_wbuilder_display2d, "p", INT) \
    B(uninstalldisplay, zo_wbuilder_uninstalldisplay, "p", INT) \
    B(launch, zo_wbuilder_launch, "p", INT) \
    B(editorload, zo_wbuilder_editorload, "", INT) \
    B(editorsave, zo_wbuilder_editorsave, "", INT) \
    B(editorsaveas, zo_wbuilder_editorsaveas, "", INT) \
    B(generate, zo_wbuilder_generate, "p", INT) \
    B(ungenerate, zo_wbuilder_ungenerate, "p", INT) \
    B(new, zo_wbuilder_new, "", INT) \
    B(check, zo_wbuilder_check, "", INT) \
    B(importbitmap, zo_wbuilder_importbitmap, "p", INT) \
    B(importmodel, zo_wbuilder_importmodel, "t", INT) \
    B(importmodeldialog, zo_wbuilder_importmodeldialog, "", INT) \
    B(importtexture, zo_wbuilder_importtexture, "t", INT) \
    B(importtexturedialog, zo_wbuilder_importtexturedialog, "", INT) \
    B(bitmapinsert, zo_wbuilder_bitmapinsert, "", INT) \
    B(bitmapdelete, zo_wbuilder_bitmapdelete, "", INT) \
    B(bitmapedit, zo_wbuilder_bitmapedit, "", INT) \
    B(modelinsert, zo_wbuilder_modelinsert, "", INT) \
    B(modeldelete, zo_wbuilder_modeldelete, "", INT) \
    B(modelreplace, zo_wbuilder_modelreplace, "", INT) \
    B(instanceinsert, zo_wbuilder_instanceinsert, "p", INT) \
    B(instancedelete, zo_wbuilder_instancedelete, "", INT) \
    B(instanceproperty, zo_wbuilder_instanceproperty, "p", INT) \
    B(lightinsert, zo_wbuilder_lightinsert, "p", INT) \
    B(lightdelete, zo_wbuilder_lightdelete, "", INT) \
    B(lightproperty, zo_wbuilder_lightproperty, "p", INT) \
    B(lightexport, zo_wbuilder_lightexport, "p", INT)
// clang-format on

#define ZO_WBUILDER_DEFINE(name, fn, kinds, kind)                                                  \
    ZO_VUBWRAP_DEFINE(wbuilder, wbuilder_source, name, fn, kinds)
#define ZO_WBUILDER_SKIP(name, kind)
// The list is expanded twice, here into one wrapper per built operation and below into the table
// rows, so a name added to it appears in both. Skipped names expand to nothing here and need no
// native function.
ZO_WBUILDER_SCRIPT(ZO_WBUILDER_DEFINE, ZO_WBUILDER_SKIP)
#undef ZO_WBUILDER_DEFINE
#undef ZO_WBUILDER_SKIP

static const zo_tvubreg wbuilder_scripttable[] = {
#define ZO_WBUILDER_ENTRY(name, fn, kinds, kind)                                                   \
    ZO_VUBWRAP_ENTRY(wbuilder, "zo_wbuilder_", name, kind)
#define ZO_WBUILDER_NOTBUILT(name, kind) {"zo_wbuilder_" #name, ZO_VUBREG_##kind, nullptr, nullptr},
    ZO_WBUILDER_SCRIPT(ZO_WBUILDER_ENTRY, ZO_WBUILDER_NOTBUILT)
#undef ZO_WBUILDER_ENTRY
#undef ZO_WBUILDER_NOTBUILT
};

void zo_wbuilder_ginstall(zo_tvub *script)
{
    // Registers row by row instead of passing the whole table, because rows without a function
    // must be left out; the others keep the table's order.
    for (const zo_tvubreg &entry : wbuilder_scripttable)
        if (entry.function)
            zo_vub_registertable(script, &entry, 1);
}

const zo_tvubreg *zo_wbuilder_scripttable(int32_t *count)
{
    // The count includes rows that carry no function, so a caller has to test that field before
    // using a row. Null is accepted when the count is not wanted.
    if (count)
        *count = (int32_t)std::size(wbuilder_scripttable);
    return wbuilder_scripttable;
}

// The open project's lists in the base editor's record (scripts, editor fields, graphs)
// with their index accessors, and the project's working directory.
#include <cstring>

#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_mem.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_grapheditor.h"
#include "tools/editors/zo_baseed.h"

// Keeps three growable arrays in the shared record behind ptr_tbaseed: script slots stored by
// value, and pointers to fields and to graph editors. Inserting creates the object first, grows
// the array with list_append and raises the count last; deleting frees what the slot owns and then
// closes the gap with list_remove. The accessors check the index, so one out of range reads as
// null or zero and writes nothing. The script flags and object code kept here decide what the
// compile run builds again and what it only links. ptr_tbaseed must be set before a call, as it is
// used unchecked.
static const char project_source[] = "zo_baseed_project";
static const char project_newbasic[] = "New basic";
static const char project_noname[] = "No name";
static const char project_fieldkey[] = "baseed_field";

enum {
    BASIC_PACKLEVEL = 2,   // scripts' texts are kept packed with this method
    BASIC_MARKCOLUMN = 59, // where the selector's "(*)" of a changed script starts
};

// ---------------------------------------------------------------------------
// Growing and shrinking a list (count, block): a slot appended at the end, or the
// one at index removed with the later ones moved down.

static void *list_append(void *block, int32_t count, int32_t size)
{
    // On a null result the caller's pointer and count are still untouched, so it must store the
    // new block itself and raise the count only after that.
    void *grown = zo_mem_reallocdebug(block, (count + 1) * size, project_source, __LINE__);
    if (grown)
        std::memset((char *)grown + (size_t)count * size, 0, (size_t)size);
    return grown;
}

// The caller checks the index and frees what the slot owns beforehand, since the move overwrites
// it. With 5 slots and index 1, the 3 slots from 2 on move down by one; removing the last slot
// moves 0 bytes.
static void list_remove(void **block, int32_t *count, int32_t index, int32_t size)
{
    char *b = (char *)*block;
    std::memmove(b + (size_t)index * size, b + (size_t)(index + 1) * size,
                 (size_t)(*count - index - 1) * size);
    // The block keeps its size until the next list_append. Once the last slot goes it is freed and
    // the pointer nulled, so that list_append is not handed a dead address.
    if (--*count == 0) {
        zo_mem_deallocdebug(*block, project_source, __LINE__);
        *block = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Scripts

static zo_tbaseedbasic *basic_at(int32_t index)
{
    // The result points into the array itself, so it holds only until a script is inserted or
    // deleted. Fetch it again after a call that may do either.
    zo_tbaseed *e = ptr_tbaseed;
    if (index < 0 || index >= e->nbbasic)
        return nullptr;
    return &e->basic[index];
}

// The script chosen in the sorted selector: its list index, or -1. A changed script's
// name is padded to the mark column and marked "(*)".
static int32_t basic_select(const char *title)
{
    zo_tbaseed *e = ptr_tbaseed;
    if (e->nbbasic == 0)
        return -1;
    // Entries are added in list order without skipping, which is what lets the selector's result
    // serve as a list index.
    for (int32_t i = 0; i < e->nbbasic; i++) {
        char text[ZO_STR_SIZE];
        zo_str_copy(text, zo_winbox_texteditorgetname(e->basic[i].text));
        if (e->basic[i].flags & ZO_BASEED_BASICRECOMPILE) {
            // A 4-character name gets 55 spaces, and a name already at or past the column gets the
            // mark straight after it.
            while (zo_str_getsize(text) < BASIC_MARKCOLUMN)
                zo_str_appendchar(text, ' ');
            zo_str_append(text, "(*)");
        }
        zo_winbox_addselect(0, text, 0);
    }
    int32_t value = 0;
    char text[ZO_STR_SIZE] = "";
    return zo_winbox_select(title, &value, text, -1, -1, 1);
}

void zo_baseed_insertbasic()
{
    zo_tbaseed *e = ptr_tbaseed;
    zo_ttexteditor *text = zo_winbox_texteditornew();
    if (!text)
        return;
    // The text editor already exists here, so a failed growth has just that one object to give
    // back and the list stays as it was.
    void *grown = list_append(e->basic, e->nbbasic, (int32_t)sizeof(zo_tbaseedbasic));
    if (!grown) {
        zo_winbox_texteditorfree(text);
        return;
    }
    e->basic = (zo_tbaseedbasic *)grown;
    zo_winbox_texteditorsetname(text, project_newbasic);
    // list_append zeroed the slot, so a new script starts with no flags, no object code and an
    // empty level, and only its text has to be set.
    e->basic[e->nbbasic++].text = text;
}

// An index of -1 asks the user. A selector that returns -1 falls out at basic_at, so nothing is
// deleted.
void zo_baseed_deletebasic(int32_t index)
{
    if (index == -1)
        index = basic_select("Select basic to delete");
    zo_tbaseedbasic *b = basic_at(index);
    if (!b)
        return;
    // Text and object code go while the index still means this script; after list_remove it means
    // the next one. Indices held for later scripts drop by one.
    zo_winbox_texteditorfree(b->text);
    zo_baseed_basicfreeobject(index);
    list_remove((void **)&ptr_tbaseed->basic, &ptr_tbaseed->nbbasic, index,
                (int32_t)sizeof(zo_tbaseedbasic));
}

int32_t zo_baseed_getnbbasic()
{
    return ptr_tbaseed->nbbasic;
}

// The first match in list order wins, case ignored. Slots without a text are skipped, and a null
// name is looked up as an empty one.
zo_ttexteditor *zo_baseed_getnamedbasic(const char *name)
{
    zo_tbaseed *e = ptr_tbaseed;
    for (int32_t i = 0; i < e->nbbasic; i++)
        if (e->basic[i].text &&
            zo_str_cmpcase(zo_winbox_texteditorgetname(e->basic[i].text), name ? name : "") == 0)
            return e->basic[i].text;
    return nullptr;
}

zo_ttexteditor *zo_baseed_getindexedbasic(int32_t index)
{
    zo_tbaseedbasic *b = basic_at(index);
    return b ? b->text : nullptr;
}

// The slot takes the pointer as it is and does not free the text it held, so the caller has to
// deal with the old one. A null text leaves an empty slot that name lookups skip.
void zo_baseed_setindexedbasic(int32_t index, zo_ttexteditor *text)
{
    zo_tbaseedbasic *b = basic_at(index);
    if (!b)
        return;
    if (text)
        zo_winbox_texteditorcrunch(text, BASIC_PACKLEVEL);
    b->text = text;
}

static void basic_setflag(int32_t index, int32_t flag, bool on)
{
    if (zo_tbaseedbasic *b = basic_at(index))
        b->flags = on ? (b->flags | flag) : (b->flags & ~flag);
}

static int32_t basic_getflag(int32_t index, int32_t flag)
{
    zo_tbaseedbasic *b = basic_at(index);
    // Returns 1 or 0 rather than the flag's bit, so callers can compare the result.
    return b && (b->flags & flag) ? 1 : 0;
}

// Without this flag compile_decide does not compile the script; it links the object code it has,
// or skips it.
void zo_baseed_basicsetflagcompile(int32_t index)
{
    basic_setflag(index, ZO_BASEED_BASICCOMPILE, true);
}

void zo_baseed_basicresetflagcompile(int32_t index)
{
    basic_setflag(index, ZO_BASEED_BASICCOMPILE, false);
}

int32_t zo_baseed_basicgetflagcompile(int32_t index)
{
    return basic_getflag(index, ZO_BASEED_BASICCOMPILE);
}

// The compile run spreads this mark to the scripts that include this one, and clears it once the
// script has compiled.
void zo_baseed_basicsetflagrecompile(int32_t index)
{
    basic_setflag(index, ZO_BASEED_BASICRECOMPILE, true);
}

void zo_baseed_basicresetflagrecompile(int32_t index)
{
    basic_setflag(index, ZO_BASEED_BASICRECOMPILE, false);
}

int32_t zo_baseed_basicgetflagrecompile(int32_t index)
{
    return basic_getflag(index, ZO_BASEED_BASICRECOMPILE);
}

int32_t zo_baseed_basicgetflagprecompiledheader(int32_t index)
{
    return basic_getflag(index, ZO_BASEED_BASICHEADER);
}

// Flagged scripts are built into the project's precompiled header, and a change in one marks every
// script for compiling again.
void zo_baseed_basicsetflagprecompiledheader(int32_t index, int32_t on)
{
    basic_setflag(index, ZO_BASEED_BASICHEADER, on != 0);
}

void zo_baseed_basicsetflagautosave(int32_t index)
{
    basic_setflag(index, ZO_BASEED_BASICAUTOSAVE, true);
}

void zo_baseed_basicresetflagautosave(int32_t index)
{
    basic_setflag(index, ZO_BASEED_BASICAUTOSAVE, false);
}

int32_t zo_baseed_basicgetflagautosave(int32_t index)
{
    return basic_getflag(index, ZO_BASEED_BASICAUTOSAVE);
}

// The text returned is the slot's own, not a copy, so it moves or vanishes with the slot. An empty
// level makes the script belong to every level.
char *zo_baseed_basicgetlevel(int32_t index)
{
    zo_tbaseedbasic *b = basic_at(index);
    return b ? b->level : nullptr;
}

void zo_baseed_basicsetlevel(int32_t index, const char *text)
{
    if (zo_tbaseedbasic *b = basic_at(index))
        zo_str_copy(b->level, text);
}

char *zo_baseed_basicgetvuxname(int32_t index)
{
    zo_tbaseedbasic *b = basic_at(index);
    return b ? b->vuxname : nullptr;
}

// A non-empty name keeps compile_decide from compiling the script, whatever its flags; existing
// object code is still linked.
void zo_baseed_basicsetvuxname(int32_t index, const char *text)
{
    if (zo_tbaseedbasic *b = basic_at(index))
        zo_str_copy(b->vuxname, text);
}

char *zo_baseed_basicgetlocation(int32_t index)
{
    zo_tbaseedbasic *b = basic_at(index);
    return b ? b->location : nullptr;
}

void zo_baseed_basicsetlocation(int32_t index, const char *text)
{
    if (zo_tbaseedbasic *b = basic_at(index))
        zo_str_copy(b->location, text);
}

// Either pointer may be null, and an index out of range gives 0, 0.
void zo_baseed_basicgetpos(int32_t index, int32_t *column, int32_t *line)
{
    zo_tbaseedbasic *b = basic_at(index);
    if (column)
        *column = b ? b->column : 0;
    if (line)
        *line = b ? b->line : 0;
}

void zo_baseed_basicsetpos(int32_t index, int32_t column, int32_t line)
{
    if (zo_tbaseedbasic *b = basic_at(index)) {
        b->column = column;
        b->line = line;
    }
}

// Hands out the slot's own block, which the slot goes on owning.
void zo_baseed_basicgetobject(int32_t index, int32_t *size, void **block)
{
    zo_tbaseedbasic *b = basic_at(index);
    if (size)
        *size = b ? b->objectsize : 0;
    if (block)
        *block = b ? b->object : nullptr;
}

// The slot takes over the block, which must come from zo_mem because zo_baseed_basicfreeobject
// releases it there. The old block is not freed, so call that first.
void zo_baseed_basicsetobject(int32_t index, int32_t size, void *block)
{
    if (zo_tbaseedbasic *b = basic_at(index)) {
        b->objectsize = size;
        b->object = block;
    }
}

void zo_baseed_basicfreeobject(int32_t index)
{
    zo_tbaseedbasic *b = basic_at(index);
    // The size, not the pointer, tells whether there is object code, so both must be set together.
    // Clearing them below makes a second call do nothing.
    if (!b || b->objectsize == 0)
        return;
    zo_mem_deallocdebug(b->object, project_source, __LINE__);
    b->objectsize = 0;
    b->object = nullptr;
}

// ---------------------------------------------------------------------------
// Editor fields

void zo_baseed_insertfield()
{
    zo_tbaseed *e = ptr_tbaseed;
    zo_tfield *field = zo_field_new();
    if (!field)
        return;
    // The array holds pointers, so growing it moves only these; a zo_tfield fetched earlier keeps
    // its address.
    void *grown = list_append(e->field, e->nbfield, (int32_t)sizeof(zo_tfield *));
    if (!grown) {
        zo_field_free(field);
        return;
    }
    e->field = (zo_tfield **)grown;
    zo_field_insertkey(field, project_fieldkey, project_noname, "");
    e->field[e->nbfield++] = field;
}

int32_t zo_baseed_getnbfield()
{
    return ptr_tbaseed->nbfield;
}

zo_tfield *zo_baseed_getindexedfield(int32_t index)
{
    zo_tbaseed *e = ptr_tbaseed;
    return index >= 0 && index < e->nbfield ? e->field[index] : nullptr;
}

// Replaces the pointer without freeing the old field, unlike zo_baseed_deleteindexedfield.
void zo_baseed_setindexedfield(int32_t index, zo_tfield *field)
{
    zo_tbaseed *e = ptr_tbaseed;
    if (index >= 0 && index < e->nbfield)
        e->field[index] = field;
}

void zo_baseed_deleteindexedfield(int32_t index)
{
    zo_tbaseed *e = ptr_tbaseed;
    if (index < 0 || index >= e->nbfield)
        return;
    // The field is freed before its pointer is overwritten by the move.
    zo_field_free(e->field[index]);
    list_remove((void **)&e->field, &e->nbfield, index, (int32_t)sizeof(zo_tfield *));
}

// ---------------------------------------------------------------------------
// Graphs

void zo_baseed_insertgrapheditor()
{
    zo_tbaseed *e = ptr_tbaseed;
    zo_tgrapheditor *graph = zo_grapheditor_new();
    if (!graph)
        return;
    void *grown = list_append(e->graph, e->nbgraph, (int32_t)sizeof(zo_tgrapheditor *));
    if (!grown) {
        zo_grapheditor_free(graph);
        return;
    }
    e->graph = (zo_tgrapheditor **)grown;
    zo_grapheditor_setname(graph, project_noname);
    e->graph[e->nbgraph++] = graph;
}

int32_t zo_baseed_getnbgrapheditor()
{
    return ptr_tbaseed->nbgraph;
}

zo_tgrapheditor *zo_baseed_getindexedgrapheditor(int32_t index)
{
    zo_tbaseed *e = ptr_tbaseed;
    return index >= 0 && index < e->nbgraph ? e->graph[index] : nullptr;
}

// The graph replaced is not freed and stays the caller's concern.
void zo_baseed_setindexedgrapheditor(int32_t index, zo_tgrapheditor *graph)
{
    zo_tbaseed *e = ptr_tbaseed;
    if (index >= 0 && index < e->nbgraph)
        e->graph[index] = graph;
}

void zo_baseed_deleteindexedgrapheditor(int32_t index)
{
    zo_tbaseed *e = ptr_tbaseed;
    if (index < 0 || index >= e->nbgraph)
        return;
    zo_grapheditor_free(e->graph[index]);
    list_remove((void **)&e->graph, &e->nbgraph, index, (int32_t)sizeof(zo_tgrapheditor *));
}

// ---------------------------------------------------------------------------
// Working directory

void zo_baseed_projectsetworkingdirectory(const char *directory)
{
    zo_str_copy(ptr_tbaseed->workingdirectory, directory);
}

char *zo_baseed_projectgetworkingdirectory()
{
    return ptr_tbaseed->workingdirectory;
}

void zo_baseed_projectgotoworkingdirectory()
{
    // With no directory set, the current one stays as it is. Asset import and the compile run both
    // call this before they touch files.
    if (ptr_tbaseed->workingdirectory[0])
        zo_driver_setcurrentdirectory(ptr_tbaseed->workingdirectory);
}

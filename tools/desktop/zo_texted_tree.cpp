// The declaration tree of a text: the names a script or a field may refer to (the
// text's own constants, variables and functions, the project's scripts, fields and
// graphs, the current base's objects) as a tree-selector list of the toolkit.
#include <cstring>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_world3d.h"
#include "engine/base/zo_actor.h"
#include "engine/base/zo_base.h"
#include "engine/base/zo_eventbox.h"
#include "engine/base/zo_light.h"
#include "engine/base/zo_path.h"
#include "engine/base/zo_pathfind.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/data/zo_vubline.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/winbox/zo_winbox.h"
#include "tools/desktop/zo_grapheditor.h"
#include "tools/editors/zo_baseed.h"

namespace
{

// Entries get the ids 0, 1, 2 ... in the order they are added.
struct builder {
    // Borrowed: the builder only adds to the list and does not free it.
    // zo_winbox_texteditorcreatetreeselect hands it to its caller.
    zo_twinboxtreeselect *list;
    int32_t next;

    // Returns the new entry's id, which callers keep as the parent for the entries below it;
    // section headers pass -1. A null text is stored as an empty string, so the entry still
    // appears and uses up an id.
    int32_t add(const char *text, int32_t parent)
    {
        const int32_t id = next++;
        zo_winbox_addtreeselect(list, id, text ? text : "", parent);
        return id;
    }
};

// True when the compare gives 0 for one of up to three candidates. b and c may be left out, and
// their null test comes first so that a null never reaches the compare.
bool wordis(const char *word, const char *a, const char *b = nullptr, const char *c = nullptr)
{
    return zo_str_cmpcase(word, a) == 0 || (b && zo_str_cmpcase(word, b) == 0) ||
           (c && zo_str_cmpcase(word, c) == 0);
}

// The three document sections, reading the lines once per section.
void documentsections(builder &b, zo_ttexteditor *document)
{
    // The level found here is put back at the end, so building the tree leaves the document at the
    // level it had. In between it has to stay at level 0, because the loops read the line records
    // directly.
    const int32_t restore = document->level;
    zo_winbox_texteditorcrunch(document, 0);
    char word[512], field[512];
    for (int32_t section = 0; section < 3; section++) {
        static const char *const headers[3] = {"Document const", "Document variable",
                                               "Document function"};
        // The header goes in before the scan, so a section without matches still shows its title,
        // and the header's id exists before a child needs it.
        const int32_t header = b.add(headers[section], -1);
        for (int32_t i = 0; i < document->nbline; i++) {
            // The index is widened before the multiplication, so the byte offset is computed at
            // pointer width and not in 32 bits.
            const char *line = document->line + (intptr_t)i * ZO_TEXTEDITOR_LINESIZE;
            // A negative result means that there is no such field; a line without a first word
            // can't declare anything.
            if (zo_vub_getfield(word, line, 0) < 0)
                continue;
            // For these keywords, and for dim below, the declared name is the field right after
            // the keyword. A keyword with nothing behind it adds no entry.
            if (section == 0 && wordis(word, "const", "define", "enum")) {
                if (zo_vub_getfield(field, line, 1) >= 0)
                    b.add(field, header);
            } else if (section == 1 && wordis(word, "dim")) {
                if (zo_vub_getfield(field, line, 1) >= 0)
                    b.add(field, header);
            } else if (section == 2 && wordis(word, "declarefunction", "declareexternfunction",
                                              "declarevubfunction")) {
                // In a function declaration the name is field 2 and the parameter names are fields
                // 4, 6, 8 and so on. With "Foo" in field 2, "a" in 4 and "b" in 6, the entry
                // becomes "Foo(a,b)"; without a field 4 it is "Foo()".
                if (zo_vub_getfield(field, line, 2) < 0)
                    continue;
                char entry[512];
                zo_str_copy(entry, field);
                zo_str_append(entry, "(");
                for (int32_t k = 4; zo_vub_getfield(field, line, k) >= 0; k += 2) {
                    if (k > 4)
                        zo_str_append(entry, ",");
                    zo_str_append(entry, field);
                }
                zo_str_append(entry, ")");
                b.add(entry, header);
            }
        }
    }
    zo_winbox_texteditorcrunch(document, restore);
}

void projectsections(builder &b)
{
    int32_t header = b.add("Project basic", -1);
    for (int32_t i = 0; i < zo_baseed_getnbbasic(); i++)
        b.add(zo_winbox_texteditorgetname(zo_baseed_getindexedbasic(i)), header);
    header = b.add("Project field", -1);
    for (int32_t i = 0; i < zo_baseed_getnbfield(); i++) {
        zo_tfield *field = zo_baseed_getindexedfield(i);
        // A field is listed under the value of its "baseed_field" key. Null fields and those
        // lacking the key are passed over and use up no id.
        if (field && zo_field_getkeyindex(field, "baseed_field") >= 0)
            b.add(zo_field_getnamedkeyvalue(field, "baseed_field"), header);
    }
    header = b.add("Project grapheditor", -1);
    for (int32_t i = 0; i < zo_baseed_getnbgrapheditor(); i++)
        if (zo_tgrapheditor *graph = zo_baseed_getindexedgrapheditor(i))
            b.add(zo_grapheditor_getname(graph), header);
}

void pathfindsection(builder &b, zo_tbase *base)
{
    const int32_t header = b.add("Base pathfind", -1);
    for (int32_t i = 0; i < zo_base_getnbpathfind(base); i++)
        b.add(zo_pathfind_getname(zo_base_getindexedpathfind(base, i)), header);
}

void basesections(builder &b, zo_tbase *base)
{
    int32_t header = b.add("Base actor", -1);
    for (int32_t i = 0; i < zo_base_getnbactor(base); i++)
        b.add(zo_actor_getname(zo_base_getindexedactor(base, i)), header);
    header = b.add("Base model", -1);
    for (int32_t i = 0; i < zo_base_getnbmodel(base); i++) {
        zo_tmodel *model = zo_base_getindexedmodel(base, i);
        b.add(zo_model_getname(model), header);
        // This node is added for every model, even one without animations. It hangs under the
        // section header beside the model's name, not below it. If the model gets id 10, this node
        // is 11 and its animation groups are 12, 13 and so on.
        const int32_t anims = b.add("Base groupanim", header);
        for (int32_t k = 0; k < zo_model_getnbgroupanim(model); k++)
            b.add(zo_model_getgroupanimname(model, k), anims);
    }
    header = b.add("Base light", -1);
    for (int32_t i = 0; i < zo_base_getnblight(base); i++)
        b.add(zo_light_getname(zo_base_getindexedlight(base, i)), header);
    header = b.add("Base shadow", -1);
    for (int32_t i = 0; i < zo_base_getnbshadow(base); i++) {
        char sector[512], object[512];
        // The call fills both buffers. They are joined in the first one, so sector "hall" and
        // object "lamp" show as "hall:lamp".
        zo_base_getshadowname(base, i, sector, object);
        zo_str_append(sector, ":");
        zo_str_append(sector, object);
        b.add(sector, header);
    }
    pathfindsection(b, base);
    header = b.add("Base bitmap", -1);
    for (int32_t i = 0; i < zo_base_getnbbitmap(base); i++)
        b.add(zo_bitmap_getname(zo_base_getindexedbitmap(base, i)), header);
    header = b.add("Base eventbox", -1);
    for (int32_t i = 0; i < zo_base_getnbeventbox(base); i++)
        b.add(zo_eventbox_getname(zo_base_getindexedeventbox(base, i)), header);
    header = b.add("Base path", -1);
    for (int32_t i = 0; i < zo_base_getnbpath(base); i++)
        b.add(zo_path_getname(zo_base_getindexedpath(base, i)), header);
    pathfindsection(b, base);
    // A base may have no world. The loops below test for that in their conditions, so both headers
    // still appear, just without children.
    zo_tworld3d *world = base->world;
    header = b.add("Base material", -1);
    // The entry carries the name of the material's picture, not one of the material itself. A
    // material without a picture is left out, and a picture shared by two materials is listed
    // twice.
    for (int32_t i = 0; world && i < zo_world3d_getnbmaterial3d(world); i++)
        if (zo_tbitmap *picture =
                zo_material3d_getbitmap(zo_world3d_getindexedmaterial3d(world, i)))
            b.add(zo_bitmap_getname(picture), header);
    header = b.add("Base world", -1);
    for (int32_t i = 0; world && i < zo_world3d_getnbsector(world); i++) {
        zo_tscn3d *scene = zo_world3d_getsectorscn3d(zo_world3d_getindexedsector(world, i));
        if (!scene)
            continue;
        // Scene names sit under the header and object names under their scene, which makes this
        // section three levels deep. A sector without a scene was skipped above together with its
        // objects.
        const int32_t sector = b.add(zo_scn3d_getname(scene), header);
        for (int32_t k = 0; k < zo_scn3d_getnbobj3d(scene); k++)
            b.add(zo_obj3d_getname(zo_scn3d_getindexedobj3d(scene, k)), sector);
    }
}

} // namespace

// Returns null only when the list can't be created. A null document drops the document sections
// and a missing base drops the base sections, while the project sections are always added. Since
// ids are handed out in order, the same name can have another id in the next list; an id means
// something only within its own list.
zo_twinboxtreeselect *zo_winbox_texteditorcreatetreeselect(zo_ttexteditor *document)
{
    zo_twinboxtreeselect *list = zo_winbox_createtreeselect();
    if (!list)
        return nullptr;
    builder b{list, 0};
    if (document)
        documentsections(b, document);
    projectsections(b);
    if (zo_tbase *base = zo_baseed_getptrbase())
        basesections(b, base);
    return list;
}

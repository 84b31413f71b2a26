// zo_makemodels: the disc step's maker of animated models. Reads a model list (a
// "model" line naming a model, its rest scene and an optional size factor, then one
// "anim" line per animation), converts each text scene through the 3D importer, scales
// the rest pose and the animation keys' positions by the factor, inserts the animations
// into the model's skin (one animation group each) and writes every model entry as
// models/<name>_wii.mdl in the user folder. Every source is checked before anything is
// written; the first fault is reported as "file:line: message" and the program ends
// with status 2, writing nothing. With --written=FILE, FILE lists the models written, relative
// to the user folder, one a line (the list the disc's sweep keeps them by).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_converter3d.h"
#include "engine/3d/world/zo_importer3d.h"
#include "engine/3d/world/zo_model.h"
#include "engine/3d/world/zo_skin.h"
#include "engine/base/zo_base.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_vubline.h"
#include "engine/files/zo_file.h"
#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/startup/zo_orvandel.h"
#include "platform/sdk/sdk.h"
#include "tools/desktop/zo_toolnames.h"

enum {
    MAKE_OK = 0,
    MAKE_USAGE = 1,
    MAKE_BADSOURCE = 2,
    MAKE_ENGINEERROR = 4,
    MAKE_NOTWRITTEN = 5,
};

static const char make_help[] =
    "usage: zo_makemodels [--disc=DIR] [--user=DIR] [--written=FILE] LIST\n"
    "\n"
    "Builds the animated models of a model list. The list holds, one per line:\n"
    "  model(NAME, REST.owy[, SIZE])  a model and the text scene of its rest pose,\n"
    "                                 made SIZE times larger with its animations\n"
    "                                 (a number from 0.01 to 100; default 1)\n"
    "  anim(NAME, ANIM.owy[, EVENT])  an animation of the model above: a text scene\n"
    "                                 with object_anim* keys, and its event key\n"
    "                                 (counted from the animation's first key;\n"
    "                                 default: half its length)\n"
    "Lines starting with '#', ';' or '//' are comments. Scene names are relative to the\n"
    "list's folder. Each model is written as models/NAME_wii.mdl in the user folder.\n"
    "--written=FILE lists those files (host path FILE), one a line.\n"
    "\n"
    "exit status: 0 done, 1 usage, 2 a malformed or missing source (reported as\n"
    "file:line: message; nothing is written), 4 the engine did not start, 5 an output\n"
    "could not be written\n";

namespace
{

struct fault {
    std::string file;
    int line = 0;
    std::string message;
};

struct animsource {
    std::string name;
    std::string path;
    int line = 0;
    bool hasevent = false;
    int32_t event = 0;
};

struct modelsource {
    std::string name;
    std::string rest;
    int line = 0;
    std::vector<animsource> anims;
    float size = 1.0f;
};

// The size factors a model line takes: a model grown or shrunk beyond them is a typing
// slip, not a wish.
const float k_minsize = 0.01f, k_maxsize = 100.0f;

// What the check of a text scene found: each object with the line that starts it and
// the number of animation keys given under it.
struct owyfacts {
    std::vector<std::string> objects;
    std::vector<int> objectlines;
    std::vector<int> objectkeys;
    int endline = 0;
};

bool readall(const std::string &path, std::string &out)
{
    const int32_t size = zo_file_getsize(path.c_str());
    if (size <= 0)
        return false;
    int32_t h;
    zo_file_error = 0;
    zo_file_open(path.c_str(), &h, 1);
    if (zo_file_error != 0)
        return false;
    out.resize((size_t)size);
    const int32_t got = zo_file_read(h, &out[0], size);
    zo_file_close(h);
    return got == size;
}

// The file's lines, carriage returns dropped and tabs read as blanks, numbered from 1.
std::vector<std::string> splitlines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c == '\t' ? ' ' : c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

std::string trim(const std::string &s)
{
    size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ')
        a++;
    while (b > a && s[b - 1] == ' ')
        b--;
    return s.substr(a, b - a);
}

// Line n of the file (counted from 0) trimmed, its number kept in the fault; false with
// the fault's message when it is longer than a script line may be.
bool takeline(const std::vector<std::string> &lines, size_t n, fault &f, std::string &line)
{
    f.line = (int)n + 1;
    if (lines[n].size() > ZO_VUBLINE_MAX) {
        f.message = "line longer than 511 characters";
        return false;
    }
    line = trim(lines[n]);
    return true;
}

bool isnumber(const char *text)
{
    std::string t = trim(text);
    if (t.empty())
        return false;
    char *end = nullptr;
    errno = 0;
    strtod(t.c_str(), &end);
    return end && *end == 0;
}

bool isinteger(const char *text, int32_t *value)
{
    std::string t = trim(text);
    if (t.empty())
        return false;
    char *end = nullptr;
    errno = 0;
    const long long v = strtoll(t.c_str(), &end, 10);
    if (!end || *end || errno || v < INT32_MIN || v > INT32_MAX)
        return false;
    *value = (int32_t)v;
    return true;
}

// A call line: a leading word of letters, digits and '_', '(' and a closing ')' last,
// quotes paired. The word goes to keyword.
bool callform(const std::string &line, std::string &keyword)
{
    size_t i = 0;
    while (i < line.size() && (isalnum((unsigned char)line[i]) || line[i] == '_'))
        i++;
    if (i == 0)
        return false;
    keyword = line.substr(0, i);
    while (i < line.size() && line[i] == ' ')
        i++;
    if (i >= line.size() || line[i] != '(' || line.back() != ')')
        return false;
    size_t quotes = 0;
    for (char c : line)
        quotes += c == '"';
    return quotes % 2 == 0;
}

// The fields of a call line: 0 the keyword, then the arguments.
std::vector<std::string> fieldsof(const std::string &line)
{
    std::vector<std::string> out;
    zo_tvubfields fields;
    zo_vub_fieldsstart(&fields, line.c_str());
    char field[ZO_VUBLINE_MAX + 1];
    while (zo_vub_nextfield(&fields, field) >= 0)
        out.push_back(field);
    return out;
}

// Keywords whose arguments first..last must be numbers.
struct numericrule {
    const char *keyword;
    int first, last;
    bool key; // an animation key of the current object
};
// clang-format off
const numericrule k_numeric[] = {
    {"object", 2, 4, false},
    {"vertex", 1, 3, false},
    {"object_animquatern", 1, 7, true},
    {"object_animmatrix", 1, 12, true},
    {"object_animangle", 1, 6, true},
};
// clang-format on

// Checks a text scene line by line: "owy_start()" first, call lines only, the numbers
// of objects, points and animation keys, and a closing "owy_end()".
bool checkowy(const std::string &path, owyfacts &facts, fault &f)
{
    f.file = path;
    std::string text;
    if (!readall(path, text)) {
        f.line = 0;
        f.message = "missing, empty or unreadable";
        return false;
    }
    const std::vector<std::string> lines = splitlines(text);
    bool started = false;
    for (size_t n = 0; n < lines.size(); n++) {
        std::string line;
        if (!takeline(lines, n, f, line))
            return false;
        if (line.empty())
            continue;
        std::string keyword;
        if (!callform(line, keyword)) {
            f.message = "not a call line: " + line;
            return false;
        }
        if (!started) {
            if (zo_str_cmpcase(keyword.c_str(), "owy_start") != 0) {
                f.message = "\"owy_start()\" expected";
                return false;
            }
            started = true;
            continue;
        }
        if (zo_str_cmpcase(keyword.c_str(), "owy_end") == 0) {
            facts.endline = f.line;
            return true;
        }
        const std::vector<std::string> fields = fieldsof(line);
        for (const numericrule &r : k_numeric) {
            if (zo_str_cmpcase(keyword.c_str(), r.keyword) != 0)
                continue;
            for (int a = r.first; a <= r.last; a++)
                if (a >= (int)fields.size() || !isnumber(fields[a].c_str())) {
                    f.message = std::string(r.keyword) + ": argument " + std::to_string(a) +
                                " must be a number";
                    return false;
                }
            if (r.key) {
                if (facts.objects.empty()) {
                    f.message = "animation key before any object";
                    return false;
                }
                facts.objectkeys.back()++;
            }
        }
        if (zo_str_cmpcase(keyword.c_str(), "object") == 0) {
            if (fields.size() < 2 || fields[1].empty()) {
                f.message = "object without a name";
                return false;
            }
            facts.objects.push_back(fields[1]);
            facts.objectlines.push_back(f.line);
            facts.objectkeys.push_back(0);
        }
    }
    f.line = (int)lines.size();
    f.message = started ? "\"owy_end()\" missing" : "\"owy_start()\" missing";
    return false;
}

// An animation scene keeps its keys and its objects without faces whatever its own
// settings say: its keys are all that is taken from it.
zo_tscn3d *importanim(const std::string &path)
{
    zo_timporter3d *b = zo_converter3d_preimportowy(path.c_str());
    if (!b)
        return nullptr;
    zo_importer3d_scenesetpivotcenter(b, 1);
    zo_importer3d_scenesetpreserveemptyobject(b, 1);
    return zo_converter3d_convertbuilder(b);
}

// Moves every animation key of a scene by a factor from the object's origin, as the
// rest pose is scaled (the scene's own scaling leaves objects without points alone).
void scalekeys(zo_tscn3d *scene, float factor)
{
    for (int32_t i = 0; i < zo_scn3d_getnbobj3d(scene); i++) {
        zo_tobj3d *o = zo_scn3d_getindexedobj3d(scene, i);
        for (int32_t k = 0; k < zo_obj3d_getnbquaternanim(o); k++) {
            zo_teng3dquatern key;
            zo_obj3d_getindexedquaternanim(o, k, &key);
            key.x *= factor;
            key.y *= factor;
            key.z *= factor;
            zo_obj3d_setindexedquaternanim(o, k, &key);
        }
    }
}

bool validname(const std::string &name)
{
    if (name.empty() || name.size() > 200)
        return false;
    for (char c : name)
        if (!isalnum((unsigned char)c) && c != '_' && c != '-')
            return false;
    return true;
}

// Reads the model list into sources; scene paths are joined to the list's folder.
bool readlist(const std::string &list, std::vector<modelsource> &models, fault &f)
{
    f.file = list;
    std::string text;
    if (!readall(list, text)) {
        f.message = "missing, empty or unreadable";
        return false;
    }
    char dir[ZO_STR_SIZE];
    zo_str_getfiledirectory(dir, list.c_str());
    const std::vector<std::string> lines = splitlines(text);
    for (size_t n = 0; n < lines.size(); n++) {
        std::string line;
        if (!takeline(lines, n, f, line))
            return false;
        if (line.empty() || line[0] == '#' || line[0] == ';' || line.compare(0, 2, "//") == 0)
            continue;
        std::string keyword;
        if (!callform(line, keyword)) {
            f.message = "not a call line: " + line;
            return false;
        }
        const std::vector<std::string> fields = fieldsof(line);
        const bool model = keyword == "model", anim = keyword == "anim";
        if (!model && !anim) {
            f.message = "unknown statement \"" + keyword + "\" (model or anim expected)";
            return false;
        }
        if (fields.size() < 3 || fields.size() > 4) {
            f.message = model ? "model(NAME, REST.owy[, SIZE]) expected"
                              : "anim(NAME, ANIM.owy[, EVENT]) expected";
            return false;
        }
        const std::string name = trim(fields[1]), scene = trim(fields[2]);
        if (!zo_tool_confined(scene.c_str()) || !zo_tool_hasextension(scene.c_str(), "owy") ||
            std::string(dir).size() + scene.size() >= ZO_STR_SIZE) {
            f.message = "not a .owy name inside the list's folder: " + scene;
            return false;
        }
        const std::string path = std::string(dir) + scene;
        if (model) {
            if (!validname(name)) {
                f.message = "model name of letters, digits, '_' and '-' expected: " + name;
                return false;
            }
            for (const modelsource &m : models)
                if (zo_str_cmpcase(m.name.c_str(), name.c_str()) == 0) {
                    f.message = "model \"" + name + "\" given twice";
                    return false;
                }
            modelsource m{name, path, f.line, {}};
            if (fields.size() == 4) {
                const std::string size = trim(fields[3]);
                m.size = isnumber(size.c_str()) ? strtof(size.c_str(), nullptr) : 0.0f;
                if (!(m.size >= k_minsize && m.size <= k_maxsize)) {
                    f.message = "size must be a number from 0.01 to 100: " + fields[3];
                    return false;
                }
            }
            models.push_back(m);
            continue;
        }
        if (models.empty()) {
            f.message = "anim before any model";
            return false;
        }
        if (name.empty() || name.size() >= 512) {
            f.message = "animation name expected";
            return false;
        }
        for (const animsource &a : models.back().anims)
            if (zo_str_cmpcase(a.name.c_str(), name.c_str()) == 0) {
                f.message = "animation \"" + name + "\" given twice";
                return false;
            }
        animsource a{name, path, f.line, false, 0};
        if (fields.size() == 4) {
            if (!isinteger(fields[3].c_str(), &a.event)) {
                f.message = "event key must be an integer: " + fields[3];
                return false;
            }
            a.hasevent = true;
        }
        models.back().anims.push_back(a);
    }
    if (models.empty()) {
        f.line = (int)lines.size();
        f.message = "no model";
        return false;
    }
    return true;
}

// Builds one model in the base; false with the fault when a source is malformed.
bool buildmodel(zo_tbase *base, const std::string &list, const modelsource &m, fault &f)
{
    owyfacts rest;
    if (!checkowy(m.rest, rest, f))
        return false;
    if (rest.objects.empty()) {
        f.line = rest.endline;
        f.message = "the rest scene has no object";
        return false;
    }
    zo_tscn3d *scene = zo_converter3d_importowy(m.rest.c_str());
    if (!scene || zo_scn3d_getnbobj3d(scene) <= 0) {
        zo_scn3d_free(scene);
        f.line = 1;
        f.message = "gives no scene";
        return false;
    }
    if (m.size != 1.0f)
        zo_scn3d_scale(scene, m.size);
    zo_base_insertmodel(base, m.name.c_str());
    zo_tmodel *model = zo_base_getnamedmodel(base, m.name.c_str());
    if (!model) {
        zo_scn3d_free(scene);
        f = {list, m.line, "the model entry could not be made"};
        return false;
    }
    zo_model_autocol3dcylinder(model, scene);
    model->skin = zo_skin_new();
    zo_skin_setscn3d(zo_base_getworld3d(base), model->skin, scene);

    for (const animsource &a : m.anims) {
        owyfacts facts;
        if (!checkowy(a.path, facts, f))
            return false;
        int keys = 0;
        for (size_t i = 0; i < facts.objects.size(); i++) {
            keys += facts.objectkeys[i];
            if (facts.objectkeys[i] && !zo_scn3d_getnamedobj3d(scene, facts.objects[i].c_str())) {
                f.line = facts.objectlines[i];
                f.message =
                    "object \"" + facts.objects[i] + "\" is not in the rest scene " + m.rest;
                return false;
            }
        }
        if (keys == 0) {
            f.line = facts.endline;
            f.message = "no object_anim key";
            return false;
        }
        zo_tscn3d *anim = importanim(a.path);
        if (anim && m.size != 1.0f)
            scalekeys(anim, m.size);
        const int32_t size = anim ? (int32_t)zo_scn3d_getnbmaxanim(anim) : 0;
        if (size <= 0) {
            zo_scn3d_free(anim);
            f.line = 1;
            f.message = "gives no animation key";
            return false;
        }
        if (a.hasevent && (a.event < 0 || a.event >= size)) {
            zo_scn3d_free(anim);
            f = {list, a.line,
                 "event key " + std::to_string(a.event) + " outside the animation's " +
                     std::to_string(size) + " keys"};
            return false;
        }
        zo_skin_insertanim(model->skin, anim, a.name.c_str());
        zo_scn3d_free(anim);
        const int32_t index = zo_skin_getnbanim(model->skin) - 1;
        if (index < 0 || zo_skin_getanimsize(model->skin, index) != size) {
            f = {list, a.line, "the animation could not be inserted"};
            return false;
        }
        if (a.hasevent)
            model->skin->anim[index].event = a.event;
        zo_model_insertgroupanim(model, a.name.c_str(), index);
    }
    return true;
}

int report(const fault &f)
{
    if (f.line > 0)
        fprintf(stderr, "%s:%d: %s\n", f.file.c_str(), f.line, f.message.c_str());
    else
        fprintf(stderr, "%s: %s\n", f.file.c_str(), f.message.c_str());
    return MAKE_BADSOURCE;
}

int makemodels(const std::string &list, std::vector<std::string> &written)
{
    std::vector<modelsource> models;
    fault f;
    if (!readlist(list, models, f))
        return report(f);
    zo_tbase *base = zo_base_new();
    int status = MAKE_OK;
    for (const modelsource &m : models)
        if (!buildmodel(base, list, m, f)) {
            status = report(f);
            break;
        }
    if (status == MAKE_OK)
        zo_file_createdirectory("models"); // fails harmlessly when it is there
    for (size_t i = 0; status == MAKE_OK && i < models.size(); i++) {
        const std::string out = "models/" + models[i].name + "_wii.mdl";
        zo_file_error = 0;
        zo_tmodel *model = zo_base_getnamedmodel(base, models[i].name.c_str());
        if (zo_model_save(model, out.c_str()) != 0 || zo_file_error != 0 ||
            zo_file_getsize(out.c_str()) <= 0) {
            fprintf(stderr, "zo_makemodels: %s could not be written\n", out.c_str());
            status = MAKE_NOTWRITTEN;
        }
        written.push_back(out);
    }
    if (status == MAKE_OK)
        printf("%s: %d models\n", list.c_str(), (int)models.size());
    zo_base_free(base);
    return status;
}

// A headless tool: the engine's modal windows stay closed.
int32_t consolemode()
{
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (sdk_parseoptions(&argc, argv) < 0)
        return MAKE_USAGE;
    const char *list = nullptr;
    std::string writtenlist;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "-h") || !strcmp(argv[i], "--help")) {
            fputs(make_help, stdout);
            return MAKE_OK;
        }
        if (!strncmp(argv[i], "--written=", 10) && argv[i][10]) {
            writtenlist = argv[i] + 10;
            continue;
        }
        if (argv[i][0] == '-' || list) {
            fprintf(stderr, "zo_makemodels: unexpected argument %s\nTry --help.\n", argv[i]);
            return MAKE_USAGE;
        }
        list = argv[i];
    }
    if (!list || !zo_tool_confined(list) || strlen(list) >= ZO_STR_SIZE) {
        fprintf(stderr, "zo_makemodels: a model list named inside the disc or user folder "
                        "is expected\nTry --help.\n");
        return MAKE_USAGE;
    }
    sdk_installsignals();
    zo_texternplugin *table =
        zo_driver_start(-1, "zo_makemodels", 1048576, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!table) {
        fprintf(stderr, "zo_makemodels: the driver did not start\n");
        return MAKE_ENGINEERROR;
    }
    zo_driver_setexternplugin(table);
    zo_plugin_callbackinsert("zo_driver_isconsolemodecb", (zo_tfunction)&consolemode);
    if (zo_orvandel_install(0) != 1) {
        fprintf(stderr, "zo_makemodels: the engine did not start\n");
        zo_orvandel_uninstall();
        zo_driver_stopengine(table, nullptr);
        return MAKE_ENGINEERROR;
    }
    std::vector<std::string> written;
    int status = makemodels(list, written);
    zo_orvandel_uninstall();
    zo_driver_stopengine(table, nullptr);
    if (status == MAKE_OK && !writtenlist.empty()) {
        std::string text;
        for (const std::string &name : written)
            text += name + "\n";
        FILE *f = fopen(writtenlist.c_str(), "wb");
        const bool ok = f && fwrite(text.data(), 1, text.size(), f) == text.size();
        if (!f || fclose(f) != 0 || !ok) {
            fprintf(stderr, "zo_makemodels: %s could not be written\n", writtenlist.c_str());
            status = MAKE_NOTWRITTEN;
        }
    }
    return status;
}

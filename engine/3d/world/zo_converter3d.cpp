// Wavefront OBJ files: read as the format defines them (lines of any length ended by
// LF, CR LF or CR alone, a UTF-8 byte-order mark skipped, point references "p", "p/t",
// "p/t/n" and "p//n", faces of any size as fans, negative references counting back,
// a face with a reference outside its list refused) into the importer builder, and
// written from a scene with the axes turned back.
#include "engine/3d/world/zo_converter3d.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_importer3d.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/files/zo_file.h"
#include "engine/picture/zo_bitmap.h"
#include "engine/startup/zo_orvandel.h"
#include "engine/winbox/zo_winbox.h"

namespace
{

struct objpoint {
    int32_t position;
    int32_t coord; // -1 when the file has no map coordinates
};

struct objface {
    objpoint point[3];
    int32_t material;
};

struct objgroup {
    std::string name;
    std::vector<objface> face;
};

// Refused faces are told one by one up to this many per file, then counted.
enum { OBJ_MAXREFUSALS = 10 };

struct objstate {
    const char *path = "";
    int32_t line = 0; // number of the line being read, from 1
    std::vector<objgroup> group;
    std::vector<float> position; // x, y, z
    std::vector<float> coord;    // u, v
    std::vector<std::string> material;
    int32_t faces = 0;   // faces taken
    int32_t refused = 0; // faces refused
};

// Splits a line into words on blanks, tabs and commas; a word starting with '#' ends it.
void splitwords(const char *line, const char *end, std::vector<std::string> &words)
{
    words.clear();
    const char *p = line;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == 0; };
    for (;;) {
        while (p < end && blank(*p))
            p++;
        if (p == end || *p == '#')
            return;
        const char *start = p;
        while (p < end && !blank(*p))
            p++;
        words.emplace_back(start, p);
    }
}

// An OBJ reference (a whole number, nothing else) resolved against a list of n entries:
// negative counts back from the end, positive from 1. -1 for a reference that is not
// a number or names no entry (0 names none).
int32_t resolve(const std::string &text, int32_t n)
{
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (i == text.size())
        return -1;
    int64_t r = 0;
    for (; i < text.size(); i++) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        r = r * 10 + (text[i] - '0');
        if (r > INT32_MAX)
            return -1;
    }
    if (text[0] == '-')
        r = -r;
    const int64_t index = r < 0 ? r + n : r - 1;
    return r != 0 && index >= 0 && index < n ? (int32_t)index : -1;
}

void refuse(objstate &st, const std::string &word, const char *list, int32_t n)
{
    if (st.refused++ >= OBJ_MAXREFUSALS)
        return;
    const std::string text = "OBJ import: " + std::string(st.path) + " line " +
                             std::to_string(st.line) + ": face refused, its reference \"" + word +
                             "\" names no " + list + " (" + std::to_string(n) + " defined so far)";
    zo_winbox_printconsol(text.c_str());
}

// "p", "p/t", "p/t/n" or "p//n"; false (after a message) for a reference to a position,
// or a map coordinate of a file that has them, that is not there. The normal is not read.
bool readpoint(objstate &st, const std::string &word, objpoint *point)
{
    std::string pos = word, tex;
    const size_t slash = word.find('/');
    if (slash != std::string::npos) {
        pos = word.substr(0, slash);
        const size_t next = word.find('/', slash + 1);
        tex = word.substr(slash + 1,
                          next == std::string::npos ? std::string::npos : next - slash - 1);
    }
    const int32_t np = (int32_t)(st.position.size() / 3);
    const int32_t nt = (int32_t)(st.coord.size() / 2);
    point->position = resolve(pos, np);
    if (point->position < 0) {
        refuse(st, word, "position", np);
        return false;
    }
    // without a coordinate reference a corner takes the first pair, as a file without
    // any takes none
    point->coord = nt ? tex.empty() ? 0 : resolve(tex, nt) : -1;
    if (nt && point->coord < 0) {
        refuse(st, word, "map coordinate", nt);
        return false;
    }
    return true;
}

float wordfloat(const std::vector<std::string> &w, size_t i)
{
    return i < w.size() ? zo_str_dectofloat(w[i].c_str()) : 0.0f;
}

void readline(objstate &st, const std::vector<std::string> &w)
{
    if (w.empty())
        return;
    const char *key = w[0].c_str();
    if (!zo_str_cmpcase(key, "v")) {
        st.position.push_back(wordfloat(w, 1));
        st.position.push_back(wordfloat(w, 2));
        st.position.push_back(wordfloat(w, 3));
    } else if (!zo_str_cmpcase(key, "vt")) {
        st.coord.push_back(wordfloat(w, 1));
        st.coord.push_back(wordfloat(w, 2));
    } else if (!zo_str_cmpcase(key, "f")) {
        if (w.size() < 4)
            return;
        std::vector<objpoint> points(w.size() - 1);
        for (size_t i = 1; i < w.size(); i++)
            if (!readpoint(st, w[i], &points[i - 1]))
                return;
        const int32_t material = (int32_t)st.material.size() - 1;
        for (size_t k = 1; k + 1 < points.size(); k++)
            st.group.back().face.push_back({{points[0], points[k], points[k + 1]}, material});
        st.faces += (int32_t)points.size() - 2;
    } else if (!zo_str_cmpcase(key, "g")) {
        st.group.push_back({w.size() > 1 ? w[1] : std::string(), {}});
    } else if (!zo_str_cmpcase(key, "usemtl")) {
        st.material.push_back(w.size() > 1 ? w[1] : std::string());
    }
}

// The file's bytes, read through the file layer; false when missing, empty or unread.
bool readfile(const char *path, std::vector<char> &bytes)
{
    const int32_t size = zo_file_getsize(path);
    if (size <= 0)
        return false;
    int32_t h;
    zo_file_open(path, &h, 1);
    if (zo_file_error != 0)
        return false;
    bytes.resize((size_t)size);
    const int32_t got = zo_file_read(h, bytes.data(), size);
    zo_file_close(h);
    return got == size;
}

void writeline(int32_t h, const std::string &line)
{
    zo_file_write(h, line.data(), (int32_t)line.size());
    zo_file_write(h, "\n", 1);
}

std::string number(float value)
{
    char text[64];
    zo_str_floattodec(text, value);
    return text;
}

std::string integer(int32_t value)
{
    char text[64];
    zo_str_inttodec(text, value);
    return text;
}

std::string materialname(zo_tscn3d *scene, int32_t index)
{
    zo_tmaterial3d *m = index >= 0 && index < zo_scn3d_getnbmaterial3d(scene)
                            ? zo_scn3d_getindexedmaterial3d(scene, index)
                            : nullptr;
    zo_tbitmap *picture = m ? zo_material3d_getbitmap(m) : nullptr;
    const char *name = picture ? zo_bitmap_getname(picture) : nullptr;
    return name ? name : "";
}

} // namespace

zo_timporter3d *zo_converter3d_preimportobj(const char *path)
{
    if (!path)
        return nullptr;
    std::vector<char> bytes;
    if (!readfile(path, bytes))
        return nullptr;

    objstate st;
    st.path = path;
    st.group.push_back({"generic", {}});
    st.material.push_back("genericmaterial");
    std::vector<std::string> words;
    const char *p = bytes.data(), *end = p + bytes.size();
    if (end - p >= 3 && !memcmp(p, "\xEF\xBB\xBF", 3))
        p += 3;
    while (p < end) {
        const char *stop = p;
        while (stop < end && *stop != '\n' && *stop != '\r')
            stop++;
        st.line++;
        splitwords(p, stop, words);
        readline(st, words);
        // past the line's end: LF, CR LF or CR
        p = stop + (stop < end);
        if (p < end && *stop == '\r' && *p == '\n')
            p++;
    }
    if (st.refused > 0) {
        const std::string text = "OBJ import: " + std::string(path) + ": " +
                                 std::to_string(st.refused) + " faces refused, " +
                                 std::to_string(st.faces) + " triangles read";
        zo_winbox_printconsol(text.c_str());
    }

    const std::string companion = std::string(path) + ".owy";
    zo_timporter3d *b = zo_converter3d_preimportowy(companion.c_str());
    if (!b) {
        b = zo_importer3d_new();
        char name[512];
        zo_str_getfilename(name, path);
        zo_importer3d_scenesetname(b, name, path);
        for (const std::string &m : st.material)
            zo_importer3d_materialinsert(b, m.c_str());
    }

    const float *pos = st.position.data();
    const float *uv = st.coord.data();
    for (const objgroup &g : st.group) {
        if (g.face.empty())
            continue;
        zo_importer3d_objinsert(b, g.name.c_str(), 0, 0, 0);
        for (const objface &f : g.face) {
            float x[3], y[3], z[3], u[3], v[3];
            for (int32_t k = 0; k < 3; k++) {
                const float *p = pos + 3 * f.point[k].position;
                x[k] = p[0];
                y[k] = -p[2];
                z[k] = p[1];
                const int32_t t = f.point[k].coord;
                u[k] = t < 0 ? 0.0f : 256.0f * uv[2 * t];
                v[k] = t < 0 ? 0.0f : 256.0f * (1.0f - uv[2 * t + 1]);
            }
            zo_importer3d_faceinsert(b, st.material[(size_t)f.material].c_str(), x[0], y[0], z[0],
                                     x[1], y[1], z[1], x[2], y[2], z[2]);
            zo_importer3d_faceinsertchannel(b, 255, 255, 255, 255, "", "gm", u[0], v[0], u[1], v[1],
                                            u[2], v[2]);
        }
    }
    return b;
}

zo_tscn3d *zo_converter3d_convertbuilder(zo_timporter3d *builder)
{
    if (!builder)
        return nullptr;
    zo_tscn3d *scene = zo_importer3d_convert(builder);
    zo_converter3d_freebuilder(builder);
    return scene;
}

zo_tscn3d *zo_converter3d_importobj(const char *path)
{
    return zo_converter3d_convertbuilder(zo_converter3d_preimportobj(path));
}

int32_t zo_converter3d_exportobj(zo_tscn3d *scene, const char *path)
{
    if (!scene || !path)
        return -1;
    int32_t h;
    zo_file_openreplace(path, &h);
    if (zo_file_error != 0)
        return -1;

    writeline(h, "#File generated by Orvandel Zo");
    writeline(h, "#Positions, map coordinates, groups and material names of a scene");
    const char *engine = zo_orvandel_getname();
    writeline(h, std::string("#") + (engine ? engine : ""));
    writeline(h, "");

    const int32_t nbmaterial = zo_scn3d_getnbmaterial3d(scene);
    for (int32_t i = 0; i < nbmaterial; i++)
        writeline(h, "mtllib " + materialname(scene, i) + ".mtl");

    const int32_t nbobj = zo_scn3d_getnbobj3d(scene);
    for (int32_t i = 0; i < nbobj; i++) {
        zo_tobj3d *o = zo_scn3d_getindexedobj3d(scene, i);
        float px, py, pz;
        zo_obj3d_getpos(o, &px, &py, &pz);
        writeline(h, "");
        const int32_t n = zo_obj3d_getnbpoint(o);
        for (int32_t p = 0; p < n; p++) {
            float x, y, z;
            zo_obj3d_getpointsrc3d(o, p, &x, &y, &z);
            writeline(h, "v " + number(x + px) + " " + number(z + pz) + " " + number(-(y + py)));
        }
    }

    // map coordinates go out as the reader's inverse: u / 256 and 1 - v / 256
    for (int32_t i = 0; i < nbobj; i++) {
        zo_tobj3d *o = zo_scn3d_getindexedobj3d(scene, i);
        writeline(h, "");
        const int32_t nf = zo_obj3d_getnbface(o);
        for (int32_t f = 0; f < nf; f++) {
            const int32_t nc = zo_obj3d_getnbpointface(o, f);
            for (int32_t c = 0; c < nc; c++) {
                float u, v;
                zo_obj3d_getpointfacecoordmap(o, f, 0, c, &u, &v);
                writeline(h, "vt " + number(u / 256.0f) + " " + number(1.0f - v / 256.0f));
            }
        }
    }

    int32_t pointbase = 0, coordbase = 0;
    int32_t last = -2; // no material written yet
    for (int32_t i = 0; i < nbobj; i++) {
        zo_tobj3d *o = zo_scn3d_getindexedobj3d(scene, i);
        writeline(h, "");
        const char *objname = zo_obj3d_getname(o);
        writeline(h, std::string("g ") + (objname ? objname : ""));
        const int32_t nf = zo_obj3d_getnbface(o);
        for (int32_t f = 0; f < nf; f++) {
            const int32_t material = zo_obj3d_getfacematerial(o, f, 0);
            if (material != last) {
                writeline(h, "usemtl " + materialname(scene, material));
                last = material;
            }
            const int32_t nc = zo_obj3d_getnbpointface(o, f);
            for (int32_t k = 0; k + 2 < nc; k++) {
                std::string line = "f";
                for (const int32_t c : {0, k + 1, k + 2}) {
                    line += " " + integer(1 + zo_obj3d_getpointfaceindex(o, f, c) + pointbase) +
                            "/" + integer(1 + coordbase + c);
                }
                writeline(h, line);
            }
            coordbase += nc;
        }
        pointbase += zo_obj3d_getnbpoint(o);
    }
    zo_file_close(h);
    return zo_file_error != 0 ? -1 : 0;
}

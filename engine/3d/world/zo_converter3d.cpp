// Wavefront OBJ files: read as the format defines them (point references "p", "p/t",
// "p/t/n" and "p//n", faces of any size as fans, negative references counting back)
// into the importer builder, and written from a scene with the axes turned back.
#include "engine/3d/world/zo_converter3d.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/3d/scene/zo_material3d.h"
#include "engine/3d/scene/zo_obj3d.h"
#include "engine/3d/scene/zo_scn3d.h"
#include "engine/3d/world/zo_importer3d.h"
#include "engine/data/zo_field.h"
#include "engine/data/zo_str.h"
#include "engine/data/zo_vubline.h"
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

struct objstate {
    std::vector<objgroup> group;
    std::vector<float> position; // x, y, z
    std::vector<float> coord;    // u, v
    std::vector<std::string> material;
    bool warned = false;
};

// Splits a line into words on blanks and commas; a word starting with '#' ends it.
void splitwords(const char *line, std::vector<std::string> &words)
{
    words.clear();
    const char *p = line;
    for (;;) {
        while (*p == ' ' || *p == ',')
            p++;
        if (!*p || *p == '#')
            return;
        const char *start = p;
        while (*p && *p != ' ' && *p != ',')
            p++;
        words.emplace_back(start, p);
    }
}

// An OBJ reference resolved against a list of n entries: negative counts back from the
// end, positive from 1; then clamped into the list (0 for an empty list).
int32_t resolve(int32_t r, int32_t n)
{
    int32_t i = r < 0 ? r + n : r > 0 ? r - 1 : 0;
    if (i > n - 1)
        i = n - 1;
    if (i < 0)
        i = 0;
    return i;
}

// "p", "p/t", "p/t/n" or "p//n".
objpoint readpoint(const std::string &word, const objstate &st)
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
    objpoint p;
    p.position = resolve(zo_str_dectoint(pos.c_str()), np);
    p.coord = nt ? resolve(tex.empty() ? 0 : zo_str_dectoint(tex.c_str()), nt) : -1;
    return p;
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
        if (st.position.empty()) {
            if (!st.warned)
                zo_winbox_printconsol("OBJ import: face before any position, skipped");
            st.warned = true;
            return;
        }
        std::vector<objpoint> points;
        for (size_t i = 1; i < w.size(); i++)
            points.push_back(readpoint(w[i], st));
        const int32_t material = (int32_t)st.material.size() - 1;
        for (size_t k = 1; k + 1 < points.size(); k++)
            st.group.back().face.push_back({{points[0], points[k], points[k + 1]}, material});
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
    st.group.push_back({"generic", {}});
    st.material.push_back("genericmaterial");
    char line[ZO_VUBLINE_MAX + 1];
    std::vector<std::string> words;
    int32_t position = 0;
    while (zo_vub_readvirtualrawline(bytes.data(), (int32_t)bytes.size(), line, &position) == 0) {
        splitwords(line, words);
        readline(st, words);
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

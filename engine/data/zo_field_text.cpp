// Field text form: one line name("value","control") per key, written as it is
// (nothing escaped) and read back with the comma-field splitter.
#include "engine/data/zo_field.h"

#include "engine/data/zo_str.h"
#include "engine/data/zo_texteditor.h"
#include "engine/data/zo_vubline.h"

zo_ttexteditor *zo_field_exporttotexteditor(zo_tfield *field)
{
    if (!field)
        return nullptr;
    zo_ttexteditor *document = zo_winbox_texteditornew();
    char line[512];
    for (int32_t i = 0; i < field->nbkey; i++) {
        const zo_tfieldkey &k = field->key[i];
        zo_str_copy(line, k.name);
        zo_str_append(line, "(\"");
        zo_str_append(line, k.value);
        zo_str_append(line, "\",\"");
        zo_str_append(line, k.control);
        zo_str_append(line, "\")");
        zo_winbox_texteditorinsertline(document, line, -1, -1, -1);
    }
    return document;
}

void zo_field_importfromtexteditor(zo_tfield *field, zo_ttexteditor *document)
{
    if (!field || !document)
        return;
    // the field's own document goes with the field's contents, but only once its
    // lines have been read
    zo_ttexteditor *own = field->texteditor == document ? document : nullptr;
    if (own)
        field->texteditor = nullptr;
    zo_field_deleteall(field);
    char name[512], value[512], control[512];
    for (int32_t i = 0; i < zo_winbox_texteditorgetnbline(document); i++) {
        char *line = nullptr;
        zo_winbox_texteditorgetline(document, &line, nullptr, nullptr, i);
        if (!line || zo_vub_getfield(name, line, 0) == -1)
            continue; // no name: a blank or comment line
        if (zo_vub_getfield(value, line, 1) == -1)
            value[0] = 0;
        if (zo_vub_getfield(control, line, 2) == -1)
            control[0] = 0;
        zo_field_insertkey(field, name, value, control);
    }
    zo_winbox_texteditorfree(own);
}

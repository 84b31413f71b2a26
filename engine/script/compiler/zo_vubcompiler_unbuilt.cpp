// Keywords whose translation the compiler does not offer yet (defines, constants,
// enums, types, templates, classes and include): each handler reports its keyword and
// fails, so a source that uses one stops with a clear error instead of compiling into
// something else.
#include "engine/script/compiler/zo_vubcompiler.h"

// X(handler suffix, keyword); a row goes when its handler is written.
#define ZO_VUBCOMPILER_UNBUILT(X)                                                                  \
    X(define, "define")                                                                            \
    X(undefine, "undefine")                                                                        \
    X(const, "const")                                                                              \
    X(enum, "enum")                                                                                \
    X(endenum, "endenum")                                                                          \
    X(typedef, "typedef")                                                                          \
    X(type, "type")                                                                                \
    X(endtype, "endtype")                                                                          \
    X(template, "template")                                                                        \
    X(endtemplate, "endtemplate")                                                                  \
    X(ifdef, "ifdef")                                                                              \
    X(ifndef, "ifndef")                                                                            \
    X(elsedef, "elsedef")                                                                          \
    X(enddef, "enddef")                                                                            \
    X(class, "class")                                                                              \
    X(include, "include")

#define GEN_ZO_VUBCOMPILER_UNBUILT(name, text)                                                     \
    int32_t zo_vub_compile##name(zo_tvub *, char *line, int32_t linenumber)                        \
    {                                                                                              \
        zo_vub_compileerror("Error: '" text "' not available", linenumber, line);                  \
        return 0;                                                                                  \
    }
ZO_VUBCOMPILER_UNBUILT(GEN_ZO_VUBCOMPILER_UNBUILT)
#undef GEN_ZO_VUBCOMPILER_UNBUILT

// Script wrappers generated from a native operation and a string of argument kinds,
// and the table form of a module's script registration.
//
// A wrapper reads the running call's arguments in order (or the callback parameter
// slots while a plug-in runs it), calls the native operation, writes by-reference
// arguments back and answers the result. Kinds, one letter per native parameter:
//   i int        l long (32 bits)   f float      p pointer    b, r  buffer (pointer)
//   o pointer that must not be null (reported through zo_vubtools_error)
//   t, n text, copied with zo_vub_getargumentstring      s text as written
//   I int by reference   P pointer by reference   F, G float by reference
//   N tag file of the running script (class name + ".vub"), L its line: these two
//     take no script argument; they tag what the operation allocates for a script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/script/zo_vub.h"
#include "engine/script/zo_vubtools.h"

// Fills file (512 bytes) and line with the running script's tag, or with the given
// defaults when no script runs.
void zo_vub_getscripttag(char *file, int32_t *line, const char *defaultfile, int32_t defaultline);

template <typename F> struct zo_vubwrap_traits;
template <typename R, typename... A> struct zo_vubwrap_traits<R (*)(A...)> {
    using result = R;
    static constexpr size_t arity = sizeof...(A);
    template <size_t I> using arg = std::tuple_element_t<I, std::tuple<A...>>;
};

// What a native result becomes for the script: int, float or pointer.
template <typename R, typename = void> struct zo_vubwrap_result {
    using type = int32_t;
};
template <typename R>
struct zo_vubwrap_result<R, std::enable_if_t<std::is_floating_point<R>::value>> {
    using type = float;
};
template <typename R> struct zo_vubwrap_result<R, std::enable_if_t<std::is_pointer<R>::value>> {
    using type = void *;
};

template <typename T> inline T zo_vubwrap_topointer(void *p)
{
    if constexpr (std::is_function<std::remove_pointer_t<T>>::value)
        return reinterpret_cast<T>(p);
    else
        return static_cast<T>(p);
}

template <typename R, typename V> inline R zo_vubwrap_convert(V v)
{
    if constexpr (std::is_pointer<R>::value)
        return (R)(v); // drops const and turns function addresses into data pointers
    else
        return static_cast<R>(v);
}

constexpr bool zo_vubwrap_takesargument(char kind)
{
    return kind != 'N' && kind != 'L' && kind != 0;
}

constexpr int32_t zo_vubwrap_argindex(const char *kinds, size_t i)
{
    int32_t k = 0;
    for (size_t j = 0; j < i; j++)
        if (zo_vubwrap_takesargument(kinds[j]))
            k++;
    return k;
}

// One parameter's storage between the read and the write-back.
template <char K, typename T> struct zo_vubwrap_arg;

template <typename T> struct zo_vubwrap_int {
    int32_t v = 0;
    void read(int32_t k) { zo_vub_getargumentint(k, &v); }
    T pass() { return static_cast<T>(v); }
    bool isnull() const { return false; }
    void writeback(int32_t) {}
};
template <typename T> struct zo_vubwrap_arg<'i', T> : zo_vubwrap_int<T> {
};
template <typename T> struct zo_vubwrap_arg<'l', T> : zo_vubwrap_int<T> {
    void read(int32_t k) { zo_vub_getargumentlong(k, &this->v); }
};
template <typename T> struct zo_vubwrap_arg<'f', T> {
    float v = 0.0f;
    void read(int32_t k) { zo_vub_getargumentfloat(k, &v); }
    T pass() { return static_cast<T>(v); }
    bool isnull() const { return false; }
    void writeback(int32_t) {}
};
template <typename T> struct zo_vubwrap_ptr {
    void *v = nullptr;
    void read(int32_t k) { zo_vub_getargumentvoid(k, &v); }
    T pass() { return zo_vubwrap_topointer<T>(v); }
    bool isnull() const { return false; }
    void writeback(int32_t) {}
};
template <typename T> struct zo_vubwrap_arg<'p', T> : zo_vubwrap_ptr<T> {
};
template <typename T> struct zo_vubwrap_arg<'b', T> : zo_vubwrap_ptr<T> {
};
template <typename T> struct zo_vubwrap_arg<'r', T> : zo_vubwrap_ptr<T> {
};
template <typename T> struct zo_vubwrap_arg<'o', T> : zo_vubwrap_ptr<T> {
    bool isnull() const { return this->v == nullptr; }
};
template <typename T> struct zo_vubwrap_text {
    char v[512] = {0};
    void read(int32_t k) { zo_vub_getargumentstring(k, v); }
    T pass() { return v; }
    bool isnull() const { return false; }
    void writeback(int32_t) {}
};
template <typename T> struct zo_vubwrap_arg<'t', T> : zo_vubwrap_text<T> {
};
template <typename T> struct zo_vubwrap_arg<'n', T> : zo_vubwrap_text<T> {
};
template <typename T> struct zo_vubwrap_arg<'s', T> : zo_vubwrap_text<T> {
    void read(int32_t k) { zo_vub_getargumentstringonly(k, this->v); }
};
template <typename T> struct zo_vubwrap_arg<'I', T> {
    std::remove_pointer_t<T> v = 0;
    void read(int32_t k)
    {
        int32_t x = 0;
        zo_vub_getargumentint(k, &x);
        v = static_cast<std::remove_pointer_t<T>>(x);
    }
    T pass() { return &v; }
    bool isnull() const { return false; }
    void writeback(int32_t k) { zo_vub_setargumentint(k, static_cast<int32_t>(v)); }
};
template <typename T> struct zo_vubwrap_arg<'P', T> {
    std::remove_pointer_t<T> v = nullptr;
    void read(int32_t k)
    {
        void *x = nullptr;
        zo_vub_getargumentvoid(k, &x);
        v = zo_vubwrap_topointer<std::remove_pointer_t<T>>(x);
    }
    T pass() { return &v; }
    bool isnull() const { return false; }
    void writeback(int32_t k) { zo_vub_setargumentvoid(k, (void *)v); }
};
template <typename T> struct zo_vubwrap_float {
    float v = 0.0f;
    void read(int32_t k) { zo_vub_getargumentfloat(k, &v); }
    T pass() { return &v; }
    bool isnull() const { return false; }
    void writeback(int32_t k) { zo_vub_setargumentfloat(k, v); }
};
template <typename T> struct zo_vubwrap_arg<'F', T> : zo_vubwrap_float<T> {
};
template <typename T> struct zo_vubwrap_arg<'G', T> : zo_vubwrap_float<T> {
};

template <typename T> struct zo_vubwrap_arg<'N', T> {
    char file[512];
    void read(int32_t) {}
    T pass() { return file; }
    bool isnull() const { return false; }
    void writeback(int32_t) {}
};
template <typename T> struct zo_vubwrap_arg<'L', T> {
    int32_t line = 0;
    void read(int32_t) {}
    T pass() { return static_cast<T>(line); }
    bool isnull() const { return false; }
    void writeback(int32_t) {}
};

template <typename A> inline void zo_vubwrap_settag(A &, const char *, int32_t) {}
template <typename T>
inline void zo_vubwrap_settag(zo_vubwrap_arg<'N', T> &a, const char *file, int32_t)
{
    for (int i = 0; i < 512; i++)
        if ((a.file[i] = file[i]) == 0)
            break;
    a.file[511] = 0;
}
template <typename T>
inline void zo_vubwrap_settag(zo_vubwrap_arg<'L', T> &a, const char *, int32_t line)
{
    a.line = line;
}

// zo_vubwrap<&native, kinds, file, line>::call is the script wrapper of native;
// file and line name the wrapper in a null-object report, after which it answers
// Fail (0, 0.0 or null unless given).
template <auto Fn, const char *Kinds, const char *File, int Line, int Fail = 0> struct zo_vubwrap {
    using traits = zo_vubwrap_traits<decltype(Fn)>;
    using native = typename traits::result;
    using result = typename zo_vubwrap_result<native>::type;

    template <size_t I> using argof = zo_vubwrap_arg<Kinds[I], typename traits::template arg<I>>;

    template <size_t... I> static result run(std::index_sequence<I...>)
    {
        std::tuple<argof<I>...> a;
        constexpr bool needtag = (false || ... || (Kinds[I] == 'N' || Kinds[I] == 'L'));
        if constexpr (needtag) {
            char file[512];
            int32_t line;
            zo_vub_getscripttag(file, &line, File, Line);
            (zo_vubwrap_settag(std::get<I>(a), file, line), ...);
        }
        (std::get<I>(a).read(zo_vubwrap_argindex(Kinds, I)), ...);
        if ((false || ... || std::get<I>(a).isnull())) {
            zo_vubtools_error(File, Line);
            if constexpr (std::is_pointer<result>::value)
                return nullptr;
            else
                return static_cast<result>(Fail);
        }
        if constexpr (std::is_void<native>::value) {
            Fn(std::get<I>(a).pass()...);
            (std::get<I>(a).writeback(zo_vubwrap_argindex(Kinds, I)), ...);
            return 0;
        } else {
            native r = Fn(std::get<I>(a).pass()...);
            (std::get<I>(a).writeback(zo_vubwrap_argindex(Kinds, I)), ...);
            return zo_vubwrap_convert<result>(r);
        }
    }

    static result call() { return run(std::make_index_sequence<traits::arity>{}); }
};

// The script form of an operation whose answer scripts do not get (a setter that
// answers its record): the binding answers 0.
template <auto Fn> struct zo_vubwrap_noresult;
template <typename R, typename... A, R (*Fn)(A...)> struct zo_vubwrap_noresult<Fn> {
    static void call(A... a) { Fn(a...); }
};

// A module's script registration as a table. kinds is the binding's argument kinds
// string (the letters above) when its script arguments are known, else null; the
// runtime does not read it.
enum { ZO_VUBREG_INT = 0, ZO_VUBREG_FLOAT = 1, ZO_VUBREG_LONG = 2, ZO_VUBREG_VOID = 3 };
struct zo_tvubreg {
    const char *name;
    int32_t kind;
    void (*function)(void);
    const char *kinds;
};

template <typename W> constexpr int32_t zo_vubreg_kindof()
{
    using R = decltype(W::call());
    if constexpr (std::is_floating_point<R>::value)
        return ZO_VUBREG_FLOAT;
    else if constexpr (std::is_pointer<R>::value)
        return ZO_VUBREG_VOID;
    else
        return ZO_VUBREG_INT;
}

// Registers each entry with the registration operation of its kind.
void zo_vub_registertable(zo_tvub *script, const zo_tvubreg *table, int32_t count);

// Observer of table registrations, for tools that list the engine's script functions
// with their arguments (the standard header's generator): while one is set,
// zo_vub_registertable hands it every entry's name, result kind (ZO_VUBREG_*) and
// argument kinds (null when unknown) before registering the entry. Registration itself
// is unchanged. Answers the observer set before; null removes it.
typedef void (*zo_tvubregobserver)(const char *name, int32_t kind, const char *kinds);
zo_tvubregobserver zo_vub_setregisterobserver(zo_tvubregobserver observer);

// One table entry: script name, kind and the wrapper function; the second form with the
// binding's argument kinds.
#define ZO_VUBREG_ENTRY(scriptname, kind, fn)                                                      \
    {                                                                                              \
        scriptname, kind, reinterpret_cast<void (*)(void)>(fn), nullptr                            \
    }
#define ZO_VUBREG_ENTRYKINDS(scriptname, kind, fn, kinds)                                          \
    {                                                                                              \
        scriptname, kind, reinterpret_cast<void (*)(void)>(fn), kinds                              \
    }

// A module's wrappers from a row list X(name, native, "kinds", kind), kind being
// AUTO (from the native result), INT, LONG, FLOAT or VOID:
//   #define ROWS(X) X(fill, zo_dsp_fill, "pii", AUTO) ...
//   ROWS(ZO_VUBWRAP_DEFINE_dsp)  with  #define ZO_VUBWRAP_DEFINE_dsp(n, f, k, r)
//   ZO_VUBWRAP_DEFINE(dsp, source, n, f, k) table entries: ZO_VUBWRAP_ENTRY(dsp, "zo_dsp_", n, r)
#define ZO_VUBWRAP_DEFINE(tag, source, name, fn, kinds)                                            \
    static constexpr char zo_vubk_##tag##_##name[] = kinds;                                        \
    using zo_vubw_##tag##_##name = zo_vubwrap<&fn, zo_vubk_##tag##_##name, source, __LINE__>;
// The same with the value answered after a null-object report.
#define ZO_VUBWRAP_DEFINE_FAIL(tag, source, name, fn, kinds, fail)                                 \
    static constexpr char zo_vubk_##tag##_##name[] = kinds;                                        \
    using zo_vubw_##tag##_##name = zo_vubwrap<&fn, zo_vubk_##tag##_##name, source, __LINE__, fail>;
// A binding's argument kinds under an external name, for a registration table kept in
// another file (which declares the name, weakly where the binding may be absent).
#define ZO_VUBWRAP_KINDS(symbol, kinds)                                                            \
    extern const char symbol[];                                                                    \
    const char symbol[] = kinds;
#define ZO_VUBWRAP_KIND_AUTO(w) zo_vubreg_kindof<w>()
#define ZO_VUBWRAP_KIND_INT(w) ZO_VUBREG_INT
#define ZO_VUBWRAP_KIND_LONG(w) ZO_VUBREG_LONG
#define ZO_VUBWRAP_KIND_FLOAT(w) ZO_VUBREG_FLOAT
#define ZO_VUBWRAP_KIND_VOID(w) ZO_VUBREG_VOID
#define ZO_VUBWRAP_ENTRY(tag, prefix, name, kind)                                                  \
    ZO_VUBREG_ENTRYKINDS(prefix #name, ZO_VUBWRAP_KIND_##kind(zo_vubw_##tag##_##name),             \
                         &zo_vubw_##tag##_##name::call, zo_vubk_##tag##_##name),

// The driver boundary: one dispatch rule (a registered hook through the callback
// parameter slots, else the low driver) generated for every operation of the list,
// plus the operations that add work of their own (start, stop, memory, timers, ...).
#include "engine/kernel/zo_driver.h"

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/data/zo_str.h"
#include "engine/kernel/zo_lowmem.h"
#include "engine/kernel/zo_mem.h"
#include "engine/kernel/zo_plugin.h"
#include "engine/kernel/zo_sys.h"
#include "engine/script/zo_vub.h"
#include "platform/wii/zo_lowdriver.h"

// Passed with the line number to the memory functions, which record it per block; the leak report
// prints such names.
static const char zo_driver_source[] = "zo_driver.cpp";

// ---------------------------------------------------------------------------
// Dispatch machinery

namespace
{

template <typename T> inline void zo_driver_store(uint32_t slot, char kind, T v)
{
    // The argument's type picks the slot setter at compile time. A float pointer counts as input
    // only when its kind is 'F': then the value it points to is sent, or 0.0 if it is null. With
    // another kind its slot stays untouched.
    if constexpr (std::is_same<T, float>::value) {
        zo_plugin_callbacksetfloatparameter(slot, v);
    } else if constexpr (std::is_integral<T>::value) {
        zo_plugin_callbacksetintparameter(slot, static_cast<int32_t>(v));
    } else if constexpr (std::is_same<T, float *>::value) {
        if (kind == 'F')
            zo_plugin_callbacksetfloatparameter(slot, v ? *v : 0.0f);
    } else if constexpr (std::is_same<T, int32_t *>::value || std::is_same<T, void **>::value) {
        (void)slot; // pure out-arguments: the hook leaves them in their slots
        (void)kind;
        (void)v;
    } else {
        (void)kind;
        // The slot takes a plain void pointer, so the C cast also removes const from texts and
        // records.
        zo_plugin_callbacksetvoidparameter(slot, (void *)v);
    }
}

template <typename T> inline void zo_driver_readback(uint32_t slot, T v)
{
    // Copies the slots into the caller's out-arguments after the hook has run; a null pointer
    // means the caller doesn't want the value. Since int and void out-arguments are not stored
    // beforehand, a hook has to set their slots, or the caller gets whatever they held.
    if constexpr (std::is_same<T, float *>::value) {
        if (v)
            *v = zo_plugin_callbackgetfloatparameter(slot);
    } else if constexpr (std::is_same<T, int32_t *>::value) {
        if (v)
            *v = zo_plugin_callbackgetintparameter(slot);
    } else if constexpr (std::is_same<T, void **>::value) {
        if (v)
            *v = zo_plugin_callbackgetvoidparameter(slot);
    } else {
        (void)slot;
        (void)v;
    }
}

// A file name going out: the hook or low driver gets a converted copy, never the caller's text.
template <typename T> inline void zo_driver_nameout(char kind, T &v, char *copy)
{
    if constexpr (std::is_same<T, const char *>::value) {
        // Kind 'n' marks a file name. v refers to the element in the argument tuple, so
        // redirecting it changes what both the hook and the low driver receive. A null name is
        // passed on as null.
        if (kind == 'n' && v) {
            zo_str_copy(copy, v);
            zo_driver_convertnametofilesystem(copy);
            v = copy;
        }
    } else {
        (void)kind;
        (void)v;
        (void)copy;
    }
}

// A name coming back: converted to the engine's form in the caller's buffer.
template <typename T> inline void zo_driver_nameback(char kind, T v)
{
    if constexpr (std::is_same<T, char *>::value) {
        // Kind 'r' marks a buffer that the operation has filled with a name. It is converted in
        // place, so it has to hold a terminated text by then.
        if (kind == 'r' && v)
            zo_driver_convertnamefromfilesystem(v);
    } else {
        (void)kind;
        (void)v;
    }
}

template <typename R> inline R zo_driver_run(zo_tplugincallback *cb)
{
    // The result type picks the way the hook is run: float, pointer or int. Other results, such as
    // narrower integers, go through the int form and are cast.
    if constexpr (std::is_same<R, float>::value)
        return zo_plugin_callbackrunfloatfunction(cb);
    else if constexpr (std::is_pointer<R>::value)
        return static_cast<R>(zo_plugin_callbackrunvoidfunction(cb));
    else
        return static_cast<R>(zo_plugin_callbackrunintfunction(cb));
}

template <typename To, typename From> inline To zo_driver_cast(From v)
{
    if constexpr (std::is_pointer<To>::value)
        return (To)(v); // the low driver takes records as void* and texts as char*
    else
        return static_cast<To>(v);
}

template <typename R, typename LowR, typename... LowA, typename Tuple, size_t... I>
R zo_driver_dispatchargs(int32_t hook, const char *kinds, LowR (*low)(LowA...), Tuple &a,
                         std::index_sequence<I...>)
{
    // There is one buffer for the whole call, so an operation can have at most one 'n' argument: a
    // second one would overwrite the first. The converted name lives only until this function
    // returns, and a hook must copy it to keep it.
    char copy[512];
    (void)copy;
    (zo_driver_nameout(kinds[I], std::get<I>(a), copy), ...);
    R r;
    // Names are converted before the slots are filled. The conversions are driver operations
    // themselves, and one that went through a hook would overwrite slots already set.
    zo_tplugincallback *cb = zo_plugin_gethook(hook);
    if (cb) {
        (zo_driver_store((uint32_t)I, kinds[I], std::get<I>(a)), ...);
        // The slots are read back straight after the run and before the returned names are
        // converted, because another callback could replace their contents.
        r = zo_driver_run<R>(cb);
        (zo_driver_readback((uint32_t)I, std::get<I>(a)), ...);
    } else {
        // Without a hook the arguments go straight to the low driver, each cast to its parameter
        // type; out-arguments are then written through the caller's own pointers.
        r = zo_driver_cast<R>(low(zo_driver_cast<LowA>(std::get<I>(a))...));
    }
    (zo_driver_nameback(kinds[I], std::get<I>(a)), ...);
    return r;
}

template <typename R, typename LowR, typename... LowA, typename... A>
inline R zo_driver_dispatch(int32_t hook, const char *kinds, LowR (*low)(LowA...), A... args)
{
    // Catches a wrong argument count at compile time. The kinds string isn't checked: it needs one
    // character per argument, in the same order, because it is read by argument index.
    static_assert(sizeof...(LowA) == sizeof...(A),
                  "the low driver takes the operation's arguments");
    // The arguments are copied into a tuple so that a file name can be redirected without changing
    // the caller's variable.
    std::tuple<A...> a(args...);
    return zo_driver_dispatchargs<R>(hook, kinds, low, a, std::index_sequence_for<A...>{});
}

} // namespace

// The generated operations.
#define ZO_DRIVER_OP(form, result, name, params, args, kinds)                                      \
    GEN_ZO_DRIVER_BODY_##form(result, name, params, args, kinds)
// The operation's name is pasted into both the hook number and the low driver's function, so a GEN
// entry needs both to exist. args carries its own parentheses and so becomes the call of
// make_tuple, and apply spreads the tuple into the dispatch.
#define GEN_ZO_DRIVER_BODY_GEN(result, name, params, args, kinds)                                  \
    result zo_driver_##name params                                                                 \
    {                                                                                              \
        return std::apply(                                                                         \
            [](auto... a) {                                                                        \
                return zo_driver_dispatch<result>(ZO_HOOK_zo_driver_##name##cb, kinds,             \
                                                  &zo_lowdriver_##name, a...);                     \
            },                                                                                     \
            std::make_tuple args);                                                                 \
    }
// Produces no body. An operation written out by hand below must not be a GEN entry, or it would be
// defined twice.
#define GEN_ZO_DRIVER_BODY_OWN(result, name, params, args, kinds)
// A HOOK entry gets no function from this list either.
#define GEN_ZO_DRIVER_BODY_HOOK(result, name, params, args, kinds)
#include "engine/kernel/zo_driver_ops.h"
#undef ZO_DRIVER_OP

// ---------------------------------------------------------------------------
// Extern plug-in table

void zo_driver_fillexternplugin(zo_texternplugin *table, void *library)
{
    table->library = library;
    // The casts drop the signatures so that all entries share one type. A plug-in must cast each
    // one back to its real signature before calling it, and changing a function listed here
    // changes what plug-ins have to cast to.
    table->getargumentstringonly = (zo_tfunction)&zo_vub_getargumentstringonly;
    table->getargumentstring = (zo_tfunction)&zo_vub_getargumentstring;
    table->getargumentint = (zo_tfunction)&zo_vub_getargumentint;
    table->getargumentfloat = (zo_tfunction)&zo_vub_getargumentfloat;
    table->getargumentvoid = (zo_tfunction)&zo_vub_getargumentvoid;
    table->setargumentint = (zo_tfunction)&zo_vub_setargumentint;
    table->setargumentfloat = (zo_tfunction)&zo_vub_setargumentfloat;
    table->setargumentvoid = (zo_tfunction)&zo_vub_setargumentvoid;
    table->callbackgetintparameter = (zo_tfunction)&zo_plugin_callbackgetintparameter;
    table->callbacksetintparameter = (zo_tfunction)&zo_plugin_callbacksetintparameter;
    table->callbackgetfloatparameter = (zo_tfunction)&zo_plugin_callbackgetfloatparameter;
    table->callbacksetfloatparameter = (zo_tfunction)&zo_plugin_callbacksetfloatparameter;
    table->callbackgetvoidparameter = (zo_tfunction)&zo_plugin_callbackgetvoidparameter;
    table->callbacksetvoidparameter = (zo_tfunction)&zo_plugin_callbacksetvoidparameter;
    table->callbackinsert = (zo_tfunction)&zo_plugin_callbackinsert;
    table->callbackdelete = (zo_tfunction)&zo_plugin_callbackdelete;
    table->callbackfree = (zo_tfunction)&zo_plugin_callbackfree;
    table->callbackgetindexedfunction = (zo_tfunction)&zo_plugin_callbackgetindexedfunction;
    table->callbackgetlastfunction = (zo_tfunction)&zo_plugin_callbackgetlastfunction;
    table->callbackgetnextfunction = (zo_tfunction)&zo_plugin_callbackgetnextfunction;
    table->callbackgetnamedfunction = (zo_tfunction)&zo_plugin_callbackgetnamedfunction;
    table->callbackrunintfunction = (zo_tfunction)&zo_plugin_callbackrunintfunction;
    table->callbackrunfloatfunction = (zo_tfunction)&zo_plugin_callbackrunfloatfunction;
    table->callbackrunvoidfunction = (zo_tfunction)&zo_plugin_callbackrunvoidfunction;
}

// ---------------------------------------------------------------------------
// Start and stop

zo_texternplugin *zo_driver_start(int32_t startvalue, const char *commandline, int32_t memorysize,
                                  zo_tdriverstartfunction startfunction,
                                  zo_tdriverallocfunction allocfunction,
                                  zo_tdriverfreefunction freefunction,
                                  zo_tdriverresizefunction resizefunction, void *platformdata)
{
    // The order matters. The raw memory functions live in the plug-in record, so that is installed
    // before they are set, and they are set before the memory manager starts, so that a raw
    // request from then on finds them.
    zo_lowdriver_install();
    zo_plugin_install();
    ptr_tplugin->rawalloc = allocfunction;
    ptr_tplugin->rawfree = freefunction;
    ptr_tplugin->rawresize = resizefunction;
    zo_lowmem_init(memorysize);
    zo_sys_setcommandline(commandline ? commandline : "");
    // The table comes from the engine's own allocator and therefore needs the manager running. It
    // stays allocated until the stop, which expects the same pointer back.
    zo_texternplugin *table = (zo_texternplugin *)zo_mem_allocdebug(
        (int32_t)sizeof(zo_texternplugin), zo_driver_source, __LINE__);
    zo_driver_fillexternplugin(table, nullptr);
    // A start function replaces the low driver's start; the two are never both called.
    if (startfunction)
        startfunction(startvalue, platformdata);
    else
        zo_lowdriver_start(startvalue, platformdata);
    return table;
}

// Prints the first bytes of a block as pairs of hex and character lines, 80 bytes a pair.
static void driver_dumpblock(const uint8_t *data, int32_t size)
{
    static const char hex[] = "0123456789abcdef";
    // Each byte takes three characters, so 80 bytes need 240 plus the terminator.
    char hexline[80 * 3 + 1];
    char charline[80 * 3 + 1];
    // At most 1024 bytes are shown, which makes 13 pairs of lines, the last with 64 bytes. A size
    // of 0 or less prints nothing.
    int32_t n = size < 1024 ? size : 1024;
    int32_t h = 0;
    int32_t c = 0;
    for (int32_t i = 0; i < n; i++) {
        uint8_t b = data[i];
        // Both lines advance by three characters a byte, which keeps them aligned: 0x4B gives "4b
        // " with " K " below it. Bytes outside printable ASCII show as a question mark.
        hexline[h++] = hex[b >> 4];
        hexline[h++] = hex[b & 15];
        hexline[h++] = ' ';
        charline[c++] = ' ';
        charline[c++] = (b >= 32 && b <= 126) ? (char)b : '?';
        charline[c++] = ' ';
        // Flushes a full row or the shorter last one, so 100 bytes print as a row of 80 and a row
        // of 20.
        if ((i + 1) % 80 == 0 || i + 1 == n) {
            hexline[h] = 0;
            charline[c] = 0;
            zo_driver_printconsol(hexline);
            zo_driver_printconsol(charline);
            h = 0;
            c = 0;
        }
    }
}

static void driver_leakreport()
{
    int32_t nbused = zo_lowmem_getnbusedblock();
    // Debug mode 0 silences the report completely, even when blocks are left over.
    if (nbused == 0 || zo_sys_getdebugmode() == 0)
        return;
    char line[512];
    char number[512];
    zo_str_copy(line, "Memory block still allocated found: ");
    zo_str_inttodec(number, nbused);
    zo_str_append(line, number);
    zo_driver_printconsol(line);
    zo_driver_printconsol("Dumping blocks...");
    // The count above covers all blocks, but only the first 32 are described and dumped.
    for (int32_t i = 0; i < nbused && i < 32; i++) {
        char file[512];
        zo_lowmem_getfile(file, i);
        zo_str_copy(line, "Id:");
        zo_str_inttodec(number, zo_lowmem_getblockid(i));
        zo_str_append(line, number);
        zo_str_append(line, " File:");
        zo_str_append(line, file);
        zo_str_append(line, " Line:");
        zo_str_inttodec(number, zo_lowmem_getline(i));
        zo_str_append(line, number);
        zo_driver_printconsol(line);
        zo_str_copy(line, "Size:");
        zo_str_inttodec(number, zo_lowmem_getblocksize(i));
        zo_str_append(line, number);
        zo_driver_printconsol(line);
        zo_driver_printconsol("Binary dump:");
        // the payload's capacity: the header-included size would run past the block
        void *payload = zo_lowmem_getblock(i);
        driver_dumpblock((const uint8_t *)payload, zo_lowmem_getsize(payload));
    }
    char file[512];
    // Block 0 is repeated in one closing line for the message box, which has room for a summary
    // only. The early return guarantees that this block exists.
    zo_lowmem_getfile(file, 0);
    zo_str_copy(line, "Memory block still allocated found: ");
    zo_str_inttodec(number, nbused);
    zo_str_append(line, number);
    zo_str_append(line, " id:");
    zo_str_inttodec(number, zo_lowmem_getblockid(0));
    zo_str_append(line, number);
    zo_str_append(line, " File:");
    zo_str_append(line, file);
    zo_str_append(line, " Line:");
    zo_str_inttodec(number, zo_lowmem_getline(0));
    zo_str_append(line, number);
    zo_driver_messagebox(line);
}

// Everything of the stop but the low driver's uninstall, which ends the process on
// this platform; zo_driver_stop runs it last.
int32_t zo_driver_stopengine(zo_texternplugin *table, void *stopvalue)
{
    // The platform is stopped first, while hooks are still registered and the memory manager still
    // works; its result is kept for the caller.
    int32_t r =
        zo_driver_dispatch<int32_t>(ZO_HOOK_zo_driver_stopcb, "p", &zo_lowdriver_stop, stopvalue);
    // The table is freed before the manager goes down, or it would appear in the leak report as a
    // block left over.
    zo_mem_deallocdebug(table, zo_driver_source, __LINE__);
    zo_plugin_uninstall();
    zo_mem_uninstall();
    // Runs after the manager's uninstall, so blocks that it releases there aren't reported, and
    // before the reset, since it still has to read the block list.
    driver_leakreport();
    zo_lowmem_reset();
    return r;
}

int32_t zo_driver_stop(zo_texternplugin *table, void *stopvalue)
{
    int32_t r = zo_driver_stopengine(table, stopvalue);
    zo_lowdriver_uninstall();
    return r;
}

zo_texternplugin *zo_driver_setexternplugin(zo_texternplugin *table)
{
    // Written by hand because the caller gets its own table back on both paths; what the hook or
    // the low driver returns is dropped.
    zo_tplugincallback *cb = zo_plugin_gethook(ZO_HOOK_zo_driver_setexternplugincb);
    if (cb) {
        zo_plugin_callbacksetvoidparameter(0, table);
        zo_plugin_callbackrunintfunction(cb);
    } else {
        zo_lowdriver_setexternplugin(table);
    }
    return table;
}

// ---------------------------------------------------------------------------
// Files

int32_t zo_driver_fileabandon(void *handle)
{
    // With a close hook registered, the handle came from outside the low driver as far as this
    // code can tell, so it is closed the normal way through that hook. Otherwise the low driver
    // abandons it.
    if (zo_plugin_gethook(ZO_HOOK_zo_driver_fileclosecb))
        return zo_driver_fileclose(handle);
    return zo_lowdriver_fileabandon(handle);
}

// ---------------------------------------------------------------------------
// Console, timers, memory

int32_t zo_driver_messagebox(const char *text)
{
    // The text goes to the console before the box opens, so it is already logged while the box
    // waits, and it is logged even if a hook handles the box.
    zo_driver_printconsol(text);
    return zo_driver_dispatch<int32_t>(ZO_HOOK_zo_driver_messageboxcb, "t",
                                       &zo_lowdriver_messagebox, text);
}

int32_t zo_driver_gettimer()
{
    // A forced time wins over both the hook and the platform. 0 stands for not forced, so time 0
    // itself cannot be forced.
    if (ptr_tsys->forcetimer != 0)
        return ptr_tsys->forcetimer;
    return zo_driver_dispatch<int32_t>(ZO_HOOK_zo_driver_gettimercb, "", &zo_lowdriver_gettimer);
}

float zo_driver_getftimer()
{
    // Tests its own field, apart from the integer timer. A forced 0.5 is returned here, while the
    // integer form has 0 and goes on to the real timer.
    if (ptr_tsys->fforcetimer != 0.0f)
        return ptr_tsys->fforcetimer;
    return zo_driver_dispatch<float>(ZO_HOOK_zo_driver_getftimercb, "", &zo_lowdriver_getftimer);
}

// Raw memory: hook, else the raw function given to the start, else the low driver.
void *zo_driver_memalloc(int32_t size)
{
    // The raw function is used only when no hook is registered; if neither exists, the dispatch
    // ends at the low driver.
    if (!zo_plugin_gethook(ZO_HOOK_zo_driver_memalloccb) && ptr_tplugin->rawalloc)
        return ptr_tplugin->rawalloc(size);
    return zo_driver_dispatch<void *>(ZO_HOOK_zo_driver_memalloccb, "i", &zo_lowdriver_memalloc,
                                      size);
}

int32_t zo_driver_memdealloc(void *block)
{
    // Allocating, freeing and resizing each choose their handler separately. Hooks or raw
    // functions should therefore be supplied as a matching set, or a block from one allocator
    // would be handed to another. The raw free's result isn't used, so the caller gets 0.
    if (!zo_plugin_gethook(ZO_HOOK_zo_driver_memdealloccb) && ptr_tplugin->rawfree) {
        ptr_tplugin->rawfree(block);
        return 0;
    }
    return zo_driver_dispatch<int32_t>(ZO_HOOK_zo_driver_memdealloccb, "p",
                                       &zo_lowdriver_memdealloc, block);
}

void *zo_driver_memrealloc(void *block, int32_t size)
{
    // The raw resize gets the block and the new size unchanged, and its pointer is returned as it
    // is, so the caller has to go on with the returned pointer and not the old one.
    if (!zo_plugin_gethook(ZO_HOOK_zo_driver_memrealloccb) && ptr_tplugin->rawresize)
        return ptr_tplugin->rawresize(block, size);
    return zo_driver_dispatch<void *>(ZO_HOOK_zo_driver_memrealloccb, "pi",
                                      &zo_lowdriver_memrealloc, block, size);
}

// Serving connections is not offered: no hook, no platform.
void *zo_driver_networkserverconnect(const char *address)
{
    (void)address;
    return nullptr;
}

// Hook dispatch shared by the toolkit's dialogs: a host replaces a dialog by
// registering a callback under the dialog's hook name; the dialog then hands its
// arguments over in the callback parameter slots 0, 1, 2 ..., runs the callback,
// answers its result and draws nothing.
//
//     if (zo_tplugincallback *hook = zo_winbox_gethook(ZO_HOOK_zo_winbox_requestcb))
//         return zo_winbox_hookrunint(hook, text, button1, button2);
//
// Out-values are read back afterwards with zo_winbox_hookgetint(slot).
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/kernel/zo_plugin.h"

// The callback registered under the hook, null when none.
inline zo_tplugincallback *zo_winbox_gethook(zo_thookslot slot)
{
    return zo_plugin_gethook(slot);
}

// Stores one argument in a parameter slot: numbers as ints, floats as floats, texts
// and other pointers as pointers.
template <typename T> inline void zo_winbox_hooksetparameter(uint32_t index, T value)
{
    if constexpr (std::is_pointer<T>::value)
        zo_plugin_callbacksetvoidparameter(index, (void *)value);
    else if constexpr (std::is_floating_point<T>::value)
        zo_plugin_callbacksetfloatparameter(index, (float)value);
    else
        zo_plugin_callbacksetintparameter(index, (int32_t)value);
}

// Stores the arguments in slots 0, 1, 2 ... in order.
template <typename... A> inline void zo_winbox_hooksetparameters(A... args)
{
    uint32_t index = 0;
    (zo_winbox_hooksetparameter(index++, args), ...);
}

// Runs the callback with the arguments; the int or pointer it answers.
template <typename... A> inline int32_t zo_winbox_hookrunint(zo_tplugincallback *hook, A... args)
{
    zo_winbox_hooksetparameters(args...);
    return zo_plugin_callbackrunintfunction(hook);
}
template <typename... A> inline void *zo_winbox_hookrunvoid(zo_tplugincallback *hook, A... args)
{
    zo_winbox_hooksetparameters(args...);
    return zo_plugin_callbackrunvoidfunction(hook);
}

// An int the callback left in a parameter slot (out-values).
inline int32_t zo_winbox_hookgetint(uint32_t index)
{
    return zo_plugin_callbackgetintparameter(index);
}
inline float zo_winbox_hookgetfloat(uint32_t index)
{
    return zo_plugin_callbackgetfloatparameter(index);
}

// Test helper of the scene-model script tests: the names and result kinds a
// registration adds, in order, seen through the registration observer.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/script/zo_vubwrap.h"

namespace scenetest
{

using names = std::vector<std::pair<std::string, int32_t>>;

inline names &observed()
{
    static names list;
    return list;
}

inline void observe(const char *name, int32_t kind, const char *)
{
    observed().emplace_back(name, kind);
}

inline names registered(void (*ginstall)(zo_tvub *), zo_tvub *script)
{
    observed().clear();
    zo_tvubregobserver previous = zo_vub_setregisterobserver(&observe);
    ginstall(script);
    zo_vub_setregisterobserver(previous);
    return observed();
}

inline int32_t countkind(const names &list, int32_t kind)
{
    return (int32_t)std::count_if(list.begin(), list.end(),
                                  [kind](const auto &n) { return n.second == kind; });
}

// Index of the name, or the list's size when it is missing.
inline size_t position(const names &list, const std::string &name)
{
    for (size_t i = 0; i < list.size(); i++)
        if (list[i].first == name)
            return i;
    return list.size();
}

} // namespace scenetest

// Forwarding rows of the class layer: each class lists its methods once and these
// macros turn every row into a method that calls the module's function.
#pragma once

// A static method that is the module function zo_<module>_<name> itself: same
// argument and result types, and the call costs exactly the function's.
#define ZO_CLASS_STATIC(module, name) static constexpr auto &name = zo_##module##_##name;

// A static method calling a function with arguments of its own choosing (the tagged
// forms): row (result, method, parameters, function, call arguments).
#define ZO_CLASS_FUNCTION(result, name, params, function, args)                                    \
    static result name params                                                                      \
    {                                                                                              \
        return function args;                                                                      \
    }

// An instance method of a wrapper: the same row, where the call arguments name the
// wrapped record as `record` (normally first).
#define ZO_CLASS_METHOD(result, name, params, function, args)                                      \
    result name params const                                                                       \
    {                                                                                              \
        return function args;                                                                      \
    }

// The class layer's own allocation tag: the class's source name and a line.
#define ZO_CLASS_TAG source, __LINE__

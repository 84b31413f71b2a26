// Class-layer facade of the driver boundary: static methods that are the driver's
// operations themselves.
#pragma once

#include "engine/classes/zo_classforward.h"
#include "engine/kernel/zo_driver.h"

// clang-format off
#define ZO_DRIVER_CLASS(X) \
    X(driver, start) \
    X(driver, stop) \
    X(driver, getexternplugin) \
    X(driver, setexternplugin) \
    X(driver, getznearlimit) \
    X(driver, printconsol) \
    X(driver, messagebox) \
    X(driver, inkey) \
    X(driver, getfasttimer) \
    X(driver, gettimer) \
    X(driver, getftimer) \
    X(driver, settimer) \
    X(driver, resettimer) \
    X(driver, sqrt) \
    X(driver, memorycardload) \
    X(driver, memorycardsave) \
    X(driver, exit) \
    X(driver, extrun) \
    X(driver, extgetint) \
    X(driver, extgetvoid) \
    X(driver, extsetint) \
    X(driver, extsetvoid)
// clang-format on

class zo_driver
{
public:
    zo_driver() = delete;
    ZO_DRIVER_CLASS(ZO_CLASS_STATIC)
};

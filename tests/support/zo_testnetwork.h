// Test helper: a loopback connection in the driver's network hook slots. What the
// engine writes is logged and, unless told otherwise, queued for its own reads;
// tests queue peer bytes, hold reads back, or end the connection. Header-only, so
// fuzz targets use it without the test framework.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "engine/kernel/zo_driver.h"
#include "engine/kernel/zo_plugin.h"

namespace zotest
{

struct LoopbackState {
    std::vector<uint8_t> sent;      // every byte written, in order
    std::deque<uint8_t> incoming;   // what the next reads take
    bool echo = true;               // writes are queued for reads too
    int32_t status = 1;             // the driver's status of the connection
    int32_t holdreads = 0;          // this many more read attempts answer 0
    int32_t dropafterreads = -1;    // status becomes 0 after this many more read attempts
    bool hangupwhenstarved = false; // a read that finds too few bytes ends the connection
    int32_t readattempts = 0;
    int32_t writeattempts = 0;
    int32_t sleeps = 0; // counted only while sleeps are hooked (Loopback(true))
};

// The connection handle the loopback answers; it is never dereferenced.
inline void *loopbackHandle()
{
    return reinterpret_cast<void *>(uintptr_t(0x10AB));
}

inline LoopbackState *&loopbackCurrent()
{
    static LoopbackState *current = nullptr;
    return current;
}

// Installs the hooks in its constructor and removes them in its destructor. A read
// hands over all the bytes asked for, or answers 0 and hands over nothing. With
// hooksleep, zo_driver_sleep only counts (for runs without the virtual clock).
class Loopback
{
public:
    explicit Loopback(bool hooksleep = false)
    {
        loopbackCurrent() = &state;
        add("zo_driver_networkisenabledcb", (zo_tfunction)&isenabled);
        add("zo_driver_networkclientconnectcb", (zo_tfunction)&connect);
        add("zo_driver_networkdisconnectcb", (zo_tfunction)&disconnect);
        add("zo_driver_networkgetstatuscb", (zo_tfunction)&getstatus);
        add("zo_driver_networkreadcb", (zo_tfunction)&read);
        add("zo_driver_networkwritecb", (zo_tfunction)&write);
        if (hooksleep)
            add("zo_driver_sleepcb", (zo_tfunction)&sleep);
    }
    ~Loopback()
    {
        for (int32_t i = count - 1; i >= 0; i--)
            zo_plugin_callbackdelete(hooks[i]);
        loopbackCurrent() = nullptr;
    }
    Loopback(const Loopback &) = delete;
    Loopback &operator=(const Loopback &) = delete;

    void queue(const std::vector<uint8_t> &bytes)
    {
        state.incoming.insert(state.incoming.end(), bytes.begin(), bytes.end());
    }
    void queue(const uint8_t *bytes, size_t n)
    {
        state.incoming.insert(state.incoming.end(), bytes, bytes + n);
    }

    LoopbackState state;

private:
    zo_tplugincallback *hooks[8] = {};
    int32_t count = 0;

    void add(const char *name, zo_tfunction f)
    {
        hooks[count++] = zo_plugin_callbackinsert(name, f);
    }

    static bool ours(void *connection)
    {
        return connection == loopbackHandle() && loopbackCurrent();
    }
    static int32_t isenabled() { return 1; }
    static void *connect() { return loopbackHandle(); }
    static int32_t disconnect()
    {
        if (ours(zo_plugin_callbackgetvoidparameter(0)))
            loopbackCurrent()->status = 0;
        return 0;
    }
    static int32_t getstatus()
    {
        return ours(zo_plugin_callbackgetvoidparameter(0)) ? loopbackCurrent()->status : 0;
    }
    static int32_t read()
    {
        if (!ours(zo_plugin_callbackgetvoidparameter(0)))
            return 0;
        LoopbackState &s = *loopbackCurrent();
        uint8_t *buffer = static_cast<uint8_t *>(zo_plugin_callbackgetvoidparameter(1));
        int32_t n = zo_plugin_callbackgetintparameter(2);
        s.readattempts++;
        if (s.dropafterreads >= 0 && s.dropafterreads-- == 0)
            s.status = 0;
        if (s.status == 0)
            return 0;
        if (s.holdreads > 0) {
            s.holdreads--;
            return 0;
        }
        if (n <= 0 || s.incoming.size() < size_t(n)) {
            if (s.hangupwhenstarved)
                s.status = 0;
            return 0;
        }
        for (int32_t i = 0; i < n; i++) {
            buffer[i] = s.incoming.front();
            s.incoming.pop_front();
        }
        return n;
    }
    static int32_t write()
    {
        if (!ours(zo_plugin_callbackgetvoidparameter(0)))
            return 0;
        LoopbackState &s = *loopbackCurrent();
        const uint8_t *buffer = static_cast<const uint8_t *>(zo_plugin_callbackgetvoidparameter(1));
        int32_t n = zo_plugin_callbackgetintparameter(2);
        s.writeattempts++;
        if (s.status == 0 || n <= 0)
            return 0;
        s.sent.insert(s.sent.end(), buffer, buffer + n);
        if (s.echo)
            s.incoming.insert(s.incoming.end(), buffer, buffer + n);
        return n;
    }
    static int32_t sleep()
    {
        if (loopbackCurrent())
            loopbackCurrent()->sleeps++;
        return 0;
    }
};

} // namespace zotest

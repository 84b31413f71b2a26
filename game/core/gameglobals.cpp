// The game-wide values' allocation in engine memory.
#include "game/core/gameglobals.h"

#include "engine/kernel/zo_mem.h"

void *GameGlobals::operator new(std::size_t size) noexcept
{
    return zo_mem_clearallocdebug((int32_t)size, source, __LINE__);
}

void GameGlobals::operator delete(void *block)
{
    zo_mem_deallocdebug(block, source, __LINE__);
}

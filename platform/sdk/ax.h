// Voice library of the console stand-in: start-up and mixer mode.
#pragma once

#include <cstdint>

enum { AX_MODE_STEREO = 0, AX_MODE_SURROUND = 1, AX_MODE_DPL2 = 2 };

// The library's work memory for this many voices (bytes, 32-byte aligned block).
constexpr uint32_t AXGetMemorySize(uint32_t voices)
{
    return voices * 744u;
}
void AXInitSpecifyMem(uint32_t voices, void *memory);
void AXSetMode(uint32_t mode);
uint32_t AXGetMode();
void AXQuit();

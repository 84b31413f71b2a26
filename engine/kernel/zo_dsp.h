// The engine's byte-block primitives (fill, copy, block CRC), used by every module
// instead of a library's, and converters and resizers for spans of 16-bit pixels.
#pragma once

#include <cstdint>

// Block primitives; counts of 0 or less do nothing. Fill and move first offer the
// work to the platform through the driver.
void zo_dsp_fill(void *destination, int32_t value, int32_t bytes);   // low byte of value
void zo_dsp_fill64(void *destination, int32_t value, int32_t bytes); // never asks the driver
// Copies with the source first. Overlapping blocks are copied as if through a
// temporary copy, whichever way they overlap.
void zo_dsp_move(const void *source, void *destination, int32_t bytes);
void zo_dsp_move8(const void *source, void *destination, int32_t bytes);
void zo_dsp_move16(const void *source, void *destination, int32_t bytes);
void zo_dsp_move32(const void *source, void *destination, int32_t bytes);
// CRC-32 of the bytes: reflected table, register from 0, no final complement.
uint32_t zo_dsp_getcrc(const void *block, int32_t bytes);

// Span converters over n source pixels; a "double" output writes each output
// pixel twice in a row.
void zo_dsp_flush8to16(const uint8_t *source, uint16_t *destination, const uint16_t *table,
                       int32_t n);
void zo_dsp_flushdouble16(const uint16_t *source, uint16_t *destination, int32_t n);
void zo_dsp_flush16to8(const uint16_t *source, uint8_t *destination, const uint8_t *table,
                       int32_t n);
void zo_dsp_flushdouble16to8(const uint16_t *source, uint8_t *destination, const uint8_t *table,
                             int32_t n);
void zo_dsp_flush16to15(const uint16_t *source, uint16_t *destination, const uint32_t *table,
                        int32_t n);
void zo_dsp_flushdouble16to15(const uint16_t *source, uint16_t *destination, const uint32_t *table,
                              int32_t n);
// Bytes 0-2 of the entry, in a 4-byte slot whose fourth byte is left alone; the
// doubled form writes two such slots per source pixel.
void zo_dsp_flush16to24(const uint16_t *source, uint8_t *destination, const uint32_t *table,
                        int32_t n);
void zo_dsp_flushdouble16to24(const uint16_t *source, uint8_t *destination, const uint32_t *table,
                              int32_t n);
void zo_dsp_flush16to32(const uint16_t *source, uint32_t *destination, const uint32_t *table,
                        int32_t n);
void zo_dsp_flushdouble16to32(const uint16_t *source, uint32_t *destination, const uint32_t *table,
                              int32_t n);
// destination = ((source & 0xF7DF) + (destination & 0xF7DF)) >> 1, pixel by pixel.
void zo_dsp_flushblur16(const uint16_t *source, uint16_t *destination, int32_t n);

// Boxes of 16-bit pixels stored row after row. Sizes of 0 or less do nothing.
void zo_dsp_boxdouble16(const uint16_t *source, uint16_t *destination, int32_t width,
                        int32_t height);
void zo_dsp_boxdoubleinvert16(const uint16_t *source, uint16_t *destination, int32_t width,
                              int32_t height);
void zo_dsp_boxzoom16(const uint16_t *source, int32_t sourcewidth, int32_t sourceheight,
                      uint16_t *destination, int32_t destinationwidth, int32_t destinationheight);
void zo_dsp_boxzoominvert16(const uint16_t *source, int32_t sourcewidth, int32_t sourceheight,
                            uint16_t *destination, int32_t destinationwidth,
                            int32_t destinationheight);
// Byte-swaps bytes / 2 16-bit values from source to destination.
void zo_dsp_invert16(const void *source, void *destination, int32_t bytes);

void zo_dsp_ginstall(struct zo_tvub *script); // script registration

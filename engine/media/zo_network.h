// Network module for scripts: byte-stream connections over the driver's network
// operations, carrying raw bytes, packed blocks, little-endian typed values and strings.
#pragma once

#include <cstdint>

struct zo_tvub;

enum {
    ZO_NETWORK_RETRYDELAY = 100, // milliseconds between two attempts of a blocking transfer
    ZO_NETWORK_STRINGSIZE = 512, // a script string: at most 511 characters and the terminator
};

// Connections: the driver's opaque handles (null when none could be made).
int32_t zo_network_install();
int32_t zo_network_uninstall();
int32_t zo_network_isenabled();
void *zo_network_serverconnect(const char *address);
void *zo_network_clientconnect(const char *address);
int32_t zo_network_disconnect(void *connection);
int32_t zo_network_getstatus(void *connection);

// Raw transfers. A connection whose status is 0 answers 0 at once. Non-blocking: one
// attempt, answering the driver's answer. Blocking: attempts every 100 ms until the
// driver answers nonzero (answers length) or the status drops (answers 0).
int32_t zo_network_read(void *connection, void *buffer, int32_t length, int32_t blocking);
int32_t zo_network_write(void *connection, void *buffer, int32_t length, int32_t blocking);

// Blocks of size bytes on the wire, stored (method 0) or packed with a compressor
// method; neither side sends sizes. readdata unpacks into unpacked size bytes at
// destination and answers size, or 0 on failure: sizes of 0 or less, a method outside
// 0..5, a stored block larger than its destination, a damaged packed block.
int32_t zo_network_readdata(void *connection, int32_t size, int32_t unpackedsize, void *destination,
                            int32_t method, int32_t blocking);
int32_t zo_network_writedata(void *connection, int32_t size, const void *source, int32_t method,
                             int32_t blocking);

// Typed values, little-endian: int8 and int16 as their low bytes, int, long (32 bits),
// float and void as 4 bytes. A read stores the value (0 when nothing came) and answers
// the transfer's answer. A void read gives back a 32-bit token, never an address.
int32_t zo_network_readint8(void *connection, int32_t *value, int32_t blocking);
int32_t zo_network_readuint8(void *connection, int32_t *value, int32_t blocking);
int32_t zo_network_writeint8(void *connection, int32_t value, int32_t blocking);
int32_t zo_network_readint16(void *connection, int32_t *value, int32_t blocking);
int32_t zo_network_readuint16(void *connection, int32_t *value, int32_t blocking);
int32_t zo_network_writeint16(void *connection, int32_t value, int32_t blocking);
int32_t zo_network_readint(void *connection, int32_t *value, int32_t blocking);
int32_t zo_network_writeint(void *connection, int32_t value, int32_t blocking);
int32_t zo_network_readfloat(void *connection, float *value, int32_t blocking);
int32_t zo_network_writefloat(void *connection, float value, int32_t blocking);
int32_t zo_network_readlong(void *connection, int32_t *value, int32_t blocking);
int32_t zo_network_writelong(void *connection, int32_t value, int32_t blocking);
int32_t zo_network_readvoid(void *connection, void **value, int32_t blocking);
int32_t zo_network_writevoid(void *connection, void *value, int32_t blocking);

// Strings: a 32-bit n = length + 1, then the text and its terminator. Both answer
// 4 + n, or 0 when nothing followed the prefix. The reader fills a 512-byte string:
// a longer text keeps its first 511 characters and the rest is read and dropped,
// so the stream stays in step.
int32_t zo_network_readstring(void *connection, char *buffer, int32_t blocking);
int32_t zo_network_writestring(void *connection, const char *text, int32_t blocking);

// Script registration (28 names).
void zo_network_ginstall(zo_tvub *script);

#!/usr/bin/env python3
"""Writes the compiled-module fixtures of the script runtime's tests.

Written from the module file layout alone, without the engine's writer, so that the
reader is checked against bytes it did not produce. Run from this folder:
    python3 make_fixtures.py
Every number is little-endian. A chunk is a 4-byte tag, an int32 size that counts
the 8 header bytes, and its payload.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def le32(v):
    return struct.pack('<I', v & 0xFFFFFFFF)


def f32(v):
    return struct.pack('<f', v)


def chunk(tag, payload=b''):
    assert len(tag) == 4
    return tag.encode('ascii') + le32(len(payload) + 8) + payload


def name(text):
    """A name: int32 length counting the terminator, then the bytes and the zero."""
    b = text.encode('ascii') + b'\0'
    return le32(len(b)) + b


def lz_literal(data):
    """An LZ stream (compressor method 3) made of literal tokens only."""
    out = b''
    for i in range(0, len(data), 128):
        part = data[i:i + 128]
        out += bytes([len(part) - 1]) + part
    return out


def packed_string(text):
    """uint16 n (length + terminator), uint16 packed size, the packed bytes."""
    raw = text.encode('ascii') + b'\0'
    packed = lz_literal(raw)
    return struct.pack('<HH', len(raw), len(packed)) + packed


# --- string table (SARR), built the way insertions build it --------------------------

CRC_TABLE = []
for n in range(256):
    c = n
    for _ in range(8):
        c = (c >> 1) ^ 0xEDB88320 if c & 1 else c >> 1
    CRC_TABLE.append(c)


def fold(ch):
    return ch + 32 if 65 <= ch <= 90 else ch


def crc_case(text):
    """Reflected CRC-32 from 0, no final complement, upper-case letters folded."""
    r = 0
    for ch in text.encode('ascii'):
        r = (r >> 8) ^ CRC_TABLE[(r ^ fold(ch)) & 255]
    return r


class StringTable:
    def __init__(self):
        self.entries = []  # [offset, preveq, nexteq, crc, prevhash, nexthash, value, id]
        self.text = bytearray()
        self.hash = [-1] * 1024

    def _find(self, text):
        crc = crc_case(text)
        i = self.hash[crc & 1023]
        while i != -1:
            e = self.entries[i]
            stored = self.text[e[0]:self.text.index(0, e[0])].decode('ascii')
            if e[3] == crc and stored.lower() == text.lower():
                while self.entries[i][1] != -1:
                    i = self.entries[i][1]
                return i
            i = e[5]
        return -1

    def insert(self, text, value=0, ident=0):
        crc = crc_case(text)
        first = self._find(text)
        index = len(self.entries)
        if first == -1:
            e = [len(self.text), -1, -1, crc, -1, -1, value, ident]
            self.text += text.encode('ascii') + b'\0'
        else:
            f = self.entries[first]
            e = [f[0], first, f[2], crc, -1, -1, value, ident]
            if f[2] != -1:
                self.entries[f[2]][1] = index
            f[2] = index
        slot = crc & 1023
        head = self.hash[slot]
        if head != -1:
            e[4] = head
            e[5] = self.entries[head][5]
            if e[5] != -1:
                self.entries[e[5]][4] = index
            self.entries[head][5] = index
        else:
            self.hash[slot] = index
        self.entries.append(e)
        return index

    def chunk(self):
        text = le32(len(self.entries))
        for e in self.entries:
            text += b''.join(le32(v) for v in e)
        return chunk('SARR',
                     chunk('VERS', le32(6400)) +
                     chunk('NAME', packed_string('')) +
                     chunk('TEXT', text) +
                     chunk('TBUF', bytes(self.text)) +
                     chunk('HCRC', b''.join(le32(v) for v in self.hash)))


# --- a class -------------------------------------------------------------------------

def operand(text_index, kind, ivalue, fvalue, lvalue, membertype=0, memberoffset=0):
    return (le32(text_index) + le32(kind) + le32(ivalue) + f32(fvalue) + le32(lvalue) +
            le32(membertype) + le32(memberoffset))


def module_class(version, class_name, labels, instructions, strings=(), string_data=b'',
                 data_labels=(), cells=(), byte_labels=(), byte_data=b'', variables=(),
                 stacks=(256, 256), skip=()):
    """labels: (name, instruction, line); instructions: (line, id, [(text, kind, ivalue,
    fvalue, lvalue)]); strings, data_labels, byte_labels: (name, number); variables:
    (full name, type, value). Tags in skip are left out."""
    texts = StringTable()
    kywd = b''
    for number, (line, ident, ops) in enumerate(instructions):
        kywd += le32(line) + le32(line) + le32(ident) + le32(len(ops))
        for position, (text, kind, ivalue, fvalue, lvalue) in enumerate(ops):
            t = texts.insert(text, number, position)
            kywd += operand(t, kind, ivalue, fvalue, lvalue)
    if version < 0x1853:
        clas = class_name.encode('ascii').ljust(512, b'\0')
    else:
        clas = packed_string(class_name)
    varb = b''
    for full, vtype, value in variables:
        varb += name(full) + le32(vtype)
        if vtype == 1:
            varb += f32(value)
        elif vtype in (0, 2):
            varb += le32(value)
    parts = [
        ('VERS', le32(version)),
        ('CLAS', clas),
        ('NSTK', le32(stacks[0])),
        ('NSTD', le32(stacks[1])),  # written with the tag NSTK
        ('NLAB', le32(len(labels))),
        ('LABE', b''.join(le32(i) + name(n) + le32(line) for n, i, line in labels)),
        ('NKWD', le32(len(instructions))),
        ('KYWD', kywd),
        ('KYWT', texts.chunk() if texts.entries else chunk('OBJE')),
        ('NTBS', le32(len(strings))),
        ('TABS', b''.join(name(n) + le32(o) for n, o in strings)),
        ('NDTS', le32(len(string_data))),
        ('DATS', string_data),
        ('NTAB', le32(len(data_labels))),
        ('TABL', b''.join(name(n) + le32(o) for n, o in data_labels)),
        ('NDAT', le32(len(cells))),
        ('DATA', b''.join(le32(v) for v in cells)),
        ('NTBB', le32(len(byte_labels))),
        ('TABB', b''.join(name(n) + le32(o) for n, o in byte_labels)),
        ('NDTB', le32(len(byte_data))),
        ('DATB', byte_data),
        ('NVAR', le32(len(variables))),
        ('VARB', varb),
        ('GSRC', chunk('ETXT')),
        ('INFO', b'fixture'),
    ]
    body = b''
    for tag, payload in parts:
        if tag in skip:
            continue
        body += chunk('NSTK' if tag == 'NSTD' else tag, payload)
    return chunk('VUBX', body)


# Instruction ids and operand kinds used below.
MOV, GOSUB, CALLVUB, RETURN, END, PUSH, CALLC = 0x14, 0x03, 0x05, 0x09, 0x0B, 0x0E, 0x4D
STALE = 0x80123450  # an address from the machine that wrote the file


def old_class():
    """Version 0x1852: the class name is a fixed 512-byte field."""
    return module_class(
        0x1852, 'Old',
        labels=[('main', 0, 3), ('tail', 3, 8)],
        instructions=[
            (4, MOV, [('count', 384, 0, 384.0, STALE), ('7', -1, 7, 7.0, 7)]),
            (5, CALLC, [('zo_test_hook', -15, 0, 0.0, STALE), ('count', 384, 0, 384.0, STALE)]),
            (6, GOSUB, [('tail', -4, 3, 3.0, STALE)]),
            (9, PUSH, [('greeting', -8, 0, 0.0, STALE)]),
            (10, END, [('0', -1, 0, 0.0, 0)]),
        ],
        strings=[('greeting', 0)], string_data=b'hi\0',
        variables=[('Old::count', 0, 5)],
        stacks=(300, 280))


def alpha_class():
    return module_class(
        0x1900, 'Alpha',
        labels=[('start', 0, 2)],
        instructions=[
            (3, CALLVUB, [('Beta', -16, 0, 0.0, STALE), ('Beta::go', -17, 0, 0.0, STALE),
                          ('1', -1, 1, 1.0, 1)]),
            (4, MOV, [('$a1', 5, 2, 5.0, STALE), ('Beta::message', -12, 0, 0.0, STALE)]),
            (5, MOV, [('$a2', 8, 2, 8.0, STALE), ('Beta::cells', -13, 0, 0.0, STALE)]),
            (6, END, [('0', -1, 0, 0.0, 0)]),
        ],
        variables=[('Alpha::x', 1, 1.5)])


def beta_class():
    return module_class(
        0x1900, 'Beta',
        labels=[('go', 0, 2)],
        instructions=[
            (3, MOV, [('$a3', 11, 2, 11.0, STALE), ('class::Alpha', -10, 0, 0.0, STALE)]),
            (4, RETURN, [('4', -1, 4, 4.0, 4)]),
        ],
        strings=[('message', 0)], string_data=b'hello\0',
        data_labels=[('cells', 0)], cells=[10, 20],
        byte_labels=[('bytes', 0)], byte_data=b'\x01\x02\x03',
        variables=[('Beta::y', 2, 0x1234), ('Beta::z', 0, -9)])


def pack_file(stored_name, data):
    """A pack file holding the data stored (method 0)."""
    head = b'PAKF' + le32(len(data) + 36) + stored_name.encode('ascii')[:15].ljust(16, b'\0')
    return head + le32(0) + le32(len(data)) + le32(len(data)) + data


def minimal_class(version, class_name, skip=()):
    return module_class(version, class_name, labels=[('here', 0, 1)],
                        instructions=[(2, END, [('3', -1, 3, 3.0, 3)])], skip=skip)


def main():
    pair = alpha_class() + beta_class()
    files = {
        'v1852.vux': old_class(),
        'pair.vux': pair,
        'pair.vuz': pack_file('pair.vux', pair),
        'nolab.vux': minimal_class(0x1900, 'NoLabels', skip=('NLAB',)),
        'nostd.vux': minimal_class(0x1900, 'NoDataStack', skip=('NSTD',)),
        'badversion.vux': minimal_class(0x1901, 'Future') + minimal_class(0x1900, 'Later'),
    }
    for file_name, data in files.items():
        with open(os.path.join(HERE, file_name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()

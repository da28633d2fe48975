#!/usr/bin/env python3
"""Writes the corpus of start pictures that break the reader's rules, one file a rule.

Run it here (python3 make_corpus.py) after changing a case; the files are kept in the
repository, and the reader's test reads every .gif file of this directory, these and any added
later (for example found by fuzzing)."""

import struct

CLEAR, END = 256, 257


def header(width=320, height=200, colours=None, version=b'GIF87a'):
    if colours is None:
        colours = bytes((i * 5) % 256 for i in range(768))
    return version + struct.pack('<HHBBB', width, height, 0xF7, 0, 0) + colours


def descriptor(width=320, height=200, packed=0, code_size=8):
    return b',' + struct.pack('<HHHHB', 0, 0, width, height, packed) + bytes([code_size])


def pack(codes):
    """codes: (value, width) pairs, least significant bit first."""
    out, bits, count = bytearray(), 0, 0
    for value, width in codes:
        bits |= value << count
        count += width
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for at in range(0, len(data), 255):
        part = data[at:at + 255]
        out += bytes([len(part)]) + part
    return bytes(out) + b'\0'


class Widths:
    """The reader's code width: 9 bits after a clear, one more once entry 2^width - 1 is made."""

    def __init__(self):
        self.clear()

    def clear(self):
        self.next, self.width, self.first = 258, 9, True

    def code(self, value):
        pair = (value, self.width)
        if self.first:
            self.first = False
        elif self.next < 4096:
            self.next += 1
            if self.next > (1 << self.width) - 1 and self.width < 12:
                self.width += 1
        return pair


def lzw(pixels, roots=8, clear_when_full=True, end=True):
    clear, end_code = 1 << roots, (1 << roots) + 1
    width0 = roots + 1
    codes = [(clear, width0)]
    table, next_code, width = {}, clear + 2, width0
    prefix = pixels[0]
    for byte in pixels[1:]:
        key = (prefix, byte)
        if key in table:
            prefix = table[key]
            continue
        codes.append((prefix, width))
        if next_code < 4096:
            table[key] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        elif clear_when_full:
            codes.append((clear, width))
            table, next_code, width = {}, clear + 2, width0
        prefix = byte
    codes.append((prefix, width))
    if next_code < 4096:
        next_code += 1
        if next_code > (1 << width) and width < 12:
            width += 1
    if end:
        codes.append((end_code, width))
    return codes


def picture(count, seed=1):
    out, x = bytearray(), seed
    for i in range(count):
        x = (x * 1103515245 + 12345) & 0xFFFFFFFF
        out.append((i // 97) % 7 if i % 1000 < 600 else x >> 28)
    return bytes(out)


def image(codes, code_size=8):
    return descriptor(code_size=code_size)[:-1] + bytes([code_size]) + sub_blocks(pack(codes)) + b';'


def hand(values):
    w = Widths()
    out = []
    for v in values:
        if v == CLEAR:
            out.append((CLEAR, w.width))
            w.clear()
        else:
            out.append(w.code(v))
    return out


cases = {}
cases['more_than_64000_pixels.gif'] = header(320, 250) + image(lzw(picture(80000)))
cases['minimum_code_size_4.gif'] = header() + image(lzw(bytes(p % 16 for p in picture(64000)), roots=4), code_size=4)
cases['short_colour_table.gif'] = (b'GIF87a' + struct.pack('<HHBBB', 320, 200, 0xF3, 0, 0) + bytes(48) +
                                   image(lzw(picture(2000))))
cases['no_colour_table.gif'] = b'GIF87a' + struct.pack('<HHBBB', 320, 200, 0x00, 0, 0) + image(lzw(picture(2000)))
cases['no_end_code.gif'] = header() + image(lzw(picture(5000), end=False))
whole = header() + image(lzw(picture(64000)))
cases['cut_in_the_middle.gif'] = whole[:len(whole) // 3]
cases['full_table_without_clear.gif'] = header() + image(lzw(picture(64000), clear_when_full=False))
cases['clear_then_clear.gif'] = header() + image(hand([CLEAR, CLEAR, 1, 2, 3, END]))
cases['clear_then_end.gif'] = header() + image(hand([CLEAR, END, 1, 2]))
cases['codes_beyond_the_table.gif'] = header() + image(hand([CLEAR, 10, 300, 400, END]))
cases['loop_in_the_table.gif'] = header() + image(hand([CLEAR, 65, 260, 259, 260, 259, END]))
# Roots until the codes are 12 bits wide, then codes two ahead of the table, so that each new
# entry's prefix is the entry made after it: a chain some 850 entries deep, then its start.
deep = Widths()
codes = [(CLEAR, 9)]
for k in range(1791):
    codes.append(deep.code(k % 200))
chain_start = deep.next + 1
while deep.next < 2900:
    codes.append(deep.code(deep.next + 2))
codes += [deep.code(chain_start), (END, 12)]
cases['expansion_deeper_than_the_stack.gif'] = header() + image(codes)
cases['empty.gif'] = b''
cases['extension_without_end.gif'] = header() + b'\x21\xFE\x05abcde\x05ab'

for name, data in cases.items():
    with open(name, 'wb') as f:
        f.write(data)

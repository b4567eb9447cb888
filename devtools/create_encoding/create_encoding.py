#!/usr/bin/env python3
"""Builds the code-page data of the program from the host's glibc iconv converters.

Writes:
  dists/encoding.dat            the double-byte decoding tables (Shift JIS, UHC, Big5, Johab, GBK)
  common/codepage-tables.cpp    the built-in 8-bit tables (bytes 0x80 to 0xFF of each code page)

Run from the top of the tree:  python3 devtools/create_encoding/create_encoding.py
Everything comes from glibc's iconv (libc6 on Debian), so the output is reproducible on any
machine with the same glibc; nothing is downloaded.
"""

import ctypes
import ctypes.util
import os
import struct
import sys

_libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
_libc.iconv_open.restype = ctypes.c_void_p
_libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
_libc.iconv.restype = ctypes.c_size_t
_libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                        ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]
_libc.iconv_close.argtypes = [ctypes.c_void_p]


class Decoder:
    """Decodes one byte sequence at a time into exactly one code point, or None."""

    def __init__(self, charset):
        self.cd = _libc.iconv_open(b"UTF-32LE", charset.encode())
        if self.cd in (None, ctypes.c_void_p(-1).value):
            sys.exit("iconv cannot convert from %s" % charset)

    def one(self, data):
        _libc.iconv(self.cd, None, None, None, None)  # back to the initial state
        inbuf = ctypes.create_string_buffer(data, len(data))
        outbuf = ctypes.create_string_buffer(16)
        inptr = ctypes.c_char_p(ctypes.addressof(inbuf))
        outptr = ctypes.c_char_p(ctypes.addressof(outbuf))
        inleft = ctypes.c_size_t(len(data))
        outleft = ctypes.c_size_t(16)
        res = _libc.iconv(self.cd, ctypes.byref(inptr), ctypes.byref(inleft), ctypes.byref(outptr), ctypes.byref(outleft))
        if res == ctypes.c_size_t(-1).value or inleft.value != 0:
            return None
        # Flush: glibc holds back a character that a following combining mark could still
        # join (the Hebrew letters of CP1255), and gives it only at the end of the input.
        res = _libc.iconv(self.cd, None, None, ctypes.byref(outptr), ctypes.byref(outleft))
        if res == ctypes.c_size_t(-1).value or 16 - outleft.value != 4:
            return None
        cp = struct.unpack("<I", outbuf.raw[:4])[0]
        return cp if 0 < cp <= 0xFFFF else None


# Code page number, iconv name, description; None marks the table without entries.
EIGHT_BIT = [
    (1, "CP1250", "Windows-1250 (Central European)"),
    (2, "CP1251", "Windows-1251 (Cyrillic)"),
    (3, "CP1252", "Windows-1252 (Western)"),
    (4, "CP1253", "Windows-1253 (Greek)"),
    (5, "CP1254", "Windows-1254 (Turkish)"),
    (6, "CP1255", "Windows-1255 (Hebrew)"),
    (7, "CP1256", "Windows-1256 (Arabic)"),
    (8, "CP1257", "Windows-1257 (Baltic)"),
    (13, "ISO-8859-1", "ISO-8859-1"),
    (14, "ISO-8859-2", "ISO-8859-2"),
    (15, "ISO-8859-5", "ISO-8859-5"),
    (16, "MAC-CENTRALEUROPE", "Macintosh Central European"),
    (17, "MACINTOSH", "Mac OS Roman"),
    (18, "CP850", "DOS code page 850"),
    (19, "CP862", "DOS code page 862 (Hebrew)"),
    (20, "CP866", "DOS code page 866 (Cyrillic)"),
    (22, None, "ASCII"),
]


# Entries that differ from glibc on purpose: Mac OS Roman 0xDB is the currency sign of the
# classic Macintosh character set, which the games' Macintosh releases use (glibc has the euro).
OVERRIDES = {("MACINTOSH", 0xDB): 0x00A4}


def eight_bit_table(charset):
    if charset is None:
        return [0] * 128
    dec = Decoder(charset)
    table = []
    for b in range(0x80, 0x100):
        cp = OVERRIDES.get((charset, b)) or dec.one(bytes([b]))
        # A byte the character set leaves undefined stands for the code point of its value.
        table.append(cp if cp is not None else b)
    return table


def rows(charset, leads, trails):
    dec = Decoder(charset)
    out = []
    for lead in leads:
        for trail in trails:
            cp = dec.one(bytes([lead, trail]))
            out.append(cp or 0)
    return out


def r(a, b):
    return list(range(a, b + 1))


def double_byte_tables():
    sjis_leads = r(0x81, 0x84) + r(0x87, 0x9F) + r(0xE0, 0xEE) + r(0xFA, 0xFC)
    tables = [
        rows("CP932", sjis_leads, r(0x40, 0xFF)),                                        # 0: 47 x 192
        rows("CP949", r(0x81, 0xFE), r(0x41, 0x5A) + r(0x61, 0x7A) + r(0x81, 0xFE)),     # 1: 126 x 178
        rows("CP950", r(0xA1, 0xF9), r(0x40, 0x7E) + r(0xA1, 0xFE)),                     # 2: 89 x 157
        rows("JOHAB", r(0x84, 0xD3), r(0x41, 0x7E) + r(0x81, 0xFE)),                     # 3: 80 x 188
        rows("CP936", r(0x81, 0xFE), r(0x40, 0x7E) + r(0x80, 0xFE)),                     # 4: 126 x 190
    ]
    expected = [9024, 22428, 13973, 15040, 23940]
    for t, n in zip(tables, expected):
        assert len(t) == n, (len(t), n)
    return tables


def write_dat(path, tables):
    header_size = 16 + 4 * len(tables)
    offsets = []
    pos = header_size
    for t in tables:
        offsets.append(pos)
        pos += 2 * len(t)
    with open(path, "wb") as f:
        f.write(b"VNTR" + b"ENCD" + struct.pack("<II", 0, len(tables)))
        f.write(struct.pack("<%dI" % len(offsets), *offsets))
        for t in tables:
            f.write(struct.pack("<%dH" % len(t), *t))


def write_cpp(path):
    lines = [
        "// Generated by devtools/create_encoding/create_encoding.py from glibc's iconv tables. Do not edit.",
        "",
        '#include "common/codepage-tables.h"',
        "",
        "namespace Common {",
        "",
    ]
    for number, charset, desc in EIGHT_BIT:
        table = eight_bit_table(charset)
        name = "kCodePage%d" % number
        lines.append("// %s" % desc)
        lines.append("static const uint16 %s[128] = {" % name)
        for row in range(16):
            vals = ", ".join("0x%04X" % v for v in table[row * 8:row * 8 + 8])
            lines.append("\t%s, // 0x%02X-0x%02X" % (vals, 0x80 + row * 8, 0x87 + row * 8))
        lines.append("};")
        lines.append("")
    lines.append("const uint16 *const kCodePageTables8Bit[kCodePageCount] = {")
    by_number = {n: "kCodePage%d" % n for n, _, _ in EIGHT_BIT}
    descs = {n: d for n, _, d in EIGHT_BIT}
    for n in range(23):
        if n in by_number:
            lines.append("\t%s, // %d %s" % (by_number[n], n, descs[n]))
        else:
            lines.append("\tnullptr, // %d: not an 8-bit code page" % n)
    lines.append("};")
    lines.append("")
    lines.append("} // End of namespace Common")
    lines.append("")
    with open(path, "w") as f:
        f.write("\n".join(lines))


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    write_dat(os.path.join(root, "dists", "encoding.dat"), double_byte_tables())
    write_cpp(os.path.join(root, "common", "codepage-tables.cpp"))


if __name__ == "__main__":
    main()

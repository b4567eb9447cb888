#!/usr/bin/python3
"""The reference renderer of quarn-testgame descriptions.

From a description alone (its pictures, never the files the writer makes of them) it draws what
the engine shows: a room's area at a camera position with its objects in given states, a costume
frame drawn over it at a scale and mirrored or not, and a line of text in a charset. It follows
the drawing rules of the engine's formats step by step and stays plain on purpose.

    render.py room DESC --room N [--camera X] [--state OBJ=S ...] OUT.ppm
    render.py costume DESC --room N --costume C --anim A [--steps K] --at X,Y [--scale S]
              [--mirror 0|1] [--zplane Z] [--camera X] [--state OBJ=S ...] OUT.ppm
              (version 0: --anim is the command, --at the actor's position in its units;
               --actor N and --lights L; a manifest may give "commands": [[command, repeat], ...])
    render.py text DESC --room N --charset C --text TEXT [--color I] [--background I] [--width W] OUT.ppm
    render.py zplanes DESC --room N [--camera X] [--state OBJ=S ...] OUT.pgm
    render.py crosshair DESC [--platform P] [--render-mode M] [--enhancements E] OUT.pgm
              (versions 0 to 2: the cursor of each index 0 to 3 side by side, in colour
               numbers, 255 where it is clear; the hotspot in a "# hotspot X Y" comment)
    (room, costume and zplanes pictures take --crop X,Y,W,H: that part of the room area)
    (a manifest's room and costume pictures may add a band above the room area and lines of text)
    (room and costume pictures take --render-mode cga|hercGreen|hercAmber|ega [--top ROW]: the
     picture as the DOS render mode shows it, the room area's first row at screen row ROW)
    (a manifest's room and costume pictures may give "mac": {"smoothing", "gamma", "below"}: the
     picture doubled as the Macintosh screen of versions 4 and later shows it)
    render.py goldens DESC MANIFEST      renders every golden the manifest names, beside it

Exit 0 when the picture was written; 1 with a message when the description cannot be drawn.
"""
import json
import math
import os
import sys

SCREEN_WIDTH = 320


class RenderError(Exception):
    pass


# ---- The description language (the parts of it that draw) ----

class Token:
    def __init__(self, line):
        self.line = line
        self.text = ""
        self.value = None  # key=value
        self.kind = None  # payload kind{body}
        self.body = None


def tokenize(text):
    """Statements as lists of tokens: one a line, '#' comments, payloads in braces across lines."""
    statements = []
    current = []
    line = 1
    i = 0
    n = len(text)

    def flush():
        nonlocal current
        if current:
            statements.append(current)
        current = []

    while i < n:
        c = text[i]
        if c == "\n":
            flush()
            line += 1
            i += 1
            continue
        if c == "#":
            while i < n and text[i] != "\n":
                i += 1
            continue
        if c.isspace():
            i += 1
            continue
        tok = Token(line)
        word = ""
        quoted = False
        while i < n:
            d = text[i]
            if d == '"':
                quoted = not quoted
            if not quoted and (d.isspace() or d == "#"):
                break
            if d == "\n":
                raise RenderError(f"line {line}: unterminated string")
            if not quoted and d == "{":
                tok.kind = word
                depth = 1
                i += 1
                start = i
                in_string = False
                while i < n and depth > 0:
                    e = text[i]
                    if e == "#" and not in_string:
                        while i + 1 < n and text[i + 1] != "\n":
                            i += 1
                    elif e == '"':
                        in_string = not in_string
                    elif e == "\\" and in_string:
                        i += 1
                    elif not in_string and e == "{":
                        depth += 1
                    elif not in_string and e == "}":
                        depth -= 1
                    elif e == "\n":
                        line += 1
                        in_string = False
                    if depth > 0:
                        i += 1
                if depth > 0:
                    raise RenderError(f"line {tok.line}: payload not closed")
                tok.body = text[start:i]
                i += 1
                word = ""
                break
            word += d
            i += 1
        if tok.kind is None:
            eq = word.find("=")
            if eq > 0 and word[0] != '"':
                tok.text = word[:eq]
                tok.value = word[eq + 1:].strip('"')
            else:
                tok.text = word.strip('"')
        current.append(tok)
    flush()
    return statements


def number(text, line):
    t = text.strip()
    try:
        if len(t) == 3 and t[0] == "'" and t[2] == "'":
            return ord(t[1])
        neg = t.startswith("-")
        body = t[1:] if neg else t
        v = int(body, 16) if body.lower().startswith("0x") else int(body, 10)
        return -v if neg else v
    except ValueError:
        raise RenderError(f"line {line}: '{text}' is not a number")


def hex_bytes(body, line):
    out = bytearray()
    for raw in body.split("\n"):
        raw = raw.split("#")[0].replace(",", " ")
        for word in raw.split():
            if len(word) % 2:
                raise RenderError(f"line {line}: odd number of hex digits")
            out += bytes.fromhex(word)
    return bytes(out)


class Picture:
    def __init__(self, width, height, pixels=None, rgb=None):
        self.width = width
        self.height = height
        self.pixels = pixels  # colour numbers, row by row
        self.rgb = rgb  # PPM: (r, g, b) a pixel

    def at(self, x, y):
        return self.pixels[y * self.width + x]


def read_netpbm(data, name):
    if len(data) < 2 or data[0:1] != b"P" or data[1:2] not in b"123456":
        raise RenderError(f"{name}: not a PBM, PGM or PPM file")
    kind = data[1] - ord("0")
    pos = 2

    def header_number():
        nonlocal pos
        while True:
            while pos < len(data) and chr(data[pos]).isspace():
                pos += 1
            if pos < len(data) and data[pos:pos + 1] == b"#":
                while pos < len(data) and data[pos:pos + 1] != b"\n":
                    pos += 1
                continue
            break
        start = pos
        while pos < len(data) and chr(data[pos]).isdigit():
            pos += 1
        if start == pos:
            raise RenderError(f"{name}: bad Netpbm header")
        return int(data[start:pos])

    width, height = header_number(), header_number()
    maxval = 1 if kind in (1, 4) else header_number()
    if maxval > 255:
        raise RenderError(f"{name}: only 8-bit Netpbm files are read")
    count = width * height
    if kind in (4, 5, 6):
        pos += 1
    if kind == 4:
        row_bytes = (width + 7) // 8
        pixels = []
        for y in range(height):
            row = data[pos + y * row_bytes:pos + (y + 1) * row_bytes]
            pixels += [(row[x // 8] >> (7 - x % 8)) & 1 for x in range(width)]
        return Picture(width, height, pixels)
    if kind in (5, 6):
        values = list(data[pos:pos + count * (3 if kind == 6 else 1)])
    else:
        text = data[pos:].decode("latin-1")
        text = "\n".join(part.split("#")[0] for part in text.split("\n"))
        values = [int(c) for c in "".join(text.split())] if kind == 1 else [int(w) for w in text.split()]
        if kind == 1:
            values = values[:count]
    if kind in (3, 6):
        rgb = [tuple(values[3 * i:3 * i + 3]) for i in range(count)]
        return Picture(width, height, None, rgb)
    return Picture(width, height, values[:count])


def parse_rows(body, key, line):
    table = {c: int(c, 16) for c in "0123456789abcdefABCDEF"}
    table["."] = 0
    for pair in (key or "").split():
        if len(pair) < 3 or pair[1] != "=":
            raise RenderError(f"line {line}: a key is 'c=N' pairs")
        table[pair[0]] = number(pair[2:], line)
    rows = []
    for raw in body.split("\n"):
        row = "".join(raw.split())
        if row:
            rows.append(row)
    if not rows or any(len(r) != len(rows[0]) for r in rows):
        raise RenderError(f"line {line}: the rows of a picture are of one length")
    try:
        pixels = [table[c] for r in rows for c in r]
    except KeyError as e:
        raise RenderError(f"line {line}: the character {e} is not in the key")
    return Picture(len(rows[0]), len(rows), pixels)


class Image:
    def __init__(self):
        self.picture = None
        self.codecs = []
        self.zplanes = []
        self.line = 0


class RoomObject:
    def __init__(self, number, line):
        self.number = number
        self.line = line
        self.x = self.y = 0
        self.width = self.height = 8
        self.parent = self.parent_state = 0
        self.state = 0
        self.states = {}


class Room:
    def __init__(self, number, line):
        self.number = number
        self.line = line
        self.width, self.height = 320, 144
        self.transparent = 255
        self.palette = None
        self.palette_is_block = False  # bytes as the block holds them, not a file's entries
        self.image = None
        self.objects = []
        self.remap = list(range(256))  # HE 70: the REMP block's colour remap


class Costume:
    def __init__(self, number, line):
        self.number = number
        self.line = line
        self.format = 0x58
        self.colors = []
        self.cels = {}  # (limb, cel) -> (picture, x, y, movex, movey)
        self.commands = []
        self.anims = {}  # number -> {limb: (off, start, count, hold)}
        # Version 0: cel -> (picture, x, y, movex, movey); limb -> {sequence: [cels]}; command -> 8 bytes
        self.v0_cels = {}
        self.v0_sequences = {}
        self.v0_commands = {}
        # AKOS (format=akos): cel -> (picture, x, y, movex, movey); the program's words and each
        # sequence's label; anim -> {limb: (kind, label, length or None)}; AKCT's words.
        self.akos = False
        self.codec = 1
        self.mirror_flag = False
        self.akos_cels = {}
        self.program = []
        self.sequences = []
        self.akos_anims = {}
        self.conditions = []
        self.condition_starts = {}  # AKST: a sequence's label -> the index of its first word


class Charset:
    def __init__(self, number, line):
        self.number = number
        self.line = line
        self.bpp, self.height = 1, 8
        self.colors = []
        self.glyphs = {}  # code -> (picture, x offset, y offset)


class Description:
    def __init__(self, path):
        self.folder = os.path.dirname(os.path.abspath(path))
        self.version = 5
        self.gid = 18
        self.language = "en"
        self.features = ""
        self.platform = "pc"
        self.pictures = {}
        self.rooms = {}
        self.costumes = {}
        self.charsets = {}
        self.raw_costumes = {}
        self.nes_titles = {}  # "0", "1", "sprites" -> (picture, palette)
        self.anonymous = 0
        with open(path, encoding="latin-1") as f:
            self.parse(tokenize(f.read()))

    def file_bytes(self, name, line):
        if name.startswith("/") or ".." in name.split("/"):
            raise RenderError(f"line {line}: '{name}' is not a plain relative file name")
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()

    def picture_words(self, toks, line):
        """The picture a line gives (by name, file= or rows{...}) and its other words."""
        key = file = name = rows = None
        rest = []
        for t in toks:
            if t.kind is not None:
                rows = t
            elif t.value is not None and t.text == "key":
                key = t.value
            elif t.value is not None and t.text == "file":
                file = t.value
            elif t.value is not None and t.text == "picture":
                name = t.value
            else:
                rest.append(t)
        if name is not None:
            return name, rest
        if rows is not None:
            pic = parse_rows(rows.body, key, line)
        elif file is not None:
            pic = read_netpbm(self.file_bytes(file, line), file)
        else:
            raise RenderError(f"line {line}: no picture")
        self.anonymous += 1
        name = f" {self.anonymous}"
        self.pictures[name] = pic
        return name, rest

    def image_line(self, toks, line):
        im = Image()
        im.line = line
        im.picture, rest = self.picture_words(toks, line)
        for t in rest:
            if t.text == "codecs":
                im.codecs = [number(v, line) for v in t.value.split(",")]
            elif t.text == "zplanes":
                im.zplanes = t.value.split(",")
        return im

    def parse(self, statements):
        room = obj = block = None
        for st in statements:
            kw = st[0].text
            line = st[0].line
            keys = {t.text: t.value for t in st[1:] if t.value is not None}
            if kw == "game":
                self.version = number(keys.get("version", "5"), line)
                self.heversion = number(keys.get("he", "0"), line)
                self.gid = number(keys.get("gid", "18"), line)
                self.language = keys.get("language", "en")
                self.features = keys.get("features", "")
                self.platform = keys.get("platform", "pc")
            elif kw == "picture":
                name, _ = self.picture_words(st[2:], line)
                self.pictures[st[1].text] = self.pictures.pop(name)
            elif block is not None:
                if kw == "end":
                    block = None
                elif isinstance(block, Costume) and block.akos:
                    self.akos_line(block, st, kw, line)
                elif isinstance(block, Costume):
                    if kw == "colors":
                        block.colors = [number(t.text, line) for t in st[1:]]
                    elif kw == "commands":
                        block.commands += [number(t.text, line) for t in st[1:]]
                    elif kw == "image":
                        name, rest = self.picture_words(st[2:], line)
                        f = {t.text: number(t.value, line) for t in rest}
                        block.v0_cels[number(st[1].text, line)] = (
                            name, f.get("x", 0), f.get("y", 0), f.get("movex", 0), f.get("movey", 0))
                    elif kw == "sequence":
                        v = [number(t.text, line) for t in st[1:]]
                        block.v0_sequences.setdefault(v[0], {})[v[1]] = v[2:]
                    elif kw == "command":
                        v = [number(t.text, line) for t in st[1:]]
                        block.v0_commands[v[0]] = v[1:]
                    elif kw == "cel":
                        name, rest = self.picture_words(st[3:], line)
                        f = {t.text: number(t.value, line) for t in rest}
                        block.cels[(number(st[1].text, line), number(st[2].text, line))] = (
                            name, f.get("x", 0), f.get("y", 0), f.get("movex", 0), f.get("movey", 0))
                    elif kw == "anim":
                        limbs = {}
                        for t in st[2:]:
                            v = t.value
                            if v == "off":
                                limbs[number(t.text[4:], line)] = (True, 0, 0, False)
                                continue
                            hold = v.endswith(",hold")
                            v = v.split(",")[0]
                            start, _, more = v.partition("+")
                            limbs[number(t.text[4:], line)] = (False, number(start, line),
                                                               number(more, line) if more else 0, hold)
                        block.anims[number(st[1].text, line)] = limbs
                elif kw == "glyph":
                    name, rest = self.picture_words(st[2:], line)
                    f = {t.text: number(t.value, line) for t in rest}
                    block.glyphs[number(st[1].text, line)] = (name, f.get("x", 0), f.get("y", 0))
            elif room is not None:
                if kw == "end":
                    room = obj = None
                elif kw == "palette":
                    if st[1].kind == "hex":
                        room.palette = hex_bytes(st[1].body, line)
                        room.palette_is_block = True
                    elif st[1].text == "file":
                        pic = read_netpbm(self.file_bytes(st[1].value, line), st[1].value)
                        room.palette = bytes(c for px in pic.rgb for c in px)
                elif kw == "image" and st[1].kind is None:
                    room.image = self.image_line(st[1:], line)
                elif kw == "block" and st[1].text == "REMP" and st[2].kind == "hex":
                    remap = hex_bytes(st[2].body, line)
                    room.remap[:min(256, len(remap))] = remap[:256]
                elif kw == "object":
                    obj = RoomObject(number(st[1].text, line), line)
                    for k, field in (("x", "x"), ("y", "y"), ("width", "width"), ("height", "height"),
                                     ("parent", "parent"), ("parentstate", "parent_state"), ("state", "state")):
                        if k in keys:
                            setattr(obj, field, number(keys[k], line))
                    room.objects.append(obj)
                elif kw == "state" and obj is not None:
                    obj.states[number(st[1].text, line)] = self.image_line(st[2:], line)
            elif kw == "room":
                room = Room(number(st[1].text, line), line)
                if "width" in keys:
                    room.width = number(keys["width"], line)
                if "height" in keys:
                    room.height = number(keys["height"], line)
                if "transparent" in keys:
                    room.transparent = number(keys["transparent"], line)
                self.rooms[room.number] = room
            elif kw == "nestitle":
                self.nes_titles[st[1].text] = (keys["picture"], hex_bytes(st[-1].body, line))
            elif kw == "costume" and st[-1].kind == "hex":
                # A costume given byte for byte (the NES tables and tile sets).
                self.raw_costumes[number(st[1].text, line)] = hex_bytes(st[-1].body, line)
            elif kw == "costume" and not any(t.kind for t in st[1:]):
                block = Costume(number(st[1].text, line), line)
                if keys.get("format") == "akos":
                    block.akos = True
                    block.codec = number(keys.get("codec", "1"), line)
                    block.mirror_flag = keys.get("mirror", "0") == "1"
                elif "format" in keys:
                    block.format = number(keys["format"], line)
                self.costumes[block.number] = block
            elif kw == "charset" and not any(t.kind for t in st[1:]):
                block = Charset(number(st[1].text, line), line)
                block.bpp = number(keys.get("bpp", "1"), line)
                block.height = number(keys.get("height", "8"), line)
                if "colors" in keys:
                    block.colors = [number(v, line) for v in keys["colors"].split(",")]
                self.charsets[block.number] = block

    def akos_line(self, block, st, kw, line):
        if kw == "colors":
            block.colors = [number(t.text, line) for t in st[1:]]
        elif kw == "cel":
            name, rest = self.picture_words(st[2:], line)
            f = {t.text: number(t.value, line) for t in rest}
            block.akos_cels[number(st[1].text, line)] = (
                name, f.get("x", 0), f.get("y", 0), f.get("movex", 0), f.get("movey", 0))
        elif kw == "sequence":
            block.sequences.append((st[1].text, len(block.program)))
            block.program += [t.text for t in st[2:]]
        elif kw == "anim":
            kinds = {"off": 1, "loop": 2, "hold": 3, "freeze": 4, "unfreeze": 5, "always": 6, "constant": 7,
                     "delta": 8}
            limbs = {}
            for t in st[2:]:
                kind, _, label = t.value.partition(":")
                label, _, length = label.partition("+")
                limbs[number(t.text[4:], line)] = (kinds[kind], label, number(length, line) if length else None)
            block.akos_anims[number(st[1].text, line)] = limbs
        elif kw == "conditions":
            words = st[1:]
            if words and words[0].text[0].isalpha():
                block.condition_starts[words[0].text] = len(block.conditions)
                words = words[1:]
            block.conditions += [number(t.text, line) for t in words]
        elif kw in ("jumptable", "rgb"):
            pass  # AKSF and RGBS change no picture drawn here
        else:
            raise RenderError(f"line {line}: render.py draws no '{kw}' of an AKOS costume")

    def picture(self, name, line):
        if name not in self.pictures:
            raise RenderError(f"line {line}: no picture '{name}'")
        return self.pictures[name]


# ---- Palettes ----

def palette_entries(desc, room):
    """The RGB bytes of the room's palette block: in version 4 a palette given as bytes begins with
    its 16-bit size in bytes, in the 256-colour version 3 with its 16-bit count of colours, which
    the entries follow."""
    data = room.palette
    if data is None:
        return bytes(i for i in range(256) for _ in range(3))  # the writer's grey ramp
    v3_small = desc.version == 3 and "v3_256colors" in desc.features
    if (desc.version == 4 or v3_small) and room.palette_is_block:
        if len(data) < 2:
            raise RenderError(f"room {room.number}: a palette block without its size")
        # Version 4 counts the bytes, the 256-colour version 3 the colours.
        count = (data[0] | data[1] << 8) // (1 if v3_small else 3)
        if 2 + 3 * count > len(data):
            raise RenderError(f"room {room.number}: a palette of {count} colours in {len(data) - 2} bytes")
        return data[2:2 + 3 * count]
    return data


# The 16 colours the DOS games of versions 1 and 2 show, by colour number.
EGA_PALETTE = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
               (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
               (255, 85, 255), (255, 255, 85), (255, 255, 255)]


# The EGA colour of each version-1 colour number, by game.
V1_COLOUR_MAPS = {
    "zak": [0, 15, 4, 3, 5, 2, 1, 14, 12, 6, 13, 8, 7, 10, 9, 7],
    "maniac": [0, 15, 4, 3, 5, 2, 1, 14, 12, 6, 12, 8, 7, 10, 9, 8],
}


def pce_room_palette(desc, room):
    """The PC-Engine's room palette as its 16-bit screen shows it: sub-palettes of 16 whose entry 0
    is the background (the file's entry 0), 1 to 14 the file's (black past its end) and 15 the
    machine's grey; each channel through the 5 bits of the screen and back."""
    data = palette_entries(desc, room)
    entries = [tuple(data[3 * i:3 * i + 3]) for i in range(len(data) // 3)]
    pal = [None] * 256
    for sub in range((len(entries) + 15) // 16):
        for v in range(16):
            at = 16 * sub + v
            pal[at] = entries[0] if v == 0 else (218, 218, 218) if v == 15 else \
                entries[at] if at < len(entries) else (0, 0, 0)
    return [None if c is None else tuple(((ch >> 3) << 3) | (ch >> 5) for ch in c) for c in pal]


def room_palette(desc, room):
    """The entries the engine holds after entering the room; None where it keeps an earlier colour."""
    if desc.platform == "pce":
        return pce_room_palette(desc, room)
    if desc.version == 0:
        # The Commodore 64 and the Apple II show the colour numbers in their own colours.
        if desc.platform == "apple2":
            return APPLE2_PALETTE + [None] * 239
        return C64_PALETTE + [None] * 240
    if desc.version <= 1:
        # Version 1 stores the room's colour numbers; the game's map turns them into EGA colours.
        colour_map = V1_COLOUR_MAPS["zak" if desc.gid == 16 else "maniac"]
        return [EGA_PALETTE[colour_map[i]] for i in range(16)] + [None] * 240
    if desc.version <= 2 or (desc.version == 3 and "16colors" in desc.features):
        return EGA_PALETTE + [None] * 240
    data = palette_entries(desc, room)
    pal = [None] * 256
    for i in range(min(256, len(data) // 3)):
        rgb = tuple(data[3 * i:3 * i + 3])
        # Versions 5 and 6 leave entries from 16 up alone when all three components are 252 or more.
        if desc.version >= 5 and i >= 16 and min(rgb) >= 252:
            continue
        pal[i] = rgb
    return pal


def indexed(desc, room, name, line):
    """A picture as palette entries: PPM colours take the first entry of the room's palette."""
    pic = desc.picture(name, line)
    if pic.pixels is not None:
        return pic
    data = palette_entries(desc, room)
    first = {}
    for i in range(len(data) // 3 - 1, -1, -1):
        first[tuple(data[3 * i:3 * i + 3])] = i
    try:
        return Picture(pic.width, pic.height, [first[c] for c in pic.rgb])
    except KeyError as e:
        raise RenderError(f"line {line}: picture '{name}' has the colour {e} that the palette lacks")


def mask_bits(desc, name, line):
    pic = desc.picture(name, line)
    if pic.pixels is not None:
        return [1 if v else 0 for v in pic.pixels], pic.width, pic.height
    return [1 if c != (0, 0, 0) else 0 for c in pic.rgb], pic.width, pic.height


# ---- Room and objects ----

def codec_checks_transparency(codec):
    if codec is None:  # a 16-colour game's strips have no codec and draw every pixel
        return False
    family = codec // 10
    return codec in (8, 149) or family in (3, 4, 8, 12, 14)


def codec_answers_transparent(codec):
    return codec_checks_transparency(codec) and codec != 149


MAPPED_CODECS = (2, 3, 4, 7, 8, 9)  # they store palette entries as they are


def palette_offset(desc, codec):
    """What the engine adds to a strip's colour before the room's colour map: 16 on the Amiga from
    version 4 on, but for the codecs that store palette entries as they are."""
    if desc.platform != "amiga" or desc.version < 4 or codec is None or codec in MAPPED_CODECS:
        return 0
    return 16


def stored_colour(desc, codec, v):
    """The colour number a strip holds for palette entry v: the entry less the offset, on 8 bits."""
    return (v - palette_offset(desc, codec)) & 0xFF


def strip_colour(desc, codec, v, line):
    """The palette entry a picture's colour v shows as, through the strip that stores it."""
    offset = palette_offset(desc, codec)
    if codec == 10 and offset and not offset <= v < offset + 16:
        raise RenderError(f"line {line}: colour {v} is not one of the Amiga's room colours, 16 to 31")
    return (stored_colour(desc, codec, v) + offset) & 0xFF


UNKNOWN = -1  # a pixel the drawing leaves as it was before the room


class RoomScreen:
    """The room's back buffer and mask planes after the background and objects are drawn."""

    def __init__(self, desc, room, camera, states):
        self.desc, self.room = desc, room
        if room.width < SCREEN_WIDTH:
            raise RenderError(f"room {room.number} is narrower than the screen")
        if room.image is None:
            raise RenderError(f"room {room.number} has no image from a picture")
        cur = max(SCREEN_WIDTH // 2, min(camera, room.width - SCREEN_WIDTH // 2))
        self.first_strip = cur // 8 - SCREEN_WIDTH // 16
        self.scroll_x = self.first_strip * 8
        self.last_strip = self.first_strip + SCREEN_WIDTH // 8 - 1
        w, h = room.width, room.height
        self.pixels = [UNKNOWN] * (w * h)
        self.planes = 1 + len(room.image.zplanes)  # plane 0 is the text mask
        self.masks = [[0] * (w * h) for _ in range(self.planes)]
        self.draw_image(room.image, 0, 0, w, h, 0, w // 8, or_masks=False)
        self.draw_objects(states)

    def draw_image(self, image, x, y, width, height, first, count, or_masks, clear_missing=False):
        """Strips first..first+count-1 of an image whose top left is room pixel (x, y); with
        clear_missing the planes the image lacks are cleared under it (a 16-colour object's empty
        planes), else left alone."""
        pic = indexed(self.desc, self.room, image.picture, image.line)
        if (pic.width, pic.height) != (width, height):
            raise RenderError(f"line {image.line}: the picture is {pic.width}x{pic.height}, not {width}x{height}")
        planes = [mask_bits(self.desc, name, image.line) for name in image.zplanes]
        w = self.room.width
        for s in range(first, first + count):
            codec = image.codecs[s % len(image.codecs)] if image.codecs else None
            for yy in range(height):
                if y + yy >= self.room.height:
                    raise RenderError(f"line {image.line}: the image runs below the room")
                for xx in range(8 * s, 8 * s + 8):
                    v = pic.at(xx, yy)
                    # The engine skips the colour the strip holds that is the room's transparent one.
                    if codec_checks_transparency(codec) and \
                            stored_colour(self.desc, codec, v) == self.room.transparent:
                        continue
                    self.pixels[(y + yy) * w + x + xx] = strip_colour(self.desc, codec, v, image.line)
            # Plane i takes the image's z-plane i: ORed into it for a strip that answered transparent,
            # replacing it otherwise; a plane the image lacks is left alone.
            ored = or_masks and codec_answers_transparent(codec)
            for p in range(1, self.planes):
                if p - 1 >= len(planes) and not clear_missing:
                    continue
                bits, mw, _ = planes[p - 1] if p - 1 < len(planes) else ([0] * (width * height), width, height)
                for yy in range(height):
                    for xx in range(8 * s, 8 * s + 8):
                        at = (y + yy) * w + x + xx
                        bit = bits[yy * mw + xx]
                        self.masks[p][at] = (self.masks[p][at] | bit) if ored else bit

    def draw_objects(self, states):
        objs = self.room.objects
        state_of = {o.number: states.get(o.number, o.state) for o in objs}
        # From the last slot down to slot 1; slot k is the room's k-th object.
        for slot in range(len(objs), 0, -1):
            o = objs[slot - 1]
            # Versions 1 and 2 show an object while bit 3 of its state is set.
            if (state_of[o.number] & (8 if self.desc.version <= 2 else 15)) == 0:
                continue
            rec, drawn = o, True
            while rec.parent:
                if rec.parent > len(objs):
                    raise RenderError(f"line {rec.line}: parent slot {rec.parent} is not in the room")
                parent = objs[rec.parent - 1]
                ps = 1 if rec.parent_state == 0x80 else rec.parent_state & 15
                if state_of[parent.number] & 15 != ps:
                    drawn = False
                    break
                rec = parent
            if drawn:
                self.draw_object(o, state_of[o.number])

    def draw_object(self, o, state):
        height = o.height // 8 * 8
        if o.width < 8:
            return
        x, w = o.x // 8, o.width // 8
        if x > self.last_strip or x + w < self.first_strip:
            return
        # Objects of version 2 have one picture, whatever their state; so do those of small headers.
        if small_header(self.desc):
            image = next(iter(o.states.values()), None)
        else:
            image = o.states.get(1 if self.desc.version <= 2 else state)
        if image is None:
            return
        strips = [i for i in range(x, x + w) if self.first_strip <= i <= self.last_strip]
        if not strips:
            return
        self.draw_image(image, o.x, o.y, o.width, height, strips[0] - x, len(strips), or_masks=True,
                        clear_missing=sixteen_colour_v4(self.desc))

    def visible(self, x, y):
        return self.pixels[y * self.room.width + self.scroll_x + x]

    def mask(self, plane, x, y):
        return self.masks[plane][y * self.room.width + self.scroll_x + x]


# ---- Costumes ----

# Entries 0 to 127 of the small scale table; 128 to 255 are the bit reversals of 0 to 127.
SMALL_SCALE_HEAD = [
    "FF FD 7D BD 3D DD 5D 9D 1D ED 6D AD 2D CD 4D 8D",
    "0D F5 75 B5 35 D5 55 95 15 E5 65 A5 25 C5 45 85",
    "05 F9 79 B9 39 D9 59 99 19 E9 69 A9 29 C9 49 89",
    "09 F1 71 B1 31 D1 51 91 11 E1 61 A1 21 C1 41 81",
    "01 FB 7B BB 3B DB 5B 9B 1B EB 6B AB 2B CB 4B 8B",
    "0B F3 73 B3 33 D3 53 93 13 E3 63 A3 23 C3 43 83",
    "03 F7 77 B7 37 D7 57 97 17 E7 67 A7 27 C7 47 87",
    "07 EF 6F AF 2F CF 4F 8F 0F DF 5F 9F 1F BF 3F 7F",
]


def small_scale_table():
    head = [int(v, 16) for row in SMALL_SCALE_HEAD for v in row.split()]
    return head + [int(f"{i:08b}"[::-1], 2) for i in range(128)]


class Limb:
    def __init__(self):
        self.pos = 0xFFFF
        self.start = self.end = 0
        self.stopped = False


def decode_anim(costume, anim, limbs, line):
    """costumeDecodeData with every limb in the use mask."""
    if anim > max(costume.anims, default=-1) or anim not in costume.anims:
        return
    for limb, (off, start, count, hold) in sorted(costume.anims[anim].items()):
        if off:
            limbs[limb].pos = 0xFFFF
            limbs[limb].start = 0
            continue
        cmd = costume.commands[start]
        if cmd == 0x7A:
            limbs[limb].stopped = False
        elif cmd == 0x79:
            limbs[limb].stopped = True
        else:
            limbs[limb].start = start
            limbs[limb].end = start + count
            limbs[limb].pos = start | (0x8000 if hold else 0)


def increase_anim(costume, limb, version):
    cmds = costume.commands
    i = limb.pos & 0x7FFF
    hold = limb.pos & 0x8000
    while True:
        if not hold:
            i = limb.start if i >= limb.end else i + 1
        elif i != limb.end:
            i += 1
        c = cmds[i]
        # Counter and sound marks are passed over (sounds 0x71 to 0x78 in version 6, 0x78 before).
        marker = c == 0x7C or (0x71 <= c <= 0x78 if version >= 6 else c == 0x78)
        if not marker or limb.start == limb.end:
            break
    limb.pos = i | hold


def small_header(desc):
    """Whether the game's rooms have small headers: version 4, the 256-colour version 3 and the
    PC-Engine Loom."""
    return desc.version == 4 or (desc.version == 3 and not old_bundle(desc)) or desc.platform == "pce"


def sixteen_colour_v4(desc):
    """Whether the game is a 16-colour one of version 4, whose objects hold their room's z-planes."""
    return desc.version == 4 and "16colors" in desc.features


def old_bundle(desc):
    """Whether the game's files are the old bundle's of version 2 or the old version 3."""
    if desc.version != 3:
        return desc.version == 2
    for t in desc.features.split("|"):
        t = t.strip()
        if t == "v3_256colors" or (t[:1].isdigit() and int(t, 0) & 0x100):
            return False
    return True


def limb_cels(desc, costume, limbs, start=(0, 0)):
    """Each drawn limb's current cel and its place from the costume's moves, limb by limb."""
    move = list(start)
    for number, limb in enumerate(limbs):
        if limb.pos == 0xFFFF or limb.stopped:
            continue
        code = costume.commands[limb.pos & 0x7FFF] & 0x7F
        if code == 0x7B:
            continue
        if code >= 0x71:
            raise RenderError(f"costume {costume.number}: limb {number} stands on command 0x{code:02X}, not a cel")
        if (number, code) not in costume.cels:
            raise RenderError(f"costume {costume.number}: limb {number} has no cel {code}")
        name, rx, ry, mx, my = costume.cels[(number, code)]
        cel = desc.picture(name, costume.line)
        x_cur = move[0] + rx
        y_cur = move[1] + ry
        move[0] += mx
        move[1] -= my
        yield cel, x_cur, y_cur


def draw_costume(desc, costume, anim, steps, pos, scale, mirror, zplane, screen, out, actor=1, lights=11):
    """drawCostume of a classic costume: every limb's current cel, placed and clipped as the engine does."""
    limbs = [Limb() for _ in range(16)]
    decode_anim(costume, anim, limbs, costume.line)
    for _ in range(steps):
        for limb in limbs:
            if limb.pos != 0xFFFF:
                increase_anim(costume, limb, desc.version)
    if costume.format == 0x57:
        draw_two_bit_costume(desc, costume, limbs, pos, scale, mirror, zplane, screen, out, actor, lights)
        return
    if desc.platform == "pce":
        draw_pce_costume(desc, costume, limbs, pos, scale, mirror, zplane, screen, out)
        return
    # The old bundle's limbs start their moves at (-72, -100): its cels are placed from there.
    start = (0, 0)
    if old_bundle(desc):
        colours, colors = 16, old_bundle_colours(desc, costume, lights)
        start = (-72, -100)
    else:
        colours = 32 if costume.format & 1 else 16
        if len(costume.colors) != colours:
            raise RenderError(f"costume {costume.number} gives {len(costume.colors)} colours, its format {colours}")
        colors = costume.colors
    if zplane >= screen.planes:
        raise RenderError(f"room {screen.room.number} has no z-plane {zplane}")
    table = small_scale_table()
    pos_x = pos[0] - screen.scroll_x
    pos_y = pos[1]
    for cel, x_cur, y_cur in limb_cels(desc, costume, limbs, start):
        place_and_draw(cel, x_cur, y_cur, colors, colours, pos_x, pos_y, scale, mirror, table, zplane,
                       screen, out, shadow=5 <= desc.version <= 6 and not desc.heversion)


def old_bundle_colours(desc, costume, lights):
    """What the 16 cel colours of a version-2 or old version-3 costume draw: with the actor colours
    (lights bit 3) the colour itself, without them 8 and colour 12 black; the colour its one colour
    byte names draws as colour 0 does."""
    if len(costume.colors) != 1:
        raise RenderError(f"costume {costume.number} gives {len(costume.colors)} colours, the old bundle's one")
    if desc.version == 3:
        raise RenderError(f"costume {costume.number}: the old version-3 costumes are not drawn")
    pal = list(range(16)) if lights & 8 else [8] * 12 + [0] + [8] * 3
    if costume.colors[0] < 16:
        pal[costume.colors[0]] = pal[0]
    return pal


# Maniac Mansion's second colour of each of its actors 0 to 24 in version 1.
MANIAC_ACTOR_COLOURS = [0, 7, 2, 6, 9, 1, 3, 7, 7, 1, 1, 9, 1, 4, 5, 5, 4, 1, 0, 5, 4, 2, 2, 7, 7]


def two_bit_colours(desc, actor, lights):
    """The colour numbers of a version-1 cel's values 1 to 3, before the game's colour map."""
    if not lights & 8:
        return [0, 0, 11, 11]
    if desc.gid != 8:
        raise RenderError("version-1 actor colours are drawn for Maniac Mansion (gid 8)")
    return [0, 4 if actor == 4 else 8, MANIAC_ACTOR_COLOURS[actor] if 0 <= actor < 25 else 0, 0]


def draw_two_bit_costume(desc, costume, limbs, pos, scale, mirror, zplane, screen, out, actor, lights):
    """Version 1's cels: groups of 8 pixels (four values, each two wide) a column at a time, the
    groups going right when mirrored and left (each group reversed) when not."""
    if costume.colors:
        raise RenderError(f"costume {costume.number}: format 0x57 has no colours")
    if scale != 255:
        raise RenderError(f"costume {costume.number}: version-1 costumes are drawn unscaled")
    if zplane >= screen.planes:
        raise RenderError(f"room {screen.room.number} has no z-plane {zplane}")
    pal = two_bit_colours(desc, actor, lights)
    width, height = SCREEN_WIDTH, screen.room.height
    pos_x = pos[0] - screen.scroll_x
    pos_y = pos[1] + 1  # the first row of version 1's cels is one lower
    for cel, x_cur, y_cur in limb_cels(desc, costume, limbs[:8]):
        cel_w, cel_h = cel.width, cel.height
        y0 = pos_y + y_cur
        if mirror:
            x0 = pos_x + x_cur
            left, right = x0, x0 + cel_w
        else:
            x0 = pos_x - x_cur
            left, right = x0 - cel_w, x0
        top, bottom = y0, y0 + cel_h
        if top >= height or bottom <= 0 or left >= width or right <= 0:
            continue
        # Groups are never stepped over; those past the far edge are left out.
        columns = cel_w
        skip = -x0 if mirror else x0 - width
        over = right - width if mirror else -left - 8
        if skip <= 0 and over > 0:
            columns -= over
        if columns <= 0 or min(max(top, 0), height) + cel_h > 255:
            continue
        # Group g lies at x0 + 8g mirrored, at x0 - 8g and reversed when not; the groups stop at
        # the first that starts off the screen, but the first is only not drawn there.
        for group in range(columns // 8):
            x = x0 + 8 * group if mirror else x0 - 8 * group
            if group and not 0 <= x < width:
                break
            if not 0 <= x < width:
                continue
            for row in range(cel_h):
                y = y0 + row
                if not 0 <= y < height:
                    continue
                for k in range(4):
                    v = cel.at(8 * group + (2 * k if mirror else 6 - 2 * k), row)
                    if not v:
                        continue
                    for px in (x + 2 * k, x + 2 * k + 1):
                        if px < width and not (zplane and screen.mask(zplane, px, y)):
                            out[y * width + px] = pal[v]


# The PC-Engine's 16 text colours (9 bits each); the text's colour number picks one for entry 15.
PCE_TEXT_COLOURS = [0x000, 0x096, 0x140, 0x145, 0x059, 0x02D, 0x0A8, 0x16D, 0x092, 0x16F, 0x1CD, 0x1DF, 0x0F7,
                    0x0B6, 0x1B0, 0x1B6]

# Where a PC-Engine costume's colours 1 to 15 stand past the room's 256 entries.
PCE_COSTUME_COLOURS = 256


def pce_colour(c):
    """A 9-bit PC-Engine colour (green << 6 | red << 3 | blue) as the 16-bit screen shows it."""
    rgb = (((c >> 3) & 7) * 255 // 7, ((c >> 6) & 7) * 255 // 7, (c & 7) * 255 // 7)
    return tuple(((ch >> 3) << 3) | (ch >> 5) for ch in rgb)


def draw_pce_costume(desc, costume, limbs, pos, scale, mirror, zplane, screen, out):
    """The PC-Engine Loom's cels: 16-pixel block columns going right from the cel's x when
    mirrored, left (each reversed) when not; the rows of every block column from the cel's y."""
    if len(costume.colors) != 15:
        raise RenderError(f"costume {costume.number}: a PC-Engine costume gives 15 colours")
    if scale != 255:
        raise RenderError(f"costume {costume.number}: PC-Engine costumes are drawn unscaled")
    if zplane >= screen.planes:
        raise RenderError(f"room {screen.room.number} has no z-plane {zplane}")
    width, height = SCREEN_WIDTH, screen.room.height
    pos_x = pos[0] - screen.scroll_x
    for cel, x_cur, y_cur in limb_cels(desc, costume, limbs):
        if cel.width % 16 or cel.height % 16:
            raise RenderError(f"costume {costume.number}: a PC-Engine cel is made of 16 x 16 blocks")
        y0 = pos[1] + y_cur
        x0 = pos_x + x_cur if mirror else pos_x - x_cur
        left, right = (x0, x0 + cel.width) if mirror else (x0 - cel.width, x0)
        if y0 >= height or y0 + cel.height <= 0 or left >= width or right <= 0:
            continue
        if min(max(y0, 0), height) + cel.height > 255:
            continue
        step = 1 if mirror else -1
        for col in range(cel.width):
            x = x0 + step * col
            if not 0 <= x < width:
                continue
            for row in range(cel.height):
                y = y0 + row
                k = cel.at(col, row)
                if k and 0 <= y < height and not (zplane and screen.mask(zplane, x, y)):
                    out[y * width + x] = PCE_COSTUME_COLOURS + k - 1


# ---- AKOS costumes ----

# The commands' whole lengths; None: the operands give it (layered draws, own length byte).
AKOS_LENGTHS = {0xC001: 2, 0xC010: 5, 0xC015: 3, 0xC016: 5, 0xC017: 5, 0xC018: 5, 0xC019: 5, 0xC020: None,
                0xC021: None, 0xC022: None, 0xC025: None, 0xC030: 4, 0xC031: 5, 0xC040: 5, 0xC042: 3, 0xC044: 3,
                0xC045: None, 0xC046: None, 0xC047: None, 0xC048: None, 0xC050: 3, 0xC060: 2, 0xC061: 2,
                0xC080: 3, 0xC081: 3, 0xC082: 7, 0xC083: 3, 0xC084: 4, 0xC085: 6, 0xC086: 2, 0xC087: 6,
                0xC088: 3, 0xC089: 6, 0xC08A: 4, 0xC08B: 6, 0xC08C: 3, 0xC08D: 3, 0xC08E: 4, 0xC09F: 2,
                0xC0A0: 4, 0xC0A1: 4, 0xC0A2: 4, 0xC0A3: 3, 0xC0A4: 4, 0xC0A5: 4, 0xC0FF: 2}
for _c in range(6):
    AKOS_LENGTHS[0xC070 + _c] = 7
    AKOS_LENGTHS[0xC090 + _c] = 5
AKOS_OWN_LENGTH = (0xC021, 0xC022, 0xC045, 0xC046, 0xC047, 0xC048)


def akos_cel_bytes(n):
    return [n] if n < 0x80 else [0x80 | n >> 8, n & 0xFF]


def akos_assemble(costume):
    """AKSQ's bytes, the labels' positions and, per label, the last code of its sequence."""
    words = []
    for k, (label, first) in enumerate(costume.sequences):
        end = costume.sequences[k + 1][1] if k + 1 < len(costume.sequences) else len(costume.program)
        words.append((k, label + ":"))
        words += [(k, w) for w in costume.program[first:end]]
    labels = {}
    for _ in range(2):
        out = []
        last_code = {}
        label_seq = {}
        command_at = None
        for k, w in words:
            if len(w) > 2 and w[1] == ":" and w[0] in "bwjc":
                v = w[2:]
                if w[0] == "b":
                    out.append(int(v, 0) & 0xFF)
                elif w[0] == "w":
                    n = int(v, 0) & 0xFFFF
                    out += [n & 0xFF, n >> 8]
                elif w[0] == "j":
                    n = labels.get(v, 0)
                    out += [n & 0xFF, n >> 8]
                else:
                    out += akos_cel_bytes(int(v, 0))
                continue
            if command_at is not None:
                out[command_at + 2] = len(out) - command_at
                command_at = None
            if w.endswith(":"):
                labels[w[:-1]] = len(out)
                label_seq[w[:-1]] = k
                continue
            last_code[k] = len(out)
            if w[0] in "Cc" and len(w) == 4 and not w.isdigit():
                code = int(w, 16)
                out += [code >> 8, code & 0xFF]
                if code in AKOS_OWN_LENGTH:
                    out.append(0)
                    command_at = len(out) - 3
            else:
                out += akos_cel_bytes(int(w, 0))
        if command_at is not None:
            out[command_at + 2] = len(out) - command_at
    ends = {name: last_code.get(label_seq[name], labels[name]) for name in labels}
    return bytes(out), labels, ends


class AkosLimb:
    def __init__(self):
        self.kind = 0
        self.pos = self.start = self.end = 0
        self.stopped = False
        self.first_condition = 0  # the index in AKCT of the limb's condition words (AKST)


def akos_code(q, pos):
    if q[pos] < 0x80:
        return q[pos], 1
    return q[pos] << 8 | q[pos + 1], 2


def akos_length(q, pos, code, size):
    if size == 1 or code < 0xC000:
        return size
    n = AKOS_LENGTHS.get(code)
    if n is not None:
        return n
    if code in AKOS_OWN_LENGTH:
        return q[pos + 2]
    at = pos + (2 if code == 0xC020 else 6)
    n = 1
    for _ in range(q[at]):
        n += 6 if q[at + n + 4] & 0x80 else 5
    return (2 if code == 0xC020 else 6) + n


def akos_compare(op, a, b):
    return [a == b, a != b, a < b, a <= b, a > b, a >= b][op]


def s16(v):
    return v - 0x10000 if v >= 0x8000 else v


def akos_set_talk_condition(bits, slot):
    """setTalkCondition: talk conditions 1 to 10 cleared, then the slot's set; condition 1 holds
    exactly while no other talk condition does."""
    bits = (bits & ~1023) | 1
    if slot != 1:
        bits |= 1 << (slot - 1)
        bits = bits & ~1 if bits & 0x3FE else bits | 1
    return bits


def akos_increase(costume, q, limb, variables):
    """akos_increaseAnim of a loop or hold limb, for the commands of drawing and control alone."""
    pos = limb.pos

    def wrap(p):
        return limb.start if limb.kind in (2, 3) and p > limb.end else p

    if limb.kind == 6:
        # A program limb steps over the whole command; it comes round by its own jumps.
        pos += akos_length(q, pos, *akos_code(q, pos))
    elif not (limb.kind == 3 and pos == limb.end):
        pos = wrap(pos + akos_code(q, pos)[1])
    skip = False
    for _ in range(len(q) + 1):
        code, size = akos_code(q, pos)
        n = akos_length(q, pos, code, size)
        if skip or code < 0xC000:
            if not skip:
                break
            if code == 0xC09F:
                skip = False
            pos = wrap(pos + n)
            continue
        w = lambda at: s16(q[pos + at] | q[pos + at + 1] << 8)
        u = lambda at: q[pos + at] | q[pos + at + 1] << 8
        if code in (0xC001, 0xC0FF, 0xC020, 0xC021, 0xC022, 0xC025, 0xC08E):
            break
        if code == 0xC030:
            pos = u(2)
            break
        if 0xC070 <= code <= 0xC075:
            if akos_compare(code - 0xC070, variables.get(q[pos + 4], 0), w(5)):
                pos = u(2)
                break
        elif 0xC090 <= code <= 0xC095:
            skip = not akos_compare(code - 0xC090, variables.get(q[pos + 4], 0), w(2))
        elif code == 0xC010:
            variables[q[pos + 4]] = w(2)
        elif code == 0xC040:
            variables[q[pos + 4]] = variables.get(q[pos + 4], 0) + w(2)
        elif code == 0xC031:
            if variables.get(q[pos + 4], 0):
                variables[q[pos + 4]] = 0
                pos = u(2)
                break
        elif code == 0xC060:
            variables[0] = variables.get(0, 0) + 1
        elif code in (0xC0A1, 0xC0A2):
            if variables["talking"] == (code == 0xC0A1):
                pos = u(2)
                break
        elif code == 0xC047:
            variables["conditions"] = akos_set_talk_condition(variables["conditions"], q[pos + 3])
        elif code not in (0xC050, 0xC08B, 0xC08C, 0xC08D, 0xC09F):
            raise RenderError(f"costume {costume.number}: render.py runs no command {code:04X}")
        pos = wrap(pos + n)
    else:
        raise RenderError(f"costume {costume.number}: a limb program reaches no cel")
    limb.pos = pos


def akos_draw_cel(desc, costume, cel_no, x_cur, y_cur, pos_x, pos_y, mirror, screen, out):
    if cel_no not in costume.akos_cels:
        return
    name = costume.akos_cels[cel_no][0]
    cel = desc.picture(name, costume.line)
    codec = costume.codec
    if codec == 1:
        clear = 0
        colour = lambda v: costume.colors[v]
    else:
        clear = 255 if codec == 5 or desc.heversion == 60 else costume.colors[0]
        colour = lambda v: v
        # HE 70 draws codec 16's colours through the room's remap.
        if codec == 16 and desc.heversion == 70:
            colour = lambda v: screen.room.remap[v]
    # Mirrored, the cel's first column stands at x_cur right of the anchor; else x_cur left of it.
    if mirror:
        column = lambda c: pos_x + x_cur + c
    else:
        column = lambda c: pos_x - x_cur - c
    for row in range(cel.height):
        yy = pos_y + y_cur + row
        if not 0 <= yy < screen.room.height:
            continue
        for c in range(cel.width):
            xx = column(c)
            v = cel.at(c, row)
            if 0 <= xx < SCREEN_WIDTH and v != clear:
                out[yy * SCREEN_WIDTH + xx] = colour(v)


def draw_akos(desc, costume, anim, steps, pos, mirror, cond_bits, screen, out, talking=False):
    """costumeDecodeData, steps of increaseAnims and drawCostume of an AKOS costume, unscaled."""
    q, labels, ends = akos_assemble(costume)
    limbs = [AkosLimb() for _ in range(16)]
    for number, (kind, label, length) in sorted(costume.akos_anims.get(anim, {}).items()):
        limb = limbs[number]
        if kind == 1:
            limb.kind = 0
        elif kind in (4, 5):
            limb.stopped = kind == 4
        elif kind in (2, 3, 6):
            limb.kind = kind
            limb.start = limb.pos = labels[label]
            limb.end = limb.start + (length if length is not None else max(0, ends[label] - labels[label]))
            if costume.condition_starts:
                starts = {labels[name]: first for name, first in costume.condition_starts.items()}
                if limb.start not in starts:
                    raise RenderError(f"costume {costume.number}: no AKST entry for the sequence at {limb.start}")
                limb.first_condition = starts[limb.start]
        else:
            raise RenderError(f"costume {costume.number}: render.py runs limbs of kinds 2, 3 and 6 alone")
    # The animation variables by number, and the actor's talking and condition bits.
    variables = {"talking": talking, "conditions": cond_bits}
    for _ in range(steps):
        for limb in limbs:
            if limb.kind:
                akos_increase(costume, q, limb, variables)
    cond_bits = variables["conditions"]
    mirror = mirror or costume.mirror_flag
    pos_x = pos[0] - screen.scroll_x
    move = [0, 0]
    for limb in limbs:
        if not limb.kind or limb.stopped:
            continue
        code, size = akos_code(q, limb.pos)
        if code < 0xC000:
            cel_no = code & 0xFFF
            rx, ry, mx, my = costume.akos_cels.get(cel_no, ("", 0, 0, 0, 0))[1:]
            akos_draw_cel(desc, costume, cel_no, move[0] + rx, move[1] + ry, pos_x, pos[1], mirror, screen, out)
            move[0] += mx
            move[1] -= my
            continue
        if code not in (0xC020, 0xC021, 0xC022, 0xC025):
            continue
        at = limb.pos + 2
        dx = dy = 0
        indirection = list(range(32))
        if code in (0xC021, 0xC022):
            n = q[at + 1]
            if n > 32:
                continue
            indirection[:n] = q[at + 2:at + 2 + n]
            at += 2 + n
        if code in (0xC022, 0xC025):
            dx, dy = s16(q[at] | q[at + 1] << 8), s16(q[at + 2] | q[at + 3] << 8)
            at += 4
        count = q[at]
        at += 1
        for layer in range(count):
            x, y = s16(q[at] | q[at + 1] << 8), s16(q[at + 2] | q[at + 3] << 8)
            cel_no, size = akos_code(q, at + 4)
            cel_no &= 0xFFF
            at += 4 + size
            base = list(move)
            if layer == count - 1:
                move[0] += dx
                move[1] -= dy
            if code in (0xC021, 0xC022) and costume.conditions:
                word = costume.conditions[limb.first_condition + indirection[layer]]
                m = word & 0x3FFFFFFF
                hit = m & cond_bits
                top = word >> 30
                if word and not (hit == m if top == 1 else hit == 0 if top == 2 else hit != 0):
                    continue
            akos_draw_cel(desc, costume, cel_no, base[0] + x, base[1] + y, pos_x, pos[1], mirror, screen, out)


# The Commodore 64's colours, by colour number.
C64_PALETTE = [(0, 0, 0), (255, 255, 255), (126, 53, 43), (110, 183, 193), (127, 59, 166), (92, 160, 53),
               (51, 39, 153), (203, 215, 101), (133, 83, 28), (80, 60, 0), (180, 107, 97), (74, 74, 74),
               (117, 117, 117), (163, 231, 124), (112, 100, 214), (163, 163, 163)]

# The Apple II's colours, by colour number (its 17th the colour a 16th cannot name).
APPLE2_PALETTE = [(0, 0, 0), (255, 255, 255), (221, 0, 51), (68, 255, 153), (221, 34, 221), (0, 119, 34),
                  (0, 0, 153), (255, 255, 0), (255, 102, 0), (136, 85, 0), (255, 153, 136), (85, 85, 85),
                  (170, 170, 170), (17, 221, 0), (34, 34, 255), (170, 170, 170), (127, 59, 166)]

# Each actor's own colour in version 0, by actor number.
V0_ACTOR_COLOURS = [0, 7, 2, 6, 9, 1, 3, 7, 7, 1, 1, 9, 1, 4, 5, 5, 4, 1, 0, 5, 4, 2, 2, 7, 7]


class V0Limb:
    def __init__(self):
        self.frame = self.start = self.pos = 0xFFFF
        self.kind = 0
        self.flipped = False
        self.repeat = self.repeat_init = 0


def v0_frame_table(costume):
    """The limbs' frame sequences as the costume holds them: F[limb] -> starts -> cel numbers, 0xFF at the end."""
    f = [0] * 8
    for limb in range(8):
        seqs = costume.v0_sequences.get(limb, {})
        count = max(seqs, default=0) + 1
        f[limb] = len(f)
        starts = len(f)
        f += [0] * count
        for s in range(count):
            f[starts + s] = len(f)
            f += [("cel", c) for c in seqs.get(s, [])] + [0xFF]
    return f


def draw_costume_v0(costume, commands, steps, actor, at, lights, screen, out):
    """A fresh actor given the commands (command, repeat) in turn, its limbs stepped, then drawn."""
    f = v0_frame_table(costume)
    limbs = [V0Limb() for _ in range(8)]
    state = {"pending": 255, "current": 255}

    def byte(i):
        return f[i] if 0 <= i < len(f) else 0xFF

    for command, repeat in commands:
        if command == state["current"]:
            continue
        state["current"] = command
        row = costume.v0_commands.get(command, [0xFF] * 8)
        for limb, v in zip(limbs, row):
            if v == 0xFF:
                continue
            flip = v >= 0x80
            limb.frame = v & 0x7F
            if limb.flipped != flip:
                limb.start = 0xFFFF
            limb.flipped = flip
            limb.repeat_init = repeat
    for _ in range(steps):
        for limb_no, limb in enumerate(limbs):
            if limb.frame != 0xFFFF and limb.frame != limb.start:
                limb.start = limb.frame
                limb.repeat = limb.repeat_init
                limb.kind = byte(byte(limb_no) + limb.start)
                limb.pos = 0
            if limb.pos == 0xFFFF:
                continue
            p = limb.pos
            limb.pos = p + 1
            if byte(limb.kind + limb.pos) != 0xFF:
                continue
            if limb.repeat:
                if limb.repeat != 255:
                    limb.repeat -= 1
                limb.pos = 0
            else:
                limb.pos = p
                state["current"] = 255
                limb.frame = limb.start = 0xFFFF
    colour = V0_ACTOR_COLOURS[actor] if 0 <= actor < len(V0_ACTOR_COLOURS) else 0
    if lights & 8:
        pal = [0, 10, colour, 0]
    else:
        pal = [0, 0, colour if lights & 4 else 11, 11]
    # The renderer's anchor: 8 pixels a unit in x, 2 in y, the actor's half width (12) to the right.
    pos_x = at[0] * 8 - screen.scroll_x + 12
    pos_y = at[1] * 2
    move_x = move_y = 0
    width, height = SCREEN_WIDTH, screen.room.height
    for limb in limbs:
        if limb.pos == 0xFFFF:
            continue
        entry = byte(limb.kind + limb.pos)
        if not isinstance(entry, tuple):
            raise RenderError(f"costume {costume.number}: a limb stands on no cel")
        if entry[1] not in costume.v0_cels:
            continue
        name, gx, gy, mx, my = costume.v0_cels[entry[1]]
        cel = screen.desc.picture(name, costume.line)
        wb, h = cel.width // 8, cel.height
        x0 = pos_x + ((gx + move_x) * 8 - 12) * (-1 if limb.flipped else 1)
        y0 = pos_y - move_y - gy + 1
        move_x += mx
        move_y += my
        for i in range(h):
            y = y0 + i
            if not 0 <= y < height:
                continue
            for j in range(wb):
                col = x0 - 8 * (j + 1) if limb.flipped else x0 + 8 * j
                if not 0 <= col < width:
                    continue
                for k in range(4):
                    v = cel.pixels[i * cel.width + 8 * j + (6 - 2 * k if limb.flipped else 2 * k)]
                    if not v:
                        continue
                    for x in (col + 2 * k, col + 2 * k + 1):
                        if x < width:
                            out[y * width + x] = pal[v]


def place_and_draw(cel, move_x, move_y, colors, colours, x, y, scale, mirror, table, zplane, screen, out,
                   shadow=True):
    """placeCel with the small scale table (start 128, mask 255), then the column-by-column drawing;
    with shadow (versions 5 and 6 without HE, which have the shadow table) colour 13 draws through it."""
    S, M = 128, 255
    scale_x = scale_y = scale
    cel_w, cel_h = cel.width, cel.height
    b_left, b_top, b_right, b_bottom = 0, 0, SCREEN_WIDTH, screen.room.height
    skip = 0
    sign = lambda v: (v > 0) - (v < 0)
    if scale_x == 255 and scale_y == 255:
        y += move_y
        x = x + move_x if mirror else x - move_x
        left, right = (x, x + cel_w) if mirror else (x - cel_w, x)
        top, bottom = y, y + cel_h
        x_index = y_index = S
    else:
        m = abs(move_x)
        x_index = S
        if mirror:
            j = (S - m) & M
            for _ in range(m):
                if table[j & M] < scale_x:
                    x += sign(move_x)
                j += 1
            left = right = x
            j = x_index
            for _ in range(cel_w):
                if right < 0:
                    skip += 1
                    x_index = j
                if table[j & M] < scale_x:
                    right += 1
                j += 1
        else:
            j = (S + m) & M
            for _ in range(m):
                if table[j & M] < scale_x:
                    x -= sign(move_x)
                j -= 1
            left = right = x
            j = x_index
            for _ in range(cel_w):
                if left >= b_right:
                    skip += 1
                    x_index = j
                if table[j & M] < scale_x:
                    left -= 1
                j -= 1
        if skip > 0:
            skip -= 1
        n = abs(move_y)
        y_index = (S - n) & M
        j = y_index
        for _ in range(n):
            if table[j & M] < scale_y:
                y += sign(move_y)
            j += 1
        top = bottom = y
        j = y_index
        for _ in range(cel_h):
            if table[j & M] < scale_y:
                bottom += 1
            j += 1
    x_index &= M
    step = 1 if mirror else -1
    columns_left = cel_w
    if top >= b_bottom or bottom <= b_top or left >= b_right or right <= b_left:
        return
    if mirror:
        if scale_x == 255 and scale_y == 255:
            skip = b_left - x
        if skip > 0:
            columns_left -= skip
            x = b_left
        else:
            skip = 0
            over = right - b_right
            if over > 0:
                columns_left -= over
    else:
        if scale_x == 255 and scale_y == 255:
            skip = x - b_right
        if skip > 0:
            columns_left -= skip
            x = b_right - 1
        else:
            skip = 0
            over = b_left - left - 1
            if over > 0:
                columns_left -= over
    if columns_left <= 0:
        return
    top = min(max(top, b_top), b_bottom)
    if top + cel_h > 255:
        return
    # The cel is drawn column by column from source column `skip`; a column that scaling does
    # not advance past is drawn over by the next.
    column = skip
    while True:
        yy, yi = y, y_index
        for row in range(cel_h):
            k = cel.at(column, row)
            if scale_y != 255:
                kept = table[yi & M] < scale_y
                yi += 1
                if not kept:
                    continue
            if b_top <= yy < b_bottom and b_left <= x < b_right and k != 0:
                if not (zplane and screen.mask(zplane, x, yy)):
                    v = colors[k]
                    # Colour 13 is drawn through the shadow palette, which is the identity after room entry.
                    if v != 13 or not shadow:
                        out[yy * SCREEN_WIDTH + x] = v
            yy += 1
        columns_left -= 1
        column += 1
        if columns_left == 0:
            break
        if scale_x == 255 or table[x_index] < scale_x:
            x += step
            if x < b_left or x >= b_right:
                break
        x_index = (x_index + step) & M


# ---- Text ----

def draw_text(desc, charset, text, colour, background, width):
    """printChar for each character of one line, the pen starting at the top left."""
    out = [background] * (width * charset.height)
    draw_message(desc, charset, text, colour, 0, 0, out, width, charset.height)
    return out, width, charset.height


def draw_message(desc, charset, text, colour, x, y, out, width, height):
    """One line of plain characters with the pen at x, y over a picture of width x height: a
    glyph that would cross its left or right edge is skipped, rows outside it are cut."""
    cmap = [0] * 16
    for i, c in enumerate(charset.colors[:15]):
        cmap[1 + i] = c
    cmap[1] = colour
    left, top = x, y
    font_bottom = y + charset.height
    for ch in text.encode("latin-1"):
        if ch in (254, 255):
            raise RenderError("the renderer draws plain characters, no escapes")
        if ch == ord("@") or ch not in charset.glyphs:
            continue
        name, ox, oy = charset.glyphs[ch]
        glyph = desc.picture(name, charset.line)
        top += oy
        left += ox
        if left + glyph.width > width or left < 0:
            left += glyph.width
            top -= oy
            continue
        for row in range(glyph.height):
            if top + row >= min(font_bottom, height):
                break
            if top + row < 0:
                continue
            for col in range(glyph.width):
                v = glyph.at(col, row)
                if v:
                    out[(top + row) * width + left + col] = cmap[v]
        left += glyph.width
        top -= oy


# ---- The text of versions 1 to 3 ----

# Where the generator put the built-in fonts of versions 1 and 2.
OLD_FONTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "engines", "quarn", "gfx",
                         "old_fonts.cpp")

# The German games' replacements of version 1 and 2: (character, glyph of the Latin table).
GERMAN_MAP = [(36, 0), (37, 1), (39, 2), (61, 3), (91, 4), (92, 5), (93, 6), (123, 7), (124, 8), (125, 9), (126, 10)]


def old_font_tables():
    """The generated glyph tables by name, each a list of 8-byte glyphs."""
    tables, name = {}, None
    with open(OLD_FONTS) as f:
        for text in f:
            if text.startswith("const byte "):
                name = text.split()[2].split("[")[0]
                tables[name] = []
            elif name and text.strip().startswith("0x"):
                tables[name].append(bytes(int(v, 16) for v in text.split("//")[0].replace(",", " ").split()))
    return tables


class BuiltinFont:
    """The 8 x 8 font of a version 1 or 2 game: the base font with its language's replacements."""
    height = 8

    def __init__(self, desc):
        tables = old_font_tables()
        self.rows = list(tables["kOldBaseFont"])
        if desc.language == "de":
            pairs = GERMAN_MAP
        elif desc.language == "en":
            pairs = [(39, 2)] if desc.version == 1 and "demo" not in desc.features else []
        else:
            raise RenderError(f"the built-in font of language '{desc.language}' is not drawn here")
        for code, glyph in pairs:
            self.rows[code] = tables["kOldLatinGlyphs"][glyph]

    def glyph(self, ch):
        return 8, (self.rows[ch] if ch < len(self.rows) else None)


class V3Font:
    """A version-3 charset given by glyphs: each glyph's width from its picture, 8 rows a glyph."""

    def __init__(self, desc, charset):
        self.height = charset.height
        self.widths, self.rows = {}, {}
        for ch, (name, ox, oy) in charset.glyphs.items():
            pic = desc.picture(name, charset.line)
            if ox or oy or pic.width > 8 or pic.height > 8:
                raise RenderError(f"line {charset.line}: glyph {ch} does not fit a version-3 charset")
            self.widths[ch] = pic.width
            self.rows[ch] = bytes(sum(0x80 >> x for x in range(pic.width) if y < pic.height and pic.at(x, y))
                                  for y in range(8))

    def glyph(self, ch):
        return self.widths.get(ch, 0), self.rows.get(ch)


def text_font(desc, number):
    """What draws the texts of charset number: the description's charset, or the built-in font."""
    if desc.version <= 2:
        return BuiltinFont(desc)
    cs = desc.charsets.get(number)
    if cs is None:
        raise RenderError(f"no charset {number} given by glyphs")
    return V3Font(desc, cs) if desc.version == 3 else cs


def draw_old_message(font, text, colour, x, y, out, width, height, shadow=None):
    """One line in 16 colours with the pen at x, y: a character that would pass the right edge is
    skipped without moving the pen, one the charset lacks takes no room. With a shadow colour each
    pixel casts it on the pixel diagonally below and to the right."""
    if colour & 0xC0:
        raise RenderError("shadowed or outlined text is not drawn here")
    left = x
    for ch in text.encode("latin-1"):
        if ch in (254, 255):
            raise RenderError("the renderer draws plain characters, no escapes")
        if ch == ord("@"):
            continue
        w, rows = font.glyph(ch)
        if left + w > width:
            continue
        for r in range(8 if rows else 0):
            if y + r >= height:
                break
            for c in range(w):
                if y + r >= 0 and rows[r] & (0x80 >> c):
                    out[(y + r) * width + left + c] = colour & 15
                    if shadow is not None and left + c + 1 < width and y + r + 1 < height:
                        out[(y + r + 1) * width + left + c + 1] = shadow
        left += w


def draw_any_message(desc, font, text, colour, x, y, out, width, height):
    if isinstance(font, (BuiltinFont, V3Font)):
        draw_old_message(font, text, colour, x, y, out, width, height)
    else:
        draw_message(desc, font, text, colour, x, y, out, width, height)


# ---- Output ----

def write_ppm(path, indexes, width, height, palette):
    data = bytearray(b"P6\n%d %d\n255\n" % (width, height))
    for v in indexes:
        if v == UNKNOWN:
            raise RenderError("a pixel shows what lay beneath the room (a transparent pixel of the room's own image)")
        if palette[v] is None:
            raise RenderError(f"palette entry {v} is kept from before the room (its colour is not in the room's palette)")
        data += bytes(palette[v])
    with open(path, "wb") as f:
        f.write(data)


def write_pgm(path, values, width, height, hotspot=None):
    comment = b"# hotspot %d %d\n" % hotspot if hotspot else b""
    with open(path, "wb") as f:
        f.write(b"P5\n" + comment + b"%d %d\n255\n" % (width, height) + bytes(values))


def room_area(screen):
    return [screen.visible(x, y) for y in range(screen.room.height) for x in range(SCREEN_WIDTH)]


# ---- The NES release: tiles of 2-bit pixels in NES colour numbers ----

NES_UNLIT = [0x2D, 0x1D, 0x3D, 0x20] * 4
NES_GREYS = [0x2D, 0x1D, 0x2D, 0x3D]
# The costume set's slot of each costume number.
NES_COSTUME_SLOTS = [0, 3, 1, 6, 8, 2, 0, 7, 12, 4, 9, 10, 18, 11, 20, 13, 17, 15, 14, 16, 23, 0, 1, 5, 22]


def nes_costume(desc, n):
    """A costume resource's data, as the description gives it."""
    if n not in desc.raw_costumes:
        raise RenderError(f"no costume {n} given by its bytes")
    return desc.raw_costumes[n]


def nes_runs(data, pos, count):
    """count bytes of the run-length form from data[pos:]: b & 0x7F literals when bit 7 is set,
    else one byte repeated b & 0x7F times."""
    out = []
    while len(out) < count:
        b = data[pos]
        n = b & 0x7F
        if b & 0x80:
            out += data[pos + 1:pos + 1 + n]
            pos += 1 + n
        else:
            out += [data[pos + 1]] * n
            pos += 2
    return out[:count]


def nes_tiles(desc, n):
    """A tile set's patterns, 16 bytes a tile."""
    d = nes_costume(desc, n)
    return nes_runs(d, 1, d[0] * 16)


def nes_tile_value(tile, row, col):
    return ((tile[row] >> (7 - col)) & 1) | (((tile[row + 8] >> (7 - col)) & 1) << 1)


def nes_room_pixels(desc, room, states, lights):
    """The room's picture with its objects, as room palette entries."""
    pic = desc.picture(room.image.picture, room.image.line)
    w = room.width
    pixels = list(pic.pixels)
    for o in room.objects:
        if states.get(o.number, o.state) & 8 and 1 in o.states:
            op = desc.picture(o.states[1].picture, o.line)
            for y in range(op.height):
                for x in range(op.width):
                    pixels[(o.y + y) * w + o.x + x] = op.at(x, y)
    return pixels


def nes_zplane(desc, room, pixels):
    """1 where a tile the mask keeps has an opaque pixel."""
    if not room.image.zplanes:
        return [0] * len(pixels)
    mask = desc.picture(room.image.zplanes[0], room.image.line)
    w = room.width
    kept = set()
    for y in range(room.height):
        for x in range(w):
            if mask.at(x, y):
                kept.add((x // 8, y // 8))
    return [1 if (x // 8, y // 8) in kept and pixels[y * w + x] & 3 else 0
            for y in range(room.height) for x in range(w)]


def nes_draw_sprites(desc, g, out, zplane, w, h):
    """A costume's frame drawn as its set's sprites, the last entry first."""
    cset = g.get("set", 0)
    first, counts, lists, data = (nes_costume(desc, 25 + 2 * k + cset) for k in range(4))
    tiles = nes_tiles(desc, 33 + cset)
    lights = g.get("lights", 11)
    pal = list(nes_costume(desc, 35 + cset)[:16]) if lights & 1 else NES_GREYS * 4
    n = g["costume"]
    d = nes_costume(desc, n)
    anim, step = g.get("anim", 0), g.get("steps", 0)
    slot = NES_COSTUME_SLOTS[n]
    frame = first[2 * slot] | first[2 * slot + 1] << 8
    frame += d[d[2 * anim] + step]
    at = lists[2 * frame] | lists[2 * frame + 1] << 8
    x0, y0 = g["at"]
    mirror = g.get("mirror", False)
    for i in range(counts[frame], -1, -1):
        b0, tile, b2 = data[at + 3 * i:at + 3 * i + 3]
        flip = bool(b0 & 0x80)
        oy = (b0 & 0x7F) - 128 if b0 & 0x40 else b0 & 0x7F
        ox = (b2 - 256 if b2 & 0x80 else b2) >> 2
        group = b2 & 3
        if mirror:
            ox, flip = -ox, not flip
        left, top = x0 + ox, y0 + oy
        if left < 0 or left + 8 >= w or top < 0 or top + 8 >= h:
            continue
        t = tiles[16 * tile:16 * tile + 16]
        for r in range(8):
            for k in range(8):
                v = nes_tile_value(t, r, 7 - k if flip else k)
                if not v:
                    continue
                if g.get("zplane", 0) and zplane[(top + r) * w + left + k]:
                    continue
                out[(top + r) * w + left + k] = pal[v + 4 * group]


def nes_draw_text(desc, room, text, colour, x, y, out, w, h):
    """Each character the common tile the translation table gives it, opaque."""
    table = nes_costume(desc, 77)
    tiles = nes_tiles(desc, 37)
    pal = room.palette[12:16] if colour else room.palette[8:12]
    for ch in text:
        t = tiles[16 * table[ord(ch) - 32]:][:16]
        for r in range(8):
            for k in range(8):
                if 0 <= y + r < h and 0 <= x + k < w:
                    out[(y + r) * w + x + k] = pal[nes_tile_value(t, r, k)]
        x += 8


# Where the eight sparkles of the second title screen stand.
NES_SPARKLE_X = [37, 62, 93, 107, 146, 164, 204, 229]
NES_SPARKLE_Y = [104, 72, 96, 62, 109, 94, 80, 61]


def nes_title(desc, g):
    """A title screen: colour 0 of every sub-palette shows palette entry 0; "sparkles" lists
    [number, frame] pairs drawn over it."""
    name, pal = desc.nes_titles[str(g["screen"])]
    pic = desc.picture(name, 0)
    out = [pal[0] & 0x3F if p & 3 == 0 else pal[p & 31] & 0x3F for p in pic.pixels]
    if g.get("sparkles"):
        sname, spal = desc.nes_titles["sprites"]
        sp = desc.picture(sname, 0)
        for n, frame in g["sparkles"]:
            for r in range(8):
                for k in range(8):
                    v = sp.at(8 * frame + k, r) & 3
                    x, y = NES_SPARKLE_X[n] + k, NES_SPARKLE_Y[n] + r
                    if v and x < 256 and y < 240:
                        out[y * 256 + x] = spal[v] & 0x3F
    return out, 256, 240, None


def render_nes(desc, g):
    """NES goldens in NES colour numbers: title, room, zplanes, costume or text."""
    if g["kind"] == "title":
        return nes_title(desc, g)
    room = desc.rooms.get(g.get("room"))
    if room is None:
        raise RenderError(f"no room {g.get('room')}")
    if room.image is None or room.palette is None or len(room.palette) != 16:
        raise RenderError(f"room {room.number} has no NES picture and palette")
    states = {int(k): v for k, v in g.get("states", {}).items()}
    lights = g.get("lights", 11)
    w, h = room.width, room.height
    if g["kind"] == "text":
        w = 8 * len(g["text"])
        out = [0] * (w * 8)
        nes_draw_text(desc, room, g["text"], g.get("color", 0), 0, 0, out, w, 8)
        return out, w, 8, None
    pixels = nes_room_pixels(desc, room, states, lights)
    zplane = nes_zplane(desc, room, pixels)
    if g["kind"] == "zplanes":
        return zplane, w, h, None
    pal = room.palette if lights & 2 else NES_UNLIT
    out = [pal[p] for p in pixels]
    if g["kind"] == "costume":
        nes_draw_sprites(desc, g, out, zplane, w, h)
    elif g["kind"] != "room":
        raise RenderError(f"unknown kind '{g['kind']}'")
    for t in g.get("texts", []):
        nes_draw_text(desc, room, t["text"], t.get("color", 0), t["at"][0], t["at"][1], out, w, h)
    return out, w, h, None


def render(desc, g):
    """One golden from its record: kind room, costume, text, zplanes or crosshair."""
    if g["kind"] == "crosshair":
        return crosshair(desc, g)
    if desc.platform == "nes":
        return render_nes(desc, g)
    room = desc.rooms.get(g.get("room"))
    if room is None:
        raise RenderError(f"no room {g.get('room')}")
    pal = room_palette(desc, room)
    states = {int(k): v for k, v in g.get("states", {}).items()}
    if g["kind"] == "text":
        cs = text_font(desc, g["charset"])
        w = g.get("width", 320)
        out = [g.get("background", 0)] * (w * cs.height)
        if desc.platform == "pce":
            # The text colour takes entry 15; the shadow is entry 0.
            colour = g.get("color", 15)
            if not 0 <= colour < len(PCE_TEXT_COLOURS) or not isinstance(cs, V3Font):
                raise RenderError("the PC-Engine's text is of a version-3 charset in text colours 0 to 15")
            pal = list(pal)
            pal[15] = pce_colour(PCE_TEXT_COLOURS[colour])
            draw_old_message(cs, g["text"], 15, 0, 0, out, w, cs.height, shadow=0)
            return out, w, cs.height, pal
        draw_any_message(desc, cs, g["text"], g.get("color", 15), 0, 0, out, w, cs.height)
        if desc.version <= 1:
            # The colour map belongs to the room pictures: text colours are EGA colours.
            pal = EGA_PALETTE + [None] * 240
        return out, w, cs.height, pal
    if g["kind"] not in ("room", "costume", "zplanes"):
        raise RenderError(f"unknown kind '{g['kind']}'")
    screen = RoomScreen(desc, room, g.get("camera", 160), states)
    if g["kind"] == "zplanes":
        # Each pixel the set of z-planes over it: bit 0 for plane 1, bit 1 for plane 2, ...
        out = [sum(screen.mask(p, x, y) << (p - 1) for p in range(1, screen.planes))
               for y in range(room.height) for x in range(SCREEN_WIDTH)]
        pal = None
    else:
        out = room_area(screen)
    for t in g.get("texts", []):
        # A line printed over the room: its pen at "at" in the room area.
        cs = text_font(desc, t["charset"])
        draw_any_message(desc, cs, t["text"], t.get("color", 15), t["at"][0], t["at"][1], out, SCREEN_WIDTH, room.height)
    if g["kind"] == "costume":
        cost = desc.costumes.get(g["costume"])
        if cost is None:
            raise RenderError(f"no costume {g['costume']} given by parts")
        if cost.akos:
            # A place the same pose was stamped into the background at first, then the actor.
            for at in g.get("stamps", []) + [g["at"]]:
                draw_akos(desc, cost, g["anim"], g.get("steps", 0), at, g.get("mirror", False),
                          g.get("conditions", 0), screen, out, g.get("talking", False))
        elif desc.version == 0:
            commands = [(c[0], c[1] if len(c) > 1 else 255) for c in g.get("commands", [[g.get("anim", 0)]])]
            draw_costume_v0(cost, commands, g.get("steps", 1), g.get("actor", 1), g["at"], g.get("lights", 12),
                            screen, out)
        else:
            if desc.platform == "pce":
                pal = pal + [pce_colour(c) for c in cost.colors]
            if old_bundle(desc) and "render_mode" in g:
                # The CGA and Hercules modes turn the actors' colour 12 into 15, not drawn here.
                raise RenderError(f"costume {cost.number}: the old bundle's costumes are drawn without a render mode")
            draw_costume(desc, cost, g["anim"], g.get("steps", 0), g["at"], g.get("scale", 255),
                         g.get("mirror", True), g.get("zplane", 0), screen, out, g.get("actor", 1),
                         g.get("lights", 11))
    w, h = SCREEN_WIDTH, room.height
    if g["kind"] != "zplanes" and ("band" in g or "messages" in g):
        # The screen from its top: the band above the room area, then the messages over both.
        band = g.get("band", 0)
        out = [g.get("background", 0)] * (w * band) + out
        h += band
        for m in g.get("messages", []):
            cs = text_font(desc, m["charset"])
            draw_any_message(desc, cs, m["text"], m.get("color", 15), m["at"][0], m["at"][1], out, w, h)
    if "mac" in g:
        if "crop" in g or "render_mode" in g or g["kind"] not in ("room", "costume"):
            raise RenderError("the Macintosh screen takes a whole room or costume picture")
        return mac_screen(out, w, h, pal, g["mac"])
    if "render_mode" in g:
        if "crop" in g or g["kind"] not in ("room", "costume"):
            raise RenderError("a render mode takes a whole room or costume picture")
        return room_area_in_mode(desc, room, g["render_mode"], out, w, h, g.get("top", 16 if "band" not in g else 0))
    if "crop" in g:
        cx, cy, cw, ch = g["crop"]
        if cx < 0 or cy < 0 or cw < 1 or ch < 1 or cx + cw > w or cy + ch > h:
            raise RenderError(f"the crop {g['crop']} leaves the {w}x{h} room area")
        out = [out[(cy + y) * w + cx + x] for y in range(ch) for x in range(cw)]
        w, h = cw, ch
    return out, w, h, pal


# ---- The crosshair of versions 0 to 2 ----

# Per platform: width, height, hotspot and the rows as bit masks, the top bit of a row's word
# (24 or 16 bits) column 0.
CROSSHAIRS = {
    "2gs": (24, 20, (11, 10), 24, [0x00FF00] * 8 + [0] + [0xFF00FF] * 2 + [0] + [0x00FF00] * 8),
    "atari": (16, 16, (8, 8), 16, [0x0100, 0x0540, 0x0380, 0x0100, 0x0000, 0x4004, 0x2008, 0xF01E, 0x2008, 0x4004,
                                   0x0000, 0x0100, 0x0380, 0x0540, 0x0100, 0x0100]),
    "amiga": (15, 15, (7, 7), 16, [0x0100, 0x0100, 0x0540, 0x0380, 0x0100, 0x2008, 0x1010, 0xF83E, 0x1010, 0x2008,
                                   0x0100, 0x0380, 0x0540, 0x0100, 0x0100]),
    None: (23, 21, (11, 10), 24, [0x001000] * 4 + [0x009200, 0x007C00, 0x003800, 0x101010, 0x080020, 0x0C0060,
                                                   0xFE00FE, 0x0C0060, 0x080020, 0x101010, 0x003800, 0x007C00,
                                                   0x009200] + [0x001000] * 4),
}
DOUBLED_MODES = ("hercGreen", "hercAmber", "cgaBW")


def crosshair_colour(platform, mode, enhancements, index):
    if platform == "2gs":
        return [1, 1, 12, 11][index] if enhancements & 8 else 1
    if platform == "c64":
        return [1, 1, 12, 11][index]
    if mode in ("cga", "cgaComp"):
        return 3 if index & 1 else 0
    if mode in DOUBLED_MODES:
        return index & 1
    return [15, 15, 7, 8][index]


def crosshair(desc, g):
    """The four crosshairs of the record's platform and render mode side by side, 255 where clear."""
    if desc.version > 2:
        raise RenderError("the crosshair is drawn for versions 0 to 2")
    platform = g.get("platform", desc.platform)
    mode = g.get("render_mode", "")
    if platform in ("nes", "mac"):
        raise RenderError(f"the {platform} crosshair is not drawn: it comes from the game's own data")
    w, h, hotspot, bits, rows = CROSSHAIRS.get(platform, CROSSHAIRS[None])
    # Only the shape shared by DOS, the C64 and the rest is doubled in the modes that double.
    doubled = platform not in CROSSHAIRS and mode in DOUBLED_MODES
    scale = 2 if doubled else 1
    cw, ch = w * scale, h * scale
    out = [255] * (4 * cw * ch)
    for index in range(4):
        colour = crosshair_colour(platform, mode, g.get("enhancements", 0), index)
        for y in range(ch):
            if doubled and y % 2 and mode != "cgaBW":
                continue  # Hercules leaves each doubled row's second line clear
            for x in range(cw):
                if rows[y // scale] >> (bits - 1 - x // scale) & 1:
                    out[y * 4 * cw + index * cw + x] = colour
    return out, 4 * cw, ch, None, (hotspot[0] * scale, hotspot[1] * scale)


# ---- The render modes of the DOS releases, applied on the way to the screen ----

# A CGA pair value holds two 2-bit colours: bits 3-2 for the left pixel, bits 1-0 for the right.
CGA_PAIR_V2 = [0x00, 0x04, 0x01, 0x05, 0x08, 0x0A, 0x02, 0x0F, 0x0C, 0x07, 0x0D, 0x05, 0x0E, 0x0B, 0x0D, 0x0F]
CGA_PAIR_V3 = [0x00, 0x04, 0x01, 0x05, 0x08, 0x0A, 0x02, 0x03, 0x0C, 0x07, 0x0D, 0x05, 0x0F, 0x0B, 0x05, 0x0F,
               0x00, 0x01, 0x04, 0x05, 0x02, 0x0A, 0x08, 0x0C, 0x03, 0x0D, 0x05, 0x05, 0x0F, 0x0E, 0x05, 0x0F]
CGA_PAIR_V4 = [0x00, 0x04, 0x01, 0x05, 0x02, 0x0A, 0x02, 0x03, 0x00, 0x05, 0x05, 0x07, 0x0F, 0x0E, 0x05, 0x0F,
               0x00, 0x01, 0x04, 0x05, 0x08, 0x0A, 0x08, 0x0C, 0x00, 0x07, 0x05, 0x0D, 0x0F, 0x0B, 0x05, 0x0F,
               0x00, 0x04, 0x01, 0x05, 0x02, 0x0A, 0x02, 0x03, 0x00, 0x05, 0x05, 0x07, 0x0F, 0x0E, 0x05, 0x0F,
               0x00, 0x01, 0x04, 0x05, 0x08, 0x0A, 0x08, 0x0C, 0x00, 0x0D, 0x05, 0x0D, 0x0F, 0x0B, 0x05, 0x0F]
CGA_PALETTE = [(0, 0, 0), (85, 255, 255), (255, 85, 255), (255, 255, 255)]
HERC_PALETTES = {"hercGreen": [(0, 0, 0), (0, 255, 0)], "hercAmber": [(0, 0, 0), (174, 105, 56)]}
# The colours an EGA pair is mixed from (the card's, a step brighter than the shown ones).
EGA_REFERENCE = [(0, 0, 0), (0, 0, 171), (0, 171, 0), (0, 171, 171), (171, 0, 0), (171, 0, 171), (171, 87, 0),
                 (171, 171, 171), (87, 87, 87), (87, 87, 255), (87, 255, 87), (87, 255, 255), (255, 87, 87),
                 (255, 87, 255), (255, 255, 87), (255, 255, 255)]


def ega_dither_pair(rgb):
    """The pair of EGA colours (first << 4 | second) whose mix is nearest the colour, the lowest of equals."""
    best, best_d = 0, None
    for p in range(256):
        a, b = EGA_REFERENCE[p >> 4], EGA_REFERENCE[p & 15]
        d = sum((((a[i] + b[i]) >> 1) - rgb[i]) ** 2 for i in range(3))
        if best_d is None or d < best_d:
            best, best_d = p, d
    return best


def room_area_in_mode(desc, room, mode, out, w, h, top):
    """The room area as the render mode shows it: the picture, its size and its palette. top is
    the screen row of the picture's first row (the row phases and the dither follow it)."""
    if mode == "cga":
        if desc.version == 2:
            tables, phases = CGA_PAIR_V2, 1
        elif desc.version in (3, 4):
            tables, phases = (CGA_PAIR_V3, 2) if desc.version == 3 else (CGA_PAIR_V4, 4)
        else:
            raise RenderError(f"the CGA mode of version {desc.version} is not drawn")
        if w % 2:
            raise RenderError("the CGA mode splits pixel pairs: the width must be even")
        res = []
        for y in range(h):
            ph = 16 * ((top + y) % phases)
            for x in range(0, w, 2):
                p0, p1 = out[y * w + x], out[y * w + x + 1]
                if p0 > 15 or p1 > 15:
                    raise RenderError("the CGA mode takes 16 colours")
                v = (tables[ph + p0] & 0x0C) | (tables[ph + p1] & 0x03)
                res += [(v >> 2) & 3, v & 3]
        return res, w, h, CGA_PALETTE + [None] * 252
    if mode in HERC_PALETTES:
        if desc.version != 2:
            raise RenderError(f"the Hercules mode of version {desc.version} is not drawn")
        if w % 2:
            raise RenderError("the Hercules mode takes pixel pairs: the width must be even")
        # Each pixel pair gives four dots, the bits of its CGA pair; every second row stays dark.
        res = []
        for y in range(h):
            for x in range(0, w, 2):
                p0, p1 = out[y * w + x], out[y * w + x + 1]
                v = (CGA_PAIR_V2[p0 & 15] & 0x0C) | (CGA_PAIR_V2[p1 & 15] & 0x03)
                res += [(v >> 3) & 1, (v >> 2) & 1, (v >> 1) & 1, v & 1]
            res += [0] * (2 * w)
        return res, 2 * w, 2 * h, HERC_PALETTES[mode] + [None] * 254
    if mode == "ega":
        if desc.version not in (4, 5, 6) or desc.version == 4 and "16colors" in desc.features:
            raise RenderError("EGA dithering is for the 256-colour games")
        data = palette_entries(desc, room)
        pairs = [ega_dither_pair(tuple(data[3 * i:3 * i + 3])) if 3 * i + 3 <= len(data) else None
                 for i in range(256)]
        res = []
        for y in range(h):
            row = []
            # Even screen rows start with the pair's first colour, odd ones with its second.
            first = (top + y) % 2 == 0
            for x in range(w):
                p = pairs[out[y * w + x]]
                if p is None:
                    raise RenderError(f"palette entry {out[y * w + x]} is not in the room's palette")
                a, b = p >> 4, p & 15
                row += [a, b] if first else [b, a]
            res += row + row
        return res, 2 * w, 2 * h, EGA_PALETTE + [None] * 240
    raise RenderError(f"unknown render mode '{mode}'")


# ---- The Macintosh screen of versions 4 and later: the game picture doubled ----

def mac_gamma(c):
    """A colour component brightened as a Macintosh monitor shows it."""
    return math.floor(255.0 * math.pow(c / 255.0, 1.0 / 1.45))


def mac_screen(out, w, h, pal, mac):
    """The picture doubled as the Macintosh screen shows it: each pixel a 2 x 2 block, with
    "smoothing" (default on) by the Scale2x rule on colour numbers, a neighbour off the screen
    being the pixel itself; "below" the colour of the screen row under the picture when the
    picture does not reach the screen's foot. "gamma" (default on) brightens the palette."""
    below = mac.get("below")
    rows = [out[y * w:(y + 1) * w] for y in range(h)]
    if below is not None:
        rows.append([below] * w)
    res = [0] * (4 * w * h)
    for y in range(h):
        for x in range(w):
            p = rows[y][x]
            e = [p, p, p, p]
            if mac.get("smoothing", True):
                n = rows[y - 1][x] if y > 0 else p
                s = rows[y + 1][x] if y + 1 < len(rows) else p
                wl = rows[y][x - 1] if x > 0 else p
                er = rows[y][x + 1] if x + 1 < w else p
                if n != s and wl != er:
                    e = [wl if n == wl else p, er if n == er else p, wl if s == wl else p, er if s == er else p]
            res[2 * y * 2 * w + 2 * x], res[2 * y * 2 * w + 2 * x + 1] = e[0], e[1]
            res[(2 * y + 1) * 2 * w + 2 * x], res[(2 * y + 1) * 2 * w + 2 * x + 1] = e[2], e[3]
    if mac.get("gamma", True):
        pal = [None if c is None else tuple(mac_gamma(v) for v in c) for c in pal]
    return res, 2 * w, 2 * h, pal


def write(path, out, w, h, pal, hotspot=None):
    """A picture as PPM through the palette; the z-plane sets and cursors (no palette) as PGM."""
    if pal is None:
        write_pgm(path, out, w, h, hotspot)
    else:
        write_ppm(path, out, w, h, pal)


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        desc = Description(argv[2])
        if argv[1] == "goldens":
            manifest_path = argv[3]
            with open(manifest_path) as f:
                manifest = json.load(f)
            folder = os.path.dirname(os.path.abspath(manifest_path))
            for g in manifest["goldens"]:
                write(os.path.join(folder, g["file"]), *render(desc, g))
            return 0
        g = {"kind": argv[1]}
        rest = argv[3:]
        if not rest:
            raise RenderError("no output file")
        out_path = rest[-1]
        i = 0
        while i < len(rest) - 1:
            opt = rest[i]
            val = rest[i + 1] if i + 1 < len(rest) - 1 else None
            if val is None:
                raise RenderError(f"{opt} takes a value")
            if opt == "--state":
                k, _, v = val.partition("=")
                g.setdefault("states", {})[k] = int(v)
            elif opt in ("--at", "--crop"):
                g[opt[2:]] = [int(v) for v in val.split(",")]
            elif opt == "--text":
                g["text"] = val
            elif opt == "--render-mode":
                g["render_mode"] = val
            elif opt == "--platform":
                g["platform"] = val
            elif opt == "--mirror":
                g["mirror"] = val not in ("0", "no")
            else:
                g[opt[2:]] = int(val, 0)
            i += 2
        write(out_path, *render(desc, g))
        return 0
    except (RenderError, OSError, KeyError, IndexError, ValueError) as e:
        print(f"render.py: {e}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))

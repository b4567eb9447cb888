#!/usr/bin/env python3
"""Writes every example game with quarn-testgame and walks the files on its own: block tags,
sizes, offsets, XOR and counts must equal what manifest.json says. Also feeds the writer
malformed descriptions, which must fail with a line number and never crash."""
import hashlib
import json
import os
import re
import subprocess
import sys

failures = []


def check(cond, text):
    if not cond:
        failures.append(text)
    return cond


def le16(b, p):
    return b[p] | (b[p + 1] << 8)


def le32(b, p):
    return le16(b, p) | (le16(b, p + 2) << 16)


def be32(b, p):
    return (b[p] << 24) | (b[p + 1] << 16) | (b[p + 2] << 8) | b[p + 3]


# Where the big layout nests its containers: a block of these tags inside one of its parents.
BIG_PARENTS = {"LECF": {None}, "LFLF": {"LECF"}, "ROOM": {"LECF", "LFLF"}, "RMIM": {"ROOM"}, "OBIM": {"ROOM"},
               "OBCD": {"ROOM"}, "INIB": {None}}
# HE 70 keeps a room's image beside the room, in its LFLF.
HE70_PARENTS = dict(BIG_PARENTS, RMIM={"LFLF"})
# A sound (SO) holds its parts (WA the PC speaker's, AD the AdLib's) as the engine walks them.
SMALL_CONTAINERS = {"LE", "LF", "RO", "SO"}


def walk_big(data, start, end, found, where, parent=None, objects=None, parents=BIG_PARENTS):
    """Blocks and their children; a room's first OBCD and OBIM blocks, as many as its RMHD counts,
    go to objects. Blocks past those, and blocks out of their place, are raw bytes of the description."""
    end = min(end, len(data))
    pos = start
    counted = None
    seen = {"OBCD": 0, "OBIM": 0}
    while pos < end:
        if not check(pos + 8 <= end, f"{where}: block header at {pos} runs past {end}"):
            return
        tag = data[pos:pos + 4].decode("latin-1")
        size = be32(data, pos + 4)
        if not check(8 <= size <= end - pos, f"{where}: block '{tag}' at {pos} has size {size}"):
            return
        found.append((tag, pos, size))
        if parent == "ROOM" and tag == "RMHD" and size >= 14:
            counted = le16(data, pos + 12)
        descend = parent in parents.get(tag, ())
        if descend and tag in seen:
            seen[tag] += 1
            descend = counted is not None and seen[tag] <= counted
            if descend and objects is not None:
                objects.append((tag, pos))
        # Image blocks (IM00, IM01 ...) hold the strips and z-planes.
        if descend or (tag.startswith("IM") and tag != "IMHD" and parent in ("RMIM", "OBIM")):
            walk_big(data, pos + 8, pos + size, found, where, tag, objects, parents)
        pos += size


def walk_small(data, start, end, found, where):
    end = min(end, len(data))
    pos = start
    while pos < end:
        if not check(pos + 6 <= end, f"{where}: block header at {pos} runs past {end}"):
            return
        size = le32(data, pos)
        tag = data[pos + 4:pos + 6].decode("latin-1")
        if not check(6 <= size <= end - pos, f"{where}: block '{tag}' at {pos} has size {size}"):
            return
        found.append((tag, pos, size))
        if tag in SMALL_CONTAINERS:
            walk_small(data, pos + 6 + (2 if tag == "LF" else 0), pos + size, found, where)
        pos += size


def directory(data, pos, entry_form):
    """Reads a count and its entries: 'split' = count bytes then count words/longs, 'pairs' = {u8, u32}.
    HE 70's 'split' directories carry a third column of count longs after those, not read here."""
    count = le16(data, pos)
    p = pos + 2
    if entry_form == "pairs":
        return count, [(data[p + 5 * i], le32(data, p + 5 * i + 1)) for i in range(count)]
    rooms = list(data[p:p + count])
    offs = [le32(data, p + count + 4 * i) for i in range(count)]
    return count, list(zip(rooms, offs))


def check_resources_against(dirs, manifest, name):
    for res in manifest["resources"]:
        t = res["type"]
        if t == "room" or t not in dirs:
            continue
        entries = dirs[t]
        n = res["number"]
        if check(n < len(entries), f"{name}: {t} {n} missing from its directory"):
            check(entries[n] == (res["room"], res["offset"]),
                  f"{name}: directory of {t} {n} holds {entries[n]}, manifest {(res['room'], res['offset'])}")


def verify(name, folder, manifest):
    files = {}
    # The ripped CD track beside a CD release is audio, not game data.
    manifest["files"] = [f for f in manifest["files"] if not re.fullmatch(r"track\d+\.wav", f["name"])]
    # Nor are the instrument banks of an Amiga iMUSE game.
    manifest["files"] = [f for f in manifest["files"] if not re.fullmatch(r"amiga\d+\.ims", f["name"])]
    # Nor is a Macintosh application beside the data (its menus, dialogs and fonts).
    if manifest["game"]["features"] & 0x40000000:
        data = {r["file"] for r in manifest["resources"]} | {manifest["index"]["file"]}
        manifest["files"] = [f for f in manifest["files"] if f["name"] in data]
    for f in manifest["files"]:
        path = os.path.join(folder, f["name"])
        if not check(os.path.exists(path), f"{name}: {f['name']} missing"):
            continue
        raw = open(path, "rb").read()
        check(len(raw) == f["size"], f"{name}: {f['name']} is {len(raw)} bytes, manifest {f['size']}")
        files[f["name"]] = bytes(c ^ f["xor"] for c in raw) if f["xor"] else raw
    index_name = manifest["index"]["file"]
    index_raw = open(os.path.join(folder, index_name), "rb").read()
    check(hashlib.md5(index_raw[:1048576]).hexdigest() == manifest["index"]["md5"], f"{name}: index MD5 differs")
    layout = manifest["layout"]
    version = manifest["game"]["version"]
    he70 = manifest["game"].get("heversion", 0) >= 70
    features = manifest["game"]["features"]
    counts = manifest["counts"]
    charset_files = {r["file"] for r in manifest["resources"] if r["type"] == "charset" and layout != "big"}
    # The engine of versions 1 to 5 scrambles its files itself, except the 256-colour version-3 games.
    scrambled = features & 0x10 or (version <= 5 and not features & 0x100)
    for f in manifest["files"]:
        expected = 0
        if scrambled and f["name"] not in charset_files:
            if layout == "big" or version <= 3:
                expected = 0x69 if layout == "big" else 0xFF
            elif f["name"] != index_name:
                expected = 0x69
        check(f["xor"] == expected, f"{name}: {f['name']} has XOR {f['xor']}, the format wants {expected}")

    # Every manifest block must be where the walk finds it, and nothing more.
    if layout != "oldbundle":
        for fname, data in files.items():
            if fname in charset_files:
                continue
            found = []
            if layout == "big":
                walk_big(data, 0, len(data), found, f"{name}/{fname}", parents=HE70_PARENTS if he70 else BIG_PARENTS)
            else:
                walk_small(data, 0, len(data), found, f"{name}/{fname}")
            listed = sorted((b["tag"], b["pos"], b["size"]) for b in manifest["blocks"] if b["file"] == fname and b["tag"])
            check(sorted(found) == listed, f"{name}/{fname}: walked blocks {sorted(found)} differ from manifest {listed}")

    verify_room_facts(name, layout, version, files, manifest, manifest["game"].get("platform") == "pce")
    if layout == "big":
        verify_big(name, files, manifest, index_name, he70)
    elif layout == "small":
        verify_small(name, files, manifest, index_name)
    else:
        verify_old(name, files, manifest, index_name)


def verify_room_facts(name, layout, version, files, manifest, pce=False):
    """Entry and exit code, local scripts, object blocks and verb tables where the manifest says."""
    head = {"big": 8, "small": 6, "oldbundle": 4}[layout]
    for r in manifest["rooms"]:
        res = next(x for x in manifest["resources"] if x["type"] == "room" and x["number"] == r["room"])
        room = files[res["file"]][res["pos"]:res["pos"] + res["size"]]
        where = f"{name}: room {r['room']}"

        def tag_at(p, tag):
            if layout == "big":
                return room[p:p + 4] == tag.encode()
            return room[p + 4:p + 6] == tag.encode()

        if layout == "oldbundle":
            v3 = version == 3
            check(le16(room, 27 if v3 else 26) == r["entry"] and le16(room, 25 if v3 else 24) == r["exit"],
                  f"{where}: entry and exit offsets of the header")
            if v3:
                table = {}
                p = 29 + 4 * r["objects"] + room[23] + room[24]
                while room[p] != 0:
                    table[room[p]] = le16(room, p + 1)
                    p += 3
                check(table == {int(k): v for k, v in r["localScripts"].items()}, f"{where}: local-script table {table}")
        else:
            check(tag_at(r["entry"] - head, "ENCD" if layout == "big" else "EN"), f"{where}: entry code")
            check(tag_at(r["exit"] - head, "EXCD" if layout == "big" else "EX"), f"{where}: exit code")
            for num, off in r["localScripts"].items():
                check(tag_at(off - 1 - head, "LSCR" if layout == "big" else "LS") and room[off - 1] == int(num),
                      f"{where}: local script {num}")
        check(len(r["localScripts"]) == r["locals"] and len(r["objectBlocks"]) == r["objects"], f"{where}: counts")
        for i, o in enumerate(r["objectBlocks"]):
            c = o["code"]
            verbs = {}
            if layout == "big":
                check(tag_at(c, "OBCD") and room[c + 8:c + 12] == b"CDHD" and le16(room, c + 16) == o["id"],
                      f"{where}: object {o['id']} code block")
                check(tag_at(o["image"], "OBIM") and room[o["image"] + 8:o["image"] + 12] == b"IMHD" and
                      le16(room, o["image"] + 16) == o["id"], f"{where}: object {o['id']} image block")
                # The table's offsets count from the VERB block; the manifest gives where the code lies
                # in the code block.
                verb_block = c + 8 + be32(room, c + 12)
                if check(room[verb_block:verb_block + 4] == b"VERB", f"{where}: object {o['id']} VERB block"):
                    p = verb_block + 8
                    while room[p]:
                        verbs[room[p]] = le16(room, p + 1) + verb_block - c
                        p += 3
            elif layout == "small":
                check(tag_at(c, "OC") and le16(room, c + 6) == o["id"], f"{where}: object {o['id']} code block")
                check(tag_at(o["image"], "OI") and le16(room, o["image"] + 6) == o["id"], f"{where}: object {o['id']} image")
                # The PC-Engine Loom's code header lacks two bytes of the others', and its verb
                # offsets count from the byte after their entry.
                p = c + (17 if pce else 19)
                while room[p]:
                    verbs[room[p]] = le16(room, p + 1) + (p + 3 - c if pce else 0)
                    p += 3
            else:
                header = 29 if version == 3 else 28
                check(le16(room, header + 2 * r["objects"] + 2 * i) == c and le16(room, c + 4) == o["id"],
                      f"{where}: object {o['id']} code block")
                check(le16(room, header + 2 * i) == o["image"], f"{where}: object {o['id']} image offset")
                p = c + (17 if version == 3 else 15)
                while room[p]:
                    verbs[room[p]] = le16(room, p + 1) if version == 3 else room[p + 1]
                    p += 3 if version == 3 else 2
            check(verbs == {int(k): v for k, v in o["verbs"].items()}, f"{where}: object {o['id']} verbs {verbs}")


def index_blocks(files, index_name, walker, name):
    data = files[index_name]
    found = []
    walker(data, 0, len(data), found, name)
    return data, {tag: (pos, size) for tag, pos, size in found}


def room_names(name, data, blocks, tag, header, manifest):
    """Names are {room, 9 bytes XOR 0xFF} until a room 0."""
    named = {r["room"]: r["name"] for r in manifest["rooms"] if r["name"]}
    if tag not in blocks:
        check(not named, f"{name}: no {tag} block for the room names")
        return
    pos, size = blocks[tag]
    p, got = pos + header, {}
    while p < pos + size and data[p] != 0:
        got[data[p]] = bytes(c ^ 0xFF for c in data[p + 1:p + 10]).rstrip(b"\0").decode("latin-1")
        p += 10
    check(p == pos + size - 1, f"{name}: {tag} ends at {p}, block end {pos + size}")
    check(got == named, f"{name}: room names {got}, manifest {named}")


def verify_big(name, files, manifest, index_name, he70):
    data, blocks = index_blocks(files, index_name, walk_big, name)
    room_names(name, data, blocks, "RNAM", 8, manifest)
    counts = manifest["counts"]
    version = manifest["game"]["version"]
    check(blocks.get("MAXS", (0, 0))[1] == (26 if version == 5 else 38), f"{name}: MAXS size")
    if version == 6 and "MAXS" in blocks:
        p = blocks["MAXS"][0] + 8
        m = [le16(data, p + 2 * i) for i in range(15)]
        check(m[9:15] == [counts["rooms"], counts["scripts"], counts["sounds"], counts["charsets"], counts["costumes"],
                          counts["objects"]], f"{name}: MAXS counts {m[9:15]}")
    dirs = {}
    # HE 70's directories have a third column of longs, its object table a room byte per object
    # and no class bytes folded in: state, owner and room bytes, then the class longs.
    entry_size, object_size = (9, 7) if he70 else (5, 5)
    tables = (("DROO", "room", "rooms"), ("DSCR", "script", "scripts"), ("DSOU", "sound", "sounds"),
              ("DCOS", "costume", "costumes"), ("DCHR", "charset", "charsets"))
    if he70:
        tables += (("DIRI", "room image", "rooms"), ("DIRM", "image", None), ("DIRT", "talkie", None))
    for tag, kind, key in tables:
        if not check(tag in blocks, f"{name}: no {tag}"):
            continue
        pos, size = blocks[tag]
        count, entries = directory(data, pos + 8, "split")
        check(key is None or count == counts[key], f"{name}: {tag} counts {count}, manifest {counts.get(key)}")
        check(size == 8 + 2 + entry_size * count, f"{name}: {tag} size {size} for {count} entries")
        dirs[kind] = entries
    check_resources_against(dirs, manifest, name)
    for r in manifest["rooms"]:
        # HE 70's entries name the room itself: a room loads from the offset of the room named.
        check(dirs["room"][r["room"]] == (r["room"] if he70 else r["disk"], 0), f"{name}: DROO entry of room {r['room']}")
    pos, size = blocks["DOBJ"]
    check(le16(data, pos + 8) == counts["objects"] and size == 10 + object_size * counts["objects"],
          f"{name}: DOBJ count")
    if he70:
        verify_he70_index(name, data, blocks, manifest)
    # Disk files: the room list points at ROOM blocks; resources lie at room + offset.
    for fname, disk in files.items():
        if fname == index_name:
            continue
        check(disk[0:4] == b"LECF" and be32(disk, 4) == len(disk), f"{name}/{fname}: LECF spans the file")
        check(disk[8:12] == b"LOFF", f"{name}/{fname}: LOFF follows")
        n = disk[16]
        listed = {disk[17 + 5 * i]: le32(disk, 18 + 5 * i) for i in range(n)}
        rooms_here = [r for r in manifest["rooms"] if r["file"] == fname]
        check(n == len(rooms_here), f"{name}/{fname}: LOFF lists {n} rooms")
        for r in rooms_here:
            at = listed.get(r["room"], -1)
            check(at == r["listed"] and disk[at:at + 4] == b"ROOM", f"{name}/{fname}: room {r['room']} listed at {at}")
            room_end = at + be32(disk, at + 4)
            sub, objects = [], []
            walk_big(disk, at + 8, room_end, sub, name, "ROOM", objects)
            tags = [t for t, _, _ in sub]
            rmhd = [p for t, p, _ in sub if t == "RMHD"]
            if check(len(rmhd) == 1, f"{name}: room {r['room']} has one RMHD"):
                check(le16(disk, rmhd[0] + 12) == r["objects"], f"{name}: room {r['room']} object count")
            codes = sorted(p - at for t, p in objects if t == "OBCD")
            images = sorted(p - at for t, p in objects if t == "OBIM")
            check(codes == sorted(o["code"] for o in r["objectBlocks"]) and
                  images == sorted(o["image"] for o in r["objectBlocks"]), f"{name}: room {r['room']} object blocks")
            check(tags.count("LSCR") == r["locals"], f"{name}: room {r['room']} local scripts")
            for t in ("EXCD", "ENCD", "CLUT") + (() if he70 else ("RMIM",)):
                check(t in tags, f"{name}: room {r['room']} has no {t}")
            if he70:
                verify_he70_room_image(name, disk, at, room_end, tags, r, dirs)
        for res in manifest["resources"]:
            if res["file"] != fname:
                continue
            p = res["pos"]
            check(disk[p:p + 4].decode("latin-1") == res["tag"] and be32(disk, p + 4) == res["size"],
                  f"{name}/{fname}: {res['type']} {res['number']} block at {p}")
            if res["type"] != "room":
                check(p == listed.get(res["room"], -1) + res["offset"], f"{name}: {res['type']} {res['number']} offset")


def verify_he70_index(name, data, blocks, manifest):
    """The disk table and the room offsets: a byte and a long per room, after a count of the rooms."""
    rooms = manifest["counts"]["rooms"]
    tables = {}
    for tag, width in (("DISK", 1), ("DLFL", 4)):
        if not check(tag in blocks, f"{name}: no {tag}"):
            continue
        pos, size = blocks[tag]
        count = le16(data, pos + 8)
        check(count == rooms and size == 10 + width * count, f"{name}: {tag} count {count} size {size}")
        read = (lambda p: data[p]) if width == 1 else (lambda p: le32(data, p))
        tables[tag] = [read(pos + 10 + width * i) for i in range(min(count, (size - 10) // width))]
    # The start-up block holds one note, the version block the HE version.
    if check("INIB" in blocks, f"{name}: no INIB"):
        pos, size = blocks["INIB"]
        check(data[pos + 8:pos + 12] == b"NOTE" and be32(data, pos + 12) == size - 8, f"{name}: INIB holds no NOTE")
    if check("SVER" in blocks, f"{name}: no SVER"):
        pos, size = blocks["SVER"]
        check(size == 10 and le16(data, pos + 8) == manifest["game"]["heversion"], f"{name}: SVER {size}")
    for r in manifest["rooms"]:
        for tag, want in (("DISK", r["disk"]), ("DLFL", r["listed"])):
            got = tables.get(tag, [])
            check(r["room"] < len(got) and got[r["room"]] == want, f"{name}: {tag} entry of room {r['room']}")


def verify_he70_room_image(name, disk, at, room_end, tags, room, dirs):
    """The room's image is the block after the room, in the same LFLF, where the room-image
    directory points from the room's offset."""
    where = f"{name}: room {room['room']}"
    check("RMIM" not in tags, f"{where} holds its image inside the room")
    lflf = at - 8
    if not check(lflf >= 0 and disk[lflf:lflf + 4] == b"LFLF", f"{where} is not the first block of an LFLF"):
        return
    image = dirs.get("room image", [])
    check(room["room"] < len(image) and image[room["room"]] == (room["room"], room_end - at),
          f"{where}: DIRI entry {image[room['room']] if room['room'] < len(image) else None}, "
          f"the image follows the room at {room_end - at}")
    check(disk[room_end:room_end + 4] == b"RMIM" and disk[room_end + 8:room_end + 12] == b"RMIH" and
          room_end + be32(disk, room_end + 4) <= lflf + be32(disk, lflf + 4), f"{where}: no RMIM after the room")


def verify_small(name, files, manifest, index_name):
    data, blocks = index_blocks(files, index_name, walk_small, name)
    room_names(name, data, blocks, "RN", 6, manifest)
    counts = manifest["counts"]
    version = manifest["game"]["version"]
    dirs = {}
    for tag, kind, key in (("0R", "room", "rooms"), ("0S", "script", "scripts"), ("0N", "sound", "sounds"),
                           ("0C", "costume", "costumes")):
        if not check(tag in blocks, f"{name}: no {tag}"):
            continue
        pos, size = blocks[tag]
        count, entries = directory(data, pos + 6, "pairs")
        check(count == counts[key] and size == 6 + 2 + 5 * count, f"{name}: {tag} count {count} size {size}")
        dirs[kind] = entries
    check_resources_against(dirs, manifest, name)
    pos, size = blocks["0O"]
    check(le16(data, pos + 6) == counts["objects"] and size == 8 + 4 * counts["objects"], f"{name}: 0O count")
    for res in manifest["resources"]:
        disk = files[res["file"]]
        p = res["pos"]
        if res["type"] == "charset":
            if version == 3:
                check(le16(disk, 0) + 2 == len(disk), f"{name}: charset file {res['file']} size field")
            else:
                check(le32(disk, 0) + 11 + 4 == len(disk), f"{name}: charset file {res['file']} size field")
            continue
        check(disk[p + 4:p + 6].decode("latin-1") == res["tag"] and le32(disk, p) == res["size"],
              f"{name}: {res['type']} {res['number']} block at {p}")
        if version == 4:
            check(disk[4:6] == b"LE", f"{name}: {res['file']} starts with LE")
            n = disk[12]
            listed = {disk[13 + 5 * i]: le32(disk, 14 + 5 * i) for i in range(n)}
            lf = listed.get(res["room"] if res["type"] != "room" else res["number"], -1)
            check(disk[lf + 4:lf + 6] == b"LF", f"{name}: room list points at LF")
            if res["type"] == "room":
                check(p == lf + 8, f"{name}: room {res['number']} lies 8 bytes after its LF block")
            else:
                check(p == lf + 8 + res["offset"], f"{name}: {res['type']} {res['number']} offset")
        else:
            if res["type"] == "room":
                check(p == 0, f"{name}: room {res['number']} starts its file")
            else:
                check(p == res["offset"], f"{name}: {res['type']} {res['number']} offset")


def verify_old(name, files, manifest, index_name):
    data = files[index_name]
    counts = manifest["counts"]
    version = manifest["game"]["version"]
    magic = le16(data, 0)
    p = 2
    if version == 1:
        check(magic in (0x0A31, 0x0132), f"{name}: classic magic {magic:#x}")
        nobj = counts["objects"]
    else:
        check(magic == 0x0100, f"{name}: magic {magic:#x}")
        nobj = le16(data, 2)
        p = 4
    check(nobj == counts["objects"], f"{name}: object count {nobj}")
    p += nobj * (4 if version == 3 else 1)
    dirs = {}
    for kind, key in (("room", "rooms"), ("costume", "costumes"), ("script", "scripts"), ("sound", "sounds")):
        if version == 1:
            n = counts[key]
        else:
            n = data[p]
            p += 1
            check(n == counts[key] and n != 0xFF, f"{name}: {kind} list count {n}")
        rooms = list(data[p:p + n])
        offs = [le16(data, p + n + 2 * i) for i in range(n)]
        p += 3 * n
        dirs[kind] = list(zip(rooms, offs))
    check(p == len(data), f"{name}: the index ends at {p} of {len(data)}")
    check_resources_against(dirs, manifest, name)
    for fname, disk in files.items():
        if fname == index_name:
            continue
        covered = 0
        for res in sorted((r for r in manifest["resources"] if r["file"] == fname), key=lambda r: r["pos"]):
            check(res["pos"] == covered, f"{name}/{fname}: {res['type']} {res['number']} at {res['pos']}, expected {covered}")
            if res["type"] == "charset":
                # A charset file of its own: a 16-bit size of what follows, as in the small layout.
                check(le16(disk, 0) + 2 == len(disk), f"{name}: charset file {fname} size field")
                covered = len(disk)
                continue
            check(le16(disk, res["pos"]) == res["size"], f"{name}/{fname}: {res['type']} {res['number']} size field")
            covered = res["pos"] + res["size"]
            if res["type"] == "room":
                check(res["pos"] == 0, f"{name}: room starts its file")
                header = 29 if version == 3 else 28
                room = next(r for r in manifest["rooms"] if r["room"] == res["number"])
                check(disk[20] == room["objects"], f"{name}: room {res['number']} object count")
                for i in range(room["objects"]):
                    code = le16(disk, header + 2 * room["objects"] + 2 * i)
                    check(0 < code < res["size"] and le16(disk, code) + code <= res["size"],
                          f"{name}: object {i} code block of room {res['number']}")
        check(covered == len(disk), f"{name}/{fname}: resources cover {covered} of {len(disk)} bytes")


V0_GAME = "game id=maniac gid=8 platform=c64 version=0\nroom 1\nend\n"
V1_GAME = "game id=maniac gid=8 version=1\nroom 1\nend\n"
V2_GAME = "game id=maniac gid=8 version=2\nroom 1\nend\n"
PCE_GAME = "game id=loom gid=7 version=3 platform=pce features=33536\nroom 1\nend\n"
PCE_COLOURS = " colors" + " 7" * 15 + "\n"

BAD = [
    ("a version-0 cel with pixel value 4", V0_GAME + "costume 1\n image 0 rows{\n  44000000\n }\nend\n", 5),
    ("a version-0 cel of odd pixel pairs", V0_GAME + "costume 1\n image 0 rows{\n  12000000\n }\nend\n", 5),
    ("a version-0 cel not a byte wide", V0_GAME + "costume 1\n image 0 rows{\n  1100\n }\nend\n", 5),
    ("a sequence of a missing cel", V0_GAME + "costume 1\n image 0 rows{\n  11000000\n }\n sequence 0 0 0 1\nend\n", 4),
    ("a limb past 7", V0_GAME + "costume 1\n sequence 8 0 0\nend\n", 5),
    ("a command of seven bytes", V0_GAME + "costume 1\n command 0 1 2 3 4 5 6 7\nend\n", 5),
    ("a version-0 costume by cels", V0_GAME + "costume 1\n cel 0 0 rows{\n  1\n }\nend\n", 4),
    ("version-0 lines in version 5", "game version=5\nroom 1\nend\ncostume 1\n image 0 rows{\n  11000000\n }\nend\n", 4),
    ("a version-1 cel with value 4", V1_GAME + "costume 1 format=0x57\n cel 0 0 rows{\n  44000000\n }\nend\n", 5),
    ("a version-1 cel of odd pixel pairs", V1_GAME + "costume 1 format=0x57\n cel 0 0 rows{\n  12000000\n }\nend\n", 5),
    ("a version-1 cel not a group wide", V1_GAME + "costume 1 format=0x57\n cel 0 0 rows{\n  1100\n }\nend\n", 5),
    ("a version-1 cel off the 8-pixel grid",
     V1_GAME + "costume 1 format=0x57\n cel 0 0 x=4 rows{\n  11000000\n }\nend\n", 5),
    ("a version-1 limb past 7", V1_GAME + "costume 1 format=0x57\n cel 8 0 rows{\n  11000000\n }\nend\n", 4),
    ("a version-1 costume with colours", V1_GAME + "costume 1 format=0x57\n colors 0 1\nend\n", 4),
    ("format 0x58 in version 1", V1_GAME + "costume 1 format=0x58\nend\n", 4),
    ("a version-2 costume of 16 colours", V2_GAME + "costume 1\n colors" + " 7" * 16 + "\nend\n", 4),
    ("a version-2 cel of colour 16, even in format 0x59",
     V2_GAME + "costume 1 format=0x59\n colors 7\n cel 0 0 picture=p\nend\n".replace(
         "picture=p", "key=\"g=16\" rows{\n  g\n }"), 6),
    ("format 0x57 in version 5", "game version=5\nroom 1\nend\ncostume 1 format=0x57\nend\n", 4),
    ("a PC-Engine costume of 16 colours", PCE_GAME + "costume 1\n colors" + " 7" * 16 + "\nend\n", 4),
    ("a PC-Engine colour past 9 bits", PCE_GAME + "costume 1\n colors" + " 512" * 15 + "\nend\n", 5),
    ("a PC-Engine cel not a block wide",
     PCE_GAME + "costume 1\n" + PCE_COLOURS + " cel 0 0 rows{\n  " + "1" * 8 + "\n }\nend\n", 6),
    ("a PC-Engine cel's x past 127",
     PCE_GAME + "costume 1\n" + PCE_COLOURS + " cel 0 0 x=128 rows{\n" + ("  " + "1" * 16 + "\n") * 16 + " }\nend\n", 6),
    ("a costume colour past 255 elsewhere", V1_GAME.replace("version=1", "version=5") +
     "costume 1\n colors" + " 256" * 16 + "\nend\n", 4),
    ("unknown keyword", "game version=5\nfrobnicate 1\n", 2),
    ("label used twice", "game version=5\nroom 1\n entry asm{\n a:\n a:\n }\nend\n", 5),
    ("jump to a missing label", "game version=5\nroom 1\n entry asm{\n  jumpRelative nowhere\n }\nend\n", 4),
    ("operand out of range", "game version=5\nroom 1\n entry asm{\n  loadRoom 300\n }\nend\n", 4),
    ("directory count above maxs", "game version=6\nmaxs scripts=2\nroom 1\nend\nscript 5 hex{00}\n", 2),
    ("room without end", "game version=5\nroom 1\n", 2),
    ("unclosed payload", "game version=5\nroom 1\n entry asm{\n", 3),
    ("unknown instruction", "game version=6\nroom 1\n entry asm{\n  move V1, 2\n }\nend\n", 4),
    ("v2 indexed variable", "game id=zak version=2\nroom 1\n entry asm{ move V1[2], 3 }\nend\n", 3),
]


# Good descriptions whose blocks a walk could take for more than they are.
ODD = [
    ("raw blocks with the tags of containers",
     "game version=5 pattern=odd.%03d\nroom 1\n  object 5 name=\"five\"\n    verb 1 asm{ stopObjectCode }\n"
     "  block OBCD hex{ 43 44 48 44 00 00 00 0a 05 00 }\n  block IM01 hex{ 53 4d 41 50 00 00 00 08 }\nend\n"),
]


def verify_steam(name, folder, manifest):
    """A Steam copy: the files where the manifest puts them, the executable's checksum, and the
    index's blocks in the executable's window, which they fill."""
    for f in manifest["files"]:
        path = os.path.join(folder, f["name"])
        if check(os.path.exists(path), f"{name}: {f['name']} missing"):
            check(os.path.getsize(path) == f["size"], f"{name}: {f['name']} has the wrong size")
    steam = manifest["steam"]
    exe = open(os.path.join(folder, steam["executable"]), "rb").read()
    check(hashlib.md5(exe[:1048576]).hexdigest() == manifest["index"]["md5"], f"{name}: executable MD5 differs")
    start, length = steam["start"], steam["length"]
    window = bytes(c ^ steam["xor"] for c in exe[start:start + length])
    found = []
    walk = walk_big if manifest["layout"] == "big" else walk_small
    walk(window, 0, len(window), found, f"{name}/index")
    index = manifest["index"]["file"]
    listed = sorted((b["tag"], b["pos"], b["size"]) for b in manifest["blocks"] if b["file"] == index and b["tag"])
    check(sorted(found) == listed, f"{name}/index: walked blocks {sorted(found)} differ from manifest {listed}")
    check(max((pos + size for _, pos, size in found), default=0) == length, f"{name}/index: the window is not filled")


def write_and_verify(writer, description, folder, name):
    r = subprocess.run([writer, description, folder], capture_output=True, text=True)
    if not check(r.returncode == 0, f"{name}: writer failed: {r.stderr.strip()}"):
        return
    manifest = json.load(open(os.path.join(folder, "manifest.json")))
    if manifest["game"]["version"] == 0:
        # Floppy images: the engine's disk-image tests take them apart; here only their sizes.
        sizes = {".d64": 174848, ".dsk": 143360}
        for f in manifest["files"]:
            size = os.path.getsize(os.path.join(folder, f["name"]))
            check(size == f["size"] == sizes.get(os.path.splitext(f["name"])[1]), f"{name}: {f['name']} has {size} bytes")
        return
    if manifest["game"].get("platform") == "nes":
        # The ROM: the engine's ROM tests build its files from the table; here its size, its
        # checksum and that every resource of the table lies inside it.
        f = manifest["files"][0]
        with open(os.path.join(folder, f["name"]), "rb") as rom:
            data = rom.read()
        check(len(data) == f["size"], f"{name}: {f['name']} has {len(data)} bytes")
        check(hashlib.md5(data).hexdigest() == manifest["rom"]["md5"], f"{name}: the ROM's MD5 differs")
        for kind, number, offset, length in manifest["rom"]["resources"]:
            check(offset + length <= len(data), f"{name}: resource {number} of kind {kind} passes the ROM's end")
        return
    if "steam" in manifest:
        verify_steam(name, folder, manifest)
        return
    try:
        verify(name, folder, manifest)
    except (IndexError, KeyError, StopIteration, UnicodeDecodeError) as e:
        check(False, f"{name}: the walk stopped on damaged data: {e!r}")


def odd_inputs(writer, work):
    for i, (what, text) in enumerate(ODD):
        path = os.path.join(work, f"odd{i}.txt")
        with open(path, "w") as f:
            f.write(text)
        write_and_verify(writer, path, os.path.join(work, f"odd{i}"), what)


def bad_inputs(writer, work):
    for i, (what, text, line) in enumerate(BAD):
        path = os.path.join(work, f"bad{i}.txt")
        with open(path, "w") as f:
            f.write(text)
        r = subprocess.run([writer, path, os.path.join(work, f"bad{i}")], capture_output=True, text=True)
        check(r.returncode == 1, f"bad input '{what}': exit code {r.returncode}")
        check(f"line {line}:" in r.stderr, f"bad input '{what}': message '{r.stderr.strip()}' does not name line {line}")


def main():
    writer, games, work = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(work, exist_ok=True)
    names = sorted(n for n in os.listdir(games) if n.endswith(".txt"))
    check(len(names) >= 7, f"only {len(names)} example games")
    for n in names:
        write_and_verify(writer, os.path.join(games, n), os.path.join(work, n[:-4]), n)
    odd_inputs(writer, work)
    bad_inputs(writer, work)
    for f in failures:
        print("FAIL:", f)
    print(f"{len(names)} games walked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

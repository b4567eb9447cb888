#!/usr/bin/env python3
"""Writes engines/quarn/detection/detection_tables.cpp, the adventure engine's detection tables.

    devtools/create_quarn_tables.py SOURCE.md [-o OUT]

SOURCE is the design text that lists the tables. Rows are taken in the order they
are written there; case, null versus empty variants and GUI-option names are kept
as written. GUI-option names become the codes of common/gui_options.h, platform and
language codes the enumerators of common/platform.cpp and common/language.cpp. The
checksum table holds exactly the rows the text gives, sorted by checksum.
"""

import argparse
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

GID_NAMES = [
    "GID_COMI", "GID_DIG", "GID_FT", "GID_REBEL1", "GID_REBEL2", "GID_INDY3", "GID_ATLANTIS", "GID_LOOM",
    "GID_MANIAC", "GID_MONKEY_EGA", "GID_MONKEY_VGA", "GID_MONKEY", "GID_MONKEY2", "GID_PASS", "GID_SAMNMAX",
    "GID_TENTACLE", "GID_ZAK", "GID_DEMAKE", "GID_HE_ANY", "GID_PUTTDEMO", "GID_FBEAR", "GID_PUTTMOON",
    "GID_FUNPACK", "GID_PUTTZOO", "GID_FREDDI", "GID_FREDDI3", "GID_FREDDI4", "GID_BIRTHDAY_RED",
    "GID_BIRTHDAY_YELLOW", "GID_TREASUREHUNT", "GID_PUTTRACE", "GID_FUNSHOP", "GID_FOOTBALL",
    "GID_FOOTBALL2002", "GID_SOCCER", "GID_SOCCERMLS", "GID_SOCCER2004", "GID_BASEBALL2001",
    "GID_BASEBALL2003", "GID_BASKETBALL", "GID_MOONBASE", "GID_PJGAMES", "GID_HECUP",
]

GEN_METHODS = ["kGenDiskNumber", "kGenDiskNumberSteam", "kGenRoomNumber", "kGenRoomNumberSteam",
               "kGenMacWithParens", "kGenMacNoParens", "kGenHEPc", "kGenHEIos", "kGenUnchanged"]


def die(msg):
    sys.exit("create_quarn_tables: " + msg)


def read_codes():
    """Maps option names, platform codes and language codes to C++ spellings."""
    options = {}
    with open(os.path.join(ROOT, "common/gui_options.h"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r'#define (GUIO_\w+)\s+"[^"]*"\s*// "([^"]+)"', line)
            if m:
                options[m.group(2)] = m.group(1)
    platforms = {"any": "Common::kPlatformUnknown"}
    with open(os.path.join(ROOT, "common/platform.cpp"), encoding="utf-8") as f:
        for m in re.finditer(r'\{"([^"]+)", "[^"]*", "[^"]*", "[^"]*", (kPlatform\w+)\}', f.read()):
            platforms.setdefault(m.group(1), "Common::" + m.group(2))
    languages = {"any": "Common::kLangUnknown"}
    with open(os.path.join(ROOT, "common/language.cpp"), encoding="utf-8") as f:
        text = f.read()
        # Only the current table: the obsolete codes come after its terminator.
        text = text[:text.find("g_obsoleteLanguages")]
        for m in re.finditer(r'\{"([^"]+)", "[^"]*", "[^"]*", (kLang\w+)\}', text):
            languages.setdefault(m.group(1), "Common::" + m.group(2))
    return options, platforms, languages


def c_string(text, encoding="utf-8"):
    if text is None:
        return "nullptr"
    out = '"'
    hex_before = False
    for b in text.encode(encoding):
        ch = chr(b)
        if b >= 0x80 or b < 0x20:
            out += "\\x%02X" % b
            hex_before = True
            continue
        if hex_before and ch in "0123456789abcdefABCDEF":
            out += '" "'
        hex_before = False
        if ch in '"\\':
            out += "\\" + ch
        elif ch == "?":
            out += "\\?"  # no trigraphs
        else:
            out += ch
    return out + '"'


def section(text, start, end=None):
    i = text.find(start)
    if i < 0:
        die("missing section: " + start)
    j = text.find(end, i + len(start)) if end else len(text)
    return text[i:j if j >= 0 else len(text)]


def paragraph_after(text, marker):
    i = text.find(marker)
    if i < 0:
        die("missing paragraph: " + marker)
    rest = text[i:]
    return rest.split("\n\n", 1)[0]


def quoted(s):
    return re.findall(r'"((?:[^"\\]|\\.)*)"', s)


def table_rows(block):
    rows = []
    for line in block.splitlines():
        line = line.strip()
        if not line.startswith("|") or line.startswith("|---"):
            continue
        cells = [c.strip() for c in line.strip("|").split("|")]
        rows.append(cells)
    return rows[1:]  # without the header


def text_value(cell):
    if cell == "null":
        return None
    if cell == "(empty)":
        return ""
    m = re.fullmatch(r'"(.*)"', cell)
    if not m:
        die("not a text: " + cell)
    return m.group(1)


def options_value(names, options):
    if names in ("(none)", ""):
        return '""'
    parts = []
    for name in names.split():
        if name not in options:
            die("unknown GUI option " + name)
        parts.append(options[name])
    return " ".join(parts)


def parse_titles(part):
    para = paragraph_after(part, '"atlantis" "Indiana Jones and the Fate of Atlantis"')
    items = quoted(para)
    return list(zip(items[0::2], items[1::2]))


def parse_obsolete(part):
    para = paragraph_after(part, "`Quarn::obsoleteGameIDsTable`, 30 rows")
    body = para.split("): ", 1)[1].strip().rstrip(".")
    rows = []
    for item in body.split("; "):
        m = re.fullmatch(r'"([^"]+)" → "([^"]+)"(?:, platform (\w+))?', item.strip())
        if not m:
            die("bad obsolete row: " + item)
        rows.append((m.group(1), m.group(2), m.group(3) or "any"))
    return rows


def parse_steam(part):
    block = section(part, "`Quarn::steamIndexTable`, 8 rows", "`Quarn::macDirectoryPatterns`, 7")
    return table_rows(block)


def parse_mac_patterns(part):
    para = paragraph_after(part, "`Quarn::macDirectoryPatterns`, 7")
    return quoted(para.split("): ", 1)[1])


def parse_russian(part):
    para = paragraph_after(part, "`Quarn::russianExecutables`, 9 rows")
    body = para.split("):", 1)[1].strip().rstrip(".")
    rows = []
    for m in re.finditer(r'(\d+), ("(?:[^"]*)"|\(empty\)), "([^"]*)"', body):
        rows.append((int(m.group(1)), text_value(m.group(2)), m.group(3)))
    return rows


def parse_channels(part):
    para = paragraph_after(part, "`Quarn::debugChannelList`, 11 rows")
    body = para.split("):", 1)[1]
    return [(int(m.group(1)), m.group(2), m.group(3))
            for m in re.finditer(r'(\d+) "([^"]*)" "([^"]*)"', body)]


def parse_md5(part):
    block = section(part, "Telling rows:", "**Edge cases")
    rows = []
    for cells in table_rows(block):
        md5, gameid, variant, extra, size, lang, plat = cells
        rows.append((text_value(md5), text_value(gameid), text_value(variant), text_value(extra), int(size),
                     lang, plat))
    rows.sort(key=lambda r: r[0].encode())
    return rows


def parse_variants(part, options):
    block = section(part, "`Quarn::gameVariantsTable`, 182 rows", "The remaining 96 rows")
    rows = []
    for cells in table_rows(block):
        gameid, variant, tag, gid, version, midi, features, plat, opts = cells
        rows.append(dict(gameid=text_value(gameid), variant=text_value(variant), tag=text_value(tag),
                         id=int(gid), version=int(version), heversion=0, midi=midi, features=features,
                         platform=plat, options=options_value(opts, options)))
    he = paragraph_after(part, "The remaining 96 rows")
    body = he.split("unless stated: ", 1)[1].strip().rstrip(".")
    low = "launchNoLoad gameOption3 gameOption9 gameOption4"
    high = "launchNoLoad sndNoMIDI noAspect gameOption3 gameOption9"
    for item in body.split("; "):
        m = re.fullmatch(r'("[^"]*"|\(empty\)) ("[^"]*"|\(empty\)|null): id (\d+), he(\d+), features (0x[0-9A-F]+)'
                         r'(?:, options ([\w ]+?))?(?:, platform (\w+))?', item.strip())
        if not m:
            die("bad HE row: " + item)
        hev = int(m.group(4))
        rows.append(dict(gameid=text_value(m.group(1)), variant=text_value(m.group(2)), tag=None,
                         id=int(m.group(3)), version=6, heversion=hev,
                         midi="0x408" if hev <= 62 else "0x0", features=m.group(5),
                         platform=m.group(7) or "any",
                         options=options_value(m.group(6) or (low if hev <= 62 else high), options)))
    return rows


def split_args(s):
    """Splits 'de, macintosh, "x"' at the commas that stand outside quotes."""
    out, cur, inq = [], "", False
    for ch in s:
        if ch == '"':
            inq = not inq
        if ch == "," and not inq:
            out.append(cur.strip())
            cur = ""
        else:
            cur += ch
    if cur.strip():
        out.append(cur.strip())
    return out


def parse_filenames(part, platforms, languages):
    block = section(part, "`Quarn::gameFilenamesTable`, 457 rows", "**Edge cases")
    rows = []
    for line in block.splitlines():
        m = re.match(r'- "([^"]+)": (.*)\.$', line.strip())
        if not m:
            continue
        gameid, rest = m.group(1), m.group(2)
        i = 0
        while i < len(rest):
            if rest[i] in "; ":
                i += 1
                continue
            if rest[i] != '"':
                die("bad pattern list of %s at: %s" % (gameid, rest[i:]))
            j = rest.index('"', i + 1)
            pattern = rest[i + 1:j]
            m2 = re.match(r' (\d+)', rest[j + 1:])
            method = int(m2.group(1))
            i = j + 1 + m2.end()
            args = []
            if rest[i:i + 2] == " (":
                depth, k = 0, i + 1
                while True:
                    if rest[k] == "(":
                        depth += 1
                    elif rest[k] == ")":
                        depth -= 1
                        if depth == 0:
                            break
                    k += 1
                args = split_args(rest[i + 2:k])
                i = k + 1
            encoding = "utf-8"
            m3 = re.match(r', stored in ([\w-]+)(?: \([^)]*\))?', rest[i:])
            if m3:
                encoding = {"UTF-8": "utf-8", "Windows-1252": "cp1252"}[m3.group(1)]
                i += m3.end()
            lang, plat, variant = "any", "any", None
            for a in args:
                if a.startswith('"') or a == "(empty)":
                    variant = text_value(a)
                elif a in languages and a not in platforms:
                    lang = a
                elif a in platforms:
                    plat = a
                else:
                    die("unknown code %s in %s" % (a, gameid))
            rows.append(dict(gameid=gameid, pattern=pattern, method=method, lang=lang, platform=plat,
                             variant=variant, encoding=encoding))
    return rows


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("source")
    ap.add_argument("-o", "--output", default=os.path.join(ROOT, "engines/quarn/detection/detection_tables.cpp"))
    args = ap.parse_args()
    with open(args.source, encoding="utf-8") as f:
        text = f.read()
    tables = section(text, "Adventure-game detection tables\n", "Adventure-game detection\n")
    contents = section(text, "Game variant and file-name table contents\n", "Adventure engine creation\n")
    options, platforms, languages = read_codes()

    def plat(code):
        if code not in platforms:
            die("unknown platform " + code)
        return platforms[code]

    def lang(code):
        if code not in languages:
            die("unknown language " + code)
        return languages[code]

    titles = parse_titles(tables)
    obsolete = parse_obsolete(tables)
    steam = parse_steam(tables)
    macdirs = parse_mac_patterns(tables)
    russian = parse_russian(tables)
    channels = parse_channels(tables)
    md5s = parse_md5(tables)
    variants = parse_variants(contents, options)
    names = parse_filenames(contents, platforms, languages)

    expect = [("titles", titles, 75), ("obsolete ids", obsolete, 30), ("Steam rows", steam, 8),
              ("Mac folders", macdirs, 7), ("Russian executables", russian, 9), ("channels", channels, 11),
              ("variants", variants, 182), ("file names", names, 457)]
    for what, rows, n in expect:
        if len(rows) != n:
            die("%d %s, expected %d" % (len(rows), what, n))
    if len({r[0] for r in md5s}) != len(md5s):
        die("duplicate checksum")

    o = []
    w = o.append
    w("// Generated by devtools/create_quarn_tables.py; do not edit by hand.")
    w('#include "engines/quarn/detection.h"')
    w('#include "engines/quarn/detection_tables.h"')
    w("")
    w('#include "common/gui_options.h"')
    w("")
    w("namespace Quarn {")
    w("")
    w("const PlainGameDescriptor gameTitles[] = {")
    for gid, desc in titles:
        w("    {%s, %s}," % (c_string(gid), c_string(desc)))
    w("    {nullptr, nullptr}};")
    w("")
    w("const ObsoleteGameIdEntry obsoleteGameIDsTable[] = {")
    for a, b, p in obsolete:
        w("    {%s, %s, %s}," % (c_string(a), c_string(b), plat(p)))
    w("    {nullptr, nullptr, Common::kPlatformUnknown}};")
    w("")
    w("const SteamIndexEntry steamIndexTable[] = {")
    for gid, p, pattern, index, exe, start, length in steam:
        w("    {%s, %s, %s, %s, %s, %s, %s}," % (GID_NAMES[int(gid)], plat(p), c_string(text_value(pattern)),
                                            c_string(text_value(index)), c_string(text_value(exe)), start, length))
    w("    {0, Common::kPlatformUnknown, nullptr, nullptr, nullptr, 0, 0}};")
    w("")
    w("const char *const macDirectoryPatterns[] = {")
    for p in macdirs:
        w("    %s," % c_string(p))
    w("    nullptr};")
    w("")
    w("const RussianExecutableRow russianExecutables[] = {")
    for gid, variant, name in russian:
        w("    {%d, %s, %s}," % (gid, c_string(variant), c_string(name)))
    w("    {0, nullptr, nullptr}};")
    w("")
    w("const Common::DebugChannelDef debugChannelList[] = {")
    for num, name, desc in channels:
        w("    {%d, %s, %s}," % (num, c_string(name), c_string(desc)))
    w("    DEBUG_CHANNEL_END};")
    w("")
    w("const GameSettings gameVariantsTable[] = {")
    for r in variants:
        w("    {%s, %s, %s, %s, %d, %d, %s, %s, %s, %s}," % (
            c_string(r["gameid"]), c_string(r["variant"]), c_string(r["tag"]), GID_NAMES[r["id"]], r["version"],
            r["heversion"], r["midi"], r["features"], plat(r["platform"]), r["options"]))
    w("    {nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, Common::kPlatformUnknown, nullptr}};")
    w("")
    w("const PatternEntry gameFilenamesTable[] = {")
    for r in names:
        w("    {%s, %s, %s, %s, %s, %s}," % (c_string(r["gameid"]), c_string(r["pattern"], r["encoding"]),
                                        GEN_METHODS[r["method"]], lang(r["lang"]), plat(r["platform"]),
                                        c_string(r["variant"])))
    w("    {nullptr, nullptr, kGenUnchanged, Common::kLangUnknown, Common::kPlatformUnknown, nullptr}};")
    w("")
    w("// Sorted by checksum for the binary search.")
    w("const MD5Entry md5TableRows[] = {")
    for md5, gameid, variant, extra, size, lg, pf in md5s:
        w("    {%s, %s, %s, %s, %d, %s, %s}," % (c_string(md5), c_string(gameid), c_string(variant),
                                            c_string(extra), size, lang(lg), plat(pf)))
    w("    {nullptr, nullptr, nullptr, nullptr, 0, Common::kLangUnknown, Common::kPlatformUnknown}};")
    w("")
    w("const MD5Table md5Table = {md5TableRows, %d};" % len(md5s))
    w("")
    w("} // namespace Quarn")
    with open(args.output, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(o) + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
# Writes QuickTime movies for the quicktime_fuzz seeds, atom by atom after the container's
# layout (no tool on Debian makes QuickTime VR movies):
#   pano-first.mov: a panorama (controller type STpn) whose sample, in an mdat ahead of the
#     movie header, holds a node header, hot spots, a string table, links and navigation
#     entries, each table sized exactly for its records (hot spot 56, link 56, navigation 40)
#   pano-last.mov: the same with the sample after the movie header (controller type stpn)
#   object.mov: an object movie (stna) with its navigation, window location and a video
#     track with a video media header
#   audio-esds.mov: a sound track whose description carries an esds and a wave atom
import os, struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'quicktime_fuzz')


def atom(kind, *content):
    body = b''.join(content)
    return struct.pack('>I', 8 + len(body)) + kind + body


def fixed(v):
    return struct.pack('>i', int(round(v * 65536)))


def full(version=0, flags=0):
    return struct.pack('>I', version << 24 | flags)


def mvhd(scale=600, duration=600):
    return atom(b'mvhd', full(), b'\0' * 8, struct.pack('>II', scale, duration), fixed(1.0), struct.pack('>H', 0x100),
                b'\0' * 10, fixed(1.0), b'\0' * 12, fixed(1.0), b'\0' * 16, b'\0' * 28)


def tkhd(duration=600):
    return atom(b'tkhd', full(0, 15), b'\0' * 16, struct.pack('>I', duration), b'\0' * 8, struct.pack('>hhhh', 0, 0, 0, 0),
                fixed(1.0), b'\0' * 12, fixed(1.0), b'\0' * 16, fixed(320), fixed(240))


def mdhd(scale=600, duration=600):
    return atom(b'mdhd', full(), b'\0' * 8, struct.pack('>II', scale, duration), b'\0' * 4)


def hdlr(subtype, name=b'handler'):
    return atom(b'hdlr', full(), b'mhlr', subtype, b'\0' * 12, bytes([len(name)]) + name)


def dinf():
    alias = atom(b'alis', full(0, 1))  # the movie's own file
    return atom(b'dinf', atom(b'dref', full(), struct.pack('>I', 1), alias))


def stbl(fmt, desc_body, sample_sizes, chunk_offsets):
    entry = struct.pack('>I', 16 + len(desc_body)) + fmt + b'\0' * 6 + struct.pack('>H', 1) + desc_body
    return atom(b'stbl',
                atom(b'stsd', full(), struct.pack('>I', 1), entry),
                atom(b'stts', full(), struct.pack('>III', 1, len(sample_sizes), 600)),
                atom(b'stsc', full(), struct.pack('>IIII', 1, 1, 1, 1)),
                atom(b'stsz', full(), struct.pack('>II', 0, len(sample_sizes)), b''.join(struct.pack('>I', s) for s in sample_sizes)),
                atom(b'stco', full(), struct.pack('>I', len(chunk_offsets)), b''.join(struct.pack('>I', o) for o in chunk_offsets)),
                atom(b'stss', full(), struct.pack('>II', 1, 1)))


# Panorama sample: strings first, so that the records can name them. Offsets count from the
# first byte of the strT atom, its 8-byte header included.
STRINGS = [b'Lobby', b'The front hall', b'Door', b'To the garden', b'Stairs', b'Zoom on the clock']


def string_table():
    table, offsets = b'', []
    for s in STRINGS:
        offsets.append(8 + len(table))
        table += bytes([len(s)]) + s
    return table, offsets


def pano_sample():
    table, off = string_table()
    phdr = atom(b'pHdr', struct.pack('>I', 1),
                b''.join(fixed(v) for v in (90.0, 0.0, 60.0, 0.0, -30.0, 10.0, 360.0, 30.0, 90.0)),
                b'\0' * 8, struct.pack('>II', off[0], off[1]))
    hots = [
        # id, type, type data, pan, tilt, zoom, rect (top, left, right, bottom), cursors, name, comment
        (1, b'link', 1, 45.0, 0.0, 60.0, (10, 20, 120, 80), (128, 129, 130), off[2], off[3]),
        (2, b'navg', 1, 200.0, -5.0, 30.0, (40, 300, 380, 90), (-1, -1, -1), off[4], 0),
    ]
    phot = struct.pack('>hh', 0, len(hots))
    for hid, kind, data, pan, tilt, zoom, rect, cursors, name, comment in hots:
        rec = struct.pack('>HH', hid, 0) + kind + struct.pack('>I', data) + fixed(pan) + fixed(tilt) + fixed(zoom)
        rec += struct.pack('>hhhh', *rect) + struct.pack('>iii', *cursors) + b'\0' * 4 + struct.pack('>II', name, comment)
        assert len(rec) == 56
        phot += rec
    links = [(1, 2, 10.0, 5.0, 60.0, off[2], off[3]), (2, 3, 180.0, 0.0, 45.0, off[4], 0)]
    plnk = struct.pack('>hh', 0, len(links))
    for lid, node, pan, tilt, zoom, name, comment in links:
        rec = struct.pack('>HH', lid, 0) + b'\0' * 8 + struct.pack('>I', node) + b'\0' * 12
        rec += fixed(pan) + fixed(tilt) + fixed(zoom) + b'\0' * 8 + struct.pack('>II', name, comment)
        assert len(rec) == 56
        plnk += rec
    navs = [(1, 30.0, 0.0, 20.0, (5, 5, 50, 60), off[5], 0)]
    pnav = struct.pack('>hh', 0, len(navs))
    for nid, pan, tilt, zoom, rect, name, comment in navs:
        rec = struct.pack('>HH', nid, 0) + b'\0' * 4 + fixed(pan) + fixed(tilt) + fixed(zoom)
        rec += struct.pack('>hhhh', *rect) + b'\0' * 4 + struct.pack('>II', name, comment)
        assert len(rec) == 40
        pnav += rec
    return phdr + atom(b'pHot', phot) + atom(b'strT', table) + atom(b'pLnk', plnk) + atom(b'pNav', pnav)


def pinf():
    name = b'Two rooms'
    field = bytes([len(name)]) + name
    field += b'\0' * (32 - len(field))
    nodes = [(1, 0), (2, 600)]
    return atom(b'pInf', field, struct.pack('>I', 1), fixed(60.0), b'\0' * 4, b'\0' * 2, struct.pack('>h', len(nodes)),
                b''.join(struct.pack('>II', n, t) for n, t in nodes))


def pano_movie(ctyp, sample_first):
    sample = pano_sample()

    def moov(offset):
        track = atom(b'trak', tkhd(),
                     atom(b'mdia', mdhd(), hdlr(ctyp, b'panorama'),
                          atom(b'minf', atom(b'gmhd', atom(b'gmin', full(), struct.pack('>H', 64), b'\x80\0' * 3,
                                                          struct.pack('>H', 0), b'\0' * 2)),
                               dinf(), stbl(b'pano', b'\0' * 16, [len(sample)], [offset]))),
                     atom(b'udta', pinf()))
        return atom(b'moov', mvhd(), track, atom(b'udta', atom(b'ctyp', ctyp), atom(b'WLOC', struct.pack('>HH', 40, 30))))

    if sample_first:
        head = atom(b'ftyp', b'qt  ', b'\0\0\0\0', b'qt  ')
        mdat = atom(b'mdat', sample)
        return head + mdat + moov(len(head) + 8)
    size = len(moov(0))
    return moov(size + 8) + atom(b'mdat', sample)


def object_movie():
    navg = atom(b'NAVG', struct.pack('>H', 1), struct.pack('>HHHHHHH', 36, 3, 0, 1, 10, 1, 0),
                b''.join(fixed(v) for v in (45.0, 0.0, 360.0, 90.0, -90.0, 10.0, 5.0)), b'\0' * 4)
    video_desc = b'\0' * 16 + struct.pack('>HH', 320, 240) + fixed(72) + fixed(72) + b'\0' * 4 + struct.pack('>H', 1) \
        + b'\0' * 32 + struct.pack('>hh', 24, -1)
    track = atom(b'trak', tkhd(),
                 atom(b'edts', atom(b'elst', full(), struct.pack('>I', 2), struct.pack('>Iii', 300, -1, 0x10000),
                                    struct.pack('>Iii', 300, 0, 0x10000))),
                 atom(b'mdia', mdhd(), hdlr(b'vide', b'video'),
                      atom(b'minf', atom(b'vmhd', full(0, 1), struct.pack('>H', 0x40), struct.pack('>HHH', 0x8000, 0x8000, 0x8000)),
                           dinf(), stbl(b'rle ', video_desc, [4, 4], [0, 4]))))
    return atom(b'moov', mvhd(), track, atom(b'udta', atom(b'ctyp', b'stna'), navg))


def descriptor(tag, body):
    n = len(body)
    return bytes([tag, 0x80 | (n >> 21) & 0x7F, 0x80 | (n >> 14) & 0x7F, 0x80 | (n >> 7) & 0x7F, n & 0x7F]) + body


def audio_movie():
    config = b'\x12\x10'
    dec = descriptor(4, bytes([0x40, 0x15]) + b'\0\x18\0' + struct.pack('>II', 128000, 128000) + descriptor(5, config))
    esds = atom(b'esds', full(), descriptor(3, struct.pack('>H', 1) + b'\0' + dec))
    wave = atom(b'wave', atom(b'frma', b'mp4a'), esds, atom(b'\0\0\0\0'))
    sound = struct.pack('>HHI', 0, 0, 0) + struct.pack('>HHHH', 2, 16, 0, 0) + struct.pack('>I', 44100 << 16)
    track = atom(b'trak', tkhd(),
                 atom(b'mdia', mdhd(44100, 44100), hdlr(b'soun', b'sound'),
                      atom(b'minf', atom(b'smhd', full(), struct.pack('>hh', 0, 0)),
                           dinf(), stbl(b'mp4a', sound + esds + wave, [100], [0]))))
    return atom(b'moov', mvhd(), track)


def write(name, data):
    with open(os.path.join(here, name), 'wb') as f:
        f.write(data)


write('pano-first.mov', pano_movie(b'STpn', True))
write('pano-last.mov', pano_movie(b'stpn', False))
write('object.mov', object_movie())
write('audio-esds.mov', audio_movie())

#!/usr/bin/python3
"""The reference renderer: its goldens are what it draws today, and its drawing rules hold on small
descriptions where the engine's formats say what must come out.

    testgame_render_test.py RENDER.PY GOLDENS-FOLDER WORK-FOLDER
"""
import importlib.util
import json
import os
import shutil
import sys
import unittest

RENDER, GOLDENS, WORK = sys.argv[1:4]
spec = importlib.util.spec_from_file_location("render", RENDER)
render = importlib.util.module_from_spec(spec)
spec.loader.exec_module(render)


def describe(text, name="game.txt"):
    os.makedirs(WORK, exist_ok=True)
    path = os.path.join(WORK, name)
    with open(path, "w") as f:
        f.write(text)
    return render.Description(path)


# A 320 x 8 room: background colour 1, z-plane 1 over x 16 to 23; three objects of one strip.
ROOM = """game version=5
picture bg key="b=1" rows{
%s
}
picture zp key="X=1" rows{
%s
}
picture box key="x=2 t=9" rows{
  xxxxxxxx
  xttttttx
  xxxxxxxx
  xxxxxxxx
  xxxxxxxx
  xxxxxxxx
  xxxxxxxx
  xxxxxxxx
}
room 1 width=320 height=8 transparent=9
  palette hex{ 00 00 00  10 10 10  20 20 20  30 30 30 }
  image picture=bg codecs=1 zplanes=zp
  object 1 x=0 y=0 width=8 height=8 state=1
    state 1 picture=box codecs=44
  object 2 x=8 y=0 width=8 height=8 state=1 parent=1 parentstate=2
    state 1 picture=box codecs=1
  object 3 x=16 y=0 width=8 height=8 state=1
    state 1 picture=box codecs=34 zplanes=zp
end
""" % ("\n".join(["b" * 320] * 8), "\n".join(["." * 16 + "X" * 8 + "." * 296] * 8))


class Goldens(unittest.TestCase):
    def test_every_golden_is_what_the_renderer_draws(self):
        with open(os.path.join(GOLDENS, "manifest.json")) as f:
            manifest = json.load(f)
        out = os.path.join(WORK, "goldens")
        os.makedirs(out, exist_ok=True)
        shutil.copy(os.path.join(GOLDENS, "manifest.json"), out)
        game = os.path.join(os.path.dirname(RENDER), "..", "..", manifest["game"])
        self.assertEqual(render.main(["render.py", "goldens", game, os.path.join(out, "manifest.json")]), 0)
        for g in manifest["goldens"]:
            with open(os.path.join(GOLDENS, g["file"]), "rb") as a, open(os.path.join(out, g["file"]), "rb") as b:
                self.assertEqual(a.read(), b.read(), g["file"] + " is not what regen.sh draws")


class Rules(unittest.TestCase):
    def test_small_scale_table(self):
        t = render.small_scale_table()
        self.assertEqual(len(t), 256)
        self.assertEqual([t[0], t[1], t[16], t[127], t[128], t[129], t[255]], [0xFF, 0xFD, 0x0D, 0x7F, 0, 0x80, 0xFE])

    def test_entries_from_16_whose_components_reach_252_keep_their_colour(self):
        d = describe("game version=5\nroom 1\n  palette hex{ %s }\nend\n" % " ".join(["ff fd fc"] * 17))
        pal = render.room_palette(d, d.rooms[1])
        self.assertEqual(pal[10], (255, 253, 252))
        self.assertIsNone(pal[16])

    def test_pce_palette_has_its_background_and_grey_and_passes_through_5_bits(self):
        rgb = [(0, 0, 0)] + [(36, 255, 0)] * 14 + [(218, 218, 218), (0, 0, 0), (255, 0, 0)]
        with open(os.path.join(WORK, "pce.ppm"), "wb") as f:
            f.write(b"P6\n%d 1\n255\n" % len(rgb) + bytes(v for c in rgb for v in c))
        d = describe("game id=loom version=3 platform=pce\nroom 1\n  palette file=pce.ppm\nend\n")
        pal = render.room_palette(d, d.rooms[1])
        self.assertEqual(pal[1], (33, 255, 0), "36 keeps its top 5 bits, which the screen widens again")
        self.assertEqual(pal[15], (222, 222, 222))
        self.assertEqual(pal[16], (0, 0, 0), "each sub-palette's entry 0 is the background")
        self.assertEqual((pal[17], pal[18], pal[31]), ((255, 0, 0), (0, 0, 0), (222, 222, 222)))
        self.assertIsNone(pal[32])

    def test_nes_sprites_edges_mirroring_greys_and_title_colour_0(self):
        # A 256 x 128 room of entry 0; costume 1 (slot 3) one frame of one sprite of tile 0 in
        # palette group 1 at x offset -8; the tile's left column colour 1, the rest colour 3.
        row = "0" * 256
        d = describe("game version=1 platform=nes\npicture r rows{\n%s\n}\n"
                     "picture t key=\"a=5\" rows{\n%s\n}\n"
                     "nestitle 0 picture=t hex{ 0F 01 02 03 0F 11 12 13 0F 21 22 23 0F 31 32 33 }\n"
                     "room 1 width=256 height=128\n  palette hex{ 0F 01 02 03 0F 11 12 13 0F 21 22 23 0F 31 32 33 }\n"
                     "  image picture=r\nend\n"
                     "costume 25 hex{ 00 00 00 00 00 00 00 00 }\ncostume 27 hex{ 00 }\ncostume 29 hex{ 00 00 }\n"
                     "costume 31 hex{ 00 00 E1 }\ncostume 33 hex{ 01 90 FF FF FF FF FF FF FF FF 7F 7F 7F 7F 7F 7F 7F 7F }\n"
                     "costume 35 hex{ 0F 01 02 03 0F 11 12 13 0F 21 22 23 0F 31 32 33 }\n"
                     "costume 1 hex{ %s 00 }\n" % ("\n".join([row] * 128), "\n".join(["a4" * 128] * 240),
                                                     " ".join(["30 01"] * 24)))
        def sprite(x, mirror=False, lights=11):
            out, w, h, _ = render.render(d, {"kind": "costume", "room": 1, "costume": 1, "at": [x, 20],
                                             "mirror": mirror, "lights": lights})
            return out[20 * w:21 * w]
        self.assertEqual(sprite(100)[92:108], [0x11] + [0x13] * 7 + [0x0F] * 8)
        # Mirrored, the offset turns to +8 and the tile flips.
        self.assertEqual(sprite(100, mirror=True)[100:116], [0x0F] * 8 + [0x13] * 7 + [0x11])
        # Without lights flag 1 the greys, whatever the group.
        self.assertEqual(sprite(100, lights=2)[92:94], [0x1D, 0x3D])
        # A sprite whose right edge touches the room's is left out; one a pixel left is drawn.
        self.assertEqual(sprite(256)[248:], [0x0F] * 8)
        self.assertEqual(sprite(255)[247], 0x11)
        # Title colour 0 of any sub-palette is entry 0; the others their sub-palette's.
        out, w, h, _ = render.render(d, {"kind": "title", "screen": 0})
        self.assertEqual((w, h, out[0], out[1]), (256, 240, 0x11, 0x0F))

    def test_objects_states_parents_transparency_and_masks(self):
        d = describe(ROOM)
        screen = render.RoomScreen(d, d.rooms[1], 160, {})
        row1 = [screen.visible(x, 1) for x in range(24)]
        # Object 1 (codec 44) leaves its colour 9 out; object 2 is not drawn, its parent is in state 1
        # not 2; object 3 (codec 34) likewise lets the background through.
        self.assertEqual(row1[:8], [2, 1, 1, 1, 1, 1, 1, 2])
        self.assertEqual(row1[8:16], [1] * 8)
        self.assertEqual(row1[16:24], [2, 1, 1, 1, 1, 1, 1, 2])
        # A transparent strip ORs its mask; a replacing one (object 1, no z-plane of its own) keeps the room's.
        self.assertEqual(screen.mask(1, 16, 0), 1)
        self.assertEqual(screen.mask(1, 0, 0), 0)
        screen = render.RoomScreen(d, d.rooms[1], 160, {1: 2})
        self.assertEqual(screen.visible(9, 1), 9, "with its parent in state 2 object 2 draws every pixel")
        # The zplanes picture: bit 0 where plane 1 covers the pixel, no palette.
        values, w, h, pal = render.render(d, {"kind": "zplanes", "room": 1, "camera": 160})
        self.assertEqual((w, h, pal), (320, 8, None))
        self.assertEqual(values[14:26], [0, 0] + [1] * 8 + [0, 0])

    def test_costume_unscaled_mirrored_scaled_and_masked(self):
        d = describe(ROOM.replace("end\n", "end\ncostume 1\n  colors 0 3 2 1 0 0 0 0 0 0 0 0 0 13 0 0\n"
                                  "  cel 0 0 x=-2 y=-2 rows{\n    1.2d\n    3333\n  }\n"
                                  "  commands 0\n  anim 0 limb0=0\nend\n"))
        screen = render.RoomScreen(d, d.rooms[1], 160, {})

        def draw(scale, mirror, zplane=0, at=(40, 6)):
            out = render.room_area(screen)
            render.draw_costume(d, d.costumes[1], 0, 0, at, scale, mirror, zplane, screen, out)
            return [out[y * 320 + x] for y in (4, 5) for x in range(at[0] - 4, at[0] + 4)]

        # Mirrored: columns left to right from x - 2; colour 13 (costume colour 3) shows the background.
        self.assertEqual(draw(255, True)[:8], [1, 1, 3, 1, 2, 1, 1, 1])
        self.assertEqual(draw(255, True)[8:], [1, 1, 1, 1, 1, 1, 1, 1])
        # Unmirrored: column 0 at x + 2, the rest to its left.
        self.assertEqual(draw(255, False)[:8], [1, 1, 1, 1, 2, 1, 3, 1])
        self.assertEqual(draw(0, True), [1] * 16, "scale 0 draws no row")
        # Behind z-plane 1 (x 16 to 23) nothing shows.
        self.assertEqual(draw(255, True, 1, (20, 6)), [screen.visible(x, y) for y in (4, 5) for x in range(16, 24)])

    def test_c64_costume_colours_by_lights_repeats_and_mirroring(self):
        d = describe("game version=0 platform=c64\npicture bg rows{\n%s\n}\nroom 1 width=320 height=16\n"
                     "  image picture=bg\nend\ncostume 1\n  image 0 rows{\n    11223300\n  }\n"
                     "  image 1 rows{\n    33330000\n  }\n  sequence 0 0 0 1\n  sequence 1 0 0\n"
                     "  command 0 0 255 255 255 255 255 255 255\n  command 1 255 0 255 255 255 255 255 255\n"
                     "  command 2 255 0x80 255 255 255 255 255 255\nend\n" % "\n".join(["f" * 320] * 16))
        screen = render.RoomScreen(d, d.rooms[1], 160, {})

        def row(commands, steps, lights=12):
            # The kid at (10, 4): its anchor at x 92, y 8; a cel of y 0 on row 9 from x 80.
            out = render.room_area(screen)
            render.draw_costume_v0(d.costumes[1], commands, steps, 1, (10, 4), lights, screen, out)
            return out[9 * 320 + 80:9 * 320 + 104:2]

        # Values 1, 2, 3 by the lights: 8 keeps the actor's colour (7) and draws 3 black; 0 is never drawn.
        self.assertEqual(row([(1, 255)], 1, 12), [10, 7, 0, 15] + [15] * 8)
        self.assertEqual(row([(1, 255)], 1, 4), [0, 7, 11, 15] + [15] * 8)
        self.assertEqual(row([(1, 255)], 1, 0), [0, 11, 11, 15] + [15] * 8)
        # A repeat of 2 plays the two frames three times, then stays on the last.
        frames = [row([(0, 2)], n)[0] for n in range(1, 9)]
        self.assertEqual(frames, [0, 10, 0, 10, 0, 0, 0, 0])
        # Mirrored, the byte's last pixel comes first, from the anchor's mirrored place leftwards.
        self.assertEqual(row([(2, 255)], 1), [15] * 8 + [15, 0, 7, 10])

    def test_text_skips_missing_glyphs_and_stops_at_the_right_edge(self):
        d = describe("game version=5\nroom 1\n  palette hex{ 00 00 00 }\nend\n"
                     "charset 1 bpp=2 height=2 colors=0,7\n  glyph 65 rows{\n    12\n    .1\n  }\n"
                     "  glyph 66 y=1 rows{ 3 }\nend\n")
        out, w, h = render.draw_text(d, d.charsets[1], "AxB@A", 5, 0, 4)
        # A, nothing for x and @, B one row lower in map entry 3 (0: not given), then A does not fit.
        self.assertEqual((w, h), (4, 2))
        self.assertEqual(out, [5, 7, 0, 0, 0, 5, 0, 0])

    def test_render_modes(self):
        v2 = describe("game version=2\nroom 1\nend\n")
        v4 = describe("game version=4\nroom 1\nend\n")
        # CGA, version 2: colours 1 and 8 are the pair 04 and 0C; the left pixel takes bits 3-2 of
        # the first, the right bits 1-0 of the second.
        out, w, h, pal = render.room_area_in_mode(v2, None, "cga", [1, 8], 2, 1, 16)
        self.assertEqual((out, w, h, pal[:4]), ([1, 0], 2, 1, render.CGA_PALETTE))
        # Version 4 from row 6: phase 2, then phase 3 on row 7 (colour 9: 05, then 0D).
        out, _, _, _ = render.room_area_in_mode(v4, None, "cga", [9, 9, 9, 9], 2, 2, 6)
        self.assertEqual(out, [1, 1, 3, 1])
        # Hercules, version 2: a pixel pair (7, 7) is the pair 0F, four lit dots; the row below is dark.
        out, w, h, pal = render.room_area_in_mode(v2, None, "hercGreen", [7, 7], 2, 1, 16)
        self.assertEqual((out, w, h, pal[1]), ([1, 1, 1, 1, 0, 0, 0, 0], 4, 2, (0, 255, 0)))
        # EGA dithering: a colour half-way between blue and black is the pair 0 and 1, and two rows of
        # it give a checkerboard, the pair's first colour first on even rows.
        v5 = describe("game version=5\nroom 1\n  palette hex{ 00 00 56 }\nend\n")
        self.assertEqual(render.ega_dither_pair((0, 0, 0)), 0x00)
        self.assertEqual(render.ega_dither_pair((255, 255, 255)), 0xFF)
        out, w, h, _ = render.room_area_in_mode(v5, v5.rooms[1], "ega", [0, 0], 1, 2, 16)
        self.assertEqual((w, h), (2, 4))
        self.assertEqual(out, [0, 1, 0, 1, 1, 0, 1, 0])
        with self.assertRaises(render.RenderError):
            render.room_area_in_mode(v2, None, "ega", [0], 1, 1, 16)

    def test_mac_screen_doubles_smooths_by_scale2x_and_brightens(self):
        # A staircase of colour 1 over 0: each step fills the corner towards the next and cuts the
        # one away from it; an isolated pixel stays a plain block; "below" is the row under it.
        pal = [(0, 0, 0), (128, 64, 255)] + [None] * 254
        stairs = [1, 0, 0,
                  0, 1, 0,
                  0, 0, 0]
        out, w, h, shown = render.mac_screen(stairs, 3, 3, pal, {})
        self.assertEqual((w, h), (6, 6))
        rows = [out[y * 6:(y + 1) * 6] for y in range(6)]
        self.assertEqual(rows[0], [1, 1, 0, 0, 0, 0])
        self.assertEqual(rows[1], [1, 0, 1, 0, 0, 0])
        self.assertEqual(rows[2], [0, 1, 1, 1, 0, 0])
        self.assertEqual(rows[3], [0, 0, 1, 1, 0, 0])
        self.assertEqual(render.mac_screen([0, 0, 0, 0, 1, 0, 0, 0, 0], 3, 3, pal, {})[0][14:16], [1, 1])
        plain = render.mac_screen(stairs, 3, 3, pal, {"smoothing": False, "gamma": False})
        self.assertEqual(plain[0][6:12], [1, 1, 0, 0, 0, 0])
        self.assertEqual(plain[3], pal)
        # Gamma 1 / 1.45, rounded down.
        self.assertEqual(shown[1], (158, 98, 255))
        # The row below decides the last row's lower corners.
        self.assertEqual(render.mac_screen([0, 1], 2, 1, pal, {"below": 0, "gamma": False})[0][4:6], [0, 0])
        self.assertEqual(render.mac_screen([0, 1], 2, 1, pal, {"below": 1, "gamma": False})[0][4:6], [0, 1])

    def test_refusals(self):
        cases = [
            (ROOM.replace("codecs=1 zplanes=zp", "codecs=44 zplanes=zp").replace('b=1', 'b=9'), "lay beneath"),
            ("game version=5\npicture p rows{ 4444444444 }\nroom 1\n  palette hex{ 00 00 00 }\n"
             "  image picture=p codecs=1\nend\n", "is 10x1"),
        ]
        for text, message in cases:
            d = describe(text)
            with self.assertRaises(render.RenderError) as e:
                g = {"kind": "room", "room": 1, "camera": 160}
                pixels, w, h, pal = render.render(d, g)
                render.write_ppm(os.path.join(WORK, "x.ppm"), pixels, w, h, pal)
            self.assertIn(message, str(e.exception))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=1)

#!/usr/bin/python3
# Writes the SVG target's seeds: small documents behind the two size bytes the target reads
# first, each with a feature of its own (shapes, paths, gradients, transforms, references,
# text, a viewBox without a size, an inline image, styles).
#   fuzz/corpus/make_svg_seeds.py
import os

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'svg_fuzz')
NS = "xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
# A 1 x 1 red PNG.
PNG = ('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC')
SEEDS = {
    'shapes': (31, 31, "<svg %s width='32' height='32'><rect x='2' y='2' width='10' height='8' rx='2' fill='red'/>"
               "<circle cx='20' cy='20' r='6' fill='none' stroke='blue' stroke-width='2'/>"
               "<ellipse cx='8' cy='24' rx='6' ry='3' fill='#0f08'/>"
               "<line x1='0' y1='31' x2='31' y2='0' stroke='black'/>"
               "<polygon points='16,2 30,10 24,14' fill='orange' opacity='0.5'/></svg>" % NS),
    'path': (47, 23, "<svg %s width='100' height='50'><path d='M10 10 h30 v20 l-15 10 z M60 10 C70 0 90 20 80 40 "
             "S50 45 60 10 Q 75 25 90 5 T 95 45 A 10 5 30 1 0 70 45' fill-rule='evenodd' fill='purple' "
             "stroke='#123456' stroke-dasharray='3 2' stroke-linejoin='round'/></svg>" % NS),
    'gradients': (63, 63, "<svg %s viewBox='0 0 64 64'><defs><linearGradient id='g' x1='0' x2='1'>"
                  "<stop offset='0' stop-color='#fff'/><stop offset='1' stop-color='#00f' stop-opacity='0.3'/>"
                  "</linearGradient><radialGradient id='r' cx='0.5' cy='0.5' r='0.5' spreadMethod='reflect'>"
                  "<stop offset='0.2' stop-color='yellow'/><stop offset='1' stop-color='green'/></radialGradient>"
                  "</defs><rect width='64' height='32' fill='url(#g)'/><circle cx='32' cy='48' r='16' "
                  "fill='url(#r)'/></svg>" % NS),
    'transforms': (15, 15, "<svg %s width='16' height='16'><g transform='translate(8 8) rotate(30) scale(1.5 0.5)'>"
                   "<rect x='-4' y='-4' width='8' height='8' transform='skewX(20) matrix(1 0 0 1 1 1)'/></g>"
                   "</svg>" % NS),
    'use': (31, 15, "<svg %s width='64' height='32'><defs><symbol id='s' viewBox='0 0 10 10'>"
            "<circle cx='5' cy='5' r='4'/></symbol><clipPath id='c'><rect width='20' height='20'/></clipPath>"
            "<mask id='m'><rect width='64' height='32' fill='white' opacity='0.5'/></mask></defs>"
            "<use xlink:href='#s' width='30' height='30' clip-path='url(#c)'/>"
            "<use href='#s' x='32' width='30' height='30' mask='url(#m)'/></svg>" % NS),
    'text': (63, 15, "<svg %s width='64' height='16'><text x='2' y='12' font-size='12' font-family='sans-serif' "
             "fill='black'>Vantrel<tspan dx='2' fill='red'>!</tspan></text></svg>" % NS),
    'viewbox': (63, 31, "<svg %s viewBox='-10 -10 20 10' preserveAspectRatio='xMaxYMid slice'>"
                "<rect x='-10' y='-10' width='20' height='10' fill='teal'/></svg>" % NS),
    'image': (7, 7, "<svg %s width='8' height='8'><image width='8' height='8' "
              "xlink:href='data:image/png;base64,%s'/></svg>" % (NS, PNG)),
    'style': (31, 31, "<?xml version='1.0' encoding='UTF-8'?><svg %s width='32' height='32'><style>"
              ".a{fill:#abc;stroke:#000;stroke-width:1px} #b{opacity:.4}</style><rect class='a' width='16' "
              "height='16'/><rect id='b' x='16' y='16' width='16' height='16' style='fill:rgb(255,0,0)'/>"
              "<filter id='f'><feGaussianBlur stdDeviation='1'/></filter><circle cx='8' cy='24' r='6' "
              "filter='url(#f)'/></svg>" % NS),
}

os.makedirs(out, exist_ok=True)
for name, (w, h, text) in SEEDS.items():
    with open(os.path.join(out, name + '.svg'), 'wb') as f:
        f.write(bytes([w, h]) + text.encode())

#!/usr/bin/env python3
"""Copies the grid's language flags into dists/gui-icons/icons/flags/: one "<code>.svg" per
language code of the program, taken from Debian's iso-flags-svg (public domain) through the
country (or region) each language is shown with."""
import os
import shutil
import sys

FLAGS = "/usr/share/iso-flags-svg/country-4x3"
here = os.path.dirname(os.path.abspath(__file__))
target = os.path.join(here, "..", "dists", "gui-icons", "icons", "flags")

# Language code -> flag file of iso-flags-svg, without ".svg".
COUNTRY = {
    "ar": "sa", "bg": "bg", "ca": "_catalonia", "zh": "cn", "cn": "cn", "tw": "tw", "hr": "hr",
    "cs": "cz", "da": "dk", "nl": "nl", "en": "gb", "gb": "gb", "us": "us", "et": "ee", "fi": "fi",
    "be": "be", "fr": "fr", "fr-ca": "ca", "de": "de", "el": "gr", "he": "il", "hu": "hu", "it": "it",
    "ja": "jp", "ko": "kr", "lt": "lt", "lv": "lv", "nb": "no", "fa": "ir", "pl": "pl", "br": "br",
    "pt": "pt", "ru": "ru", "sr": "rs", "sk": "sk", "es": "es", "eu": "_basque", "sv": "se",
    "tr": "tr", "uk": "ua",
}


def main():
    if not os.path.isdir(FLAGS):
        sys.exit("make-flag-icons: %s is missing (Debian package iso-flags-svg)" % FLAGS)
    if os.path.isdir(target):
        shutil.rmtree(target)
    os.makedirs(target)
    for code, country in sorted(COUNTRY.items()):
        shutil.copyfile(os.path.join(FLAGS, country + ".svg"), os.path.join(target, code + ".svg"))


if __name__ == "__main__":
    main()

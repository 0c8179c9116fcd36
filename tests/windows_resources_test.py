# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
"""What Explorer reads from vesprandel.exe as it ships (in the zip, the very
file the installer holds), read back with pefile: the version resource (its
names, and the version in figures and in words, the project's) and the
icon, each of the .ico's images at Windows' sizes.

    windows_resources_test.py ZIP ICON VERSION DESCRIPTION
"""
import struct
import sys
import unittest
import zipfile

import pefile

from png_rows import png_rows

ZIP, ICON, VERSION, DESCRIPTION = sys.argv[1:5]
del sys.argv[1:5]


def ico_images(path):
    """The .ico's images by (width, height), 0 standing for 256."""
    data = open(path, "rb").read()
    _, kind, count = struct.unpack_from("<HHH", data)
    assert kind == 1, "not an icon"
    images = {}
    for i in range(count):
        width, height, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        images[(width, height)] = data[offset:offset + size]
    return images


def png_alpha(data):
    """An 8-bit RGB or RGBA PNG's opacity, as rows of values from 0 to 255."""
    rows, channels = png_rows(data)
    return [list(line[3::4]) if channels == 4 else [255] * (len(line) // 3) for line in rows]


class Resources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with zipfile.ZipFile(ZIP) as packed:
            name, = (n for n in packed.namelist() if n.endswith("/vesprandel.exe"))
            cls.pe = pefile.PE(data=packed.read(name))

    def test_version_in_words(self):
        strings = {}
        for info in self.pe.FileInfo[0]:
            if info.Key == b"StringFileInfo":
                for table in info.StringTable:
                    self.assertEqual(table.LangID.upper(), b"040904B0")  # US English, Unicode
                    strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
        self.assertEqual(strings.get("ProductName"), "Vesprandel")
        self.assertEqual(strings.get("FileVersion"), VERSION)
        self.assertEqual(strings.get("ProductVersion"), VERSION)
        self.assertEqual(strings.get("FileDescription"), DESCRIPTION)
        self.assertEqual(strings.get("OriginalFilename"), "vesprandel.exe")
        self.assertRegex(strings.get("LegalCopyright", ""), r"^Copyright \(c\) \d{4} .*MIT License")

    def test_translation_names_the_strings_block(self):
        # Explorer finds the strings by the language and code page that
        # VarFileInfo's Translation gives: a block under any other is not read.
        translations, blocks = [], []
        for info in self.pe.FileInfo[0]:
            if info.Key == b"VarFileInfo":
                for var in info.Var:
                    # Pairs of a language and a code page: "0x0409 0x04b0".
                    words = var.entry[b"Translation"].split()
                    translations += [f"{int(language, 16):04X}{int(code_page, 16):04X}"
                                     for language, code_page in zip(words[::2], words[1::2])]
            elif info.Key == b"StringFileInfo":
                blocks += [table.LangID.decode().upper() for table in info.StringTable]
        self.assertEqual(translations, ["040904B0"])
        self.assertEqual(blocks, translations)

    def test_version_in_figures(self):
        fixed = self.pe.VS_FIXEDFILEINFO[0]
        major, minor, patch = (int(part) for part in VERSION.split("."))
        for high, low in ((fixed.FileVersionMS, fixed.FileVersionLS),
                          (fixed.ProductVersionMS, fixed.ProductVersionLS)):
            self.assertEqual((high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF),
                             (major, minor, patch, 0))
        self.assertEqual(fixed.FileType, 1)  # an application

    def test_icon_is_the_icons_images(self):
        by_type = {entry.id: entry for entry in self.pe.DIRECTORY_ENTRY_RESOURCE.entries}
        group = by_type[pefile.RESOURCE_TYPE["RT_GROUP_ICON"]].directory.entries[0]
        icons = {entry.id: entry for entry in
                 by_type[pefile.RESOURCE_TYPE["RT_ICON"]].directory.entries}

        def data_of(entry):
            at = entry.directory.entries[0].data.struct
            return self.pe.get_data(at.OffsetToData, at.Size)

        directory = data_of(group)
        _, kind, count = struct.unpack_from("<HHH", directory)
        self.assertEqual(kind, 1)
        shown = {}
        for i in range(count):
            width, height, _, _, _, _, _, icon_id = struct.unpack_from("<BBBBHHIH", directory,
                                                                      6 + 14 * i)
            shown[(width, height)] = data_of(icons[icon_id])
        expected = ico_images(ICON)
        self.assertEqual(sorted(shown), sorted(expected))
        self.assertEqual(sorted(shown), [(0, 0), (16, 16), (24, 24), (32, 32), (48, 48)])
        for size, image in expected.items():
            self.assertEqual(shown[size], image, f"the {size} image")
        self.assertTrue(shown[(0, 0)].startswith(b"\x89PNG"), "the 256 px image is no PNG")

    def test_icon_stands_on_the_desktops_background(self):
        # Each image clear around the drop, as Windows icons are, and the
        # drop itself opaque: no square of the page's behind it.
        for size, image in ico_images(ICON).items():
            alpha = png_alpha(image)
            side = len(alpha)
            for x, y in ((0, 0), (side - 1, 0), (0, side - 1), (side - 1, side - 1)):
                self.assertEqual(alpha[y][x], 0, f"the {size} image at ({x}, {y})")
            self.assertEqual(alpha[side * 2 // 3][side // 2], 255, f"the {size} image's drop")


if __name__ == "__main__":
    unittest.main(verbosity=2)

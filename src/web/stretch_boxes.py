#!/usr/bin/env python3
"""Lengthens the box pieces and blocks of the page's font (in its ttx form)
that reach the top or the bottom of their cell by 0.06 em at that end. The
font's pieces end within a hundredth of an em of its line, and a screen row,
a whole number of device pixels high, is often taller: a box's side would
show a dark line between two rows. A row's piece now reaches into the rows
above and below it, over the ends of the pieces there."""
import copy
import sys
import xml.etree.ElementTree as ElementTree

# U+2500 to U+259F, but the shades: a dot pattern would be distorted.
PIECES = [code for code in range(0x2500, 0x25A0) if code not in (0x2591, 0x2592, 0x2593)]
LONGER = 0.06  # em: one or two device pixels at the sizes the screen takes


def decompose(glyph, glyphs):
    """A piece drawn as another one moved (the upper half block is the lower
    one, raised) gets that one's outline, so that each is lengthened at its
    own ends."""
    components = glyph.findall("component")
    if not components:
        return
    for component in components:
        dx, dy = int(component.get("x")), int(component.get("y"))
        for contour in glyphs[component.get("glyphName")].findall("contour"):
            moved = copy.deepcopy(contour)
            for point in moved.iter("pt"):
                point.set("x", str(int(point.get("x")) + dx))
                point.set("y", str(int(point.get("y")) + dy))
            glyph.insert(list(glyph).index(component), moved)
        glyph.remove(component)
    if glyph.find("instructions") is None:
        ElementTree.SubElement(glyph, "instructions")


def main():
    path = sys.argv[1]
    tree = ElementTree.parse(path)
    font = tree.getroot()
    em = int(font.find("head/unitsPerEm").get("value"))
    ascent = int(font.find("hhea/ascent").get("value"))
    descent = int(font.find("hhea/descent").get("value"))
    names = {
        entry.get("name")
        for entry in font.iter("map")
        if int(entry.get("code"), 16) in PIECES
    }
    glyphs = {glyph.get("name"): glyph for glyph in font.iter("TTGlyph")}
    for name in names:
        decompose(glyphs[name], glyphs)
    more = round(LONGER * em)
    stretched = 0
    for name in names:
        glyph = glyphs[name]
        ys = [int(point.get("y")) for point in glyph.iter("pt")]
        if not ys:
            continue
        top, bottom = max(ys), min(ys)
        for point in glyph.iter("pt"):
            y = int(point.get("y"))
            if y == top and top >= ascent:
                point.set("y", str(y + more))
            elif y == bottom and bottom <= descent:
                point.set("y", str(y - more))
        stretched += 1
    if stretched == 0:
        sys.exit(f"stretch_boxes: no box pieces in {path}")
    tree.write(path, encoding="utf-8", xml_declaration=True)


if __name__ == "__main__":
    main()

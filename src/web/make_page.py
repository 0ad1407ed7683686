#!/usr/bin/env python3
"""Builds the one self-contained page: the template with the style sheet, the
font (base64), the page script and the compiled program put in."""
import base64
import sys


def script(text):
    # A script element ends at the first "</script", wherever it stands.
    return text.replace("</script", "<\\/script")


def main():
    template, css, page_js, program_js, font, out = sys.argv[1:7]
    with open(template, encoding="utf-8") as f:
        html = f.read()
    parts = {
        "@CSS@": open(css, encoding="utf-8").read(),
        "@FONT@": base64.b64encode(open(font, "rb").read()).decode("ascii"),
        "@PAGE@": script(open(page_js, encoding="utf-8").read()),
        "@PROGRAM@": script(open(program_js, encoding="utf-8").read()),
    }
    for marker, text in parts.items():
        before, found, after = html.partition(marker)
        if not found:
            sys.exit(f"make_page: {marker} missing from {template}")
        html = before + text + after
    with open(out, "w", encoding="utf-8") as f:
        f.write(html)


if __name__ == "__main__":
    main()

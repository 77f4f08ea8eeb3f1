#!/usr/bin/env python3
"""Writes the page's shell for the compiler: web/shell.html with the page's script, the
user guide and the plain program (without vector instructions) put in, so that the one
file of the page holds all of it. The guide's pictures become data: addresses and its
headings get the anchors its links point at. PLAIN is the plain program's script to
put in, or src=NAME for a script beside the page, which the page loads only when the
browser lacks the vector instructions.
  assemble_shell.py SHELL PAGE-SCRIPT GUIDE-MARKDOWN IMAGES-FOLDER CMARK PLAIN OUT
"""
import base64
import html
import json
import pathlib
import re
import subprocess
import sys


def anchor(title):
    """The anchor of a heading, as the guide's own links name it: lower case, without
    punctuation, blanks as hyphens."""
    text = html.unescape(re.sub(r"<[^>]+>", "", title)).strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def guide_html(markdown, images, cmark):
    body = subprocess.run([cmark, "-e", "table", "--unsafe", str(markdown)], check=True,
                          capture_output=True, text=True).stdout

    def picture(match):
        path = images / pathlib.Path(match.group(2)).name
        data = base64.b64encode(path.read_bytes()).decode("ascii")
        return f'{match.group(1)}"data:image/png;base64,{data}"'

    body = re.sub(r'(<img[^>]*\bsrc=)"(images/[^"]+\.png)"', picture, body)
    body = re.sub(r"<h([1-6])>(.*?)</h\1>",
                  lambda m: f'<h{m.group(1)} id="{anchor(m.group(2))}">{m.group(2)}</h{m.group(1)}>', body)
    return body


def main():
    shell, script, markdown, images, cmark, plain, out = sys.argv[1:]
    text = pathlib.Path(shell).read_text(encoding="utf-8")
    if plain.startswith("src="):
        plain_script = f"<script>var kelvantoPlainScript = {json.dumps(plain[4:])};</script>"
    else:
        plain_script = "<script>\n" + pathlib.Path(plain).read_text(encoding="utf-8") + "\n</script>"
    for marker, content in (("<!-- the plain program -->", plain_script),
                            ("<!-- the page's script -->", pathlib.Path(script).read_text(encoding="utf-8")),
                            ("<!-- the guide -->", guide_html(pathlib.Path(markdown), pathlib.Path(images), cmark))):
        if text.count(marker) != 1:
            sys.exit(f"assemble_shell.py: {shell} must hold {marker} once")
        text = text.replace(marker, content)
    pathlib.Path(out).write_text(text, encoding="utf-8")


main()

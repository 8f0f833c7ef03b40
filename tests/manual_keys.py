#!/usr/bin/env python3
"""The manual page of vlexport against the program's own output.

    manual_keys.py BIN_DIR PAGE

Makes a demo image of every cartridge (games 6, 5, 3 and 12) with vlmkdemo,
exports each with `vlexport -j` and checks man/vlexport.1:

- every file that vlexport wrote is named in the page;
- every report of every JSON document, and the image facts of every
  cartridge, have an entry in the KEYS section: a .TP item whose tag lines
  (.TP/.TQ) name the report's CSV file;
- that entry lists every key of the report's "columns" as \\fBkey\\fR, in
  the order of the columns, each followed by its "heading" in parentheses
  (before any "; games ..." note), the Japanese of the page's strings
  standing for the headings;
- an entry lists no key that none of its files has, and names no file
  that vlexport does not write.

A key missing from one report's entry is caught even where the entry of
another report lists it.
"""

import json
import os
import re
import subprocess
import sys
import tempfile

from programs import program

# The demo cartridges: vlmkdemo's game, the image facts' file, the JSON
# documents.
CARTRIDGES = [
    ("6", "vl6image.csv", ["vl6.json"]),
    ("5", "vl5image.csv", ["vl5.json"]),
    ("3", "vl3image.csv", ["vl3.json"]),
    ("12", "vl12image.csv", ["vl1.json", "vl2.json"]),
]

FILE_NAME = re.compile(r"vl[0-9]+[a-z]*\.(?:csv|json)")
KEY = re.compile(r"\\fB([a-z][a-z0-9_]*)\\fR")


def run(args):
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        sys.exit(f"manual_keys: {' '.join(args)} failed ({result.returncode}): "
                 f"{result.stderr.decode(errors='replace')}")


def decode_glyphs(text):
    return re.sub(r"\\\[u([0-9A-F]{4,6})\]", lambda m: chr(int(m.group(1), 16)), text)


def read_page(path):
    """The page's lines with its strings put in (their Japanese forms) and
    the escapes that only steer hyphenation and spacing removed."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    strings = {}
    for line in lines:
        m = re.match(r"\.ie c \\\[u[0-9A-F]+\] \.ds (\S+) (.*)$", line)
        if m:
            strings[m.group(1)] = decode_glyphs(m.group(2))

    def expand(line):
        line = re.sub(r"\\\*\[([^\]]+)\]", lambda m: strings.get(m.group(1), m.group(0)), line)
        return line.replace("\\%", "").replace("\\&", "")

    return [expand(line) for line in lines]


def keys_section(lines):
    start = next((i for i, line in enumerate(lines) if re.match(r"\.SH +\"?KEYS\"?\s*$", line)), None)
    if start is None:
        return None
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith(".SH")), len(lines))
    return lines[start + 1:end]


def entries_of(section):
    """The .TP items of a section: (file names of the tags, body text)."""
    entries = []
    i = 0
    while i < len(section):
        if not section[i].startswith(".TP"):
            i += 1
            continue
        tags = []
        body = []
        i += 1
        if i < len(section):
            tags.append(section[i])
            i += 1
        while i < len(section) and not section[i].startswith((".TP", ".SS", ".SH")):
            if section[i].startswith(".TQ") and i + 1 < len(section):
                tags.append(section[i + 1])
                i += 2
                continue
            body.append(section[i])
            i += 1
        names = set()
        for tag in tags:
            names.update(FILE_NAME.findall(tag))
        entries.append((names, "\n".join(body)))
    return entries


def parenthesised_after(text, at):
    """The text inside the first balanced parentheses from `at` on, or None."""
    start = text.find("(", at)
    if start < 0:
        return None
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                return text[start + 1:i]
    return None


def check_entry(failures, file, columns, entries):
    """columns: (key, heading or None) in column order."""
    bodies = [body for names, body in entries if file in names]
    if not bodies:
        failures.append(f"{file}: no entry in KEYS")
        return
    body = "\n".join(bodies)
    last = -1
    for key, heading in columns:
        marked = "\\fB" + key + "\\fR"
        at = body.find(marked)
        if at < 0:
            failures.append(f"{file}: key {key} is missing from its entry")
            continue
        if at < last:
            failures.append(f"{file}: key {key} is out of the columns' order")
        last = at
        if heading is None:
            continue
        inside = parenthesised_after(body, at + len(marked))
        shown = inside.split(";")[0].strip() if inside is not None else None
        if shown != heading:
            failures.append(f"{file}: key {key} shows the heading {shown!r}, the program {heading!r}")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: manual_keys.py BIN_DIR PAGE")
    bin_dir, page = sys.argv[1], sys.argv[2]
    mkdemo = program(bin_dir, "vlmkdemo", "manual_keys")
    export = program(bin_dir, "vlexport", "manual_keys")

    lines = read_page(page)
    text = "\n".join(lines)
    section = keys_section(lines)
    if section is None:
        sys.exit(f"manual_keys: {page} has no KEYS section")
    entries = entries_of(section)

    failures = []
    unread = False  # a JSON document that could not be read: keys unknown
    written = set()
    keys_of_file = {}
    with tempfile.TemporaryDirectory() as tmp:
        for game, image_file, documents in CARTRIDGES:
            image = os.path.join(tmp, f"game{game}.smc")
            out = os.path.join(tmp, f"out{game}")
            os.mkdir(out)
            run([mkdemo, game, image])
            run([export, "-js", image, out])
            files = sorted(os.listdir(out))
            written.update(files)
            for document in documents + [image_file]:
                if document not in files:
                    failures.append(f"game {game}: vlexport did not write {document}")

            # The image facts: the keys of the CSV file's first line.
            with open(os.path.join(out, image_file), encoding="utf-8-sig", newline="") as f:
                facts = f.readline().rstrip("\r\n").split(",")
            keys_of_file[image_file] = set(facts)
            check_entry(failures, image_file, [(key, None) for key in facts], entries)

            for document in documents:
                path = os.path.join(out, document)
                if not os.path.exists(path):
                    continue
                try:
                    with open(path, encoding="utf-8") as f:
                        doc = json.load(f)
                except ValueError as e:
                    failures.append(f"{document}: not a JSON document: {e}")
                    unread = True
                    continue
                if list(doc["image"]) != facts:
                    failures.append(f"{document}: its image keys differ from {image_file}")
                for name, report in doc["reports"].items():
                    file = name + ".csv"
                    if file not in files:
                        failures.append(f"{document}: report {name} has no file {file}")
                    columns = [(c["key"], c["heading"]) for c in report["columns"]]
                    keys_of_file.setdefault(file, set()).update(key for key, _ in columns)
                    check_entry(failures, file, columns, entries)

    if not written:
        failures.append("vlexport wrote no files")
    for file in sorted(written):
        if file not in text:
            failures.append(f"{file}: written by vlexport but not named in the page")

    # Nothing stale: every key of an entry belongs to one of its files (when
    # every document could be read), and every file named in the page is one
    # that vlexport writes.
    for names, body in entries:
        for name in sorted(names):
            if name not in written:
                failures.append(f"{name}: named in KEYS but not written by vlexport")
        if unread:
            continue
        known = set().union(*(keys_of_file.get(name, set()) for name in names))
        for key in KEY.findall(body):
            if key not in known:
                failures.append(f"{', '.join(sorted(names))}: key {key} is in none of these files")
    for name in sorted(set(FILE_NAME.findall(text))):
        if name not in written:
            failures.append(f"{name}: named in the page but not written by vlexport")

    for failure in failures:
        print(failure)
    if failures:
        print(f"manual_keys: {len(failures)} failures in {page}")
        return 1
    print(f"manual_keys: {len(written)} files and the keys of every report are in {page}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Reads vlexport's CSV and JSON back against the analysers' text reports.

Usage: export_readback.py BIN_DIR

For every demo image (each game, plain and with a copier header and the
internal header at 0x7FC0) the analysers write their text reports into one
directory and vlexport -j writes its files into another. Each text report
is parsed from its layout alone, and the CSV of the same name must hold its
records value for value; each JSON document must hold the CSV tables and
the image's facts. Exits 1 with the file, record and key of every fault.
"""

import csv
import io
import json
import os
import re
import subprocess
import sys
import tempfile

EXE = ".exe" if os.name == "nt" else ""

# The demo images: the generator's game argument, the analysers that read
# it, the image-facts file and the JSON documents vlexport writes for it
# (the cartridge of games 1 and 2 has one of each game).
def demo_games(bin_dir):
    """The demo images the image builder makes (vlmkdemo --list): for each,
    the game as vlmkdemo takes it, the analysers that read it, the file of
    the image's facts and the JSON documents vlexport writes (by game)."""
    p = subprocess.run([os.path.join(bin_dir, "vlmkdemo" + EXE), "--list"], capture_output=True, text=True, check=True)
    games = []
    for line in p.stdout.splitlines():
        game, *analysers = line.split()
        numbers = [int(re.fullmatch(r"vl(\d+)analyzer", a)[1]) for a in analysers]
        games.append((game, analysers, f"vl{game}image.csv", {f"vl{n}.json": n for n in numbers}))
    return games

# The image variants: generator switches, copier-header size, offset of the
# internal header in the ROM.
VARIANTS = [
    ("plain", [], 0, 0xFFC0),
    ("copier-7fc0", ["-c", "-7"], 512, 0x7FC0),
]

KEY = re.compile(r"[a-z][a-z0-9_]*")
ABSENT = re.compile(r"-{3,}")  # a field-wide run of hyphens: no value
NUMBER = re.compile(r"-?\d+")
FLAGS = {"○": "1", "×": "0"}


class Failure(Exception):
    def __init__(self, file, record, key, message):
        super().__init__(f"{file}: record {record}: {key}: {message}")


class Ref:
    """A reference the text shows by its name only: CSV KEY (the number)
    and KEY_name. The number is empty exactly when the text shows hyphens,
    and present whenever the text shows a name. An action slot always
    holds a code, whose name may be empty: it is never absent."""

    def __init__(self, text, may_be_absent=True):
        text = text.strip()
        self.absent = may_be_absent and ABSENT.fullmatch(text) is not None
        self.name = "" if self.absent else text


def value(text):
    """The CSV form of a value as the text shows it."""
    text = text.strip()
    if ABSENT.fullmatch(text):
        return ""
    if text in FLAGS:
        return FLAGS[text]
    if NUMBER.fullmatch(text):
        return str(int(text))
    return text


def record_number(file, dec, hexa):
    if int(dec) != int(hexa, 16):
        raise Failure(file, dec, "no", f"text shows {dec} with hex {hexa}")
    return str(int(dec))


def blocks(lines):
    """The blocks of a block report: runs of lines between empty lines."""
    block = []
    for line in lines:
        if line:
            block.append(line)
        elif block:
            yield block
            block = []
    if block:
        yield block


def expect(file, record, line, pattern):
    m = re.fullmatch(pattern, line)
    if m is None:
        raise Failure(file, record, "-", f"text line not of the layout: {line!r}")
    return m


# ---- Parsers of the text layouts ------------------------------------------------
# Each returns the expected rows: (record label, [(key, str or Ref), ...]).


def table_rows(file, lines, keys, game):
    """`NNN(NN): NAME<pad> : v1, v2, ...` after a heading line; the values
    fill the CSV columns after no and name in order, a reference taking
    KEY and KEY_name. In monmisc the values before the first comma are
    separated by blanks, and games 6 and 5 may end in the status label."""
    monmisc = file.endswith("monmisc.txt")
    optional_tail = "initial_status" if monmisc and game in ("6", "5") else None
    columns = []  # (key, is_reference) after no and name
    for i, key in enumerate(keys[2:], 2):
        if key.endswith("_name") and key[: -len("_name")] == keys[i - 1]:
            continue
        columns.append((key, i + 1 < len(keys) and keys[i + 1] == key + "_name"))
    rows = []
    for line in lines[1:]:
        m = expect(file, "-", line, r"(\d{3})\(([0-9A-F]{2,3})\): ([^:]*?) *:(.*)")
        no = record_number(file, m[1], m[2])
        pieces = m[4].split(",")
        if monmisc:
            pieces = pieces[0].split() + pieces[1:]
        if optional_tail and len(pieces) == len(columns) - 1:
            pieces.append("")
        if len(pieces) != len(columns):
            raise Failure(file, no, "-", f"text shows {len(pieces)} values for {len(columns)} columns")
        row = [("no", no), ("name", m[3])]
        for (key, is_reference), piece in zip(columns, pieces):
            row.append((key, Ref(piece) if is_reference else value(piece)))
        rows.append((no, row))
    return rows


def split_action(rest):
    """The rest of a slot line after `SS:`: ` NAME`, ` (NOTE)`, both or none."""
    if not rest:
        return "", ""
    if not rest.startswith(" ") or len(rest) < 2:
        return None
    rest = rest[1:]
    if rest.startswith("("):
        name, note = "", rest
    elif " (" in rest:
        name, note = rest.split(" (", 1)
        note = "(" + note
    else:
        return rest, ""
    if not note.endswith(")"):
        return None
    return name, note[1:-1]


def monact_rows(file, lines, keys, game):
    rows = []
    for block in blocks(lines):
        m = expect(file, "-", block[0], r"\[No\.(\d{3})\(([0-9A-F]{2})\): (.*)\]")
        no = record_number(file, m[1], m[2])
        fields = [("no", no), ("name", m[3])]
        i = 1
        if game not in ("1", "2"):
            m = expect(file, no, block[i], r"行動回数:   (.*)")
            fields.append(("action_count_label", m[1]))
            i += 1
        if game == "5":
            m = expect(file, no, block[i], r"行動タイプ: (\d+) \((.*)\)")
            fields += [("action_type", m[1]), ("action_type_label", m[2])]
            i += 1
        expect(file, no, block[i], r"No\. 行動")
        for line in block[i + 1 :]:
            m = expect(file, no, line, r"(\d{2}):(.*)")
            action = split_action(m[2])
            if action is None:
                raise Failure(file, no, "-", f"slot line not of the layout: {line!r}")
            rows.append((f"{no} slot {m[1]}", fields + [
                ("slot", str(int(m[1]))), ("action", Ref(action[0], may_be_absent=False)), ("note", action[1])]))
    return rows


def monenc_rows(file, lines, keys, game):
    rows = []
    for block in blocks(lines):
        m = expect(file, "-", block[0], r"\[(\d{3})\(([0-9A-F]{2})\)\]")
        no = record_number(file, m[1], m[2])
        m = expect(file, no, block[1], r"レベル: ([ \d]{3})")
        fields = [("no", no), ("level", value(m[1]))]
        expect(file, no, block[2], r"No\. モンスター")
        slots = block[3:]
        if game == "2":
            m = expect(file, no, slots[-1], r"サブパーティ: (.*)")
            party = m[1].split(",")
            if len(party) != 4:
                raise Failure(file, no, "sub_party", f"text shows {len(party)} members")
            fields += [(f"sub_party_{k}", Ref(name)) for k, name in enumerate(party, 1)]
            slots = slots[:-1]
        for line in slots:
            m = expect(file, no, line, r"(\d{2}): (.*)")
            rows.append((f"{no} slot {m[1]}", fields + [("slot", str(int(m[1]))), ("monster", Ref(m[2]))]))
    return rows


def monmap_rows(file, lines, keys, game):
    rows = []
    for block in blocks(lines):
        m = expect(file, "-", block[0], r"\[No\.(\d): (.*)\]")
        fields = [("no", m[1]), ("name", m[2])]
        for r, line in enumerate(block[1:]):
            expect(file, m[1], line, r"(\d{3}|---)( (\d{3}|---))*")
            for c, cell in enumerate(line.split(" ")):
                rows.append((f"{m[1]} row {r} column {c}",
                             fields + [("row", str(r)), ("column", str(c)), ("group", value(cell))]))
    return rows


def chrlvup_rows(file, lines, keys, game):
    """After `level` the CSV holds the seven statistics and the experience,
    in the order of the text's columns."""
    stats = keys[keys.index("level") + 1 :] if "level" in keys else []
    rows = []
    for block in blocks(lines):
        m = expect(file, "-", block[0], r"\[No\.(\d{3})\(([0-9A-F]{2})\): ([^(]*)\((.*)\)\]")
        no = record_number(file, m[1], m[2])
        fields = [("no", no), ("character", Ref(m[3])), ("label", m[4])]
        expect(file, no, block[1], r"LV .*")
        levels = block[2:]
        if not levels:
            rows.append((no, fields + [("level", "")] + [(k, "") for k in stats]))
        for line in levels:
            m = expect(file, no, line, r"([ \d]\d):  (.*)")
            values = m[2].split(",")
            if len(values) != len(stats):
                raise Failure(file, no, "-", f"text shows {len(values)} values for {len(stats)} columns")
            rows.append((f"{no} level {m[1].strip()}",
                         fields + [("level", value(m[1]))] + [(k, value(v)) for k, v in zip(stats, values)]))
    return rows


# The layout of each report, by the name after the game's prefix.
LAYOUTS = {
    "monparam": table_rows,
    "monregist": table_rows,
    "monitem": table_rows,
    "monmisc": table_rows,
    "itemparam": table_rows,
    "spellparam": table_rows,
    "chrregist": table_rows,
    "chrequip": table_rows,
    "monact": monact_rows,
    "monenc": monenc_rows,
    "monmap": monmap_rows,
    "chrlvup": chrlvup_rows,
}


# ---- Reading and comparing -------------------------------------------------------


def read_csv(path):
    """The key line and rows of a CSV file, checked strictly."""
    file = os.path.basename(path)
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(b"\xef\xbb\xbf"):
        raise Failure(file, "-", "-", "no UTF-8 byte order mark")
    if data.count(b"\n") != data.count(b"\r\n"):
        raise Failure(file, "-", "-", "a line feed without carriage return")
    try:
        text = data[3:].decode("utf-8")
        rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    except (UnicodeDecodeError, csv.Error) as e:
        raise Failure(file, "-", "-", f"not readable: {e}")
    if not rows:
        raise Failure(file, "-", "-", "no key line")
    keys = rows[0]
    for n, row in enumerate(rows[1:], 2):
        if len(row) != len(keys):
            raise Failure(file, f"line {n}", "-", f"{len(row)} fields, the key line has {len(keys)}")
    for key in keys:
        if not KEY.fullmatch(key):
            raise Failure(file, "-", key, "key not lower-case ASCII")
        if keys.count(key) > 1:
            raise Failure(file, "-", key, "key repeated")
    return keys, rows[1:]


def read_text(path):
    with open(path, "rb") as f:
        data = f.read()
    if data.count(b"\n") != data.count(b"\r\n"):
        raise Failure(os.path.basename(path), "-", "-", "text report not CR LF")
    lines = data.decode("cp932").split("\r\n")
    if lines and lines[-1] == "":
        lines.pop()
    return lines


def shown_keys(fields):
    for key, want in fields:
        yield key
        if isinstance(want, Ref):
            yield key + "_name"


def compare(file, expected, keys, rows):
    # The columns the text shows come in its order; the others may lie
    # between them.
    if expected:
        order = list(shown_keys(expected[0][1]))
        rest = iter(keys)
        if not all(key in rest for key in order):
            raise Failure(file, "-", "-", f"key line {keys} not in the text's order {order}")
    for (record, fields), row in zip(expected, rows):
        csv_row = dict(zip(keys, row))
        for key, want in fields:
            if isinstance(want, Ref):
                name_key = key + "_name"
                for k in (key, name_key):
                    if k not in csv_row:
                        raise Failure(file, record, k, "no such CSV column")
                if csv_row[name_key] != want.name:
                    raise Failure(file, record, name_key, f"text {want.name!r}, CSV {csv_row[name_key]!r}")
                number = csv_row[key]
                if want.absent and number != "":
                    raise Failure(file, record, key, f"text shows no value, CSV {number!r}")
                if not want.absent and want.name and number == "":
                    raise Failure(file, record, key, f"text shows {want.name!r}, CSV number empty")
            else:
                if key not in csv_row:
                    raise Failure(file, record, key, "no such CSV column")
                if csv_row[key] != want:
                    raise Failure(file, record, key, f"text {want!r}, CSV {csv_row[key]!r}")
    if len(expected) != len(rows):
        raise Failure(file, "-", "-", f"text has {len(expected)} records, CSV {len(rows)}")


def json_matches(field, v, kind):
    """A JSON value against its CSV field: numbers as integers, texts as
    strings, an empty field as null (or "" in a text column)."""
    if field == "":
        return v is None or (kind == "text" and v == "")
    if kind == "number":
        return type(v) is int and str(v) == field
    return v == field


# The reports of each document read so far, by its file name.
REPORTS_OF_GAME = {}


def bits_at(image, base, run, extra=0):
    """The bits of a run ({byte, shift, bits}) of the record at file offset
    base, extra bits further on (a later slot)."""
    first = run["byte"] * 8 + run["shift"] + extra
    start, shift = base + first // 8, first % 8
    if start < 0 or start + (shift + run["bits"] + 7) // 8 > len(image):
        raise IndexError
    value = int.from_bytes(image[start:start + (shift + run["bits"] + 7) // 8], "little")
    return (value >> shift) & ((1 << run["bits"]) - 1)


def record_base(records, k):
    return records["offsets"][k] if "offsets" in records else records["offset"] + k * records["record_size"]


def stored_value(image, records, stored, k, slot):
    """What the layout that a column's "stored" gives says record k (slot
    slot) holds: a number, None where it is not stored for that record (or
    its bits are a code), or "absent" where it holds the value shown as
    absent. Written from the JSON's description alone."""
    if any(f["record"] == k for f in stored.get("fixed", [])):
        return None
    base = record_base(records, k)
    if "where" in stored:
        where = stored["where"]
        held = bits_at(image, base, where, slot * where.get("slot_bits", 0))
        if ("is" in where and held != where["is"]) or ("is_not" in where and held == where["is_not"]):
            return None
    if "in" in stored:
        if stored["in"]["index"] is None:
            return None  # the record it lies in is the program's choice
        index = bits_at(image, base, stored["in"]["index"])
        if index >= stored["in"]["records"]["count"]:
            return None  # it names no record: the value is not stored
        base = record_base(stored["in"]["records"], index)

    def run_bits(run, extra):
        if "table" in run:
            return bits_at(image, record_base(run["table"], k), run, extra)
        return bits_at(image, base, run, extra)

    raw = run_bits(stored, slot * stored.get("slot_bits", 0))
    if "high" in stored:
        raw |= run_bits(stored["high"], 0) << stored["bits"]
    if stored.get("coded"):
        return None
    width = stored["bits"] + stored.get("high", {}).get("bits", 0)
    if stored.get("signed") and raw >> (width - 1):
        raw -= 1 << width
    if "none" in stored and raw == stored["none"]:
        return "absent"
    return raw


def check_stored(file, name, table, jrows, image, primary):
    """Every value of a stored column is the one its layout places in the
    image: the record's number from the row's "no", its slot from its place
    among that record's rows."""
    records = table.get("records")
    stored = [c for c in table["columns"] if "stored" in c]
    if stored and records is None:
        raise Failure(file, name, "records", "stored columns but no place of the records")
    slots = {}
    for n, row in enumerate(jrows, 1):
        k = row["no"]
        slot = slots.get(k, 0)
        slots[k] = slot + 1
        for c in stored:
            value = row[c["key"]]
            if value is None and "slot_bits" in c["stored"] and all(row[s] is None for s in primary[1:]):
                continue  # the one row of a block without slots
            try:
                want = stored_value(image, records, c["stored"], k, slot)
            except IndexError:
                raise Failure(file, f"{name} row {n}", c["key"], "its place lies outside the image")
            if want is None:
                continue
            if (want == "absent" and value is not None) or (want != "absent" and value != want):
                raise Failure(file, f"{name} row {n}", c["key"], f"JSON {value!r}, the image's bits {want!r}")


def check_json_table(file, name, table, keys, rows, image):
    columns = table.get("columns")
    if not isinstance(columns, list) or [c.get("key") for c in columns] != keys:
        raise Failure(file, name, "columns", "keys differ from the CSV key line")
    kinds = {}
    for c in columns:
        if not {"key", "heading", "type"} <= set(c) <= {"key", "heading", "type", "refers", "refers_in_part", "stored"} \
                or c["type"] not in ("number", "text"):
            raise Failure(file, name, c["key"], f"column description {c!r}")
        if "refers" in c and not (c["type"] == "number" and c["refers"] in REPORTS_OF_GAME.get(file, ())):
            raise Failure(file, name, c["key"], f"a reference to no report of the game {c!r}")
        kinds[c["key"]] = c["type"]
    primary = table.get("primary_key")
    if not isinstance(primary, list) or not primary or not set(primary) <= set(keys) or primary[0] != "no":
        raise Failure(file, name, "primary_key", f"{primary!r}")
    jrows = table.get("rows")
    if not isinstance(jrows, list) or len(jrows) != len(rows):
        raise Failure(file, name, "rows", f"{len(jrows or [])} rows, CSV {len(rows)}")
    for n, (jrow, row) in enumerate(zip(jrows, rows), 1):
        if list(jrow) != keys:
            raise Failure(file, f"{name} row {n}", "-", f"keys {list(jrow)}")
        for key, field in zip(keys, row):
            if not json_matches(field, jrow[key], kinds[key]):
                raise Failure(file, f"{name} row {n}", key,
                              f"JSON {jrow[key]!r} in a {kinds[key]} column, CSV {field!r}")
    check_stored(file, name, table, jrows, image, primary)


def check_json(path, game, stems, export_dir, image_csv, image):
    file = os.path.basename(path)
    try:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
    except (ValueError, UnicodeDecodeError) as e:
        raise Failure(file, "-", "-", f"not JSON: {e}")
    if doc.get("game") != game:
        raise Failure(file, "-", "game", f"{doc.get('game')!r}")
    reports = doc.get("reports")
    if not isinstance(reports, dict) or set(reports) != stems:
        raise Failure(file, "-", "reports", f"{sorted(reports or [])}, expected {sorted(stems)}")
    REPORTS_OF_GAME[file] = set(reports)
    for stem in sorted(stems):
        keys, rows = read_csv(os.path.join(export_dir, stem + ".csv"))
        check_json_table(file, stem, reports[stem], keys, rows, image)
    keys, rows = read_csv(os.path.join(export_dir, image_csv))
    image = doc.get("image")
    if not isinstance(image, dict) or list(image) != keys:
        raise Failure(file, "image", "-", f"keys differ from {image_csv}")
    # The facts have no column descriptions: a decimal CSV field is a number.
    for key, field in zip(keys, rows[0]):
        kind = "number" if NUMBER.fullmatch(field) else "text"
        if not json_matches(field, image[key], kind):
            raise Failure(file, "image", key, f"JSON {image[key]!r}, CSV {field!r}")


def check_image_csv(path, image_path, copier, header):
    """The facts of a generated image: its size, its copier header, where
    its internal header lies, and a checksum that holds."""
    file = os.path.basename(path)
    keys, rows = read_csv(path)
    if len(rows) != 1:
        raise Failure(file, "-", "-", f"{len(rows)} rows")
    facts = dict(zip(keys, rows[0]))
    want = {
        "image_size": str(os.path.getsize(image_path)),
        "copier_header": str(copier),
        "header_offset": str(copier + header),
        "checksum_ok": "1",
    }
    for key, v in want.items():
        if facts.get(key) != v:
            raise Failure(file, "image", key, f"expected {v}, CSV {facts.get(key)!r}")


def run(args):
    try:
        p = subprocess.run(args, capture_output=True, text=True)
    except OSError as e:
        raise Failure(os.path.basename(args[0]), "-", "-", f"cannot run: {e}")
    if p.returncode != 0:
        raise Failure(os.path.basename(args[0]), "-", "-",
                      f"exit status {p.returncode}: {p.stderr.strip()} ({' '.join(args)})")


def check_image(bin_dir, work, game, analysers, image_csv, documents, variant):
    label, switches, copier, header = variant
    base = os.path.join(work, f"vl{game}-{label}")
    image = base + ".smc"
    text_dir, export_dir = base + "-text", base + "-export"
    os.makedirs(text_dir)
    os.makedirs(export_dir)

    def program(name):
        return os.path.join(bin_dir, name + EXE)

    run([program("vlmkdemo"), game, image] + switches)
    for analyser in analysers:
        run([program(analyser), image, text_dir])
    run([program("vlexport"), "-j", image, export_dir])

    failures, records = [], 0
    stems = sorted(f[:-4] for f in os.listdir(text_dir) if f.endswith(".txt"))
    packages = {f"vl{number}.datapackage.json" for number in documents.values()}
    expected_files = {s + ".csv" for s in stems} | {image_csv} | set(documents) | packages
    written = set(os.listdir(export_dir))
    if written != expected_files:
        failures.append(f"[{label}] vlexport of game {game}: files missing "
                        f"{sorted(expected_files - written)}, unexpected {sorted(written - expected_files)}")
    for stem in stems:
        m = re.fullmatch(r"vl(\d+)([a-z]+)", stem)
        try:
            layout = LAYOUTS.get(m[2]) if m else None
            if layout is None:
                raise Failure(stem + ".txt", "-", "-", "no layout known for this report")
            csv_path = os.path.join(export_dir, stem + ".csv")
            if not os.path.exists(csv_path):
                continue  # reported with the file set
            keys, rows = read_csv(csv_path)
            lines = read_text(os.path.join(text_dir, stem + ".txt"))
            expected = layout(stem + ".txt", lines, keys, m[1])
            compare(stem + ".csv", expected, keys, rows)
            records += len(expected)
        except Failure as e:
            failures.append(f"[{label}] {e}")
        except IndexError:
            failures.append(f"[{label}] {stem}.txt: a block ends before its layout does")
    try:
        check_image_csv(os.path.join(export_dir, image_csv), image, copier, header)
        for document, number in documents.items():
            # Game N's document holds the reports whose prefix names N
            # (vl12monmap is in the documents of games 1 and 2).
            own = {s for s in stems if str(number) in re.match(r"vl(\d+)", s)[1]}
            with open(image, "rb") as f:
                image_bytes = f.read()
            check_json(os.path.join(export_dir, document), number, own, export_dir, image_csv, image_bytes)
    except (Failure, OSError) as e:
        failures.append(f"[{label}] {e}")
    return failures, len(stems), records


def main():
    if len(sys.argv) != 2:
        print("usage: export_readback.py BIN_DIR", file=sys.stderr)
        return 2
    bin_dir = sys.argv[1]
    failures, reports, records = [], 0, 0
    with tempfile.TemporaryDirectory(prefix="vl-readback-") as work:
        games = demo_games(bin_dir)
        for game, analysers, image_csv, documents in games:
            for variant in VARIANTS:
                try:
                    f, n, r = check_image(bin_dir, work, game, analysers, image_csv, documents, variant)
                except Failure as e:
                    f, n, r = [f"[game {game} {variant[0]}] {e}"], 0, 0
                failures += f
                reports += n
                records += r
    for failure in failures:
        print("FAIL", failure)
    if failures:
        print(f"{len(failures)} failure(s)")
        return 1
    print(f"read back {reports} reports ({records} records) of {len(games) * len(VARIANTS)} images:"
          " CSV and JSON match the text")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""vlexport's data packages and SQL files, read as other tools read them.

    data_package.py BIN_DIR [SQLITE3]

Makes the demo image of every cartridge with vlmkdemo, exports it with
`vlexport -js` and checks:

- every vlN.datapackage.json with a reader written here from the Data
  Package and Table Schema description (no frictionless library: it is not
  installable here): names, paths, formats, every field's type and title
  (titles told apart within a resource), each CSV's header against the
  fields, every value against its type, missing values and constraints,
  every primary key unique and never missing, every foreign key resolving
  or missing; every CSV file that vlexport wrote is a resource;
- the foreign keys and primary keys against the JSON document's
  `primary_key` and `refers` (a reference only in part is no foreign key);
- every vlN.sql loaded into a fresh database by the sqlite3 program (run
  twice, as a user loads it again), each table with the CSV's row count,
  the declared types and the types stored, NULL for exactly the empty
  fields, a join of the monsters' drops with the items, and ORDER BY hp
  numeric; the two SQL files of games 1 and 2 loaded into one database.

With VL_PSQL set (a psql command line, such as "psql -h /tmp -d test"), the
SQL files are loaded into PostgreSQL as well and the row counts queried.
"""

import csv
import io
import json
import os
import re
import shlex
import sqlite3
import subprocess
import sys
import tempfile

from programs import program

CARTRIDGES = [("6", [6]), ("5", [5]), ("3", [3]), ("12", [1, 2])]
NAME = re.compile(r"^[a-z0-9._-]+$")
INTEGER = re.compile(r"^[+-]?[0-9]+$")
DEFAULT_TRUE = ["true", "True", "TRUE", "1"]
DEFAULT_FALSE = ["false", "False", "FALSE", "0"]
SQL_TYPES = {"integer": "BIGINT", "boolean": "BOOLEAN", "string": "TEXT"}

failures = []


def fail(where, message):
    failures.append(f"{where}: {message}")


def read_table(path):
    """A CSV file as the default dialect reads it: a header line, comma,
    double quote, CR LF; a leading byte-order mark is the encoding's."""
    with open(path, "rb") as f:
        data = f.read().decode("utf-8")
    if data.startswith("\ufeff"):
        data = data[1:]
    rows = list(csv.reader(io.StringIO(data, newline=""), strict=True))
    return rows[0], rows[1:]


def cast(field, text, missing):
    """A value as its field's type reads it: (ok, value); None is missing."""
    if text in missing:
        return True, None
    kind = field["type"]
    if kind == "integer":
        return (True, int(text)) if INTEGER.match(text) else (False, None)
    if kind == "boolean":
        if text in field.get("trueValues", DEFAULT_TRUE):
            return True, True
        if text in field.get("falseValues", DEFAULT_FALSE):
            return True, False
        return False, None
    if kind == "string":
        return True, text
    return False, None


def check_package(out, package_file):
    """Validates one package; returns {resource: (fields, typed rows)}."""
    where = package_file
    with open(os.path.join(out, package_file), encoding="utf-8") as f:
        package = json.load(f)
    if not NAME.match(package.get("name", "")):
        fail(where, f"package name {package.get('name')!r}")
    resources = package.get("resources")
    if not isinstance(resources, list) or not resources:
        fail(where, "no resources")
        return {}
    tables = {}
    names = [r.get("name", "") for r in resources]
    if len(set(names)) != len(names):
        fail(where, "resource names are not unique")
    for r in resources:
        name = r.get("name", "")
        at = f"{where}: {name}"
        if not NAME.match(name):
            fail(at, "resource name")
        path = r.get("path", "")
        if path.startswith("/") or ".." in path.split("/") or "\\" in path:
            fail(at, f"path {path!r} is not relative")
            continue
        if r.get("format") != "csv" or r.get("mediatype") != "text/csv" or r.get("encoding") != "utf-8":
            fail(at, "format, mediatype or encoding")
        if "dialect" in r:
            fail(at, "a dialect: the files use the default one")
        schema = r.get("schema", {})
        fields = schema.get("fields", [])
        missing = schema.get("missingValues", [""])
        if missing != [""]:
            fail(at, f"missingValues {missing}")
        titles = [f.get("title") for f in fields]
        if None in titles or len(set(titles)) != len(titles):
            fail(at, f"titles missing or shared: {titles}")
        for fd in fields:
            if fd.get("type") not in ("integer", "number", "string", "boolean"):
                fail(at, f"field {fd.get('name')}: type {fd.get('type')}")
        header, rows = read_table(os.path.join(out, path))
        if header != [fd["name"] for fd in fields]:
            fail(at, f"header {header} is not the fields {[fd['name'] for fd in fields]}")
            continue
        typed = []
        for n, row in enumerate(rows, 2):
            if len(row) != len(fields):
                fail(at, f"line {n} has {len(row)} values")
                continue
            values = []
            for fd, text in zip(fields, row):
                ok, value = cast(fd, text, missing)
                if not ok:
                    fail(at, f"line {n}: {fd['name']} {text!r} is no {fd['type']}")
                c = fd.get("constraints", {})
                if c.get("required") and value is None:
                    fail(at, f"line {n}: {fd['name']} is required")
                if value is not None and "minimum" in c and value < c["minimum"]:
                    fail(at, f"line {n}: {fd['name']} {value} below {c['minimum']}")
                if value is not None and "maximum" in c and value > c["maximum"]:
                    fail(at, f"line {n}: {fd['name']} {value} above {c['maximum']}")
                values.append(value)
            typed.append(values)
        tables[name] = (fields, typed, schema)

    for name, (fields, rows, schema) in tables.items():
        at = f"{where}: {name}"
        index = {fd["name"]: i for i, fd in enumerate(fields)}
        key = schema.get("primaryKey", [])
        key = [key] if isinstance(key, str) else key
        if any(k not in index for k in key):
            fail(at, f"primary key {key}")
            continue
        if key:
            seen = set()
            for row in rows:
                value = tuple(row[index[k]] for k in key)
                if None in value:
                    fail(at, f"primary key {value} missing a value")
                if value in seen:
                    fail(at, f"primary key {value} twice")
                seen.add(value)
        for fk in schema.get("foreignKeys", []):
            ref = fk["reference"]
            target = name if ref["resource"] == "" else ref["resource"]
            if target not in tables or any(f not in index for f in fk["fields"]):
                fail(at, f"foreign key {fk}")
                continue
            t_fields, t_rows, _ = tables[target]
            t_index = {fd["name"]: i for i, fd in enumerate(t_fields)}
            if any(f not in t_index for f in ref["fields"]):
                fail(at, f"foreign key {fk}: no such field in {target}")
                continue
            have = {tuple(r[t_index[f]] for f in ref["fields"]) for r in t_rows}
            for row in rows:
                value = tuple(row[index[f]] for f in fk["fields"])
                if None not in value and value not in have:
                    fail(at, f"{fk['fields']} = {value} is not in {target}")
    return tables


def check_against_document(out, game, tables):
    """Keys and references as the JSON document says them."""
    with open(os.path.join(out, f"vl{game}.json"), encoding="utf-8") as f:
        doc = json.load(f)
    for name, report in doc["reports"].items():
        if name not in tables:
            fail(f"vl{game}.datapackage.json", f"no resource {name}")
            continue
        schema = tables[name][2]
        if schema.get("primaryKey", []) != report["primary_key"]:
            fail(name, f"primary key {schema.get('primaryKey')} against {report['primary_key']}")
        expected = sorted((c["key"], c["refers"]) for c in report["columns"]
                          if "refers" in c and not c.get("refers_in_part") and c["refers"] in doc["reports"])
        declared = sorted((fk["fields"][0], fk["reference"]["resource"]) for fk in schema.get("foreignKeys", []))
        if declared != expected:
            fail(name, f"foreign keys {declared} against the document's references {expected}")


def sqlite_load(sqlite, db, sql_file):
    with open(sql_file, "rb") as f:
        r = subprocess.run([sqlite, "-bail", db], stdin=f, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if r.returncode != 0 or r.stderr:
        fail(sql_file, f"sqlite3 failed ({r.returncode}): {r.stderr.decode(errors='replace')}")
        return False
    return True


def check_sql(sqlite, out, game, tables, tmp):
    sql_file = os.path.join(out, f"vl{game}.sql")
    db = os.path.join(tmp, f"vl{game}.db")
    if not (sqlite_load(sqlite, db, sql_file) and sqlite_load(sqlite, db, sql_file)):
        return
    con = sqlite3.connect(db)
    for name, (fields, rows, schema) in tables.items():
        at = f"vl{game}.sql: {name}"
        declared = {r[1]: r[2] for r in con.execute(f'PRAGMA table_info("{name}")')}
        for fd in fields:
            if declared.get(fd["name"]) != SQL_TYPES[fd["type"]]:
                fail(at, f"{fd['name']} is {declared.get(fd['name'])}, not {SQL_TYPES[fd['type']]}")
        pk = [r[1] for r in sorted(con.execute(f'PRAGMA table_info("{name}")'), key=lambda r: r[5]) if r[5] > 0]
        if pk != schema.get("primaryKey", []):
            fail(at, f"primary key {pk}")
        columns = ", ".join(f'"{fd["name"]}"' for fd in fields)
        stored = list(con.execute(f'SELECT {columns} FROM "{name}"'))
        if len(stored) != len(rows):
            fail(at, f"{len(stored)} rows, the CSV {len(rows)}")
            continue
        kinds = {"integer": int, "boolean": int, "string": str}
        for want, got in zip(rows, stored):
            for fd, w, g in zip(fields, want, got):
                if w is None:
                    if g is not None:
                        fail(at, f"{fd['name']}: {g!r} where the CSV is empty")
                elif not isinstance(g, kinds[fd["type"]]) or g != (int(w) if fd["type"] == "boolean" else w):
                    fail(at, f"{fd['name']}: {g!r} for {w!r}")
    # A join of the drops with the items, and hit points in numeric order.
    items = f"vl{game}itemparam"
    if items in tables and f"vl{game}monitem" in tables:
        wrong = con.execute(f'SELECT count(*) FROM "vl{game}monitem" m JOIN "{items}" i ON m.drop_item = i.no '
                            f'WHERE coalesce(m.drop_item_name, \'\') <> coalesce(i.name, \'\')').fetchone()[0]
        joined = con.execute(f'SELECT count(*) FROM "vl{game}monitem" m JOIN "{items}" i '
                             f'ON m.drop_item = i.no').fetchone()[0]
        m_fields, m_rows, _ = tables[f"vl{game}monitem"]
        drop = [fd["name"] for fd in m_fields].index("drop_item")
        dropping = sum(1 for r in m_rows if r[drop] is not None)
        if wrong or joined != dropping:
            fail(f"vl{game}.sql", f"the join of drops and items: {joined} rows of {dropping}, {wrong} wrong")
    hp = [r[0] for r in con.execute(f'SELECT hp FROM "vl{game}monparam" ORDER BY hp DESC, no')]
    fields, rows, _ = tables[f"vl{game}monparam"]
    at = [fd["name"] for fd in fields].index("hp")
    if hp != sorted((r[at] for r in rows), reverse=True):
        fail(f"vl{game}.sql", "ORDER BY hp is not numeric")
    con.close()


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: data_package.py BIN_DIR [SQLITE3]")
    bin_dir = sys.argv[1]
    sqlite = sys.argv[2] if len(sys.argv) > 2 else "sqlite3"
    psql = shlex.split(os.environ.get("VL_PSQL", ""))
    mkdemo, export = program(bin_dir, "vlmkdemo", "data_package"), program(bin_dir, "vlexport", "data_package")
    checked = 0
    with tempfile.TemporaryDirectory() as tmp:
        for cartridge, games in CARTRIDGES:
            image = os.path.join(tmp, f"vl{cartridge}.smc")
            out = os.path.join(tmp, f"out{cartridge}")
            os.mkdir(out)
            subprocess.run([mkdemo, cartridge, image], check=True, stdout=subprocess.DEVNULL)
            subprocess.run([export, "-js", image, out], check=True)
            resources = set()
            for game in games:
                tables = check_package(out, f"vl{game}.datapackage.json")
                resources.update(tables)
                check_against_document(out, game, tables)
                check_sql(sqlite, out, game, tables, tmp)
                if psql:
                    r = subprocess.run(psql + ["-q", "-v", "ON_ERROR_STOP=1", "-f", os.path.join(out, f"vl{game}.sql")],
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                    if r.returncode != 0:
                        fail(f"vl{game}.sql", f"psql: {r.stderr.decode(errors='replace')}")
                    for name, (_, rows, _) in tables.items():
                        q = subprocess.run(psql + ["-A", "-t", "-c", f'SELECT count(*) FROM "{name}"'],
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                        if q.stdout.decode().strip() != str(len(rows)):
                            fail(f"vl{game}.sql", f"PostgreSQL holds {q.stdout.decode().strip()} rows of {name}, "
                                                  f"the CSV {len(rows)}")
                checked += 1
            for file in os.listdir(out):
                if file.endswith(".csv") and file[:-4] not in resources:
                    fail(cartridge, f"{file} is in no data package")
            if len(games) == 2:
                # Both games' files into one database: the shared map and
                # facts are replaced, not doubled.
                db = os.path.join(tmp, "both.db")
                for game in games:
                    sqlite_load(sqlite, db, os.path.join(out, f"vl{game}.sql"))
                con = sqlite3.connect(db)
                n = con.execute('SELECT count(*) FROM "vl12monmap"').fetchone()[0]
                if n != len(tables["vl12monmap"][1]):
                    fail("vl1.sql and vl2.sql", f"{n} map rows in one database")
                con.close()
    for f in failures:
        print(f)
    if failures:
        print(f"data_package: {len(failures)} failures")
        return 1
    print(f"data_package: the data packages and SQL files of {checked} games validate and load"
          + (" (also into PostgreSQL)" if psql else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())

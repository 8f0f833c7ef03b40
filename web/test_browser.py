#!/usr/bin/env python3
"""The site in headless Chromium, driven through WebDriver, against the native programs.

    test_browser.py --site SITE --bin NATIVE-BIN --demo DEMO --manifest MANIFEST.js --work WORK [--axe AXE.JS]

DEMO is the native build's demo directory (its images, reports/, export/,
dumps/ and decoded/), MANIFEST.js the manifest that the native build wrote
from the same sources as the site's, which names the cartridges, their
reports and the decoders. For every demo image the page's reports are downloaded
as text, UTF-8 text, CSV and JSON and compared byte for byte with the native
programs' files, and so is the zip of all of them; each report's table holds
the native CSV's rows; the image's facts say the checksum matches. Sorting a
numeric column gives the numeric order; a copy of the game-6 image changed in
one byte is compared with the image and exactly the row and cell that byte
changes are marked; its facts say the checksum does not match. Both modes of
every decoder give the native text; an empty file, a cut image and a text
file show the native program's own messages and status under a failure said
in plain words; every map cell of the monmap report is one cell of the
picture; the game list starts no run while the arrow keys step through it; a
long run leaves the page free; the page is measured from a 4 MiB image to
its tables shown; the browser asked for nothing but the page's own files,
from disk and from a web server; the policy, the keyboard, dark mode, the
reports' font, the Japanese interface, a phone's width and the runs without
a worker are tried; and axe-core finds no violation. Bytes are compared,
never rendered text.
"""

import argparse
import codecs
import csv
import http.server
import io
import json
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import zipfile
import zlib
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

# From the manifest (read_manifest): the manifest; the reports of each
# cartridge's analysers as the page lists them, in the order written (one
# written by two analysers, the map of games 1 and 2, where it was written
# last); the files vlexport writes for each cartridge (the image's facts,
# the reports' CSV, each game's document); and the document of each report
# (its last game's).
MANIFEST = {}
REPORTS = {}
EXPORTS = {}
JSON_OF = {}


def read_manifest(path):
    text = Path(path).read_text(encoding="utf-8")
    MANIFEST.update(json.loads(text[text.index("{"):text.rindex("}") + 1]))
    for cartridge in MANIFEST["cartridges"]:
        choice = cartridge["choice"]
        written = [r for g in cartridge["games"] for r in g["reports"]]
        REPORTS[choice] = [f"{r}.txt" for k, r in enumerate(written) if r not in written[k + 1:]]
        EXPORTS[choice] = [f"vl{choice}image.csv"] + [r.replace(".txt", ".csv") for r in REPORTS[choice]] + \
            [f"vl{g['game']}{kind}" for g in cartridge["games"] for kind in (".datapackage.json", ".json")]
        for game in cartridge["games"]:
            for report in game["reports"]:
                JSON_OF[report] = f"vl{game['game']}.json"


def report_document(document, name):
    """vlexport's document cut down to one report by its layout: the lines
    of the game and the image, the start of "reports", and the lines of that
    report, which begins a line with its quoted name and its columns as the
    next report does. The page makes the same bytes from the report's rows."""
    text = document.decode()
    head = text[:text.index('\r\n"reports": {\r\n')]
    start = text.index(f'\r\n"{name}": {{"columns": [') + 2
    after = re.search(r'\r\n"[^"]*": \{"columns": \[', text[start:])
    body = text[start:start + after.start()].removesuffix(",") if after else text[start:-len("}}\r\n")]
    return f'{head}\r\n"reports": {{\r\n{body}}}}}\r\n'.encode()


FOUR_MIB_IMAGE = "vl6demo.smc"
# Game 6's monster table: record k at 0x20154 + 42 k, its hit points a 16-bit
# value at byte 36; the demo gives monster 5 8 + 5 * 37 = 193 (0xC1) of them.
MONSTER_5_HP = 0x20154 + 42 * 5 + 36
# Every program of the suite is a module of the site (vlexport's, vldiff's
# and vlimport's about half a MiB each), which stays within this; a page
# fetches each only when it is first needed.
SITE_LIMIT = 4 * 1024 * 1024
# The long run: the page answers this often while a dump is decoded, which is
# doubled for that up to the longest dump.
ANSWERS = 10
LONGEST_DUMP = 512 << 20


def find_program(given, setting, names):
    for candidate in [given, os.environ.get(setting)] + [shutil.which(n) for n in names]:
        if candidate:
            return candidate
    sys.exit(f"none of {', '.join(names)} found (or set {setting})")


def start_browser(args, downloads):
    options = webdriver.ChromeOptions()
    options.binary_location = find_program(args.chromium, "VL_CHROMIUM", ["chromium", "chromium-browser"])
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--lang=en-GB",
             "--disable-dev-shm-usage",  # containers often have a small /dev/shm
             "--user-data-dir=" + tempfile.mkdtemp(prefix="profile-", dir=args.work)]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium's sandbox refuses to start as root
    for flag in flags:
        options.add_argument(flag)
    options.add_experimental_option("prefs", {
        "download.default_directory": str(downloads),
        "download.prompt_for_download": False,
        "profile.default_content_setting_values.automatic_downloads": 1,
    })
    options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    service = Service(find_program(args.chromedriver, "VL_CHROMEDRIVER", ["chromedriver"]))
    driver = webdriver.Chrome(service=service, options=options)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": str(downloads)})
    return driver


class Page:
    def __init__(self, driver, downloads):
        self.driver = driver
        self.downloads = downloads

    def element(self, id):
        return self.driver.find_element(By.ID, id)

    def content(self, id):
        """The element's text as the page holds it (not as rendered)."""
        return self.driver.execute_script("return document.getElementById(arguments[0]).textContent", id)

    def run(self, input_id, path, timeout=30):
        """Gives the page a file and waits until its programs have finished: (exit, milliseconds)."""
        status = self.element("status")
        self.driver.execute_script("arguments[0].dataset.state = 'test'", status)
        self.element(input_id).send_keys(str(path))
        deadline = time.monotonic() + timeout
        while status.get_attribute("data-state") != "done":
            if time.monotonic() > deadline:
                raise AssertionError(f"{path}: no result ({status.get_attribute('data-state')}: {status.text})")
            time.sleep(0.01)
        return int(status.get_attribute("data-exit")), float(status.get_attribute("data-elapsed") or "nan")

    def download(self, link):
        """Clicks a download link and returns the bytes of the file it saved.

        Headless Chromium now and then drops a download that a click started
        (here about one in twelve, the same ones from run to run, whatever the
        page); a click without a file after a second and a half is repeated,
        three times at most."""
        for f in self.downloads.iterdir():
            f.unlink()
        name = link.get_attribute("download")
        target = self.downloads / name
        for attempt in range(4):
            link.click()
            deadline = time.monotonic() + 1.5
            while time.monotonic() < deadline:
                if target.exists() and not any(f.suffix == ".crdownload" for f in self.downloads.iterdir()):
                    return target.read_bytes()
                time.sleep(0.01)
            print(f"note: {name} was not saved after a click, clicking again")
        raise AssertionError(f"{name} was not downloaded: {[f.name for f in self.downloads.iterdir()]}")


def native(binary, name, args, cwd):
    """The native program with its name as argv[0], as the page gives it: (status, messages)."""
    run = subprocess.run([name] + args, executable=binary, cwd=cwd, capture_output=True)
    return run.returncode, (run.stdout + run.stderr).decode()


def map_cells(report):
    """Cells per map block of a monmap report: [[None or group]] per block."""
    blocks, block = [], None
    for line in report.decode("cp932").split("\r\n"):
        if line == "":
            block = None
        elif block is None:
            block = []
            blocks.append(block)
        else:
            block.append([None if c == "---" else int(c) for c in line.split(" ")])
    return blocks


def settled_reason(page, timeout=20):
    """The state of the edited cell's reason once vlimport has answered
    ("ok" or "refused"; "checking" while it runs)."""
    end = time.monotonic() + timeout
    while True:
        state = page.element("edit-reason").get_attribute("data-state")
        if state != "checking" or time.monotonic() > end:
            return state
        time.sleep(0.05)


def wait_state(page, state, timeout=10):
    deadline = time.monotonic() + timeout
    while page.element("status").get_attribute("data-state") != state:
        assert time.monotonic() < deadline, f"status not {state}: {page.content('status')!r}"
        time.sleep(0.01)


def choose(page, select_id, value):
    """Chooses an item of a list with the pointer; its run, if any, starts at once."""
    page.driver.execute_script("document.getElementById('status').dataset.state = 'test'")
    Select(page.element(select_id)).select_by_value(value)


# The text a cell shows, without the words only a screen reader hears.
SHOWN_TEXT = """const shown = (td) => { const c = td.cloneNode(true);
  for (const h of c.querySelectorAll('.visually-hidden')) h.remove(); return c.textContent; };"""


def table_rows(page, report):
    """The rows of the table shown, as the page holds them: [{key: cell text}]."""
    return page.driver.execute_script(SHOWN_TEXT + """
        const table = document.querySelector(`table[data-report="${arguments[0]}"]`);
        return [...table.querySelectorAll('tbody tr[data-no]')].map((tr) =>
          Object.fromEntries([...tr.querySelectorAll('td[data-key]')].map((td) => [td.dataset.key, shown(td)])));""", report)


def csv_rows(data):
    rows = list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline="")))
    return [dict(zip(rows[0], row)) for row in rows[1:]]


def check_reports(page, demo, game, image):
    exit, _ = page.run("image", image)
    assert exit == 0, f"{image.name}: exit status {exit}"
    assert page.element("image-outcome").get_attribute("hidden") is not None, f"{image.name}: a failure shown"
    assert page.element("image-facts").get_attribute("data-checksum") == "ok", f"{image.name}: the checksum"
    assert "The checksum matches" in page.content("image-facts")
    names = [li.get_attribute("data-report") for li in page.driver.find_elements(By.CSS_SELECTOR, "#reports li")]
    assert names == REPORTS[game], f"{image.name}: reports listed {names}"
    export = demo / "export"
    for li in page.driver.find_elements(By.CSS_SELECTOR, "#reports li"):
        name = li.get_attribute("data-report")
        stem = name[:-len(".txt")]
        expected = (demo / "reports" / name).read_bytes()
        assert page.download(li.find_element(By.CSS_SELECTOR, "a.download")) == expected, f"{name} differs"
        utf8 = page.download(li.find_element(By.CSS_SELECTOR, "a.download-utf8"))
        assert utf8 == codecs.decode(expected, "cp932").encode(), f"{name}: the UTF-8 copy differs"
        csv_bytes = page.download(li.find_element(By.CSS_SELECTOR, "a.download-csv"))
        assert csv_bytes == (export / f"{stem}.csv").read_bytes(), f"{stem}.csv differs"
        document = page.download(li.find_element(By.CSS_SELECTOR, "a.download-json"))
        assert document == report_document((export / JSON_OF[stem]).read_bytes(), stem), f"{stem}.json differs"
        # Every link says which report it is for.
        for link in li.find_elements(By.CSS_SELECTOR, "a"):
            assert stem in link.get_attribute("textContent"), f"{stem}: a link named {link.get_attribute('textContent')!r}"
    archive = zipfile.ZipFile(io.BytesIO(page.download(page.element("download-all"))))
    assert archive.testzip() is None
    assert sorted(archive.namelist()) == sorted(REPORTS[game] + EXPORTS[game]), f"{image.name}: zip holds {archive.namelist()}"
    for name in archive.namelist():
        folder = "reports" if name.endswith(".txt") else "export"
        assert archive.read(name) == (demo / folder / name).read_bytes(), f"{name} in the zip differs"

    # The first report's table holds the native CSV's rows, cell for cell.
    first = REPORTS[game][0][:-len(".txt")]
    expected = csv_rows((export / f"{first}.csv").read_bytes())
    assert table_rows(page, first) == expected, f"{first}: the table differs from the CSV"

    # The maps: one cell per cell of the report, a group where the report has one.
    monmap = next(c["mapReport"] for c in MANIFEST["cartridges"] if c["choice"] == game) + ".txt"
    expected = map_cells((demo / "reports" / monmap).read_bytes())
    shown = page.driver.execute_script("""
        return [...document.querySelectorAll('#map-list .map')].map((map) =>
          [...map.querySelectorAll('[role=row]')].map((row) =>
            [...row.querySelectorAll('.cell')].map((cell) =>
              cell.dataset.group === undefined ? null : Number(cell.dataset.group))));""")
    assert shown == expected, f"{monmap}: the map picture differs from the report"
    # Every cell names a group of its game, and tells its level when focused.
    assert not page.driver.find_elements(By.CSS_SELECTOR, "#map-list .cell[data-unknown]"), f"{monmap}: unknown groups"
    cell = page.driver.find_element(By.CSS_SELECTOR, "#map-list .cell[data-group]")
    page.driver.execute_script("arguments[0].focus()", cell)
    info = page.content("map-info")
    assert f"group {int(cell.get_attribute('data-group')):03d}, level" in info, f"{monmap}: map info {info!r}"
    assert cell.get_attribute("aria-label") == info


def check_tables(page, demo):
    """Sorting, filtering and the headings of game 6's monster table."""
    driver = page.driver
    exit, _ = page.run("image", demo / "vl6demo.smc")
    assert exit == 0
    rows = csv_rows((demo / "export" / "vl6monparam.csv").read_bytes())
    heading = driver.find_element(By.CSS_SELECTOR, 'table[data-report="vl6monparam"] th[data-key="hp"]')
    assert heading.get_attribute("aria-sort") == "none"
    assert heading.text.split() == ["HP", "hp"], f"heading {heading.text!r}"
    heading.find_element(By.TAG_NAME, "button").click()
    shown = [int(r["hp"]) for r in table_rows(page, "vl6monparam")]
    assert shown == sorted(int(r["hp"]) for r in rows), "not in the numeric order of hp"
    heading = driver.find_element(By.CSS_SELECTOR, 'table[data-report="vl6monparam"] th[data-key="hp"]')
    assert heading.get_attribute("aria-sort") == "ascending"
    # Enter on the focused heading sorts the other way.
    driver.switch_to.active_element.send_keys(Keys.ENTER)
    heading = driver.find_element(By.CSS_SELECTOR, 'table[data-report="vl6monparam"] th[data-key="hp"]')
    assert heading.get_attribute("aria-sort") == "descending"
    shown = [int(r["hp"]) for r in table_rows(page, "vl6monparam")]
    assert shown == sorted((int(r["hp"]) for r in rows), reverse=True), "not in descending order"
    # A filter keeps the rows with the text in any cell.
    name = rows[7]["name"]
    page.element("filter").send_keys(name)
    assert [r["name"] for r in table_rows(page, "vl6monparam")] == [r["name"] for r in rows if name in "".join(r.values())]
    page.element("filter").clear()
    page.element("filter").send_keys(" ")
    page.element("filter").send_keys(Keys.BACKSPACE)
    # A long table draws the rows in view only, and the next ones as it scrolls.
    driver.find_element(By.CSS_SELECTOR, '#reports li[data-report="vl6monact.txt"] .report-name').click()
    drawn = len(table_rows(page, "vl6monact"))
    assert 0 < drawn < 200, f"{drawn} rows drawn of vl6monact"
    driver.execute_script("const box = document.getElementById('report-table'); box.scrollTop = box.scrollHeight;")
    time.sleep(0.2)
    last = table_rows(page, "vl6monact")[-1]
    expected = csv_rows((demo / "export" / "vl6monact.csv").read_bytes())[-1]
    assert last == expected, f"the last row drawn {last} against {expected}"
    # The text view is the report as written.
    driver.find_element(By.CSS_SELECTOR, 'label[for="view-text"]').click()
    assert page.content("report-text") == codecs.decode((demo / "reports" / "vl6monact.txt").read_bytes(), "cp932") \
        .replace("\r\n", "\n").rstrip("\n")
    driver.find_element(By.CSS_SELECTOR, 'label[for="view-table"]').click()


# Game 6's map: region 0's cells from 0x89138, a byte each, row by row; the
# demo puts group 90 into its first cell.
MAP_0_CELL_0 = 0x89138
# Bytes outside every table of game 6's image (the demo leaves them zero).
OUTSIDE = 0x3F0000


def compared_case(demo, work):
    """A copy of the game-6 image with monster 5's hit points one more, the
    first cell of map region 0 naming group 34 instead of 90, and two bytes
    outside every table changed; the same changes as a BPS and an IPS patch;
    and a BPS patch made for the copy, not for the image. Returns their
    paths in work/cases/compare."""
    original = (demo / "vl6demo.smc").read_bytes()
    assert original[MONSTER_5_HP:MONSTER_5_HP + 2] == bytes([0xC1, 0x00]) and original[MAP_0_CELL_0] == 90
    assert original[OUTSIDE:OUTSIDE + 2] == bytes(2)
    changed = bytearray(original)
    changed[MONSTER_5_HP] = 0xC2
    changed[MAP_0_CELL_0] = 34
    changed[OUTSIDE:OUTSIDE + 2] = b"\x12\x34"
    further = bytearray(changed)
    further[MONSTER_5_HP] = 0xC3
    folder = work / "cases" / "compare"
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "vl6demo.smc").write_bytes(original)
    files = {"image": folder / "vl6changed.smc", "bps": folder / "vl6changed.bps", "ips": folder / "vl6changed.ips",
             "other": folder / "vl6further.bps"}
    files["image"].write_bytes(changed)
    files["bps"].write_bytes(bps_patch(original, changed))
    files["ips"].write_bytes(ips_patch(original, changed))
    files["other"].write_bytes(bps_patch(changed, further))
    return files


def native_diff(args, folder, first, second):
    """vldiff -j on two files of a folder, named as the page names them:
    (status, messages, {file: bytes})."""
    out = folder / "out"
    shutil.rmtree(out, ignore_errors=True)
    out.mkdir()
    status, messages = native(Path(args.bin).resolve() / "vldiff", "vldiff", ["-j", f"./{first}", f"./{second}", "out"], folder)
    return status, messages, {f.name: f.read_bytes() for f in out.iterdir()}


def check_comparison(page, args, demo, work):
    """The image compared with a changed copy, and with the same changes as
    a BPS and as an IPS patch: vldiff's files byte for byte as the native
    vldiff writes them on the same files, exactly the changed row and cell
    marked, the changed map cell outlined, the bytes and the range outside
    every table counted, the second image's facts; a BPS patch made for
    another image is refused with both CRC32s; another game's image is not
    compared."""
    driver = page.driver
    files = compared_case(demo, work)
    folder = files["image"].parent
    exit, _ = page.run("image", demo / "vl6demo.smc")
    assert exit == 0
    crc = {name: f"{zlib.crc32(path.read_bytes()):08X}" for name, path in [("demo", demo / "vl6demo.smc"), ("image", files["image"])]}
    for kind in ["image", "bps", "ips"]:
        second = files[kind]
        status, _, written = native_diff(args, folder, "vl6demo.smc", second.name)
        assert status == 1 and sorted(written) == ["vl6bytes.csv", "vl6diff.csv", "vl6diff.json"], (status, written)
        exit, _ = page.run("compare", second)
        assert exit == 1, f"{second.name}: exit status {exit}"
        assert page.element("status").get_attribute("data-failed") is None, "a comparison that differs said as a failure"
        for link, name in [("diff", "vl6diff.csv"), ("bytes", "vl6bytes.csv"), ("diff-json", "vl6diff.json")]:
            got = page.download(driver.find_element(By.CSS_SELECTOR, f'#comparison a[data-download="{link}"]'))
            assert got == written[name], f"{second.name}: the page's {name} is not vldiff's"
        differ = driver.execute_script("""return Object.fromEntries([...document.querySelectorAll('#reports li')]
            .map((li) => [li.dataset.report, Number(li.querySelector('[data-differ]').dataset.differ)]))""")
        assert differ == {name: (1 if name in ("vl6monparam.txt", "vl6monmap.txt") else 0) for name in REPORTS["6"]}, differ
        marked = driver.execute_script(SHOWN_TEXT + """
            return [...document.querySelectorAll('table[data-report="vl6monparam"] tbody tr')].map((tr) =>
              [tr.dataset.no, tr.dataset.diff, [...tr.querySelectorAll('td[data-changed]')].map((td) => [td.dataset.key, shown(td), td.textContent])]);""")
        # A screen reader hears the change in words.
        assert marked == [["5", "changed", [["hp", "193 → 194", "193 → 194 (changed from 193 to 194)"]]]], marked
        # Two values (the hit points, the map cell's group), four bytes, two
        # of them in one range outside every table.
        counts = driver.execute_script("return {...document.getElementById('comparison').dataset}")
        assert counts == {"values": "2", "bytes": "4", "outside": "2", "ranges": "1"}, counts
        unplaced = driver.execute_script("""return [...document.querySelectorAll('#unplaced-list li')].map((li) =>
            [li.dataset.offset, li.dataset.length, li.dataset.place, li.textContent])""")
        assert unplaced == [[str(OUTSIDE), "2", "outside", "0x3F0000: 2 bytes, outside every table"]], unplaced
        head = {"image": "Compared with vl6changed.smc", "bps": "vl6changed.bps, a BPS patch, applied to vl6demo.smc",
                "ips": "vl6changed.ips, an IPS patch, applied to vl6demo.smc"}[kind]
        note = page.content("compare-note")
        assert note == f"{head}: 2 values differ, in 2 reports; 4 bytes differ, 2 of them outside every table (1 range).", note
        assert (page.element("compare-ips").get_attribute("hidden") is None) == (kind == "ips")
        assert page.element("compare-facts").get_attribute("data-checksum") == "bad"
        assert "The checksum does not match" in page.content("compare-facts")
        # The map shows the second image, its changed cell outlined (not by
        # colour alone) and saying what it was.
        cells = driver.execute_script("""return [...document.querySelectorAll('#map-list .cell[data-changed]')].map((cell) =>
            [cell.closest('figure').dataset.map, cell.dataset.row, cell.dataset.column, cell.dataset.group,
             getComputedStyle(cell).outlineStyle, cell.getAttribute('aria-label')])""")
        assert len(cells) == 1 and cells[0][:5] == ["0", "0", "0", "34", "dashed"], cells
        assert cells[0][5].startswith("Row 0, column 0: group 034") and cells[0][5].endswith(", changed from group 090"), cells
        assert "outlined" in page.content("maps-compared")
    # A BPS patch made for another image: refused in plain words, with
    # vldiff's own message below them.
    status, messages, _ = native_diff(args, folder, "vl6demo.smc", files["other"].name)
    exit, _ = page.run("compare", files["other"])
    assert exit == status == 2, f"exit status {exit}, natively {status}"
    note = page.content("compare-note")
    assert note == (f"vl6further.bps is a BPS patch made for another image: the CRC32 of the image it was made for is {crc['image']}, "
                    f"that of vl6demo.smc is {crc['demo']}. It was not applied."), note
    assert page.content("compare-messages") == messages, page.content("compare-messages")
    assert page.element("comparison").get_attribute("hidden") is not None
    assert page.element("status").get_attribute("data-failed") is not None
    # Another game's image is not compared.
    driver.execute_script("document.getElementById('status').dataset.state = 'test'")
    page.element("compare").send_keys(str(demo / "vl5demo.smc"))
    wait_state(page, "idle")
    note = page.content("compare-note")
    assert "vl5demo.smc is an image of game 5, not of game 6" in note, note
    # The changed copy on its own: its checksum does not match.
    exit, _ = page.run("image", files["image"])
    assert exit == 0
    assert page.element("image-facts").get_attribute("data-checksum") == "bad"
    assert "The checksum does not match" in page.content("image-facts")


def check_comparison_12(page, args, demo, work):
    """The cartridge of games 1 and 2 is compared as one, as vldiff does it:
    an IPS patch that the native vlimport made of a change in each game
    gives vl12diff.csv with both games' reports."""
    folder = work / "cases" / "compare12"
    folder.mkdir(parents=True, exist_ok=True)
    image = folder / "vl12demo.smc"
    image.write_bytes((demo / "vl12demo.smc").read_bytes())
    (folder / "vl1monparam.csv").write_bytes("\ufeffno,hp\r\n3,222\r\n".encode())
    (folder / "vl2monparam.csv").write_bytes("\ufeffno,hp\r\n4,111\r\n".encode())
    status, messages = native(Path(args.bin).resolve() / "vlimport", "vlimport",
                              ["-i", "vl12demo.smc", "vl1monparam.csv", "vl2monparam.csv", "both.ips"], folder)
    assert status == 0, messages
    status, _, written = native_diff(args, folder, "vl12demo.smc", "both.ips")
    assert status == 1
    exit, _ = page.run("image", image)
    assert exit == 0
    exit, _ = page.run("compare", folder / "both.ips")
    assert exit == 1
    got = page.download(page.driver.find_element(By.CSS_SELECTOR, '#comparison a[data-download="diff"]'))
    assert got == written["vl12diff.csv"], got.decode()
    assert [line.split(",")[0] for line in got.decode("utf-8-sig").splitlines()[1:] if not line.startswith("vl12image")] == \
        ["vl1monparam", "vl2monparam"], got.decode()
    differ = page.driver.execute_script("""return [...document.querySelectorAll('#reports li [data-differ]')]
        .filter((d) => d.dataset.differ !== '0').map((d) => d.closest('li').dataset.report)""")
    assert differ == ["vl1monparam.txt", "vl2monparam.txt"], differ


# The map of games 1 and 2: four regions of one-byte cells from 0x5B291, row
# by row; region 1 (game 1's, 10 by 9 cells) follows region 0's 7 by 6.
GAME1_REGION_CELL_0 = 0x5B291 + 7 * 6


def check_unknown_group(page, demo, work):
    """A map cell naming a group that its game does not have says so: game 1
    has 19 groups, and a copy of its image names group 50 in its region."""
    changed = bytearray((demo / "vl12demo.smc").read_bytes())
    changed[GAME1_REGION_CELL_0] = 50
    copy = work / "cases" / "vl12unknown.smc"
    copy.write_bytes(changed)
    exit, _ = page.run("image", copy)
    assert exit == 0
    driver = page.driver
    unknown = driver.execute_script("""return [...document.querySelectorAll('#map-list .cell[data-unknown]')].map((cell) =>
        [cell.closest('figure').dataset.map, cell.dataset.row, cell.dataset.column, cell.getAttribute('aria-label')]);""")
    assert unknown == [["1", "0", "0", "Row 0, column 0: group 050, which game 1 does not have"]], unknown
    cell = driver.find_element(By.CSS_SELECTOR, "#map-list .cell[data-unknown]")
    ActionChains(driver).move_to_element(cell).perform()
    assert page.content("map-info") == "Row 0, column 0: group 050, which game 1 does not have"
    # The panel is no live region: a cell focused is spoken once, by its label.
    assert page.element("map-info").get_attribute("aria-live") is None
    assert "current" in cell.get_attribute("class")
    # The panel stays in view whatever map is pointed at, and keeps its place.
    last = driver.find_elements(By.CSS_SELECTOR, "#map-list .map")[-1].find_elements(By.CSS_SELECTOR, ".cell")[-1]
    driver.execute_script("arguments[0].scrollIntoView({block: 'end'})", last)
    ActionChains(driver).move_to_element(last).perform()
    top, bottom, height = driver.execute_script("""const r = document.getElementById('map-info').getBoundingClientRect();
        return [r.top, r.bottom, window.innerHeight];""")
    assert 0 <= top and bottom <= height, f"the map panel is off screen: {top}..{bottom} of {height}"
    before = driver.execute_script("return document.getElementById('map-list').getBoundingClientRect().top")
    ActionChains(driver).move_to_element(driver.find_elements(By.CSS_SELECTOR, "#map-list .cell")[-2]).perform()
    assert driver.execute_script("return document.getElementById('map-list').getBoundingClientRect().top") == before


def check_failures(page, args, demo, work):
    """Images that fail show the program's own message and status under a
    failure said in plain words; a new file is read by its title again."""
    cases = work / "cases"
    (cases / "empty.smc").write_bytes(b"")
    (cases / "cut.smc").write_bytes((demo / FOUR_MIB_IMAGE).read_bytes()[:0x10000])
    (cases / "notes.txt").write_bytes(b"This is not a cartridge image.\r\n")
    # The cut image keeps the header with game 6's title. The page tells
    # the three apart by the file, not by the program's message, which is
    # the same for all.
    said = {
        "empty.smc": "This file is empty: there is no image in it.",
        "cut.smc": "This image ends before game 6's data: it is cut short, or damaged.",
        "notes.txt": "This file holds no title of the series' games and ends before game 6's data: "
                     "it is most likely not a cartridge image, or not one of game 6.",
    }
    # An empty file, and one far larger than any cartridge, are said so at
    # once: no program runs on them, whatever game is chosen.
    (cases / "huge.smc").write_bytes(bytes(9 << 20))
    for case, words in [("empty.smc", said["empty.smc"]),
                        ("huge.smc", "This file is 9,437,184 bytes: far larger than any cartridge of these games (4 MiB at most), "
                                     "so it is not one of their images. It was not read.")]:
        page.driver.execute_script("document.getElementById('status').dataset.state = 'test'")
        page.element("image").send_keys(str(cases / case))
        wait_state(page, "idle")
        assert page.content("image-failure") == words, page.content("image-failure")
        assert page.content("status") == f"{case}: {words}", page.content("status")
        assert page.element("messages").get_attribute("hidden") is not None
        assert page.element("analysis").get_attribute("hidden") is not None
    for case, titled in [("cut.smc", True), ("notes.txt", False)]:
        status, messages = native(Path(args.bin).resolve() / "vl6analyzer", "vl6analyzer", [case, "out"], cases)
        page.driver.execute_script("document.getElementById('status').dataset.state = 'test'")
        page.element("image").send_keys(str(cases / case))
        if not titled:
            # A text file is said to be one; the page asks for a game, and
            # runs when it is chosen.
            wait_state(page, "idle")
            assert page.element("game").get_attribute("value") == "auto"
            assert page.content("image-note") == "notes.txt is a text file, not a cartridge image. Choose its game in the " \
                "list above only to read it as an image all the same.", page.content("image-note")
            choose(page, "game", "6")
        wait_state(page, "done")
        exit = int(page.element("status").get_attribute("data-exit"))
        assert exit == status == 1, f"{case}: exit status {exit}, natively {status}"
        assert page.content("messages") == messages, f"{case}: {page.content('messages')!r} against {messages!r}"
        failure = page.content("image-failure")
        assert failure == said[case], failure
        assert page.element("image-outcome").get_attribute("hidden") is None
        assert page.content("status") == f"{case}: the run failed. {failure}", page.content("status")
    # A cut image of game 3 (its name lists follow its tables) fails in its
    # first report, which is left out like the others: no report is listed.
    cut3 = cases / "vl3cut.smc"
    cut3.write_bytes((demo / "vl3demo.smc").read_bytes()[:0x100000])
    exit, _ = page.run("image", cut3)
    assert exit == 1
    assert page.driver.find_elements(By.CSS_SELECTOR, "#reports li") == []
    assert "vl3analyzer: Fatal error in fread(): Unexpected end of file\n" in page.content("messages"), \
        page.content("messages")
    # A chosen game other than the title found is warned about.
    exit, _ = page.run("image", demo / "vl5demo.smc")
    choose(page, "game", "6")
    wait_state(page, "done")
    warning = page.content("image-warning")
    assert warning.startswith("This image holds the title of game 5, but it is read as game 6"), warning
    failure = page.content("image-failure")
    assert failure == "This image of game 5 ends before game 6's data: it is not an image of game 6.", failure
    exit, _ = page.run("image", demo / "vl5demo.smc")
    assert exit == 0 and page.element("game").get_attribute("value") == "auto"
    assert page.element("image-warning").get_attribute("hidden") is not None


def check_committed_choice(page, demo):
    """Stepping through the game list with the arrow keys starts no run; Enter does."""
    exit, _ = page.run("image", demo / "vl5demo.smc")
    driver = page.driver
    # A run, or the page asking for a game, would change the state.
    driver.execute_script("document.getElementById('status').dataset.state = 'test'; document.getElementById('game').focus()")
    game = page.element("game")
    for _ in range(3):
        game.send_keys(Keys.ARROW_DOWN)
    time.sleep(0.3)
    assert page.element("status").get_attribute("data-state") == "test", "the arrow keys started a run"
    assert "Enter" in page.content("game-hint")
    game.send_keys(Keys.ENTER)
    wait_state(page, "done")
    assert page.content("image-note").startswith("vl5demo.smc: read as game"), page.content("image-note")
    assert page.content("game-hint") == ""


def check_decoders(page, demo):
    modes = {"-s": "system", "-m": "message"}
    for decoder in MANIFEST["decoders"]:
        program, game = decoder["program"], decoder["choice"]
        Select(page.element("decoder")).select_by_value(program)
        for mode, kind in modes.items():
            Select(page.element("mode")).select_by_value(mode)
            exit, _ = page.run("dump", demo / "dumps" / f"vl{game}{kind}.bin")
            assert exit == 0, f"{program} {mode}: exit status {exit}"
            decoded = page.download(page.element("download-decoded"))
            assert decoded == (demo / "decoded" / f"vl{game}{kind}.txt").read_bytes(), f"{program} {mode} differs"


def check_long_run(page, args, work):
    """A long run leaves the page free: while a dump is decoded, the page
    answers, again and again; the result is still the native program's. The
    run is made long by its input: the dump (pseudo-random bytes, in message
    mode) is doubled until the page was seen answering ANSWERS times while
    the run was under way, so that a fast machine only decodes more."""
    Select(page.element("decoder")).select_by_value("vl6decoder")
    Select(page.element("mode")).select_by_value("-m")
    driver = page.driver
    dump = work / "cases" / "noise.bin"
    size = 4 << 20
    while True:
        dump.write_bytes(random.Random(6).randbytes(size))
        driver.execute_script("document.getElementById('status').dataset.state = 'test'")
        page.element("dump").send_keys(str(dump))
        answers = []
        while page.element("status").get_attribute("data-state") != "done":
            started = time.monotonic()
            # A page busy with the run itself would answer only once it is over.
            if driver.execute_script("return document.getElementById('status').dataset.state") == "running":
                answers.append(time.monotonic() - started)
            time.sleep(0.02)
        elapsed = float(page.element("status").get_attribute("data-elapsed"))
        slowest = f"{max(answers) * 1000:.0f} ms" if answers else "-"
        print(f"a {size >> 20} MiB dump decoded in {elapsed:.0f} ms; the page answered {len(answers)} times "
              f"while it ran, the slowest answer {slowest}")
        if len(answers) >= ANSWERS:
            break
        assert size < LONGEST_DUMP, f"a {size >> 20} MiB dump was decoded before the page had answered {ANSWERS} times"
        size *= 2
    assert page.element("status").get_attribute("data-on-page") is None, "a program ran on the page instead of in a worker"
    status, _ = native(Path(args.bin).resolve() / "vl6decoder", "vl6decoder", ["-m", dump.name, "noise.txt"], dump.parent)
    assert status == 0
    assert page.download(page.element("download-decoded")) == (dump.parent / "noise.txt").read_bytes()


def runs_of(source, target):
    """The runs of differing bytes of two images of one size: [(offset, length)]."""
    assert len(source) == len(target)
    runs, at = [], 0
    while at < len(source):
        if source[at] == target[at]:
            at += 1
            continue
        start = at
        while at < len(source) and source[at] != target[at]:
            at += 1
        runs.append((start, at - start))
    return runs


def ips_patch(source, target):
    """An IPS patch, written from the format: "PATCH", a record per run of
    differing bytes (a 3-byte offset and a 2-byte size, big-endian, then the
    bytes), "EOF"."""
    records = b"".join(offset.to_bytes(3, "big") + length.to_bytes(2, "big") + bytes(target[offset:offset + length])
                       for offset, length in runs_of(source, target))
    return b"PATCH" + records + b"EOF"


def bps_patch(source, target):
    """A BPS patch, written from the format: "BPS1", the source's and the
    target's sizes and no metadata as numbers (seven bits a byte, the last
    byte's top bit set, each byte after the first one more), the actions
    (a number: length - 1 shifted by two, its low bits the kind: 0 the
    source's bytes, 1 the target's bytes, which follow), then the CRC32s of
    the source, the target and the patch before it, little-endian."""
    def number(n):
        out = bytearray()
        while True:
            low, n = n & 0x7F, n >> 7
            if n == 0:
                return bytes(out + bytes([0x80 | low]))
            out.append(low)
            n -= 1
    body = bytearray(b"BPS1" + number(len(source)) + number(len(target)) + number(0))
    at = 0
    for offset, length in runs_of(source, target):
        if offset > at:
            body += number(((offset - at - 1) << 2) | 0)
        body += number(((length - 1) << 2) | 1) + bytes(target[offset:offset + length])
        at = offset + length
    if at < len(source):
        body += number(((len(source) - at - 1) << 2) | 0)
    body += zlib.crc32(source).to_bytes(4, "little") + zlib.crc32(target).to_bytes(4, "little")
    return bytes(body + zlib.crc32(body).to_bytes(4, "little"))


def hexed(n):
    return f"0x{n:X}"


def expected_place(document, report, key, no, slot):
    """The place of a stored value as the page says it, from vlexport's JSON:
    the offset of its byte, its bits from there, its record (for a value in
    the record itself or a map cell, the cases the changes below make)."""
    table = document["reports"][report]
    column = next(c for c in table["columns"] if c["key"] == key)
    stored, records = column["stored"], table["records"]
    base = records["offsets"][no] if "offsets" in records else records["offset"] + no * records["record_size"]
    first = stored["byte"] * 8 + stored["shift"] + slot * stored.get("slot_bits", 0)
    count = len(records["offsets"]) if "offsets" in records else records["count"]
    start = records["offsets"][0] if "offsets" in records else records["offset"]
    return (f"{column['heading']} ({key}): {hexed(base + first // 8)}, bits {first % 8}-{first % 8 + stored['bits'] - 1}, "
            f"record {no} of {count} from {hexed(start)}" + (" The bits hold a code for the value." if stored.get("coded") else ""))


def open_cell(page, report, no, key, how="enter"):
    """Opens the cell of a row (its record number; the first row of that
    record) by Enter, F2 or a double click and returns the input in it."""
    driver = page.driver
    td = driver.find_element(By.CSS_SELECTOR, f'table[data-report="{report}"] tr[data-no="{no}"] td[data-key="{key}"]')
    driver.execute_script("arguments[0].focus()", td)
    if how == "enter":
        td.send_keys(Keys.ENTER)
    elif how == "f2":
        td.send_keys(Keys.F2)
    else:
        ActionChains(driver).double_click(td).perform()
    field = driver.switch_to.active_element
    assert field.tag_name == "input" and field.get_attribute("data-edit") == key, f"{report} {no} {key}: no input opened"
    return field


def show_report(page, report):
    page.driver.find_element(By.CSS_SELECTOR, f'#reports li[data-report="{report}.txt"] .report-name').click()


def unique_name(rows, avoid):
    """A record of a report whose name no other record has (and not avoid)."""
    names = [r["name"] for r in rows]
    return next(r for r in rows[1:] if names.count(r["name"]) == 1 and int(r["no"]) != avoid and r["name"])


def edit_cases(demo, game):
    """The changes made on the image of a cartridge: a number, a flag or a
    small field, a reference by name and a name, in tables of each game:
    (report, record, key, what is typed, the value it makes, the key of the
    value changed)."""
    def rows(name):
        return csv_rows((demo / "export" / f"{name}.csv").read_bytes())

    def row(name, k):
        return next(r for r in rows(name) if int(r["no"]) == k)

    def other(name, k, key, a, b):
        return b if row(name, k)[key] == a else a

    if game == "6":
        item = unique_name(rows("vl6itemparam"), int(row("vl6monitem", 5)["drop_item"] or 0))
        dragon = row("vl6monmisc", 3)["dragon"]
        return [("vl6monparam", 5, "hp", "１２３４", "1234", "hp"),
                ("vl6monmisc", 3, "dragon", "○" if dragon == "0" else "×", "1" if dragon == "0" else "0", "dragon"),
                ("vl6monitem", 5, "drop_item_name", item["name"], item["no"], "drop_item"),
                ("vl6monparam", 7, "name", "ヘンコウ7", "ヘンコウ7", "name"),
                ("vl6monmap", 0, "group", other("vl6monmap", 0, "group", "2", "3"), other("vl6monmap", 0, "group", "2", "3"), "group")]
    if game == "5":
        item = unique_name(rows("vl5itemparam"), int(row("vl5monitem", 4)["drop_item"] or 0))
        recovery = other("vl5monmisc", 2, "recovery", "3", "0")
        return [("vl5monparam", 2, "mp", "77", "77", "mp"),
                ("vl5monmisc", 2, "recovery", recovery, recovery, "recovery"),
                ("vl5monitem", 4, "drop_item_name", item["name"], item["no"], "drop_item"),
                ("vl5itemparam", 3, "name", "カエタ", "カエタ", "name")]
    if game == "3":
        item = unique_name(rows("vl3itemparam"), int(row("vl3monitem", 1)["drop_item"] or 0))
        undead = other("vl3monmisc", 2, "undead", "1", "0")
        return [("vl3monparam", 4, "gold", "1000", "1000", "gold"),
                ("vl3monmisc", 2, "undead", undead, undead, "undead"),
                ("vl3monitem", 1, "drop_item_name", item["name"], item["no"], "drop_item"),
                ("vl3spellparam", 6, "name", "ジュモンX", "ジュモンX", "name")]
    monster = unique_name(rows("vl2monparam"), int(row("vl2monenc", 1)["monster"] or -1))
    judgement = other("vl1monmisc", 2, "judgement", "2", "1")
    return [("vl1monparam", 3, "hp", "200", "200", "hp"),
            ("vl1monmisc", 2, "judgement", judgement, judgement, "judgement"),
            ("vl2monenc", 1, "monster_name", monster["name"], monster["no"], "monster"),
            ("vl2monparam", 4, "name", "ナマエ", "ナマエ", "name")]


def check_editing(page, args, demo, work, game):
    """Values changed in the tables of the image of a cartridge: each is
    marked, in words too, its place shown as the layout says, listed and
    counted; the changes' CSV and the changed rows of each report are what
    they should be, and the patched image and its patches that vlimport
    makes on the page are the native vlimport's; a reload finds them again;
    clearing forgets them."""
    driver = page.driver
    image = demo / f"vl{game}demo.smc"
    exit, _ = page.run("image", image)
    assert exit == 0
    driver.execute_script("document.querySelector('[data-clear-edits]').click()")
    cartridge = next(c for c in MANIFEST["cartridges"] if c["choice"] == game)
    documents = {}
    for g in cartridge["games"]:
        document = json.loads((demo / "export" / f"vl{g['game']}.json").read_bytes())
        documents.update({r: document for r in g["reports"]})
    hows = ["enter", "f2", "double", "enter", "enter"]
    made = []
    for (report, no, key, typed, value, target), how in zip(edit_cases(demo, game), hows):
        show_report(page, report)
        before = next(r for r in csv_rows((demo / "export" / f"{report}.csv").read_bytes()) if int(r["no"]) == no)
        field = open_cell(page, report, no, key, how)
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys(typed)
        assert settled_reason(page) == "ok", page.content("edit-reason")
        if target == "name":
            assert page.content("edit-reason") == "vlimport takes it.", page.content("edit-reason")
        field.send_keys(Keys.ENTER)
        td = driver.find_element(By.CSS_SELECTOR, f'table[data-report="{report}"] tr[data-no="{no}"] td[data-key="{target}"]')
        assert td.get_attribute("data-edited") is not None, f"{report} {no} {target}: not marked"
        words = td.get_attribute("textContent")
        assert words == f"{value} (changed from {before[target] or 'empty'} to {value})", words
        # The focus stays on the cell changed, whose place is shown.
        assert driver.switch_to.active_element.get_attribute("data-key") == key
        place = page.content("place-text")
        if target == "name":
            assert "a name of the game's own list" in place, place
        else:
            want = expected_place(documents[report], report, target, no, 0)
            assert place == want, f"{report} {no} {target}: {place!r}, the layout: {want!r}"
            assert want.split(": ")[1].split(",")[0] in page.content("place-hex").replace("[", " ") or \
                driver.find_elements(By.CSS_SELECTOR, "#place-hex mark"), "no byte marked"
        made.append((report, before, target, value))
    # Pointing at a cell shows its place as well.
    report, before, target, _ = next(m for m in made if m[2] != "name")
    show_report(page, report)
    td = driver.find_element(By.CSS_SELECTOR, f'table[data-report="{report}"] tr[data-no="{before["no"]}"] td[data-key="{target}"]')
    ActionChains(driver).move_to_element(td).perform()
    want = expected_place(documents[report], report, target, int(before["no"]), 0)
    assert page.content("place-text") == want, f"pointed at: {page.content('place-text')!r}, the layout: {want!r}"
    # A value out of its range is refused with the reason, and Escape gives
    # the cell back.
    report, no, key = made[0][0], int(made[0][1]["no"]), made[0][2]
    show_report(page, report)
    field = open_cell(page, report, no, key)
    field.send_keys(Keys.CONTROL, "a")
    field.send_keys("99999999")
    reason = page.content("edit-reason")
    assert reason.startswith("99999999 is not in 0-"), reason
    assert field.get_attribute("aria-invalid") == "true"
    field.send_keys(Keys.ENTER)
    assert driver.switch_to.active_element.tag_name == "input", "a refused value closed the cell"
    field.send_keys(Keys.ESCAPE)
    assert driver.switch_to.active_element.get_attribute("data-key") == key
    # A name with a character the game has no code for: the page cannot
    # tell, vlimport run on the page refuses it in its own words, and the
    # cell stays open.
    report, no = next((r, int(b["no"])) for r, b, t, _ in made if t == "name")
    show_report(page, report)
    field = open_cell(page, report, no, "name")
    field.send_keys(Keys.CONTROL, "a")
    field.send_keys("ナ漢")
    assert settled_reason(page) == "refused", page.content("edit-reason")
    reason = page.content("edit-reason")
    assert reason == "vlimport refuses it: the game has no code for the character 漢 (U+6F22) of ナ漢", reason
    assert field.get_attribute("aria-invalid") == "true"
    field.send_keys(Keys.ENTER)
    time.sleep(0.5)
    assert driver.switch_to.active_element.tag_name == "input", "a name vlimport refuses closed the cell"
    field.send_keys(Keys.ESCAPE)
    assert driver.switch_to.active_element.get_attribute("data-key") == "name"
    # Counted per report and listed.
    counts = driver.execute_script("""return Object.fromEntries([...document.querySelectorAll('#reports li')].map((li) =>
        [li.dataset.report, Number((li.querySelector('[data-changes]') || {dataset: {changes: 0}}).dataset.changes)]))""")
    want_counts = {}
    for report, *_ in made:
        want_counts[f"{report}.txt"] = want_counts.get(f"{report}.txt", 0) + 1
    assert {k: v for k, v in counts.items() if v} == want_counts, counts
    assert len(driver.find_elements(By.CSS_SELECTOR, "#change-list li")) == len(made)
    # The changes' CSV: report, the key columns of the image's reports, key,
    # heading, before, after.
    keys = []
    for document in documents.values():
        for table in document["reports"].values():
            keys += [k for k in table["primary_key"] if k not in keys]
    lines = [["report"] + keys + ["key", "heading", "before", "after"]]
    for report, before, target, value in made:
        table = documents[report]["reports"][report]
        heading = next(c["heading"] for c in table["columns"] if c["key"] == target)
        lines.append([report] + [before[k] if k in table["primary_key"] else "" for k in keys] + [target, heading, before[target], value])
    text = "".join(",".join(f'"{f}"' if "," in f else f for f in line) + "\r\n" for line in lines)
    changes = page.download(driver.find_element(By.CSS_SELECTOR, 'a[data-download="changes"]'))
    assert changes == ("\ufeff" + text).encode(), changes.decode()
    # The changed rows of each report, as vlimport takes them: the key
    # columns and those changed in the report, of the rows changed, their
    # values as changed.
    archive = zipfile.ZipFile(io.BytesIO(page.download(driver.find_element(By.CSS_SELECTOR, 'a[data-download="rows"]'))))
    assert sorted(archive.namelist()) == sorted({f"{m[0]}.csv" for m in made})
    for report in {m[0] for m in made}:
        table = documents[report]["reports"][report]
        ours = [m for m in made if m[0] == report]
        columns = [c["key"] for c in table["columns"] if c["key"] in table["primary_key"] or c["key"] in {m[2] for m in ours}]
        rows = {}
        for _, before, target, value in ours:
            rows.setdefault(int(before["no"]), dict(before))[target] = value
        want = "".join(",".join(row[k] for k in columns) + "\r\n" for _, row in sorted(rows.items()))
        assert archive.read(f"{report}.csv") == ("\ufeff" + ",".join(columns) + "\r\n" + want).encode(), archive.read(f"{report}.csv")
    # The patched image and its patches, made by vlimport on the page from
    # the changed rows: the same bytes as the native vlimport's from the
    # rows downloaded.
    assert page.element("patches-later").get_attribute("hidden") is not None
    rows_dir = work / f"rows-{game}"
    shutil.rmtree(rows_dir, ignore_errors=True)
    rows_dir.mkdir(parents=True)
    archive.extractall(rows_dir)
    rows_files = sorted(str(p) for p in rows_dir.glob("*.csv"))
    for kind, option in [("image", []), ("bps", ["-b"]), ("ips", ["-i"])]:
        link = driver.find_element(By.CSS_SELECTOR, f'a[data-download="{kind}"]')
        assert link.get_attribute("aria-disabled") is None, kind
        made_here = page.download(link)
        out = rows_dir / f"native.{kind}"
        status, messages = native(Path(args.bin).resolve() / "vlimport", "vlimport",
                                  option + [str(image.resolve())] + rows_files + [str(out)], rows_dir)
        assert status == 0, messages
        assert made_here == out.read_bytes(), f"the page's {kind} is not vlimport's"
    # The maps are drawn from the changed data.
    if game == "6":
        cell = driver.find_element(By.CSS_SELECTOR, '#map-list figure[data-map="0"] .cell[data-row="0"][data-column="0"]')
        assert cell.get_attribute("data-group") == made[-1][3], cell.get_attribute("data-group")
    # Kept across a reload for this image, until cleared.
    driver.refresh()
    exit, _ = page.run("image", image)
    deadline = time.monotonic() + 5
    while len(driver.find_elements(By.CSS_SELECTOR, "#change-list li")) != len(made):
        assert time.monotonic() < deadline, "the changes did not come back after a reload"
        time.sleep(0.05)
    crc = page.element("changes").get_attribute("data-crc")
    assert crc == f"{zlib.crc32(image.read_bytes()):08X}", crc
    assert driver.execute_script("return localStorage.getItem(arguments[0])", f"vl-changes-{crc}") is not None
    assert driver.find_elements(By.CSS_SELECTOR, "td[data-edited]")
    driver.find_element(By.CSS_SELECTOR, "[data-clear-edits]").click()
    assert not driver.find_elements(By.CSS_SELECTOR, "#change-list li")
    assert not driver.find_elements(By.CSS_SELECTOR, "td[data-edited]")
    assert driver.execute_script("return localStorage.getItem(arguments[0])", f"vl-changes-{crc}") is None
    print(f"vl{game}demo.smc: {len(made)} values changed in the tables, kept across a reload, written out and forgotten")


def check_table_reading(page, demo):
    """What a new user met: a long name ends in an ellipsis in a column of a
    readable width, so that at 1280 px the first value columns are in view;
    long tables tell screen readers their rows; the filter matches full and
    half widths and kana as typed, and ranges of number columns, and says
    when nothing matches; two files dropped at once; the programs are loaded
    when first needed."""
    driver = page.driver
    driver.set_window_size(1280, 900)
    # A page just opened has fetched no program.
    driver.get(driver.current_url)
    fetched = driver.execute_script("return performance.getEntriesByType('resource').map((e) => e.name)")
    assert not [u for u in fetched if "/programs/" in u], f"programs fetched at page load: {fetched}"
    # A name far longer than any the demo holds, as a change kept in the
    # browser's storage (a cell would not take it: it does not fit the
    # name's room), which the page gives back and vlimport refuses.
    long_name = "ナガイナマエノモンスター" * 6
    crc = f"{zlib.crc32((demo / 'vl6demo.smc').read_bytes()):08X}"
    driver.execute_script("localStorage.setItem(arguments[0], arguments[1])", f"vl-changes-{crc}",
                          json.dumps([{"report": "vl6monparam", "key": {"no": 5}, "column": "name", "after": long_name}]))
    exit, _ = page.run("image", demo / "vl6demo.smc")
    show_report(page, "vl6monparam")
    deadline = time.monotonic() + 20
    while page.element("change-faults").get_attribute("hidden") is not None:
        assert time.monotonic() < deadline, "vlimport's faults of a kept change not shown"
        time.sleep(0.05)
    faults = driver.execute_script("""return [...document.querySelectorAll('#change-fault-list li')].map((li) =>
        [li.dataset.report, li.dataset.row, li.dataset.key, li.textContent])""")
    assert len(faults) == 1 and faults[0][:3] == ["vl6monparam", "5", "name"], faults
    assert faults[0][3].endswith(f"vlimport refuses it: {long_name} does not fit: it takes 72 codes, and the name's room holds 8"), faults
    assert page.content("change-faults-intro").startswith("vlimport refuses 1 of these changes"), page.content("change-faults-intro")
    assert len(driver.find_elements(By.CSS_SELECTOR, "#change-list li[data-refused]")) == 1
    widths = driver.execute_script("""
        const table = document.querySelector('table[data-report="vl6monparam"]');
        const box = document.getElementById('report-table').getBoundingClientRect();
        const cell = (key) => table.querySelector(`tr[data-no="5"] td[data-key="${key}"]`);
        const rem = parseFloat(getComputedStyle(document.documentElement).fontSize);
        return [cell('name').getBoundingClientRect().width / rem,
                cell('mp').getBoundingClientRect().right <= Math.min(box.right, window.innerWidth), cell('name').title];""")
    assert widths[0] <= 15.5 and widths[1] and widths[2] == long_name, widths
    driver.find_element(By.CSS_SELECTOR, "[data-clear-edits]").click()
    # The filter.
    rows = csv_rows((demo / "export" / "vl6monparam.csv").read_bytes())
    hp = [r["no"] for r in rows if int(r["hp"]) >= 1000]
    for typed, want in [("ﾓﾝｽﾀｰ００７", ["7"]), ("もんすたー007", ["7"]), ("hp >= 1000", hp), ("ＨＰ　＞＝　１０００", hp),
                        ("hp>=1000 もんすたー", [n for n in hp if rows[int(n)]["name"].startswith("モンスター")])]:
        field = driver.find_element(By.CSS_SELECTOR, 'input[data-filter="vl6monparam"]')
        field.clear()
        field.send_keys(typed)
        shown = [r["no"] for r in table_rows(page, "vl6monparam")]
        assert shown == want, f"{typed}: {shown[:10]}"
        assert page.content("filter-count") == f"{len(want)} of 256 rows"
    assert page.element("filter-count").get_attribute("aria-live") == "polite"
    field.clear()
    field.send_keys("nothing like this")
    assert page.content("report-empty") == "No row matches “nothing like this”."
    field.clear()
    field.send_keys(" ")
    field.send_keys(Keys.BACKSPACE)
    # A long table tells how many rows it has, and each row its place.
    show_report(page, "vl6monact")
    counts = driver.execute_script("""const t = document.querySelector('table[data-report="vl6monact"]');
        return [t.getAttribute('aria-rowcount'), t.querySelector('thead tr').getAttribute('aria-rowindex'),
                t.querySelector('tbody tr[data-no]').getAttribute('aria-rowindex')]""")
    rows = csv_rows((demo / "export" / "vl6monact.csv").read_bytes())
    assert counts == [str(len(rows) + 1), "1", "2"], counts
    # Every value cell is td[data-key]; the arrow keys move between cells,
    # also past the rows drawn.
    first = driver.find_element(By.CSS_SELECTOR, 'table[data-report="vl6monact"] td[data-key="no"]')
    driver.execute_script("arguments[0].focus()", first)
    first.send_keys(Keys.ARROW_RIGHT, Keys.ARROW_DOWN)
    where = "const c = document.activeElement; return [c.dataset.key, c.parentElement.getAttribute('aria-rowindex')]"
    assert driver.execute_script(where) == ["name", "3"], driver.execute_script(where)
    driver.switch_to.active_element.send_keys(Keys.CONTROL, Keys.END)
    assert driver.execute_script(where) == [list(rows[0])[-1], str(len(rows) + 1)], driver.execute_script(where)
    # Two files dropped at once: the first is read, and the page says so.
    driver.execute_script("""
        document.getElementById('status').dataset.state = 'test';
        const files = new DataTransfer();
        files.items.add(new File([new Uint8Array(0)], 'first.smc'));
        files.items.add(new File(['x'], 'second.smc'));
        document.getElementById('image-drop').dispatchEvent(new DragEvent('drop', {dataTransfer: files, bubbles: true, cancelable: true}));""")
    wait_state(page, "idle")
    assert page.content("image-stopped") == "2 files were dropped; the page reads one image at a time and took first.smc.", \
        page.content("image-stopped")
    assert page.content("image-file").startswith("first.smc")


def check_page_rules(page, demo):
    """The policy refuses other origins; the maps work from the keyboard; dark
    mode is followed; without workers the programs run on the page itself."""
    driver = page.driver
    refused = driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        document.addEventListener('securitypolicyviolation', (e) => done(e.blockedURI), {once: true});
        const script = document.createElement('script');
        script.src = 'https://example.invalid/x.js';
        document.head.append(script);""")
    assert refused.startswith("https://example.invalid"), f"another origin's script was not refused: {refused}"

    first = driver.find_element(By.CSS_SELECTOR, "#map-list .map .cell")
    driver.execute_script("arguments[0].focus()", first)
    first.send_keys(Keys.ARROW_RIGHT, Keys.ARROW_DOWN)
    at = driver.execute_script("const c = document.activeElement; return [c.dataset.row, c.dataset.column]")
    assert at == ["1", "1"], f"the arrow keys led to {at}"

    # In the reports' font a full-width character is as wide as two half-width ones.
    widths = driver.execute_script("""
        const pre = document.getElementById('report-text');
        const width = (t) => {
          const span = document.createElement('span');
          span.textContent = t;
          pre.append(span);
          const w = span.getBoundingClientRect().width;
          span.remove();
          return w;
        };
        return [width('モンスター名前'.repeat(8)), width('ab'.repeat(7 * 8))];""")
    assert abs(widths[0] - widths[1]) < 0.5, f"full-width and two half-width characters differ: {widths}"

    background = "return getComputedStyle(document.body).backgroundColor"
    light = driver.execute_script(background)
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": [{"name": "prefers-color-scheme", "value": "dark"}]})
    dark = driver.execute_script(background)
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
    assert light != dark, f"the same background in light and dark mode: {light}"

    # A file dropped on the zone is taken as one chosen: a text file has no
    # title, so the page asks for the game.
    driver.execute_script("""
        document.getElementById('status').dataset.state = 'test';
        const files = new DataTransfer();
        files.items.add(new File(['This is not a cartridge image.\\r\\n'], 'dropped.txt'));
        const drop = new DragEvent('drop', {dataTransfer: files, bubbles: true, cancelable: true});
        document.getElementById('image-drop').dispatchEvent(drop);""")
    wait_state(page, "idle")
    assert page.content("image-file").startswith("dropped.txt")
    choose(page, "game", "6")
    wait_state(page, "done")
    assert page.element("status").get_attribute("data-exit") == "1"
    assert page.content("messages") == "vl6analyzer: Fatal error in fread(): Unexpected end of file\n"
    # Back to the title: the same file runs again, and asks for the game.
    Select(page.element("game")).select_by_value("auto")
    assert page.element("status").get_attribute("data-state") == "idle"

    # A browser that makes no worker, and one whose worker fails to start:
    # the page, opened anew, runs the programs itself.
    address = driver.current_url
    for fake in ["function () { throw new Error('no workers'); }",
                 "class { constructor() { setTimeout(() => this.onerror({message: 'failed', preventDefault() {}})); }"
                 " postMessage() {} terminate() {} }"]:
        added = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": f"window.Worker = {fake};"})
        driver.get(address)
        driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": added["identifier"]})
        exit, _ = page.run("image", demo / "vl5demo.smc")
        assert exit == 0
        ran = page.element("status").get_attribute("data-on-page")
        assert ran is not None and sorted(ran.split()) == ["vl5analyzer", "vlexport"], f"run on the page: {ran}"
        report = driver.find_element(By.CSS_SELECTOR, "#reports li a.download")
        assert page.download(report) == (demo / "reports" / "vl5monparam.txt").read_bytes()
    # The reports' downloads outlive a decoder's run.
    exit, _ = page.run("dump", demo / "dumps" / "vl6system.bin")
    assert exit == 0
    assert page.download(report) == (demo / "reports" / "vl5monparam.txt").read_bytes()
    driver.get(address)


def check_stops(page, demo):
    """Stop, by the decoder that runs, ends its run and puts the focus on its
    file chooser; a new image stops a decode under way, and says so. The
    decoder's worker here keeps its result to itself, so that the run is
    under way until it is stopped, however fast it is."""
    driver = page.driver
    Select(page.element("decoder")).select_by_value("vl6decoder")
    Select(page.element("mode")).select_by_value("-m")
    dump = demo / "dumps" / "vl6message.bin"
    # The decoder's worker passes on everything but the result of a run: a
    # wrapper of the browser's workers, put in before the page loads, holds
    # back the result of every run of the decoder it is given.
    hold = """(() => {
      const Real = window.Worker;
      window.vlTestHeld = [];
      window.Worker = class extends Real {
        postMessage(message, ...rest) {
          if (message && message.job && message.job.program === "vl6decoder")
            window.vlTestHeld.push({worker: this, id: message.id, ended: false});
          return super.postMessage(message, ...rest);
        }
        set onmessage(handler) {
          super.onmessage = (event) => {
            const held = window.vlTestHeld.some((h) => h.worker === this && h.id === event.data.id);
            if (!held || event.data.result === undefined) handler(event);
          };
        }
        get onmessage() { return super.onmessage; }
        terminate() {
          for (const h of window.vlTestHeld) if (h.worker === this) h.ended = true;
          return super.terminate();
        }
      };
    })();"""
    address = driver.current_url
    added = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": hold})
    try:
        driver.get(address)
        Select(page.element("decoder")).select_by_value("vl6decoder")
        Select(page.element("mode")).select_by_value("-m")
        for stop in ["button", "image"]:
            driver.execute_script("document.getElementById('status').dataset.state = 'test'")
            page.element("dump").send_keys(str(dump))
            wait_state(page, "running")
            assert page.element("dump-progress").get_attribute("hidden") is None, "no progress shown by the decoder"
            if stop == "button":
                page.element("dump-cancel").click()
                assert page.element("status").get_attribute("data-state") == "idle"
                assert page.content("status") == "Stopped."
                assert driver.execute_script("return document.activeElement.id") == "dump"
            else:
                exit, _ = page.run("image", demo / "vl5demo.smc")
                assert exit == 0
                assert page.content("dump-stopped") == \
                    "The decoding of vl6message.bin was stopped, because a new image was given."
            assert page.element("dump-progress").get_attribute("hidden") is not None
            # The run ended with its worker.
            assert driver.execute_script("return window.vlTestHeld.length > 0 && window.vlTestHeld.every((h) => h.ended)"), \
                f"{stop}: the worker still runs"
    finally:
        driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", {"identifier": added["identifier"]})
        driver.get(address)


def check_widths(page, demo):
    """At a phone's width (and down to 320 px) the page never scrolls sideways;
    a wide table or map scrolls inside its own box."""
    driver = page.driver
    exit, _ = page.run("image", demo / "vl6demo.smc")
    for width in [390, 320]:
        driver.set_window_size(width, 800)
        time.sleep(0.2)
        scroll, inner = driver.execute_script("return [document.documentElement.scrollWidth, window.innerWidth]")
        assert scroll <= inner, f"at {width} px the page is {scroll} px wide"
    driver.set_window_size(1280, 900)


def check_accessibility(page, axe, where):
    """axe-core on the page as it is now: no violation of any rule."""
    driver = page.driver
    if not driver.execute_script("return typeof axe !== 'undefined'"):
        driver.execute_script(axe)
    violations = driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        // Every rule, and the size of tap targets (24 by 24 px), which is off by default.
        axe.run(document, {resultTypes: ['violations'], rules: {'target-size': {enabled: true}}}).then((r) => done(r.violations.map((v) =>
          ({id: v.id, impact: v.impact, nodes: v.nodes.length, first: v.nodes.slice(0, 3).map((n) => n.target.join(' '))}))),
          (error) => done([{id: String(error)}]));""")
    assert not violations, f"axe-core, {where}: {violations}"


def accessibility(page, axe, demo, work):
    """With results shown (reports, facts, a comparison with an IPS patch:
    its summary, files, bytes outside the tables, the second image's facts,
    the changed map cell outlined; maps), and with a value changed, a place
    shown and a cell being edited (a value refused, its reason beside it),
    in light and dark mode, in English and Japanese, and at 390 px."""
    driver = page.driver
    exit, _ = page.run("image", demo / "vl6demo.smc")
    exit, _ = page.run("compare", compared_case(demo, work)["ips"])
    assert exit == 1 and page.element("comparison").get_attribute("hidden") is None
    exit, _ = page.run("dump", demo / "dumps" / "vl6system.bin")
    checked = 0
    for language, scheme, width in page_states(page):
        check_accessibility(page, axe, f"{language}, {scheme}, {width} px")
        checked += 1
    exit, _ = page.run("image", demo / "vl6demo.smc")
    field = open_cell(page, "vl6monparam", 5, "hp")
    field.send_keys(Keys.CONTROL, "a")
    field.send_keys("321", Keys.ENTER)
    for language, scheme, width in page_states(page):
        field = open_cell(page, "vl6monparam", 6, "hp")
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys("-5")
        check_accessibility(page, axe, f"editing, {language}, {scheme}, {width} px")
        field.send_keys(Keys.ESCAPE)
        checked += 1
    driver.find_element(By.CSS_SELECTOR, "[data-clear-edits]").click()
    print(f"axe-core: no violation in {checked} states of the page")


def page_states(page):
    """Puts the page into each language, colour scheme and width (desktop,
    phone) in turn, yielding (language, scheme, width); then back to English,
    the system's scheme and the desktop."""
    driver = page.driver
    for language in ["en", "ja"]:
        Select(page.element("language")).select_by_value(language)
        for scheme in ["light", "dark"]:
            driver.execute_cdp_cmd("Emulation.setEmulatedMedia",
                                   {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
            for width in [1280, 390]:
                driver.set_window_size(width, 900)
                yield language, scheme, width
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
    driver.set_window_size(1280, 900)
    Select(page.element("language")).select_by_value("en")


def measure_fresh(page, site, demo, runs):
    """Game 6's image given to a freshly opened page, to its tables shown."""
    times = []
    for _ in range(runs):
        page.driver.get((site / "index.html").as_uri())
        exit, ms = page.run("image", demo / FOUR_MIB_IMAGE)
        assert exit == 0
        assert page.driver.find_elements(By.CSS_SELECTOR, 'table[data-report="vl6monparam"] tbody tr')
        times.append(ms)
    return statistics.median(times), min(times), max(times)


def measure(page, demo, runs):
    times = []
    for _ in range(runs):
        exit, ms = page.run("image", demo / FOUR_MIB_IMAGE)
        assert exit == 0
        times.append(ms)
    return statistics.median(times), min(times), max(times)


def requests(driver, page):
    """The URLs that the page at URL page (and the workers it made) asked for;
    the browser's own pages, such as the blank tab it starts with, are left out."""
    urls = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] == "Network.requestWillBeSent":
            params = message["params"]
            if params.get("documentURL", "").startswith((page, "blob:")):
                urls.append(params["request"]["url"])
    return urls


def check_requests(urls, allowed, site):
    """Every request was for a file of the site (no /favicon.ico, say)."""
    others = [u for u in urls if not u.startswith(("blob:", "data:")) and
              not (u.startswith(allowed) and (site / u[len(allowed):].split("?")[0]).is_file())]
    assert any(u.endswith("/programs/vl6analyzer.js") for u in urls), f"the page's own requests not seen: {urls}"
    assert not others, f"requests beyond the page's own files: {others}"


def lighthouse(args, url, work):
    """Lighthouse (the npm package) on the page served at url, on its mobile
    setting (a phone's screen, a slow network and CPU simulated), with the
    browser the tests use (CHROME_PATH: it downloads none): accessibility
    and best practices must score 100; performance, which depends on the
    machine, is printed with its figures."""
    report = work / "lighthouse.json"
    flags = "--headless=new --disable-gpu" + (" --no-sandbox" if os.geteuid() == 0 else "")
    chromium = find_program(args.chromium, "VL_CHROMIUM", ["chromium", "chromium-browser"])
    run = subprocess.run(["node", args.lighthouse, url, "--quiet", f"--chrome-flags={flags}",
                          "--only-categories=performance,accessibility,best-practices",
                          "--output=json", f"--output-path={report}"],
                         env={**os.environ, "CHROME_PATH": chromium}, capture_output=True, timeout=180)
    assert run.returncode == 0, f"lighthouse: {run.stderr.decode()[-2000:]}"
    result = json.loads(report.read_text(encoding="utf-8"))
    scores = {k: round(c["score"] * 100) for k, c in result["categories"].items()}
    failed = [f"{k}: {a['title']}" for k, a in result["audits"].items()
              if a.get("score") is not None and a["score"] < 1 and a.get("scoreDisplayMode") == "binary"]
    assert scores["accessibility"] == 100 and scores["best-practices"] == 100, f"lighthouse: {scores} {failed}"
    figures = ", ".join(f"{result['audits'][k]['title']} {result['audits'][k]['displayValue']}" for k in
                        ["first-contentful-paint", "largest-contentful-paint", "total-blocking-time", "cumulative-layout-shift",
                         "speed-index"])
    print(f"lighthouse {result['lighthouseVersion']} ({result['configSettings']['formFactor']}): accessibility "
          f"{scores['accessibility']}, best practices {scores['best-practices']}, performance {scores['performance']} "
          f"({figures})")


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", required=True)
    parser.add_argument("--bin", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--manifest", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--chromium")
    parser.add_argument("--chromedriver")
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--axe", help="axe-core's axe.min.js (the npm package)")
    parser.add_argument("--lighthouse", help="lighthouse's cli/index.js (the npm package)")
    args = parser.parse_args()
    site, demo, work = Path(args.site).resolve(), Path(args.demo).resolve(), Path(args.work).resolve()
    read_manifest(args.manifest)
    shutil.rmtree(work, ignore_errors=True)
    downloads = work / "downloads"
    downloads.mkdir(parents=True)

    size = sum(f.stat().st_size for f in site.rglob("*") if f.is_file())
    print(f"site: {size} bytes ({size / 1024 / 1024:.2f} MiB) in {site}")
    assert size < SITE_LIMIT, f"the site takes {size} bytes"

    driver = start_browser(args, downloads)
    try:
        page = Page(driver, downloads)
        driver.get((site / "index.html").as_uri())
        assert driver.execute_script("return document.documentElement.lang") == "en"
        for cartridge in MANIFEST["cartridges"]:
            game = cartridge["choice"]
            check_reports(page, demo, game, demo / f"vl{game}demo.smc")
        (work / "cases").mkdir(exist_ok=True)
        check_tables(page, demo)
        check_comparison(page, args, demo, work)
        check_comparison_12(page, args, demo, work)
        check_unknown_group(page, demo, work)
        check_failures(page, args, demo, work)
        check_committed_choice(page, demo)
        check_decoders(page, demo)
        check_long_run(page, args, work)
        check_stops(page, demo)
        check_widths(page, demo)
        for cartridge in MANIFEST["cartridges"]:
            check_editing(page, args, demo, work, cartridge["choice"])
        check_table_reading(page, demo)
        median, low, high = measure(page, demo, args.runs)
        print(f"{FOUR_MIB_IMAGE} (4 MiB), from the file given to its first table painted: "
              f"median {median:.1f} ms of {args.runs} (from {low:.1f} to {high:.1f} ms)")
        # The same on a CPU four times slower (the browser's own throttling).
        driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 4})
        median, low, high = measure(page, demo, 5)
        driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 1})
        print(f"{FOUR_MIB_IMAGE} at CPU throttling 4, from the file given to its first table painted: "
              f"median {median:.1f} ms of 5 (from {low:.1f} to {high:.1f} ms)")
        # The interface in Japanese, at the switch.
        Select(page.element("language")).select_by_value("ja")
        assert driver.execute_script("return document.documentElement.lang") == "ja"
        assert page.content("analysers-heading") == "カートリッジイメージ: レポート"
        assert page.content("image-note") == "vl6demo.smc: ゲーム6のタイトルが見つかりました。"
        check_requests(requests(driver, site.as_uri()), site.as_uri() + "/", site)
        errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]
        assert not errors, f"errors in the page: {errors}"
        Select(page.element("language")).select_by_value("en")
        check_page_rules(page, demo)
        if args.axe:
            accessibility(page, Path(args.axe).read_text(), demo, work)
        median, low, high = measure_fresh(page, site, demo, 5)
        print(f"{FOUR_MIB_IMAGE} given to a freshly opened page, to its first table painted: "
              f"median {median:.1f} ms of 5 (from {low:.1f} to {high:.1f} ms)")

        # The same page from a web server.
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                                 lambda *a: QuietHandler(*a, directory=str(site)))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        try:
            origin = f"http://127.0.0.1:{server.server_address[1]}/"
            driver.get(origin + "index.html")
            exit, _ = page.run("image", demo / "vl12demo.smc")
            assert exit == 0, f"served: exit status {exit}"
            names = [li.get_attribute("data-report") for li in driver.find_elements(By.CSS_SELECTOR, "#reports li")]
            assert names == REPORTS["12"], f"served: {names}"
            check_comparison(page, args, demo, work)
            check_editing(page, args, demo, work, "6")
            check_requests(requests(driver, origin), origin, site)
            if args.lighthouse:
                lighthouse(args, origin + "index.html", work)
        finally:
            server.shutdown()
    finally:
        driver.quit()
    print("The page's reports, decoded text and messages match the native programs.")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The site in headless Chromium, driven through WebDriver, against the native programs.

    test_browser.py --site SITE --bin NATIVE-BIN --demo DEMO --work WORK

DEMO is the native build's demo directory (its images, reports/, dumps/ and
decoded/). For every demo image the page's reports are downloaded and compared
byte for byte with the native reports, and so is the zip of all of them; both
modes of every decoder likewise; an empty file, a cut image and a text file
show the native program's own messages and status; every map cell of the
monmap report is one cell of the picture; a long run leaves the page free;
the page is measured from a 4 MiB image to its reports listed; the browser saw
no request other than for the page's own files, from disk and from a web
server; and the policy, the keyboard, dark mode, the reports' font, the
Japanese interface and the runs without a worker are tried. Bytes are
compared, never rendered text.
"""

import argparse
import codecs
import http.server
import io
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import zipfile
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

# The reports of each analyser, in the order written.
STEMS = ["monparam", "monregist", "monitem", "monact", "monmisc", "monenc", "monmap"]
REPORTS = {
    "6": [f"vl6{s}.txt" for s in STEMS + ["chrregist", "chrequip", "chrlvup", "itemparam", "spellparam"]],
    "5": [f"vl5{s}.txt" for s in STEMS + ["itemparam", "spellparam"]],
    "3": [f"vl3{s}.txt" for s in STEMS + ["itemparam", "spellparam"]],
    # vl1analyzer, then vl2analyzer; vl12monmap.txt, written by both, is
    # listed where it was written last.
    "12": [f"vl1{s}.txt" for s in ["monparam", "monregist", "monact", "monmisc", "monenc"]]
    + [f"vl2{s}.txt" for s in ["monparam", "monregist", "monitem", "monact", "monmisc", "monenc"]]
    + ["vl12monmap.txt"],
}
FOUR_MIB_IMAGE = "vl6demo.smc"
SITE_LIMIT = 2 * 1024 * 1024
TIME_LIMIT_MS = 300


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
        (about one in a hundred here, whatever the page); a click without a
        file after some seconds is repeated, twice at most."""
        for f in self.downloads.iterdir():
            f.unlink()
        name = link.get_attribute("download")
        target = self.downloads / name
        for attempt in range(3):
            link.click()
            deadline = time.monotonic() + 3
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


def check_reports(page, demo, game, image):
    exit, _ = page.run("image", image)
    assert exit == 0, f"{image.name}: exit status {exit}"
    assert page.element("messages").get_attribute("hidden") is not None, f"{image.name}: messages shown"
    names = [li.get_attribute("data-report") for li in page.driver.find_elements(By.CSS_SELECTOR, "#reports li")]
    assert names == REPORTS[game], f"{image.name}: reports listed {names}"
    for li in page.driver.find_elements(By.CSS_SELECTOR, "#reports li"):
        name = li.get_attribute("data-report")
        expected = (demo / "reports" / name).read_bytes()
        assert page.download(li.find_element(By.CSS_SELECTOR, "a.download")) == expected, f"{name} differs"
        utf8 = page.download(li.find_element(By.CSS_SELECTOR, "a.download-utf8"))
        assert utf8 == codecs.decode(expected, "cp932").encode(), f"{name}: the UTF-8 copy differs"
    archive = zipfile.ZipFile(io.BytesIO(page.download(page.element("download-all"))))
    assert archive.testzip() is None
    assert archive.namelist() == REPORTS[game], f"{image.name}: zip holds {archive.namelist()}"
    for name in archive.namelist():
        assert archive.read(name) == (demo / "reports" / name).read_bytes(), f"{name} in the zip differs"

    # The maps: one cell per cell of the report, a group where the report has one.
    monmap = next(n for n in REPORTS[game] if n.endswith("monmap.txt"))
    expected = map_cells((demo / "reports" / monmap).read_bytes())
    shown = page.driver.execute_script("""
        return [...document.querySelectorAll('#map-list .map')].map((map) =>
          [...map.querySelectorAll('[role=row]')].map((row) =>
            [...row.querySelectorAll('.cell')].map((cell) =>
              cell.dataset.group === undefined ? null : Number(cell.dataset.group))));""")
    assert shown == expected, f"{monmap}: the map picture differs from the report"
    # A cell with a group tells it, with the group's level, when focused.
    cell = page.driver.find_element(By.CSS_SELECTOR, "#map-list .cell[data-group]")
    page.driver.execute_script("arguments[0].focus()", cell)
    info = page.content("map-info")
    assert f"group {int(cell.get_attribute('data-group')):03d}, level" in info, f"{monmap}: map info {info!r}"


def check_failures(page, args, demo, work):
    """Images that fail show the program's own message and status."""
    cases = work / "cases"
    cases.mkdir(exist_ok=True)
    (cases / "empty.smc").write_bytes(b"")
    (cases / "cut.smc").write_bytes((demo / FOUR_MIB_IMAGE).read_bytes()[:0x10000])
    (cases / "notes.txt").write_bytes(b"This is not a cartridge image.\r\n")
    Select(page.element("game")).select_by_value("6")
    for case in ["empty.smc", "cut.smc", "notes.txt"]:
        status, messages = native(Path(args.bin).resolve() / "vl6analyzer", "vl6analyzer", [case, "out"], cases)
        exit, _ = page.run("image", cases / case)
        assert exit == status == 1, f"{case}: exit status {exit}, natively {status}"
        assert page.content("messages") == messages, f"{case}: {page.content('messages')!r} against {messages!r}"
    Select(page.element("game")).select_by_value("auto")
    # Without a title and without a choice, the page asks for the game.
    page.element("image").send_keys(str(cases / "notes.txt"))
    deadline = time.monotonic() + 3
    while page.element("status").get_attribute("data-state") != "idle":
        assert time.monotonic() < deadline, "no question for the game"
        time.sleep(0.01)


def check_decoders(page, demo):
    modes = {"-s": "system", "-m": "message"}
    for game in ["6", "5", "3", "12"]:
        Select(page.element("decoder")).select_by_value(f"vl{game}decoder")
        for mode, kind in modes.items():
            Select(page.element("mode")).select_by_value(mode)
            exit, _ = page.run("dump", demo / "dumps" / f"vl{game}{kind}.bin")
            assert exit == 0, f"vl{game}decoder {mode}: exit status {exit}"
            decoded = page.download(page.element("download-decoded"))
            assert decoded == (demo / "decoded" / f"vl{game}{kind}.txt").read_bytes(), f"vl{game}decoder {mode} differs"


def check_long_run(page, args, work):
    """A long run leaves the page free: while a 32 MiB dump is decoded (for
    more than a second), the page answers at once; the result is still the
    native program's."""
    dump = work / "cases" / "noise.bin"
    dump.write_bytes(random.Random(6).randbytes(32 << 20))
    status, _ = native(Path(args.bin).resolve() / "vl6decoder", "vl6decoder", ["-m", dump.name, "noise.txt"], dump.parent)
    assert status == 0
    Select(page.element("decoder")).select_by_value("vl6decoder")
    Select(page.element("mode")).select_by_value("-m")
    driver = page.driver
    driver.execute_script("document.getElementById('status').dataset.state = 'test'")
    page.element("dump").send_keys(str(dump))
    answers = []
    while page.element("status").get_attribute("data-state") != "done":
        started = time.monotonic()
        if driver.execute_script("return document.getElementById('status').dataset.state") == "running":
            answers.append(time.monotonic() - started)
        time.sleep(0.02)
    assert answers, "the run was over before it could be watched"
    elapsed = float(page.element("status").get_attribute("data-elapsed"))
    print(f"a 32 MiB dump decoded in {elapsed:.0f} ms; the page answered within {max(answers) * 1000:.0f} ms")
    assert elapsed > 1000, "the run was too short to tell"
    assert max(answers) < 0.5, f"the page took {max(answers):.3f} s to answer during a run"
    assert driver.execute_script("return [...vlRunning.values()].every((p) => p.onPage === null)"), \
        "a program ran on the page instead of in a worker"
    assert page.download(page.element("download-decoded")) == (dump.parent / "noise.txt").read_bytes()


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

    # A file dropped on the zone runs as one chosen: a text file as game 6.
    Select(page.element("game")).select_by_value("6")
    driver.execute_script("""
        document.getElementById('status').dataset.state = 'test';
        const files = new DataTransfer();
        files.items.add(new File(['This is not a cartridge image.\\r\\n'], 'dropped.txt'));
        const drop = new DragEvent('drop', {dataTransfer: files, bubbles: true, cancelable: true});
        document.getElementById('image-drop').dispatchEvent(drop);""")
    deadline = time.monotonic() + 10
    while page.element("status").get_attribute("data-state") != "done":
        assert time.monotonic() < deadline, "the dropped file was not run"
        time.sleep(0.01)
    assert page.element("status").get_attribute("data-exit") == "1"
    assert page.content("messages") == "vl6analyzer: Fatal error in fread(): Unexpected end of file\n"
    # Back to the title: the same file runs again, and asks for the game.
    Select(page.element("game")).select_by_value("auto")
    assert page.element("status").get_attribute("data-state") == "idle"

    # A browser that makes no worker, and one whose worker fails to start.
    for fake in ["function () { throw new Error('no workers'); }",
                 "class { constructor() { setTimeout(() => this.onerror({message: 'failed', preventDefault() {}})); }"
                 " postMessage() {} terminate() {} }"]:
        driver.execute_script(f"vlRunning.clear(); window.Worker = {fake};")
        exit, _ = page.run("image", demo / "vl5demo.smc")
        assert exit == 0
        assert driver.execute_script("return vlRunning.get('vl5analyzer').onPage !== null"), "not run on the page"
        report = driver.find_element(By.CSS_SELECTOR, "#reports li a.download")
        assert page.download(report) == (demo / "reports" / "vl5monparam.txt").read_bytes()
    # The reports' downloads outlive a decoder's run.
    exit, _ = page.run("dump", demo / "dumps" / "vl6system.bin")
    assert exit == 0
    assert page.download(report) == (demo / "reports" / "vl5monparam.txt").read_bytes()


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


def check_requests(urls, allowed):
    others = [u for u in urls if not u.startswith(allowed) and not u.startswith(("blob:", "data:"))]
    assert any(u.endswith("/programs/vl6analyzer.js") for u in urls), f"the page's own requests not seen: {urls}"
    assert not others, f"requests beyond the page's own files: {others}"


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", required=True)
    parser.add_argument("--bin", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--chromium")
    parser.add_argument("--chromedriver")
    parser.add_argument("--runs", type=int, default=15)
    args = parser.parse_args()
    site, demo, work = Path(args.site).resolve(), Path(args.demo).resolve(), Path(args.work).resolve()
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
        for game in ["6", "5", "3", "12"]:
            check_reports(page, demo, game, demo / f"vl{game}demo.smc")
        check_failures(page, args, demo, work)
        check_decoders(page, demo)
        check_long_run(page, args, work)
        median, low, high = measure(page, demo, args.runs)
        print(f"{FOUR_MIB_IMAGE} (4 MiB), from the file given to all reports listed: "
              f"median {median:.1f} ms of {args.runs} (from {low:.1f} to {high:.1f} ms)")
        assert median < TIME_LIMIT_MS, f"median {median:.1f} ms"
        # The interface in Japanese, at the switch.
        Select(page.element("language")).select_by_value("ja")
        assert driver.execute_script("return document.documentElement.lang") == "ja"
        assert page.content("analysers-heading") == "カートリッジイメージ: レポート"
        check_requests(requests(driver, site.as_uri()), site.as_uri() + "/")
        errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]
        assert not errors, f"errors in the page: {errors}"
        check_page_rules(page, demo)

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
            check_requests(requests(driver, origin), origin)
        finally:
            server.shutdown()
    finally:
        driver.quit()
    print("The page's reports, decoded text and messages match the native programs.")


if __name__ == "__main__":
    main()

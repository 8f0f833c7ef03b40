#!/usr/bin/env python3
"""Screenshots of the page in headless Chromium, as a first-time user sees it.

    screenshots.py --site SITE --demo DEMO --out DIR [--all]

Writes DIR/table.png (game 6's monster table), DIR/place.png (where a value
lives: its place and its record's bytes), DIR/editing.png (a value being
changed, its reason beside it, and a change made) and DIR/changes.png (the
list of changes), DIR/compare-list.png, DIR/compare.png and
DIR/compare-map.png (what a BPS patch of the demo image changes: monster 5's
hit points, a map cell and two bytes outside every table; the summary and the
list of reports, the report that differs, the map with the changed cell
outlined), the pictures of the README; with --all
also the whole page with results at desktop and phone width, light and dark,
English and Japanese, a failure and the maps, to be looked at.
"""

import argparse
import shutil
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import test_browser as tb  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.webdriver.support.ui import Select  # noqa: E402


def shoot(driver, path, element=None, width=1280, full=False):
    driver.set_window_size(width, 900)
    time.sleep(0.2)
    if full:
        height = driver.execute_script("return document.documentElement.scrollHeight")
        driver.set_window_size(width, min(height + 100, 12000))
        time.sleep(0.2)
    if element is not None:
        element.screenshot(str(path))
    else:
        driver.save_screenshot(str(path))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", required=True)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--all", action="store_true")
    parser.add_argument("--chromium")
    parser.add_argument("--chromedriver")
    args = parser.parse_args()
    site, demo, out = Path(args.site).resolve(), Path(args.demo).resolve(), Path(args.out).resolve()
    out.mkdir(parents=True, exist_ok=True)
    work = Path(tempfile.mkdtemp(prefix="screenshots-"))
    args.work = str(work)
    driver = tb.start_browser(args, work)
    try:
        page = tb.Page(driver, work)
        driver.get((site / "index.html").as_uri())
        Select(page.element("language")).select_by_value("en")
        page.run("image", demo / "vl6demo.smc")
        report = page.element("report")
        driver.execute_script("arguments[0].scrollIntoView()", report)
        driver.find_element(By.CSS_SELECTOR, 'th[data-key="hp"] button').click()
        shoot(driver, out / "table.png", report)
        # The report again, unsorted.
        driver.find_element(By.CSS_SELECTOR, '#reports li[data-report="vl6monparam.txt"] .report-name').click()

        # Where a value lives, and changing values.
        cell = driver.find_element(By.CSS_SELECTOR, 'table[data-report="vl6monparam"] tr[data-no="5"] td[data-key="hp"]')
        driver.execute_script("arguments[0].focus()", cell)
        shoot(driver, out / "place.png", report)
        field = tb.open_cell(page, "vl6monparam", 5, "hp")
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys("250", Keys.ENTER)
        field = tb.open_cell(page, "vl6monparam", 6, "name")
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys("ドラゴン")
        tb.settled_reason(page)  # vlimport's word on the name
        field.send_keys(Keys.ENTER)
        field = tb.open_cell(page, "vl6monparam", 7, "mp")
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys("300")
        shoot(driver, out / "editing.png", report)
        field.send_keys(Keys.ESCAPE)
        changes = page.element("changes")
        driver.execute_script("arguments[0].scrollIntoView()", changes)
        shoot(driver, out / "changes.png", changes)
        driver.find_element(By.CSS_SELECTOR, "[data-clear-edits]").click()

        # A BPS patch of the demo image: monster 5's hit points one more, a
        # map cell's group, two bytes outside every table.
        patch = tb.compared_case(demo, work)["bps"]
        page.run("compare", patch)
        # The comparison's summary, files and facts, and the list of reports
        # with what differs in each, as the window shows them.
        driver.set_window_size(1280, 900)
        driver.execute_script("document.getElementById('compare-drop').scrollIntoView()")
        shoot(driver, out / "compare-list.png")
        shoot(driver, out / "compare.png", page.element("report"))
        cell = driver.find_element(By.CSS_SELECTOR, "#map-list .cell[data-changed]")
        driver.execute_script("arguments[0].scrollIntoView({block: 'center'}); arguments[0].focus()", cell)
        shoot(driver, out / "compare-map.png", page.element("maps"))

        if args.all:
            for language, scheme, width in tb.page_states(page):
                shoot(driver, out / f"page-{language}-{scheme}-{width}.png", width=width, full=True)
            cut = work / "cut.smc"
            cut.write_bytes((demo / "vl3demo.smc").read_bytes()[:0x100000])
            page.run("image", cut)
            shoot(driver, out / "failure.png", page.element("analysers"))
            page.run("image", demo / "vl12demo.smc")
            cell = driver.find_element(By.CSS_SELECTOR, "#map-list .cell[data-group]")
            driver.execute_script("arguments[0].scrollIntoView(); arguments[0].focus()", cell)
            shoot(driver, out / "maps.png", page.element("maps"))
            shoot(driver, out / "maps-390.png", width=390)
    finally:
        driver.quit()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

// The page's modules under node, against the native programs:
//   node test_node.js --bin NATIVE-BIN-DIR --demo DEMO-DIR --manifest MANIFEST.js --work WORK-DIR [--site SITE-DIR]
// DEMO-DIR is the native demo (its images, dumps/ and export/), MANIFEST.js
// the manifest that the native build wrote from the same sources as the
// site's. Loads the page's modules (web/*.js with the manifest) as the page
// does and checks: the manifest against the native programs (each
// analyser's reports and vlexport's files, the JSON documents' order of
// reports, the map's group reports); each report's JSON as the page makes
// it from its rows, byte for byte against the document vlexport wrote; the
// failures the page tells from how runs end, against the native programs
// on images that fail; the runner's marker of how a run ended; the
// matching of two images' rows, the differences' CSV and the sorting; and
// the zip writer, read back with Python's zipfile. With --site (a web
// build) also: every program of the site run as the page runs it, on each
// demo image, dump and failing image, against the native program, status,
// messages and every file byte for byte; without it those are skipped, as
// the output says.
"use strict";
const assert = require("assert");
const childProcess = require("child_process");
const fs = require("fs");
const path = require("path");
const url = require("url");
const vm = require("vm");

const options = {};
for (let k = 2; k < process.argv.length; k += 2) options[process.argv[k].replace(/^--/, "")] = path.resolve(process.argv[k + 1]);
const {bin: binDir, demo: demoDir, manifest: manifestFile, work: workDir, site: siteDir} = options;
if (!binDir || !demoDir || !manifestFile || !workDir) {
  console.error("usage: node test_node.js --bin NATIVE-BIN-DIR --demo DEMO-DIR --manifest MANIFEST.js --work WORK-DIR [--site SITE-DIR]");
  process.exit(2);
}

// The page's modules in one directory, as page.js carries them: the
// sources beside this file and the manifest.
async function loadModules() {
  const dir = path.join(workDir, "page");
  fs.rmSync(dir, {recursive: true, force: true});
  fs.mkdirSync(dir, {recursive: true});
  for (const file of fs.readdirSync(__dirname).filter((f) => f.endsWith(".js")))
    fs.copyFileSync(path.join(__dirname, file), path.join(dir, file));
  fs.copyFileSync(manifestFile, path.join(dir, "manifest.js"));
  fs.writeFileSync(path.join(dir, "package.json"), JSON.stringify({type: "module"}));
  const load = (name) => import(url.pathToFileURL(path.join(dir, name)).href);
  const names = ["manifest", "data", "failures", "runner", "table", "zip", "place", "edits", "texts", "compare"];
  return Object.assign({}, ...await Promise.all(names.map((n) => load(`${n}.js`))));
}

// The native program on the same files, with its name as argv[0] like the
// page's, in a directory of its own that holds the inputs; args(out) gives
// the arguments for the output directory out. The result as the runner
// gives one (the files in name order: the native side cannot tell the
// order they were written in).
let runs = 0;
function runNative(name, args, inputs) {
  const dir = path.join(workDir, `native${++runs}`);
  const out = path.join(dir, "out");
  fs.rmSync(dir, {recursive: true, force: true});
  fs.mkdirSync(out, {recursive: true});
  for (const f of inputs) fs.writeFileSync(path.join(dir, f.name), f.bytes);
  const run = childProcess.spawnSync(path.join(binDir, name), args(out), {cwd: dir, argv0: name});
  if (run.error) throw run.error;
  assert.ok(run.signal === null, `${name} ended by ${run.signal}`);
  return {
    end: "exit",
    status: run.status,
    output: run.stdout.toString() + run.stderr.toString(),
    files: fs.readdirSync(out).sort().map((f) => ({name: f, bytes: fs.readFileSync(path.join(out, f))})),
  };
}
const names = (files) => files.map((f) => f.name);

// A program of the site as a worker holds it: programs/NAME.js hands the
// page {name, glue, wasm} in an event on its own script element.
const sitePrograms = new Map();
async function runSite(page, name, job) {
  if (!sitePrograms.has(name)) {
    let carried = null;
    const file = path.join(siteDir, "programs", `${name}.js`);
    vm.runInNewContext(fs.readFileSync(file, "utf8"), {
      document: {currentScript: {dispatchEvent: (event) => { carried = event.detail; }}},
      CustomEvent: class { constructor(type, init) { this.type = type; this.detail = init.detail; } },
    }, {filename: file});
    assert.strictEqual(carried && carried.name, name, `programs/${name}.js carries ${name}`);
    // The module's text as a worker runs it, in a scope of its own.
    const context = vm.createContext({console, TextEncoder, TextDecoder, WebAssembly, atob, URL, setTimeout, clearTimeout});
    vm.runInContext(carried.glue, context, {filename: `${name}.js`});
    sitePrograms.set(name, {
      factory: vm.runInContext(name, context),
      module: await WebAssembly.compile(page.decodeBase64(carried.wasm)),
    });
  }
  const {factory, module} = sitePrograms.get(name);
  return page.runProgram(factory, module, {program: name, ...job});
}

// Runs a program natively and, with a site, as the page runs it, and
// compares the two; returns both.
async function both(page, what, name, args, inputs) {
  const native = runNative(name, args, inputs);
  if (!siteDir) return {native, site: null};
  const site = await runSite(page, name, {args: args("/vl/out"), inputs, outputs: "/vl/out"});
  assert.strictEqual(site.end, "exit", `${what}: how the run ended`);
  assert.strictEqual(site.status, native.status, `${what}: exit status`);
  assert.strictEqual(site.output, native.output, `${what}: messages`);
  assert.deepStrictEqual(names(site.files).sort(), names(native.files), `${what}: files`);
  for (const f of site.files)
    assert.ok(Buffer.from(f.bytes).equals(native.files.find((n) => n.name === f.name).bytes), `${what}: ${f.name} differs`);
  return {native, site};
}

// The document vlexport writes, cut down to one report by its layout: the
// lines of the game and the image, the start of "reports", and the lines of
// that report, which begins a line with its quoted name and its columns as
// the next report does.
function documentOf(bytes, name) {
  const text = Buffer.from(bytes).toString("utf8");
  const head = text.slice(0, text.indexOf('\r\n"reports": {\r\n'));
  const start = text.indexOf(`\r\n"${name}": {"columns": [`) + 2;
  assert.ok(start > 1, `${name} in its document`);
  const next = text.slice(start).search(/\r\n"[^"]*": \{"columns": \[/);
  const body = next >= 0 ? text.slice(start, start + next).replace(/,$/, "") : text.slice(start, text.length - "}}\r\n".length);
  return Buffer.from(`${head}\r\n"reports": {\r\n${body}}}\r\n`);
}

// The cartridge whose title an image holds, as the page finds it.
const titleOf = (manifest, bytes) =>
  manifest.cartridges.find((c) => Buffer.from(bytes).indexOf(Buffer.from(c.title)) >= 0) || null;

// The manifest against the native programs, the group reports of the map
// against its data, and each report's JSON against vlexport's documents.
async function checkManifestAndData(page) {
  const {manifest} = page;
  for (const name of manifest.programs) assert.ok(fs.existsSync(path.join(binDir, name)), `${name} of the manifest is built`);
  const choices = manifest.cartridges.map((c) => c.choice);
  assert.deepStrictEqual(manifest.decoders.map((d) => d.choice).sort(), [...choices].sort(), "a decoder for every cartridge");
  let reportCount = 0;
  for (const cartridge of manifest.cartridges) {
    const image = `vl${cartridge.choice}demo.smc`;
    const inputs = [{name: image, bytes: fs.readFileSync(path.join(demoDir, image))}];
    assert.strictEqual(titleOf(manifest, inputs[0].bytes), cartridge, `${image}: its title`);
    assert.strictEqual(cartridge.analyzers.length, cartridge.games.length);
    cartridge.analyzers.forEach((analyzer, k) => {
      const run = runNative(analyzer, (out) => [image, out], inputs);
      assert.strictEqual(run.status, 0, `${analyzer} on ${image}`);
      assert.deepStrictEqual(names(run.files), cartridge.games[k].reports.map((r) => `${r}.txt`).sort(), `the reports of ${analyzer}`);
    });
    const facts = `vl${cartridge.choice}image.csv`;
    const all = runNative(manifest.exporter, (out) => ["-j", image, out], inputs);
    const csv = (g) => g.reports.map((r) => `${r}.csv`);
    const ofGame = (g) => [...csv(g), `vl${g.game}.datapackage.json`, `vl${g.game}.json`];
    assert.deepStrictEqual(names(all.files), [...new Set([facts, ...cartridge.games.flatMap(ofGame)])].sort());
    for (const game of cartridge.games) {
      const run = runNative(manifest.exporter, (out) => [`-${game.game}`, "-j", image, out], inputs);
      assert.strictEqual(run.status, 0);
      assert.deepStrictEqual(names(run.files), [facts, ...ofGame(game)].sort(), `vlexport -${game.game}`);
      // A document holds the game's reports in the order written.
      const document = run.files.find((f) => f.name === `vl${game.game}.json`);
      assert.deepStrictEqual(Object.keys(JSON.parse(document.bytes)).concat(Object.keys(JSON.parse(document.bytes).reports)),
        ["game", "image", "reports", ...game.reports], `the order of game ${game.game}'s reports`);
      // Each report's JSON as the page makes it from the rows it read.
      const data = page.readDocuments([document]);
      assert.deepStrictEqual(data.failures, []);
      for (const name of game.reports) {
        assert.ok(Buffer.from(page.reportDocument(name, data.reports.get(name))).equals(documentOf(document.bytes, name)),
          `${name}.json differs from vlexport's document`);
        ++reportCount;
      }
      // The groups that each map block's cells name are its group report's.
      if (game.reports.includes(cartridge.mapReport)) {
        const blocks = new Map();
        for (const cell of data.reports.get(cartridge.mapReport).rows)
          blocks.set(cell[manifest.keys.map.block], (blocks.get(cell[manifest.keys.map.block]) || new Set()).add(cell[manifest.keys.map.group]));
        [...blocks.values()].forEach((groups, k) => {
          const report = cartridge.groupReports[cartridge.groupReports.length === 1 ? 0 : k];
          if (!game.reports.includes(report)) return;
          const known = new Set(data.reports.get(report).rows.map((row) => row[manifest.keys.groups.group]));
          for (const group of groups) assert.ok(group === null || known.has(group), `map block ${k}: group ${group} is not in ${report}`);
        });
        if (cartridge.groupReports.length > 1) assert.strictEqual(cartridge.groupReports.length, blocks.size);
      }
    }
  }
  // Texts escaped as vlexport escapes them (the double quote, the
  // backslash and the control characters, nothing else), columns with
  // where they are stored (objects and arrays of their own, booleans), the
  // key of a row and the place of the records, rows of the columns' keys in
  // their order, and a report without rows or place.
  const made = (name, columns, records, rows) => '{"game": 3,\r\n"image": {"image_size": 10, "title": null},\r\n"reports": {\r\n' +
    `"${name}": {"columns": [${columns}],\r\n"primary_key": ["no"]${records},\r\n"rows": [${rows}]}}}\r\n`;
  const columns = '\r\n{"key": "no", "heading": "No.", "type": "number"},\r\n{"key": "name", "heading": "名\\"前\\\\", "type": "text"},' +
    '\r\n{"key": "hp", "heading": "HP", "type": "number", "stored": {"byte": 3, "shift": 0, "bits": 8, "high": {"byte": 10, ' +
    '"shift": 0, "bits": 3}, "signed": true, "minimum": -1024, "maximum": 1023, "fixed": [{"record": 1, "value": 5}]}}';
  const records = ',\r\n"records": {"offset": 1024, "record_size": 25, "count": 2, "offsets": [1024, 1049]}';
  for (const document of [made("vlXtest", columns, records, '\r\n{"no": 0, "name": "a\\u0009b\\u001fc\x7f/é", "hp": -3},' +
    '\r\n{"no": -1, "name": null, "hp": null}'), made("vlXempty", columns, "", "")]) {
    const name = document.match(/"(vlX[a-z]+)"/)[1];
    const read = page.readDocuments([{name: "vl3.json", bytes: Buffer.from(document)}]);
    assert.strictEqual(Buffer.from(page.reportDocument(name, read.reports.get(name))).toString(), document);
  }
  // A document that cannot be read is a failure of the run, not of the page.
  const broken = page.readDocuments([{name: "vl6.json", bytes: Buffer.from('{"game": 6, "image"')},
    {name: "vl5.json", bytes: Buffer.from('{"game": 5}')}, {name: "vl6monparam.csv", bytes: Buffer.from("no\r\n")}]);
  assert.deepStrictEqual(broken.failures.map((f) => f.name), ["vl6.json", "vl5.json"]);
  assert.strictEqual(broken.reports.size, 0);
  console.log(`The manifest matches the native programs; ${reportCount} reports' JSON made from their rows match vlexport's.`);
}

// Images that fail: what the page tells from how each run ended, against
// what the native program says (the page itself never reads the messages).
async function checkFailures(page) {
  const {manifest, imageFailure, exitOf, dumpFailure} = page;
  const cases = [];
  for (const cartridge of manifest.cartridges) {
    const bytes = fs.readFileSync(path.join(demoDir, `vl${cartridge.choice}demo.smc`));
    // [cartridge read as, what, bytes, whether every run fails]
    cases.push([cartridge, "empty", new Uint8Array(0), true]);
    cases.push([cartridge, "truncated", bytes.subarray(0, 0x10000), true]);
    cases.push([cartridge, "text", new TextEncoder().encode("This is not a cartridge image.\r\n"), true]);
    const other = manifest.cartridges[(manifest.cartridges.indexOf(cartridge) + 1) % manifest.cartridges.length];
    cases.push([cartridge, `vl${other.choice}demo`, fs.readFileSync(path.join(demoDir, `vl${other.choice}demo.smc`)), false]);
  }
  // Game 3 keeps its name lists after its tables: an image cut between them
  // fails in its first report, which is not left behind.
  const game3 = manifest.cartridges.find((c) => c.choice === "3");
  cases.push([game3, "cut in its names", fs.readFileSync(path.join(demoDir, "vl3demo.smc")).subarray(0, 0x100000), true]);
  const reasons = {read: "cut", other: "otherGame", none: "untitled"};
  let failing = 0;
  for (const [cartridge, what, bytes, fails] of cases) {
    const found = titleOf(manifest, bytes);
    const title = !found ? "none" : found === cartridge ? "read" : "other";
    const file = `${what.replace(/ /g, "-")}.smc`;
    const programs = [...cartridge.analyzers.map((a) => [a, (out) => [file, out]]),
      ...cartridge.games.map((g) => [manifest.exporter, (out) => [`-${g.game}`, "-j", file, out]])];
    const results = [];
    for (const [name, args] of programs) {
      const {native, site} = await both(page, `${name} on ${what} as ${cartridge.choice}`, name, args, [{name: file, bytes}]);
      const reason = imageFailure(native, {size: bytes.length, title});
      assert.ok(native.status !== 0 || !fails, `${name} on ${what} did not fail`);
      if (native.status === 0) {
        assert.strictEqual(reason, null);
      } else {
        // The premise of the page's words: on the page a failed analyser or
        // exporter has run out of the image.
        assert.strictEqual(native.output, `${name}: Fatal error in fread(): Unexpected end of file\n`, `${name} on ${what}`);
        assert.strictEqual(reason, bytes.length === 0 ? "empty" : reasons[title], `${name} on ${what} as ${cartridge.choice}`);
        ++failing;
      }
      if (site) assert.strictEqual(imageFailure(site, {size: bytes.length, title}), reason);
      results.push(site || native);
    }
    if (what === "cut in its names" && siteDir) {
      // A run that fails leaves no report it could not finish: what the
      // exporter wrote before it failed, the image's facts, is whole.
      const left = results.flatMap((r) => r.files).filter((f) => !f.name.includes(manifest.incompleteMark));
      assert.deepStrictEqual(left.map((f) => f.name), [`vl${cartridge.choice}image.csv`], `files left by the runs on ${what}`);
      const facts = fs.readFileSync(path.join(demoDir, "export", `vl${cartridge.choice}image.csv`));
      assert.strictEqual(Buffer.from(left[0].bytes).toString().split("\r\n")[0], facts.toString().split("\r\n")[0]);
    }
  }
  // The ends that the runner marks.
  const run = (end, status, files = []) => ({end, status, output: "", files});
  const image = {size: 10, title: "read"};
  assert.deepStrictEqual(["crash", "memory", "stopped"].map((end) => imageFailure(run(end, null), image)), ["crash", "memory", "stopped"]);
  assert.deepStrictEqual([run("exit", 0), run("exit", 1), run("crash", null), run("stopped", null)].map(dumpFailure),
    [null, "other", "crash", "stopped"]);
  assert.strictEqual(exitOf([run("exit", 0), run("exit", 1)]), 1);
  assert.strictEqual(exitOf([run("exit", 0), run("crash", null)]), -1);
  console.log(`${failing} failing runs told apart by their end, status and image, as the native programs fail.`);
}

// The runner's marker, from modules that end as a program may: by its exit
// status, a trap, a browser that refuses an allocation, and a memory that
// cannot grow (a module whose memory is at its maximum of one page).
async function checkRunner(page) {
  const memoryModule = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 5, 4, 1, 1, 1, 1, 7, 7, 1, 3, 109, 101, 109, 2, 0]);
  const compiled = await WebAssembly.compile(memoryModule);
  const files = new Map();
  const fakeFs = {
    analyzePath: (p) => ({exists: files.has(p)}), mkdir: (p) => files.set(p, null), chdir: () => {},
    writeFile: (p, bytes) => files.set(`/vl/in/${p}`, bytes), readdir: () => [".", "..", "made"],
    stat: () => ({mode: 0}), isFile: () => true, readFile: () => new Uint8Array([1]),
  };
  const module = (main) => (settings) => new Promise((resolve) => {
    settings.instantiateWasm({}, (instance) => resolve({FS: fakeFs, callMain: () => main(instance.exports.mem, settings)}));
  });
  const job = {program: "vltest", args: [], inputs: [{name: "in", bytes: new Uint8Array(1)}], outputs: "/vl/out"};
  const ends = [
    [(memory, settings) => { settings.printErr("vltest: said"); return 3; }, "exit", 3, "vltest: said\n"],
    [() => { throw new WebAssembly.RuntimeError("unreachable"); }, "crash", null, "RuntimeError: unreachable\n"],
    [() => { throw new RangeError("Array buffer allocation failed"); }, "memory", null, "RangeError: Array buffer allocation failed\n"],
    // As the C library asks for more: the growth fails, malloc gives
    // nothing, and the program exits with its own status.
    [(memory) => { try { memory.grow(1); } catch (error) { return 1; } return 0; }, "memory", null, ""],
  ];
  for (const [main, end, status, output] of ends) {
    const result = await page.runProgram(module(main), compiled, job);
    assert.deepStrictEqual([result.end, result.status, result.output], [end, status, output], `a run that ends in ${end}`);
    assert.deepStrictEqual(result.files.map((f) => f.name), ["made"]);
  }
  console.log("The runner marks how a run ended: exit, crash, memory.");
}

// The page's own work on rows: vldiff's lines put onto the rows shown,
// sorting; and the zip writer.
function checkTablesAndZip(page) {
  const columns = [{key: "no", heading: "No.", type: "number"}, {key: "slot", heading: "枠", type: "number"},
    {key: "name", heading: "名前", type: "text"}, {key: "hp", heading: "HP", type: "number"}];
  // vldiff's lines of a report keyed by no and slot: two values of one row
  // changed, a row only the first image has, a row only the second has
  // (a line per value), and a row that does not differ.
  const report = {primaryKey: ["no", "slot"], rows: [{no: 0, slot: 0, name: "A", hp: 1}, {no: 1, slot: 0, name: "B", hp: 2},
    {no: 1, slot: 1, name: "B", hp: 3}]};
  const line = (no, slot, change, key, before, after) => ({report: "vlXtest", no, slot, row: null, column: null, level: null,
    change, key, heading: key, before, after});
  const lines = [line(1, 0, "changed", "name", "B", "B2"), line(1, 0, "changed", "hp", 2, 5),
    ...["no", "slot", "name", "hp"].map((k) => line(1, 1, "removed", k, report.rows[2][k], null)),
    ...[["no", 2], ["slot", 0], ["name", null], ["hp", 7]].map(([k, v]) => line(2, 0, "added", k, null, v))];
  const matched = page.entriesOf(report, lines);
  assert.deepStrictEqual(matched.map((e) => [e.no, e.diff, [...e.changed], e.before, e.after]), [
    [0, null, [], report.rows[0], report.rows[0]],
    [1, "changed", ["name", "hp"], report.rows[1], {no: 1, slot: 0, name: "B2", hp: 5}],
    [1, "removed", [], report.rows[2], null],
    [2, "added", [], null, {no: 2, slot: 0, name: null, hp: 7}]]);
  assert.strictEqual(page.differingRecords(matched), 2);
  // A map's cells that differ, by block, row and column: a group changed
  // and a cell only the second image has; another column's change is none.
  const mapKeys = {block: "no", row: "row", column: "column", group: "group"};
  const cell = (row, column, group) => ({no: 0, row, column, group, label: "x"});
  const cells = page.changedCells([
    {diff: "changed", changed: new Set(["group"]), before: cell(0, 1, 90), after: cell(0, 1, 34)},
    {diff: "changed", changed: new Set(["label"]), before: cell(0, 2, 5), after: {...cell(0, 2, 5), label: "y"}},
    {diff: "added", changed: new Set(), before: null, after: cell(3, 0, null)},
    {diff: null, changed: new Set(), before: cell(0, 0, 1), after: cell(0, 0, 1)}], mapKeys);
  assert.deepStrictEqual([...cells], [["0/0/1", {before: 90, after: 34}], ["0/3/0", {before: null, after: null}]]);
  // The bytes that no value holds; parts outside every table that touch
  // are one range.
  const part = (offset, length, place) => ({run: 0, offset, length, change: "changed", place});
  const unplaced = page.unplacedBytes({bytes: [part(0x10, 2, "field"), part(0x12, 1, "record"), part(0x100, 2, "outside"),
    part(0x102, 3, "outside"), part(0x200, 1, "outside"), part(0x7FDC, 4, "header")]});
  assert.deepStrictEqual(unplaced.parts.map((p) => p.offset), [0x12, 0x100, 0x102, 0x200, 0x7FDC]);
  assert.deepStrictEqual(unplaced.outside, {bytes: 6, ranges: [{offset: 0x100, length: 5}, {offset: 0x200, length: 1}]});
  // A second file's kind by its first bytes, and what a BPS patch says of
  // itself: its own CRC32 (the last four bytes) and its source's (the four
  // twelve from the end).
  const ascii = (t) => new TextEncoder().encode(t);
  assert.deepStrictEqual(["PATCHEOF", "BPS1", "PATC", "", "\x00PATCH"].map((t) => page.patchKind(ascii(t))), ["ips", "bps", null, null, null]);
  const le32 = (n) => [n, n >>> 8, n >>> 16, n >>> 24].map((b) => b & 0xFF);
  const body = [...ascii("BPS1"), 0x81, 0x81, 0x80, 0x01, ...le32(0xDEADBEEF), ...le32(0x12345678)];
  const bps = new Uint8Array([...body, ...le32(page.crc32(new Uint8Array(body)))]);
  assert.deepStrictEqual(page.bpsFacts(bps, page.crc32), {intact: true, source: 0xDEADBEEF});
  bps[5] ^= 1;
  assert.deepStrictEqual(page.bpsFacts(bps, page.crc32), {intact: false, source: 0xDEADBEEF});
  assert.strictEqual(page.bpsFacts(bps.subarray(0, 15), page.crc32), null);
  assert.strictEqual(page.crcText(0xABC), "00000ABC");
  // Sorting: numbers as numbers, absent values last either way, names by
  // text or in the game's order (by the record's number).
  const rows = [{no: 0, name: "イ", hp: 10}, {no: 1, name: "ア", hp: 9}, {no: 2, name: null, hp: null}, {no: 3, name: "ウ", hp: 100}];
  const order = (sortKey, descending, gameOrder) => page.tableRows({columns, rows, entries: null, filter: "",
    sortKey, descending, gameOrder, diffOnly: false}).map((r) => r.no);
  assert.deepStrictEqual(order("hp", false, false), [1, 0, 3, 2]);
  assert.deepStrictEqual(order("hp", true, false), [3, 0, 1, 2]);
  assert.deepStrictEqual(order("name", false, false), [1, 0, 3, 2]);
  assert.deepStrictEqual(order("name", true, true), [3, 2, 1, 0]);

  // The zip writer, read back by Python's zipfile, which checks every CRC.
  const entries = [
    {name: "vl6monparam.txt", bytes: fs.readFileSync(path.join(demoDir, "reports", "vl6monparam.txt"))},
    {name: "empty.txt", bytes: new Uint8Array(0)},
    {name: "名前.txt", bytes: new Uint8Array([0x96, 0xBC, 0x91, 0x4F, 0x0D, 0x0A])},
  ];
  const zip = path.join(workDir, "test.zip");
  fs.writeFileSync(zip, page.makeZip(entries, new Date(2024, 5, 30, 12, 34, 56)));
  const check = childProcess.spawnSync("python3", ["-c", `
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    for i in z.infolist():
        assert i.compress_type == zipfile.ZIP_STORED
        assert i.date_time == (2024, 6, 30, 12, 34, 56), i.date_time
        sys.stdout.buffer.write(i.filename.encode() + b"\\0" + z.read(i).hex().encode() + b"\\n")
`, zip]);
  assert.strictEqual(check.status, 0, check.stderr.toString());
  assert.strictEqual(check.stdout.toString(),
    entries.map((e) => `${e.name}\0${Buffer.from(e.bytes).toString("hex")}\n`).join(""));
  assert.strictEqual(page.crc32(new TextEncoder().encode("123456789")), 0xCBF43926);
  console.log("vldiff's lines are put onto rows and map cells, patches told apart, rows sorted and zip archives written as they should be.");
}

// Every program of the site as the page runs it, against the native one:
// the analysers and vlexport (also once per game, as the page runs it) on
// each demo image, in the manifest's order, each run in a new instance;
// every decoder in both modes on the demo dumps, and without a source.
async function checkSite(page) {
  const {manifest} = page;
  const carried = fs.readdirSync(path.join(siteDir, "programs")).map((f) => path.basename(f, ".js")).sort();
  assert.deepStrictEqual(carried, [...manifest.programs].sort(), "the site's programs are the manifest's");
  for (const cartridge of manifest.cartridges) {
    const image = `vl${cartridge.choice}demo.smc`;
    const inputs = [{name: image, bytes: fs.readFileSync(path.join(demoDir, image))}];
    for (const [k, name] of cartridge.analyzers.entries()) {
      const args = (out) => [image, out];
      const {site} = await both(page, `${name} on ${image}`, name, args, inputs);
      assert.deepStrictEqual(names(site.files), cartridge.games[k].reports.map((r) => `${r}.txt`), `${name}: the order of its reports`);
      // A new instance per run: the same run again gives the same files.
      const again = await runSite(page, name, {args: args("/vl/out"), inputs, outputs: "/vl/out"});
      assert.deepStrictEqual(names(again.files), names(site.files), `${name} run again`);
    }
    await both(page, `vlexport -j on ${image}`, manifest.exporter, (out) => ["-j", image, out], inputs);
    for (const g of cartridge.games)
      await both(page, `vlexport -${g.game} -j on ${image}`, manifest.exporter, (out) => [`-${g.game}`, "-j", image, out], inputs);
  }
  for (const decoder of manifest.decoders) {
    for (const [mode, dump] of [["-s", "system"], ["-m", "message"]]) {
      const source = `vl${decoder.choice}${dump}.bin`;
      const inputs = [{name: source, bytes: fs.readFileSync(path.join(demoDir, "dumps", source))}];
      const {site} = await both(page, `${decoder.program} ${mode}`, decoder.program,
        (out) => [mode, source, `${out}/decoded.txt`], inputs);
      assert.strictEqual(site.status, 0);
      assert.ok(site.files[0].bytes.length > 0);
    }
    const {site} = await both(page, `${decoder.program} without a source`, decoder.program,
      (out) => ["-s", "missing.bin", `${out}/decoded.txt`], []);
    assert.strictEqual(page.dumpFailure(site), "other");
  }
  console.log("The site's programs match the native programs.");
}

// Where each value lives, as the page reads it from the JSON alone: for
// every stored cell of every demo image the bits at the place the page
// finds hold the value vlexport wrote (or the place says why the value is
// not stored there), and a few places spelled out by hand from the
// layouts of the image builder.
function checkPlaces(page) {
  let checked = 0;
  const reasons = new Map();
  for (const cartridge of page.manifest.cartridges) {
    const image = fs.readFileSync(path.join(demoDir, `vl${cartridge.choice}demo.smc`));
    for (const game of cartridge.games) {
      const data = page.readDocuments([{name: `vl${game.game}.json`, bytes: fs.readFileSync(path.join(demoDir, "export", `vl${game.game}.json`))}]);
      for (const [name, report] of data.reports) {
        const slots = page.slotsOf(report.rows);
        report.rows.forEach((row, k) => {
          for (const column of report.columns.filter((c) => c.stored)) {
            // The one row of a block without slots holds no slot's value.
            if (row[column.key] === null && column.stored.slot_bits && report.primaryKey.slice(1).every((p) => row[p] === null)) continue;
            const place = page.placeOf(image, report.records, column, row.no, slots[k]);
            if (!place.stored) {
              reasons.set(place.why, (reasons.get(place.why) || 0) + 1);
              continue;
            }
            const value = page.placeValue(column, place);
            if (value === undefined) {
              reasons.set("coded", (reasons.get("coded") || 0) + 1);
              continue;
            }
            assert.strictEqual(value, row[column.key], `${name} row ${k} (no ${row.no}), ${column.key}: the bits at ${page.hex(place.runs[0].offset)}`);
            ++checked;
          }
        });
      }
    }
  }
  // Spelled out: game 6's monster 5, its hit points a 16-bit value at byte
  // 36 of record 5 (0x20154 + 5 * 42); an action of slot 2 (16 bits a slot
  // from byte 0); an encounter slot 3 bits on from bit 5 of byte 3 (14 bits
  // a slot); a map cell of row 1, column 2 of region 0 (16 cells a row).
  const image = fs.readFileSync(path.join(demoDir, "vl6demo.smc"));
  const vl6 = page.readDocuments([{name: "vl6.json", bytes: fs.readFileSync(path.join(demoDir, "export", "vl6.json"))}]).reports;
  const at = (report, key, k, slot) => {
    const r = vl6.get(report);
    const p = page.placeOf(image, r.records, r.columns.find((c) => c.key === key), k, slot);
    return [page.hex(p.runs[0].offset), p.runs[0].shift, p.runs[0].bits, p.record.k, p.record.count, page.hex(p.record.offset)];
  };
  assert.deepStrictEqual(at("vl6monparam", "hp", 5, 0), ["0x2024A", 0, 16, 5, 256, "0x20154"]);
  assert.deepStrictEqual(at("vl6monact", "action", 5, 2), [page.hex(0x20154 + 5 * 42 + 4), 0, 9, 5, 256, "0x20154"]);
  assert.deepStrictEqual(at("vl6monenc", "monster", 7, 3), [page.hex(427068 + 7 * 22 + 3 + Math.floor((5 + 3 * 14) / 8)), (5 + 3 * 14) % 8, 8, 7, 117, page.hex(427068)]);
  const region = vl6.get("vl6monmap").records.offsets[0];
  assert.deepStrictEqual(at("vl6monmap", "group", 0, 16 + 2), [page.hex(region + 18), 0, 8, 0, 6, page.hex(region)]);
  // The hex view of monster 5's hit points: the record's lines, its two
  // bytes marked.
  const r = vl6.get("vl6monparam");
  const view = page.hexView(image, page.placeOf(image, r.records, r.columns.find((c) => c.key === "hp"), 5, 0));
  const marked = view.lines.flatMap((l) => l.bytes).filter((b) => b.marked).map((b) => [page.hex(b.offset), b.value]);
  assert.deepStrictEqual(marked, [["0x2024A", 0xC1], ["0x2024B", 0]]);
  assert.strictEqual(view.from % 16, 0);
  assert.ok(view.lines.length <= 4);
  for (const why of ["condition", "fixed", "assigned", "coded"]) assert.ok(reasons.get(why) > 0, `no place of the kind ${why} was seen`);
  console.log(`${checked} stored values read from the places the page finds match vlexport's; not stored or coded: ` +
    [...reasons].map(([w, n]) => `${w} ${n}`).join(", ") + ".");
}

// Changing values: what a cell takes, checked as typed; a change shows in
// every report that shows the same bits; the list and the changed rows as
// CSV, written out by hand.
function checkEdits(page) {
  const names = {"vlXmon": ["name"]};
  const number = {stored: {byte: 0, shift: 0, bits: 8, minimum: 0, maximum: 200}};
  const none = {stored: {byte: 1, shift: 0, bits: 8, minimum: 1, maximum: 255, none: 0}};
  const flag = {stored: {byte: 2, shift: 0, bits: 1, minimum: 0, maximum: 1}};
  const coded = {stored: {byte: 3, shift: 0, bits: 8, coded: true, minimum: 0, maximum: 9000}};
  const as = (kind, column, refers) => ({kind, column: {...column, refers}});
  const named = (n) => ({"アイテム1": [1], "ダブリ": [2, 3]})[n] || [];
  page.setLanguage("en");
  const cases = [
    [as("number", number), "120", {ok: true, value: 120, note: null}],
    [as("number", number), "１２０", {ok: true, value: 120, note: null}],
    [as("number", number), " 0 ", {ok: true, value: 0, note: null}],
    [as("number", number), "201", {ok: false, why: ["whyRange", "201", 0, 200, false]}],
    [as("number", number), "-1", {ok: false, why: ["whyRange", "-1", 0, 200, false]}],
    [as("number", number), "1.5", {ok: false, why: ["whyNumber", "1.5"]}],
    [as("number", number), "", {ok: false, why: ["whyEmpty"]}],
    [as("number", none), "", {ok: true, value: null, note: null}],
    [as("number", none), "0", {ok: false, why: ["whyRange", "0", 1, 255, true]}],
    [as("number", flag), "○", {ok: true, value: 1, note: null}],
    [as("number", flag), "×", {ok: true, value: 0, note: null}],
    [as("number", coded), "4500", {ok: true, value: 4500, note: ["noteCoded"]}],
    [as("reference", none, "vlXitem"), "アイテム1", {ok: true, value: 1, note: null}],
    [as("reference", none, "vlXitem"), "7", {ok: true, value: 7, note: null}],
    [as("reference", none, "vlXitem"), "ない", {ok: false, why: ["whyNoName", "ない", "vlXitem"]}],
    [as("reference", none, "vlXitem"), "ダブリ", {ok: false, why: ["whyNames", 2, "ダブリ", "2, 3"]}],
    [as("reference", none, "vlXitem"), "", {ok: true, value: null, note: null}],
    [as("name", {}), "新しい名前 ", {ok: true, value: "新しい名前", note: ["noteName"]}],
    [as("name", {}), "  ", {ok: false, why: ["whyEmptyName"]}],
    [as("name", {}), "a\tb", {ok: false, why: ["whyControl"]}],
  ];
  for (const [kind, typed, expected] of cases) assert.deepStrictEqual(page.checkTyped(kind, typed, named), expected, `${kind.kind} ${JSON.stringify(typed)}`);
  for (const [, , expected] of cases) if (expected.why) assert.strictEqual(typeof page.text(...expected.why), "string");

  // Two reports of one table of monsters (record k at 100 + 4 k: hp at byte
  // 0, the item dropped at byte 1) and a table of items; a block report of
  // actions, 2 slots of 4 bits from byte 2.
  const image = new Uint8Array(200);
  const records = {offset: 100, record_size: 4, count: 2};
  const mon = {columns: [{key: "no", heading: "No.", type: "number"}, {key: "name", heading: "名前", type: "text"},
    {key: "hp", heading: "HP", type: "number", ...number}, {key: "drop_item", heading: "道具", type: "number", refers: "vlXitem", ...none},
    {key: "drop_item_name", heading: "道具", type: "text"}], primaryKey: ["no"], records,
  rows: [{no: 0, name: "ア", hp: 10, drop_item: 1, drop_item_name: "アイテム1"}, {no: 1, name: "イ", hp: 20, drop_item: null, drop_item_name: null}]};
  const par = {columns: mon.columns.slice(0, 3), primaryKey: ["no"], records, rows: mon.rows.map(({no, name, hp}) => ({no, name, hp}))};
  const act = {columns: [{key: "no", heading: "No.", type: "number"}, {key: "slot", heading: "枠", type: "number"},
    {key: "action", heading: "行動", type: "number", stored: {byte: 2, shift: 0, bits: 4, slot_bits: 4, minimum: 0, maximum: 15}}],
  primaryKey: ["no", "slot"], records, rows: [{no: 0, slot: 0, action: 1}, {no: 0, slot: 1, action: 2}, {no: 1, slot: 0, action: 3}, {no: 1, slot: 1, action: 4}]};
  const item = {columns: [{key: "no", heading: "No.", type: "number"}, {key: "name", heading: "名前", type: "text"}], primaryKey: ["no"],
    records: {offset: 0, record_size: 2, count: 4}, rows: [0, 1, 2, 3].map((no) => ({no, name: `アイテム${no}`}))};
  const reports = new Map([["vlXmon", mon], ["vlXpar", par], ["vlXact", act], ["vlXitem", item]]);
  const allNames = {vlXmon: ["name"], vlXpar: ["name"], vlXitem: ["name"]};
  const index = page.cellIndex(image, reports, allNames);
  const change = (report, k, key, after) => {
    const r = reports.get(report);
    const place = page.placeOf(image, r.records, r.columns.find((c) => c.key === key), r.rows[k].no, page.slotsOf(r.rows)[k]);
    const id = page.idOf(report, r, r.rows[k], key, place);
    return [id, {report, key: page.rowKey(r, r.rows[k]), column: key, before: r.rows[k][key], after, id}];
  };
  const changes = new Map([change("vlXpar", 1, "hp", 99), change("vlXmon", 0, "drop_item", 2), change("vlXitem", 3, "name", "新, \"3\""),
    change("vlXact", 3, "action", 9), change("vlXmon", 1, "drop_item", 3)]);
  assert.strictEqual(changes.size, 5);
  const rows = page.applyChanges(reports, changes, index);
  // The same bits in both monster reports; the reference's name follows
  // its number and the name of the item it names.
  assert.deepStrictEqual(rows.get("vlXmon").map((r) => [r.hp, r.drop_item, r.drop_item_name]), [[10, 2, "アイテム2"], [99, 3, "新, \"3\""]]);
  assert.deepStrictEqual(rows.get("vlXpar").map((r) => r.hp), [10, 99]);
  assert.deepStrictEqual(rows.get("vlXact").map((r) => r.action), [1, 2, 3, 9]);
  assert.strictEqual(reports.get("vlXmon").rows[1].hp, 20, "the reports' own rows are left as they were");
  assert.strictEqual(Buffer.from(page.changesCsv(changes, reports, ["no", "slot"])).toString(),
    "\ufeffreport,no,slot,key,heading,before,after\r\n" +
    "vlXpar,1,,hp,HP,20,99\r\nvlXmon,0,,drop_item,道具,1,2\r\nvlXitem,3,,name,名前,アイテム3,\"新, \"\"3\"\"\"\r\n" +
    "vlXact,1,1,action,行動,4,9\r\nvlXmon,1,,drop_item,道具,,3\r\n");
  const files = page.importFiles(changes, reports, rows);
  assert.deepStrictEqual(files.map((f) => [f.name, Buffer.from(f.bytes).toString()]), [
    ["vlXpar.csv", "\ufeffno,hp\r\n1,99\r\n"],
    ["vlXmon.csv", "\ufeffno,drop_item\r\n0,2\r\n1,3\r\n"],
    ["vlXitem.csv", "\ufeffno,name\r\n3,\"新, \"\"3\"\"\"\r\n"],
    ["vlXact.csv", "\ufeffno,slot,action\r\n1,1,9\r\n"],
  ]);
  // Kept and given back: the same changes; one that names no row, or a
  // cell that cannot change, is left out.
  const kept = JSON.parse(JSON.stringify(page.keptForm(changes)));
  kept.push({report: "vlXmon", key: {no: 7}, column: "hp", after: 1}, {report: "vlXmon", key: {no: 0}, column: "no", after: 1},
    {report: "vlXnone", key: {no: 0}, column: "hp", after: 1});
  assert.deepStrictEqual([...page.fromKept(kept, reports, index, allNames).values()], [...changes.values()]);
  // What can change: stored values, a reference's name, a record's name.
  assert.deepStrictEqual(["no", "name", "hp", "drop_item", "drop_item_name"].map((k) => (page.editableAs(mon, k, null, names.vlXmon) || {}).kind),
    [undefined, "name", "number", "number", "reference"]);
  // The filter: full and half widths, kana as typed, ranges of number columns.
  const filterRows = [{no: 0, name: "スライムＡ", hp: 5}, {no: 1, name: "ﾄﾞﾗｺﾞﾝ", hp: 150}, {no: 2, name: "ゴーレム", hp: 100}];
  const filtered = (filter) => page.tableRows({columns: par.columns, rows: filterRows, primaryKey: ["no"], entries: null, filter,
    sortKey: null, descending: false, gameOrder: false, diffOnly: false}).map((r) => r.no);
  assert.deepStrictEqual(filtered("a"), [0]);
  assert.deepStrictEqual(filtered("ドラゴン"), [1]);
  assert.deepStrictEqual(filtered("すらいむ"), [0]);
  assert.deepStrictEqual(filtered("hp >= 100"), [1, 2]);
  assert.deepStrictEqual(filtered("ＨＰ＜１００"), [0]);
  assert.deepStrictEqual(filtered(">= 120"), [1]);
  assert.deepStrictEqual(filtered("hp>=100 ごーれむ"), [2]);
  assert.deepStrictEqual(filtered("nosuch >= 1"), []);
  console.log("Cells are checked as typed, changes applied, listed and written out as they should be.");
}

// The interface's text is in index.html as the page shows it in English,
// so that nothing moves when the script starts.
function checkPageText(page) {
  const html = fs.readFileSync(path.join(__dirname, "index.html"), "utf8");
  page.setLanguage("en");
  const unescape = (t) => t.replace(/&lt;/g, "<").replace(/&amp;/g, "&");
  let count = 0;
  for (const match of html.matchAll(/<([a-z0-9]+)\b[^>]*\bdata-text="([A-Za-z0-9]+)"[^>]*>([^<]*)<\/\1>/g)) {
    assert.strictEqual(unescape(match[3]), page.text(match[2]), `index.html: the text of ${match[2]}`);
    ++count;
  }
  assert.strictEqual(count, (html.match(/data-text=/g) || []).length, "an element with data-text whose text is not plain");
  assert.deepStrictEqual(page.textKeys("en"), page.textKeys("ja"), "the same texts in both languages");
  console.log(`The ${count} texts of index.html are the page's English ones; both languages have the same texts.`);
}

async function main() {
  fs.mkdirSync(workDir, {recursive: true});
  const page = await loadModules();
  await checkManifestAndData(page);
  checkPlaces(page);
  checkEdits(page);
  checkPageText(page);
  await checkFailures(page);
  await checkRunner(page);
  checkTablesAndZip(page);
  if (siteDir) await checkSite(page);
  else console.log("SKIPPED (no web build, --site): the site's programs against the native ones, here and on the failing images.");
  console.log("The page's modules work as the native programs do.");
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});

// The site's WebAssembly modules under node, against the native programs:
//   node test_node.js SITE-DIR NATIVE-BIN-DIR DEMO-DIR WORK-DIR
// Loads the site's own runner.js, manifest.js and programs/*.js as the page
// does, runs every analyser and vlexport on the demo image of its cartridge
// and every decoder in both modes on the demo dumps, and a few images that
// fail, and
// compares status, messages and every file byte for byte with the native
// program run on the same file. Also checks the zip writer against
// Python's zipfile module.
"use strict";
const assert = require("assert");
const childProcess = require("child_process");
const fs = require("fs");
const path = require("path");
const vm = require("vm");

const [siteDir, binDir, demoDir, workDir] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!workDir) {
  console.error("usage: node test_node.js SITE-DIR NATIVE-BIN-DIR DEMO-DIR WORK-DIR");
  process.exit(2);
}

// The page's scripts in one context, as classic scripts share one global
// scope in the page.
const context = vm.createContext({console, TextEncoder, TextDecoder, WebAssembly, atob, URL, setTimeout, clearTimeout});
const load = (file) => vm.runInContext(fs.readFileSync(path.join(siteDir, file), "utf8"), context, {filename: file});
load("runner.js");
load("manifest.js");
load("zip.js");
load("table.js");
const programNames = fs.readdirSync(path.join(siteDir, "programs")).map((f) => path.basename(f, ".js")).sort();
for (const name of programNames) load(`programs/${name}.js`);
const page = vm.runInContext("({vlPrograms, vlRunProgram, vlDecodeBase64, vlManifest, vlMakeZip, vlCrc32, vlCompareRows, vlDiffCsv, vlDifferingRecords, vlTableRows})", context);

// A program of the site, compiled once, as a worker holds it.
const compiled = new Map();
async function runWasm(name, job) {
  const program = page.vlPrograms.get(name);
  if (!compiled.has(name)) {
    vm.runInContext(program.glue, context, {filename: `${name}.js`});
    compiled.set(name, {
      factory: vm.runInContext(name, context),
      module: await WebAssembly.compile(page.vlDecodeBase64(program.wasm)),
    });
  }
  const {factory, module} = compiled.get(name);
  return page.vlRunProgram(factory, module, {program: name, ...job});
}

// The native program on the same files, with its name as argv[0] like the
// page's, in a directory of its own that holds the inputs; args(out) gives
// the arguments for the output directory out.
let runs = 0;
function runNative(name, args, inputs) {
  const dir = path.join(workDir, `native${++runs}`);
  const out = path.join(dir, "out");
  fs.rmSync(dir, {recursive: true, force: true});
  fs.mkdirSync(out, {recursive: true});
  for (const f of inputs) fs.writeFileSync(path.join(dir, f.name), f.bytes);
  const run = childProcess.spawnSync(path.join(binDir, name), args(out), {cwd: dir, argv0: name});
  if (run.error) throw run.error;
  return {
    status: run.status,
    output: run.stdout.toString() + run.stderr.toString(),
    files: new Map(fs.readdirSync(out).map((f) => [f, fs.readFileSync(path.join(out, f))])),
  };
}

// Runs both and compares them; the files on the page's side are in the order
// they were written, which the native side cannot tell, so names are
// compared as sets.
async function compare(what, name, args, inputs) {
  const native = runNative(name, args, inputs);
  const wasm = await runWasm(name, {args: args("/vl/out"), inputs, outputs: "/vl/out"});
  assert.strictEqual(wasm.status, native.status, `${what}: exit status`);
  assert.strictEqual(wasm.output, native.output, `${what}: messages`);
  assert.deepStrictEqual(Array.from(wasm.files, (f) => f.name).sort(), [...native.files.keys()].sort(), `${what}: files`);
  for (const f of wasm.files)
    assert.ok(Buffer.from(f.bytes).equals(native.files.get(f.name)), `${what}: ${f.name} differs`);
  return wasm;
}

// The reports of each analyser in the order it writes them.
const stems6 = ["monparam", "monregist", "monitem", "monact", "monmisc", "monenc", "monmap"];
const reportOrder = {
  vl6analyzer: [...stems6, "chrregist", "chrequip", "chrlvup", "itemparam", "spellparam"].map((s) => `vl6${s}.txt`),
  vl5analyzer: [...stems6, "itemparam", "spellparam"].map((s) => `vl5${s}.txt`),
  vl3analyzer: [...stems6, "itemparam", "spellparam"].map((s) => `vl3${s}.txt`),
  vl1analyzer: ["monparam", "monregist", "monact", "monmisc", "monenc"].map((s) => `vl1${s}.txt`).concat("vl12monmap.txt"),
  vl2analyzer: ["monparam", "monregist", "monitem", "monact", "monmisc", "monenc"].map((s) => `vl2${s}.txt`).concat("vl12monmap.txt"),
};

async function main() {
  fs.mkdirSync(workDir, {recursive: true});
  assert.deepStrictEqual(programNames, ["vl12decoder", "vl1analyzer", "vl2analyzer", "vl3analyzer", "vl3decoder",
    "vl5analyzer", "vl5decoder", "vl6analyzer", "vl6decoder", "vlexport"]);

  // The manifest lists every program of the site and each cartridge's
  // reports in the order its analysers write them (as plain data: the
  // page's arrays are of another realm).
  const manifest = JSON.parse(JSON.stringify(page.vlManifest));
  assert.deepStrictEqual([...manifest.programs].sort(), programNames);
  assert.deepStrictEqual(manifest.decoders.map((d) => [d.program, d.choice]),
    [["vl6decoder", "6"], ["vl5decoder", "5"], ["vl3decoder", "3"], ["vl12decoder", "12"]]);
  assert.deepStrictEqual(manifest.cartridges.map((c) => c.choice), ["6", "5", "3", "12"]);
  for (const cartridge of manifest.cartridges) {
    assert.deepStrictEqual(cartridge.analyzers.map((name) => reportOrder[name]),
      cartridge.games.map((g) => g.reports.map((r) => `${r}.txt`)), `the reports of ${cartridge.choice} in the manifest`);
  }
  assert.deepStrictEqual(manifest.cartridges.map((c) => c.groupReports),
    [["vl6monenc"], ["vl5monenc"], ["vl3monenc"], ["vl2monenc", "vl1monenc", "vl2monenc", "vl2monenc"]]);

  for (const cartridge of manifest.cartridges) {
    const image = `vl${cartridge.choice}demo.smc`;
    const bytes = fs.readFileSync(path.join(demoDir, image));
    for (const name of cartridge.analyzers) {
      const args = (out) => [image, out];
      const run = await compare(`${name} on ${image}`, name, args, [{name: image, bytes}]);
      assert.strictEqual(run.status, 0, `${name} on ${image}`);
      assert.deepStrictEqual(Array.from(run.files, (f) => f.name), reportOrder[name], `${name}: order of the reports`);
      // A new instance per run: the same run again gives the same files.
      const again = await runWasm(name, {args: args("/vl/out"), inputs: [{name: image, bytes}], outputs: "/vl/out"});
      assert.deepStrictEqual(Array.from(again.files, (f) => f.name), Array.from(run.files, (f) => f.name), `${name}: order of the files`);
    }
    // The reports as CSV, the image's facts and the JSON documents.
    const exported = await compare(`vlexport -j on ${image}`, "vlexport", (out) => ["-j", image, out],
      [{name: image, bytes}]);
    assert.strictEqual(exported.status, 0, `vlexport on ${image}`);
    // As the page runs it: once per game of the cartridge.
    for (const g of cartridge.games) {
      const run = await compare(`vlexport -${g.game} -j on ${image}`, "vlexport", (out) => [`-${g.game}`, "-j", image, out],
        [{name: image, bytes}]);
      assert.strictEqual(run.status, 0);
    }
    // Images that fail: empty, cut inside the tables, and a text file.
    const name = cartridge.analyzers[0];
    for (const [what, bad] of [["empty", new Uint8Array(0)], ["truncated", bytes.subarray(0, 0x10000)],
      ["text", new TextEncoder().encode("This is not a cartridge image.\r\n")]]) {
      const run = await compare(`${name} on a ${what} file`, name, (out) => [`${what}.smc`, out],
        [{name: `${what}.smc`, bytes: bad}]);
      assert.strictEqual(run.status, 1, `${name} on a ${what} file`);
      await compare(`vlexport on a ${what} file`, "vlexport", (out) => [`${what}.smc`, out],
        [{name: `${what}.smc`, bytes: bad}]);
    }
  }

  for (const game of ["6", "5", "3", "12"]) {
    for (const [mode, dump] of [["-s", "system"], ["-m", "message"]]) {
      const source = `vl${game}${dump}.bin`;
      const bytes = fs.readFileSync(path.join(demoDir, "dumps", source));
      const run = await compare(`vl${game}decoder ${mode}`, `vl${game}decoder`,
        (out) => [mode, source, `${out}/decoded.txt`], [{name: source, bytes}]);
      assert.strictEqual(run.status, 0);
      assert.ok(run.files[0].bytes.length > 0);
    }
    await compare(`vl${game}decoder without a source`, `vl${game}decoder`,
      (out) => ["-s", "missing.bin", `${out}/decoded.txt`], []);
  }

  // Two images' rows matched by record number and place within the record:
  // a changed value, a slot only the first has, a record only the second has.
  const columns = [{key: "no", heading: "No.", type: "number"}, {key: "name", heading: "名前", type: "text"},
    {key: "hp", heading: "HP", type: "number"}];
  const before = [{no: 0, name: "A", hp: 1}, {no: 1, name: "B", hp: 2}, {no: 1, name: "B", hp: 3}];
  const after = [{no: 0, name: "A", hp: 1}, {no: 1, name: "B, \"b\"", hp: 5}, {no: 2, name: null, hp: 7}];
  const matched = page.vlCompareRows(columns, before, after);
  assert.deepStrictEqual(JSON.parse(JSON.stringify(matched.map((e) => [e.no, e.diff, [...e.changed]]))),
    [[0, null, []], [1, "changed", ["name", "hp"]], [1, "removed", []], [2, "added", []]]);
  assert.strictEqual(page.vlDifferingRecords(matched), 2);
  assert.strictEqual(Buffer.from(page.vlDiffCsv("vlXtest", columns, matched)).toString(),
    "\ufeffreport,no,change,key,heading,before,after\r\n" +
    "vlXtest,1,changed,name,名前,B,\"B, \"\"b\"\"\"\r\n" +
    "vlXtest,1,changed,hp,HP,2,5\r\n" +
    "vlXtest,1,removed,no,No.,1,\r\nvlXtest,1,removed,name,名前,B,\r\nvlXtest,1,removed,hp,HP,3,\r\n" +
    "vlXtest,2,added,no,No.,,2\r\nvlXtest,2,added,name,名前,,\r\nvlXtest,2,added,hp,HP,,7\r\n");
  // Sorting: numbers as numbers, absent values last either way, names by
  // text or in the game's order (by the record's number).
  const rows = [{no: 0, name: "イ", hp: 10}, {no: 1, name: "ア", hp: 9}, {no: 2, name: null, hp: null}, {no: 3, name: "ウ", hp: 100}];
  const order = (sortKey, descending, gameOrder) => page.vlTableRows({columns, rows, entries: null, filter: "",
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
  fs.writeFileSync(zip, page.vlMakeZip(entries, new Date(2024, 5, 30, 12, 34, 56)));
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
  assert.strictEqual(page.vlCrc32(new TextEncoder().encode("123456789")), 0xCBF43926);
  console.log("The modules match the native programs; the zip archive reads back.");
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});

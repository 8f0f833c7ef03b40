// The page: takes an image or a dump from the user, runs the programs on it
// (runner.js), and shows what they wrote: an image's reports as tables
// (vlexport's data) and as text (the analysers' own files), its facts, its
// maps (maps.js) and, against a second image, what differs; a dump's
// decoded text. What the page knows of the suite comes from manifest.js.
import {readDocuments, reportDocument} from "./data.js";
import {bpsFacts, changedCells, crcText, differingRecords, entriesOf, factsReport, patchKind, readDiff, unplacedBytes} from "./compare.js";
import {applyChanges, cellIndex, changesCsv, checkTyped, editableAs, fromKept, idOf, importFaults, importFiles, keptForm, keyText, normal, rowKey} from "./edits.js";
import {dumpFailure, exitOf, imageFailure} from "./failures.js";
import {manifest} from "./manifest.js";
import {redrawMaps, showMaps} from "./maps.js";
import {hex, hexView, placeOf, slotsOf} from "./place.js";
import {Program, loadProgram} from "./runner.js";
import {drawTable, tableRows} from "./table.js";
import {gameWords, language, setLanguage, text} from "./texts.js";
import {crc32, makeZip} from "./zip.js";

const $ = (id) => document.getElementById(id);
// The keys of the image's facts.
const factKeys = manifest.keys.image;

// ---- State -----------------------------------------------------------------

// Everything the page shows is drawn from this by the render functions
// below, so that switching the language redraws it all.
const vl = {
  image: null,       // {name, bytes}: the image given
  analysis: null,    // the image's run: see analyse()
  comparison: null,  // the second image's: see compare()
  report: {name: null, view: "table", filter: "", sortKey: null, descending: false, gameOrder: false, diffOnly: true},
  dump: null,        // {name, bytes}
  decoding: null,    // the dump's run: see decode()
  status: {state: "idle", describe: () => text("ready")},
  notes: {image: null, dump: null},  // () => text of a run stopped by another
};

// ---- Bytes, names and downloads ---------------------------------------------

// Code page 932 as browsers decode it (the WHATWG Shift_JIS decoder); it
// gives the same characters for every byte the programs write.
const shiftJis = new TextDecoder("shift_jis");
const utf8 = new TextEncoder();
const asUtf8 = (bytes) => utf8.encode(shiftJis.decode(bytes));

// "report.txt" -> "report"; a name of only an extension is kept.
const fileStem = (name) => name.replace(/\.[^.]*$/, "") || name;
const utf8Name = (name) => `${fileStem(name)}.utf8${name.slice(fileStem(name).length)}`;

const shiftJisType = "text/plain;charset=shift_jis";
const utf8Type = "text/plain;charset=utf-8";
const csvType = "text/csv;charset=utf-8";
const jsonType = "application/json";

// Object URLs of the downloads shown now, one set per part of the page,
// each freed when that part's results are replaced.
const urls = {reports: new Set(), decoded: new Set()};
function freeUrls(group) {
  for (const url of urls[group]) URL.revokeObjectURL(url);
  urls[group].clear();
}
// Each download link: what makes its file, until it has been made.
const makers = new WeakMap();
// A link whose file is made when it is first followed: the click's own
// download takes it (the listener runs before the link is followed).
function downloadLink(group, link, name, makeBytes, type) {
  if (urls[group].delete(link.href)) URL.revokeObjectURL(link.href);
  if (!makers.has(link)) {
    link.addEventListener("click", () => {
      const make = makers.get(link);
      if (make) make();
    });
  }
  link.href = "#";
  link.download = name;
  makers.set(link, () => {
    const url = URL.createObjectURL(new Blob([makeBytes()], {type}));
    urls[group].add(url);
    link.href = url;
    makers.set(link, null);
  });
}

// The byte sequence needle in haystack, from the start; -1 if absent.
function findBytes(haystack, needle) {
  const first = needle[0];
  for (let at = haystack.indexOf(first); at >= 0 && at + needle.length <= haystack.length;
    at = haystack.indexOf(first, at + 1)) {
    let k = 1;
    while (k < needle.length && haystack[at + k] === needle[k]) ++k;
    if (k === needle.length) return at;
  }
  return -1;
}

// Long texts are shown in part: a page holding tens of megabytes of text
// slows down everything drawn after it. The files themselves are whole.
const shownLines = 5000;
// The first lines of Shift-JIS text with CR LF line ends, decoding no more
// of it than those, and the number of all its lines.
function firstLines(bytes, limit = Infinity) {
  let total = 0;
  let end = bytes.length;
  for (let at = bytes.indexOf(0x0A); at >= 0; at = bytes.indexOf(0x0A, at + 1)) {
    if (++total === limit) end = at + 1;
  }
  if (bytes.length > 0 && bytes[bytes.length - 1] !== 0x0A) ++total;
  const lines = shiftJis.decode(bytes.subarray(0, end)).split("\r\n");
  if (lines.length > 0 && lines[lines.length - 1] === "") lines.pop();
  return {lines, total};
}

// ---- Programs ------------------------------------------------------------------

// The programs' scripts, each loaded when first needed (or when the part of
// the page that runs it is first pointed at, focused or dragged over).
const scripts = new Map();
const scriptOf = (name) => {
  if (!scripts.has(name)) scripts.set(name, loadProgram(name));
  return scripts.get(name);
};

const programs = new Map();  // name -> Program
async function program(name) {
  const carried = await scriptOf(name);
  if (!programs.has(name)) programs.set(name, new Program(carried));
  return programs.get(name);
}

// The runs under way, by part of the page: each new image stops the image's
// runs (and a decode), each new dump the dump's (and an image's runs).
const generations = {image: 0, dump: 0};
const jobPrograms = {image: new Set(), dump: new Set()};
function stopJob(kind) {
  ++generations[kind];
  for (const name of jobPrograms[kind]) if (programs.has(name)) programs.get(name).cancel();
  jobPrograms[kind].clear();
}
const running = (kind) => jobPrograms[kind].size > 0;

// Runs the jobs of one part at once (each program in its worker; runs of
// the same program one after another) and resolves to their results, or to
// null when a run was stopped or a newer job of the part began.
async function runJobs(kind, list) {
  const generation = generations[kind];
  for (const j of list) jobPrograms[kind].add(j.program);
  try {
    const results = await Promise.all(list.map(async (j) => ({...await (await program(j.program)).run(j), program: j.program})));
    // A file that a run left unfinished (it ended in a trap while writing
    // it) is no result.
    for (const r of results) r.files = r.files.filter((f) => !f.name.includes(manifest.incompleteMark));
    return generation === generations[kind] && results.every((r) => r.end !== "stopped") ? results : null;
  } catch (error) {
    // A run that could not start, after its job was stopped, is no failure of
    // a job still shown.
    if (generation !== generations[kind]) return null;
    throw error;
  } finally {
    if (generation === generations[kind]) jobPrograms[kind].clear();
  }
}

// The programs of results that ran on the page itself, for
// #status[data-on-page].
const onPage = (results) => [...new Set(results.filter((r) => r.where === "page").map((r) => r.program))];

// A new file of one part stops the other part's runs under way, and that
// part says so (note: the text key, of the name of the file it was reading).
function stopOtherPart(kind, note) {
  if (!running(kind)) return;
  const stopped = kind === "image" ? vl.analysis : vl.decoding;
  const name = stopped ? (kind === "image" ? stopped.image : stopped.dump).name : "";
  stopJob(kind);
  if (stopped) stopped.state = "stopped";
  vl.notes[kind] = () => text(note, name);
  if (kind === "image") renderImage();
  else renderDecoder();
}

// #status carries data-state="running" while a program runs, and
// data-state="done" with data-exit (the highest exit status of the programs
// that ran, -1 when one did not end by itself), data-elapsed (milliseconds
// from the file given to its results shown) and, where programs ran on the
// page itself for want of a worker, data-on-page (their names) once it has
// finished.
// A status that tells a failure carries data-failed (shown so): by default
// any exit status but 0.
function setStatus(state, describe, exit, elapsed, ranOnPage = [], failed = exit !== undefined && exit !== 0) {
  vl.status = {state, describe};
  const status = $("status");
  if (exit === undefined) delete status.dataset.exit;
  else status.dataset.exit = String(exit);
  if (failed) status.dataset.failed = "";
  else delete status.dataset.failed;
  if (elapsed !== undefined) status.dataset.elapsed = String(elapsed);
  if (ranOnPage.length === 0) delete status.dataset.onPage;
  else status.dataset.onPage = ranOnPage.join(" ");
  status.dataset.state = state;
  renderStatus();
}
function renderStatus() {
  $("status-text").textContent = vl.status.describe();
}

// ---- The analysers and the exporter ---------------------------------------------

const cartridgeOf = (choice) => manifest.cartridges.find((c) => c.choice === choice);
const titleFound = (bytes) => manifest.cartridges.find((c) => findBytes(bytes, c.title) >= 0) || null;

// The failure of an image's run in plain words (failures.js tells which);
// the program's own message is shown below it. image: the file, read as
// cartridge, whose title is found (a cartridge, or null).
function imageFailureWords(result, image, cartridge, found) {
  const reason = imageFailure(result, {size: image.bytes.length, title: !found ? "none" : found === cartridge ? "read" : "other"});
  const game = cartridge.choice;
  switch (reason) {
    case null: case "stopped": return null;
    case "crash": return () => text("failedTrap");
    case "memory": return () => text("failedMemory");
    case "empty": return () => text("failedEmpty");
    case "cut": return () => text("failedCut", gameWords(game));
    case "otherGame": return () => text("failedOtherGame", gameWords(found.choice), gameWords(game));
    case "untitled": return () => text("failedUntitled", gameWords(game));
    default: return () => text("failedOther");
  }
}
const dumpFailureWords = (result) => ({crash: "failedTrap", memory: "failedMemory", other: "failedOther"})[dumpFailure(result)];

// The failures of a run in plain words, each said once.
const failureText = (failures) => [...new Set(failures.map((f) => f.describe()))].join(" ");

// The jobs that read an image as a cartridge: its analysers (the text
// reports) and the exporter once per game (the data), all at once.
// "./" keeps a file name that begins with "-" from being read as an option.
function imageJobs(image, cartridge) {
  const input = {inputs: [image], outputs: "/vl/out"};
  const reports = cartridge.analyzers.map((name) => ({program: name, args: [`./${image.name}`, "/vl/out"], ...input}));
  const data = cartridge.games.map((g) => ({
    program: manifest.exporter, args: [`-${g.game}`, "-j", `./${image.name}`, "/vl/out"], ...input,
  }));
  return {text: reports, data};
}

// The files of several runs as one directory: a file that a later run
// writes again (the map of games 1 and 2) is where it was last written.
function mergeFiles(results) {
  const files = [];
  for (const result of results) {
    for (const file of result.files) {
      const before = files.findIndex((f) => f.name === file.name);
      if (before >= 0) files.splice(before, 1);
      files.push(file);
    }
  }
  return files;
}

// The data of the exporter's runs (data.js): name -> report, the image's
// facts, and the documents that could not be read.
const readData = (results) => readDocuments(results.flatMap((r) => r.files));

// A file larger than this is far larger than any cartridge of the series
// (4 MiB, and a copier header): no image of theirs.
const largestImage = 8 * 1024 * 1024 + 64 * 1024;

// Whether a file without a title reads as text: no NUL byte and valid
// UTF-8 (ASCII, or a text in Japanese) in its first 64 KiB.
function looksLikeText(bytes) {
  const part = bytes.subarray(0, 65536);
  if (part.includes(0)) return false;
  try {
    new TextDecoder("utf-8", {fatal: true}).decode(part.length === bytes.length ? part : part.subarray(0, part.length - 4));
    return true;
  } catch (error) {
    return false;
  }
}

// The time from the file given to its results painted: after the next
// frame has been drawn.
const painted = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

async function analyse() {
  const image = vl.image;
  if (image === null) return;
  const started = image.given !== undefined ? image.given : performance.now();
  image.given = undefined;
  const choice = $("game").value;
  const found = titleFound(image.bytes);
  const cartridge = choice === "auto" ? found : cartridgeOf(choice);
  stopJob("image");
  vl.comparison = null;
  vl.changes = new Map();
  vl.faults = null;
  vl.index = null;
  vl.changedRows = null;
  vl.place = null;
  // Files that hold no image of these games at all are said so at once.
  const refused = image.bytes.length === 0 ? () => text("failedEmpty")
    : image.bytes.length > largestImage ? () => text("failedTooLarge", text("bytes", image.bytes.length)) : null;
  vl.analysis = {image, choice, found, cartridge, state: refused ? "refused" : cartridge ? "running" : "no-title",
    text: !found && looksLikeText(image.bytes), reports: [], failures: refused ? [{describe: refused}] : []};
  renderImage();
  if (refused) {
    for (const id of ["analysis", "report", "maps", "changes"]) $(id).hidden = true;
    setStatus("idle", () => `${image.name}: ${refused()}`);
    return;
  }
  if (!cartridge) {
    for (const id of ["analysis", "report", "maps", "changes"]) $(id).hidden = true;
    setStatus("idle", () => (vl.analysis.text ? text("textFile", image.name) : text("noTitle", image.name)));
    $("game").focus();
    return;
  }
  stopOtherPart("dump", "stoppedDecode");
  setStatus("running", () => text("running", image.name));
  const jobs = imageJobs(image, cartridge);
  let results;
  try {
    results = await runJobs("image", [...jobs.text, ...jobs.data]);
  } catch (error) {
    if (vl.analysis.image !== image) return;
    vl.analysis.state = "failed";
    vl.analysis.failures = [{describe: () => text("failedStart", error.message)}];
    renderImage();
    setStatus("done", () => text("failedStart", error.message), -1);
    return;
  }
  if (results === null) return;
  const textResults = results.slice(0, jobs.text.length);
  const dataResults = results.slice(jobs.text.length);
  const data = readData(dataResults);
  const textFiles = mergeFiles(textResults);
  const exportFiles = mergeFiles(dataResults);
  const reports = textFiles.map((file) => {
    const name = fileStem(file.name);
    const csv = exportFiles.find((f) => f.name === `${name}.csv`) || null;
    return {
      name,
      text: file,
      csv,
      data: data.reports.get(name) || null,
      json: () => reportDocument(name, data.reports.get(name)),
    };
  });
  const failures = [
    ...results.map((r) => imageFailureWords(r, image, cartridge, found)).filter((f) => f !== null).map((describe) => ({describe})),
    ...data.failures.map((f) => ({describe: () => text("failedData", f.name, f.error)})),
  ];
  Object.assign(vl.analysis, {
    state: failures.length > 0 ? "failed" : "done",
    reports,
    reportMap: new Map(reports.map((r) => [r.name, r])),
    data: new Map(reports.filter((r) => r.data).map((r) => [r.name, r.data])),
    names: Object.assign({}, ...cartridge.games.map((g) => g.names || {})),
    files: [...textFiles, ...exportFiles],
    textOutput: textResults.map((r) => r.output).join(""),
    dataOutput: dataResults.map((r) => r.output).join(""),
    facts: data.facts,
    failures,
  });
  vl.report.name = reports.length > 0 ? reports[0].name : null;
  vl.report.sortKey = null;
  // The old maps go at once; the new ones are drawn once the first table
  // is on the screen (they lie below it).
  mapParts.list.replaceChildren();
  renderAnalysis();
  await painted();
  if (vl.analysis.image !== image) return;
  const elapsed = performance.now() - started;
  drawMaps();
  // The changes kept for this image, once its first table is on the screen.
  setTimeout(() => restoreChanges(vl.analysis), 0);
  setStatus("done", () => (failures.length === 0 ? text("done", image.name, Math.round(elapsed)) : text("failedRun", image.name, failureText(failures))),
    exitOf(results), elapsed, onPage(results));
}

// The part above the results: the file, the game, the notes, the progress,
// the outcome and the facts.
function renderImage() {
  const a = vl.analysis;
  $("image-file").textContent = vl.image ? text("fileShown", vl.image.name, text("bytes", vl.image.bytes.length)) : text("noFile");
  let note = "";
  let warning = "";
  if (a) {
    if (a.state === "refused") note = "";
    else if (!a.cartridge) note = a.text ? text("textFile", a.image.name) : text("noTitle", a.image.name);
    else if (a.choice === "auto") note = text("found", a.image.name, gameWords(a.cartridge.choice));
    else note = text("chosen", a.image.name, gameWords(a.cartridge.choice));
    if (a.cartridge && a.found && a.found !== a.cartridge) warning = text("otherTitle", gameWords(a.found.choice), gameWords(a.cartridge.choice));
  }
  $("image-note").textContent = note;
  $("image-warning").textContent = warning;
  $("image-warning").hidden = warning === "";
  const stopped = vl.notes.image ? vl.notes.image() : "";
  $("image-stopped").textContent = stopped;
  $("image-stopped").hidden = stopped === "";
  $("image-progress").hidden = !(a && a.state === "running");
  $("image-progress-text").textContent = a && a.state === "running" ? text("running", a.image.name) : "";

  const failed = a && (a.state === "failed" || a.state === "refused");
  $("image-outcome").hidden = !failed;
  if (failed) {
    $("image-failure").textContent = failureText(a.failures);
    $("messages").textContent = a.textOutput || "";
    $("messages").hidden = !a.textOutput;
    $("messages-intro").hidden = !a.textOutput;
    // The exporter's messages where they tell more than the analysers'.
    const withoutProgram = (output) => (output || "").replace(/^[^:\n]*: /gm, "");
    $("export-messages").textContent = withoutProgram(a.dataOutput) !== withoutProgram(a.textOutput) ? a.dataOutput || "" : "";
    $("export-messages").hidden = $("export-messages").textContent === "";
  } else {
    $("messages").textContent = "";
    $("messages").hidden = true;
    $("export-messages").hidden = true;
  }
  renderFacts();
}

// Whether an image's checksum matches: "ok", "bad", or "none" without an
// internal header (no title found).
const checksumState = (facts) => (facts[factKeys.title] === null ? "none" : facts[factKeys.checksumOk] ? "ok" : "bad");

// The image's facts in words.
function renderFacts() {
  const a = vl.analysis;
  const facts = a && a.facts;
  $("image-facts-section").hidden = !facts;
  if (!facts) {
    delete $("image-facts").dataset.checksum;
    return;
  }
  fillFacts($("image-facts"), facts, a.cartridge);
}

// An image's facts (vlexport's, or vldiff's of the second image) into a
// list box (data-checksum: "ok", "bad" or "none"); changed: the keys of
// the facts that differ from the first image's, which are marked so.
function fillFacts(box, facts, cartridge, changed = new Set()) {
  const hex = (n, digits) => `0x${n.toString(16).toUpperCase().padStart(digits, "0")}`;
  const size = (n) => text("bytes", n);
  const fact = (name) => facts[factKeys[name]];
  const checksum = checksumState(facts);
  box.dataset.checksum = checksum;
  const declared = fact("sizeDeclared");
  // Each fact's words, and the facts it tells.
  const items = [
    ["factGame", gameWords(cartridge.choice), []],
    ["factTitle", fact("title") === null ? text("factNoTitle") : fact("title").trimEnd(), ["title"]],
    ["factCopier", fact("copierHeader") === 0 ? text("factNoCopier") : size(fact("copierHeader")), ["copierHeader"]],
    ["factMapMode", fact("mapMode") === null ? "" : hex(fact("mapMode"), 2), ["mapMode"]],
    ["factSize", text("factSizeValue", size(fact("size")), declared === null ? null : size(declared)), ["size", "sizeDeclared"]],
    ["factChecksum", checksum === "none" ? text("checksumNone")
      : `${text(checksum === "ok" ? "checksumOk" : "checksumBad")} (${hex(fact("checksum"), 4)}; ${hex(fact("checksumComputed"), 4)})`,
    ["checksum", "checksumComputed", "checksumOk"]],
  ];
  box.replaceChildren(...items.flatMap(([term, value, told]) => {
    const dt = document.createElement("dt");
    dt.textContent = text(term);
    const dd = document.createElement("dd");
    dd.textContent = value;
    if (term === "factChecksum") dd.className = `checksum ${checksum}`;
    if (told.some((name) => changed.has(factKeys[name]))) {
      dd.dataset.changed = "";
      const differs = document.createElement("span");
      differs.className = "differs";
      differs.textContent = ` (${text("factDiffers")})`;
      dd.append(differs);
    }
    return [dt, dd];
  }));
}

// The results of a run: the heading, the zip, the list of reports and the
// report shown.
function renderAnalysis() {
  const a = vl.analysis;
  renderImage();
  freeUrls("reports");
  // A run that wrote nothing has no results to list.
  const show = a && (a.state === "done" || a.state === "failed") && a.files !== undefined && a.files.length > 0;
  $("analysis").hidden = !show;
  if (!show) {
    $("report").hidden = true;
    $("changes").hidden = true;
    return;
  }
  $("analysis-heading").textContent = text("reportsOf", a.image.name);
  downloadLink("reports", $("download-all"), `${fileStem(a.image.name)}-reports.zip`, () => makeZip(a.files), "application/zip");
  // Only data can be compared: a run that failed before any has nothing to.
  $("compare-drop").hidden = a.reports.every((r) => !r.data);
  renderComparison();
  renderReportList();
  renderReport();
  renderChanges();
}

function reportLink(className, label, name, file, make, type) {
  const link = document.createElement("a");
  link.className = className;
  const hidden = document.createElement("span");
  hidden.className = "visually-hidden";
  hidden.textContent = text("ofReport", name);
  link.append(text(label), hidden);
  downloadLink("reports", link, file, make, type);
  return link;
}

function renderReportList() {
  const a = vl.analysis;
  const list = $("reports");
  list.replaceChildren();
  for (const report of a.reports) {
    const item = document.createElement("li");
    item.dataset.report = report.text.name;
    if (report.name === vl.report.name) item.classList.add("current");
    const view = document.createElement("button");
    view.type = "button";
    view.className = "report-name";
    view.textContent = reportTitle(report.name);
    if (report.name === vl.report.name) view.setAttribute("aria-current", "true");
    view.addEventListener("click", () => {
      vl.report = {...vl.report, name: report.name, filter: "", sortKey: null, descending: false};
      $("filter").value = "";
      renderReportList();
      renderReport();
      $("report-heading").focus();
    });
    const file = document.createElement("span");
    file.className = "file-of";
    file.textContent = report.text.name;
    const size = document.createElement("span");
    size.className = "note";
    size.textContent = text("bytes", report.text.bytes.length);
    item.append(view, " ", file, " ", size);
    const count = changeCount(report.name);
    if (count > 0) {
      const changed = document.createElement("span");
      changed.className = "changed-count";
      changed.dataset.changes = count;
      changed.textContent = text("reportChanges", count);
      item.append(" ", changed);
    }
    const entries = comparisonOf(report.name);
    if (entries) {
      const count = differingRecords(entries);
      const differ = document.createElement("span");
      differ.className = count > 0 ? "differ some" : "differ";
      differ.dataset.differ = count;
      differ.textContent = text("differ", count);
      item.append(" ", differ);
    }
    const links = document.createElement("span");
    links.className = "links";
    links.append(reportLink("download", "asText", report.name, report.text.name, () => report.text.bytes, shiftJisType));
    links.append(reportLink("download-utf8", "asUtf8", report.name, utf8Name(report.text.name), () => asUtf8(report.text.bytes), utf8Type));
    if (report.csv) links.append(reportLink("download-csv", "asCsv", report.name, report.csv.name, () => report.csv.bytes, csvType));
    if (report.data) links.append(reportLink("download-json", "asJson", report.name, `${report.name}.json`, report.json, jsonType));
    item.append(" ", links);
    list.append(item);
  }
}

// The report shown: as a table (its data) or as its text.
function renderReport(focus = null) {
  const a = vl.analysis;
  const report = a && a.reportMap && a.reportMap.get(vl.report.name);
  $("report").hidden = !report;
  if (!report) return;
  const state = vl.report;
  $("report-heading").textContent = `${reportTitle(report.name)} (${report.name})`;
  $("filter").dataset.filter = report.name;
  const view = report.data ? state.view : "text";
  $("view-table").checked = view === "table";
  $("view-text").checked = view === "text";
  $("view-table").disabled = !report.data;
  $("report-no-data").hidden = !!report.data;
  const entries = comparisonOf(report.name);
  $("diff-options").hidden = !entries || view !== "table";
  $("diff-only").checked = state.diffOnly;
  $("game-order-option").hidden = view !== "table";
  $("game-order").checked = state.gameOrder;
  $("report-table").hidden = view !== "table";
  $("report-table").setAttribute("aria-label", `${report.name}: ${text("viewTable")}`);
  $("report-text").hidden = view !== "text";
  $("place").hidden = view !== "table";
  $("report-empty").hidden = true;
  if (view === "table") {
    const tableState = {
      report: report.name, columns: report.data.columns, rows: rowsOf(report.name), primaryKey: report.data.primaryKey,
      entries: entries || null, filter: state.filter, sortKey: state.sortKey, descending: state.descending,
      gameOrder: state.gameOrder, diffOnly: state.diffOnly,
    };
    const shown = tableRows(tableState);
    const all = entries ? (state.diffOnly ? entries.filter((e) => e.diff !== null).length : entries.length) : report.data.rows.length;
    $("filter-count").textContent = text("rows", shown.length, all);
    $("report-empty").textContent = shown.length === 0 && state.filter.trim() !== "" ? text("filterEmpty", state.filter.trim()) : "";
    $("report-empty").hidden = $("report-empty").textContent === "";
    if (!focus) $("report-table").scrollTop = 0;
    drawTable($("report-table"), tableState, shown, {
      showKeys: language() === "en",
      texts: text,
      label: `${reportTitle(report.name)} (${report.name})`,
      onSort: (key) => {
        state.descending = state.sortKey === key ? !state.descending : false;
        state.sortKey = key;
        renderReport();
        const heading = $("report-table").querySelector(`th[data-key="${key}"] button`);
        if (heading) heading.focus();
      },
      edit: editing(report.name),
      focus,
    });
    $("report-partly").textContent = "";
    if (!focus) showPlace(null);
  } else {
    $("report-table").replaceChildren();
    if (!report.lines) report.lines = firstLines(report.text.bytes).lines;
    const wanted = state.filter;
    const lines = wanted === "" ? report.lines : report.lines.filter((line) => line.includes(wanted));
    $("filter-count").textContent = text("lines", lines.length, report.lines.length);
    const shown = lines.length > shownLines ? lines.slice(0, shownLines) : lines;
    $("report-text").textContent = shown.join("\n");
    $("report-partly").textContent = shown.length < lines.length ? text("partly", shown.length, lines.length) : "";
  }
}

// A filter typed through an input method is applied once its text is
// composed, so that the kana are matched as typed.
$("filter").addEventListener("input", (event) => {
  if (event.isComposing) return;
  vl.report.filter = $("filter").value;
  renderReport();
});
$("filter").addEventListener("compositionend", () => { vl.report.filter = $("filter").value; renderReport(); });
for (const id of ["view-table", "view-text"]) {
  $(id).addEventListener("change", () => { vl.report.view = $(id).value; renderReport(); });
}
$("diff-only").addEventListener("change", () => { vl.report.diffOnly = $("diff-only").checked; renderReport(); });
$("game-order").addEventListener("change", () => { vl.report.gameOrder = $("game-order").checked; renderReport(); });

// The maps' part of the page, drawn by maps.js, from the reports' rows as
// changed.
const mapParts = {section: $("maps"), list: $("map-list"), info: $("map-info")};
// Draws the maps of the image (as changed), or in a comparison the second
// image's with the cells that differ outlined.
function drawMaps() {
  showMaps(mapParts, mapReports(), vl.analysis.cartridge, comparedCells());
  renderMapNote();
}
function renderMapNote() {
  const c = vl.comparison;
  const compared = !!(c && c.state === "done" && comparedCells());
  $("maps-compared").hidden = !compared;
  $("maps-compared").textContent = compared ? text("mapsCompared", c.image.name) : "";
}

// In a comparison the maps are the second image's: its rows as vldiff
// gives them (the cells that differ outlined: comparedCells).
function mapReports() {
  const a = vl.analysis;
  const rows = (name) => {
    const entries = vl.comparison && vl.comparison.state === "done" ? comparisonOf(name) : undefined;
    return entries ? entries.filter((e) => e.after).map((e) => e.after) : rowsOf(name);
  };
  return new Map(a.reports.map((r) => [r.name, {data: r.data ? {...r.data, rows: rows(r.name)} : null}]));
}

// ---- Where a value lives, and changing values ------------------------------------

const reportTitle = (name) => text("reportTitle", name.replace(/^vl[0-9]+/, ""));
const {record: recordKey, reference: referenceSuffix} = manifest.keys.report;

// The rows of a report as changed (its own rows where nothing changed).
const rowsOf = (name) => (vl.changedRows && vl.changedRows.get(name)) || vl.analysis.data.get(name).rows;
const changeCount = (name) => [...(vl.changes || new Map()).values()].filter((c) => c.report === name).length;

// Every changeable cell by the value it shows, made on the first change.
function changeIndex() {
  const a = vl.analysis;
  if (!vl.index) vl.index = cellIndex(a.image.bytes, a.data, a.names);
  return vl.index;
}
const slotCache = new WeakMap();
function slotOf(report, index) {
  if (!slotCache.has(report)) slotCache.set(report, slotsOf(report.rows, recordKey));
  return slotCache.get(report)[index];
}
// The place of a cell's value (or, for a reference's name, its number's).
function cellPlace(name, index, key) {
  const report = vl.analysis.data.get(name);
  const column = report.columns.find((c) => c.key === key);
  if (!column || !column.stored) return null;
  return placeOf(vl.analysis.image.bytes, report.records, column, report.rows[index][recordKey], slotOf(report, index));
}
// The row of a report whose key is that of a shown row.
function indexOfRow(report, r) {
  if (r.index >= 0) return r.index;
  return report.rows.findIndex((row) => report.primaryKey.every((k) => row[k] === r.values[k]));
}
// What a cell takes; its place is read only where it may say that the value
// is not stored for this record.
const asOf = (name, index, key) => {
  const report = vl.analysis.data.get(name);
  const column = report.columns.find((c) => c.key === key);
  const mayLack = column && column.stored && (column.stored.where || column.stored.fixed || column.stored.in);
  return editableAs(report, key, mayLack ? cellPlace(name, index, key) : null, vl.analysis.names[name] || []);
};
// The numbers of the records of a report that bear a name.
function named(report, name) {
  const wanted = normal(name);
  return rowsOf(report).filter((row) => typeof row.name === "string" && normal(row.name) === wanted).map((row) => row[recordKey]);
}
// A reason in words; a report named by its title.
const why = (parts) => {
  if (!parts) return "";
  if (parts[0] === "whyNoName") return text(parts[0], parts[1], `${reportTitle(parts[2])} (${parts[2]})`);
  return text(...parts);
};

// What the page cannot judge of a value typed, the importer judges: a name
// (does it fit its room, has the game a code for each character?) and a
// coded value (has it a code?).
const programJudges = (as) => as.kind === "name" || !!(as.column.stored && as.column.stored.coded);

// What the table of a report needs to change its cells.
function editing(name) {
  const report = vl.analysis.data.get(name);
  const typedAs = (r, key, typed) => {
    const as = asOf(name, r.index, key);
    return {as, result: checkTyped(as, typed, (n) => named(as.column.refers, n))};
  };
  return {
    editable: (r, key) => asOf(name, r.index, key) !== null,
    change: (r, key) => {
      if (!vl.changes || vl.changes.size === 0) return null;
      const as = asOf(name, r.index, key);
      if (!as) return null;
      const target = as.kind === "reference" ? as.column.key : key;
      const id = idOf(name, report, report.rows[r.index], target, cellPlace(name, r.index, target));
      const change = vl.changes.get(id);
      if (!change) return null;
      return target === key ? change : {before: report.rows[r.index][key], after: r.values[key]};
    },
    check: (r, key, typed) => {
      const {as, result} = typedAs(r, key, typed);
      return result.ok ? {ok: true, note: why(result.note), verify: hasImporter() && programJudges(as)} : {ok: false, why: why(result.why)};
    },
    // The importer run on every change and this one, as the downloads run
    // it: its fault of this cell, if it has one.
    verify: hasImporter() ? async (r, key, typed) => {
      const {as, result} = typedAs(r, key, typed);
      if (!result.ok) return {ok: false, why: why(result.why)};
      const {changes, id} = changesWith(name, r, as, key, result.value);
      if (!changes.has(id)) return {ok: true, note: ""};
      const faults = await importerFaults(changes);
      if (faults === null) return {ok: true, note: why(result.note)};
      const fault = faults.byId.get(id);
      return fault !== undefined ? {ok: false, why: text("programWhy", fault)} : {ok: true, note: text("programOk")};
    } : null,
    commit: (r, key, typed) => commitChange(name, r, key, typed),
    focus: (r, key) => showPlace({name, index: indexOfRow(report, r), key}),
  };
}

// The changes with a cell's value as one of them (a value that is the
// image's own is no change): the changes, and the id of the cell's.
function changesWith(name, r, as, key, value) {
  const report = vl.analysis.data.get(name);
  const target = as.kind === "reference" ? as.column.key : key;
  const row = report.rows[r.index];
  const id = idOf(name, report, row, target, cellPlace(name, r.index, target));
  const changes = new Map(vl.changes);
  const was = changes.get(id);
  const before = was ? was.before : row[target];
  if (value === before) changes.delete(id);
  else changes.set(id, was ? {...was, after: value} : {report: name, key: rowKey(report, row), column: target, before, after: value, id});
  return {changes, id};
}

function commitChange(name, r, key, typed) {
  const as = asOf(name, r.index, key);
  const result = as && checkTyped(as, typed, (n) => named(as.column.refers, n));
  if (result && result.ok) {
    vl.changes = changesWith(name, r, as, key, result.value).changes;
    changesMade();
  }
  renderReport({id: r.id, key});
}

// The importer's job on the image and the changed rows of each report
// (importFiles), with the options given, writing output; the files
// handed to it.
function importerJob(changes, options, output) {
  const a = vl.analysis;
  const files = importFiles(changes, a.data, changes === vl.changes && vl.changedRows ? vl.changedRows : applyChanges(a.data, changes, changeIndex()));
  return {
    program: manifest.importer, args: [...gameOption(a), ...options, `./${a.image.name}`, ...files.map((f) => `./${f.name}`), output],
    inputs: [a.image, ...files], outputs: "/vl/out",
  };
}

// The importer's faults of a set of changes, as the downloads would meet
// them ({byId, other}: edits.js), from a run that writes only an IPS patch
// outside the run's output directory, which the page never reads (nothing
// is kept); null where the run did not end by itself.
async function importerFaults(changes) {
  let result;
  try {
    result = await (await program(manifest.importer)).run(importerJob(changes, ["-i"], "/vl/check.ips"));
  } catch (error) {
    return null;
  }
  if (result.end !== "exit") return null;
  return result.status === 0 ? {byId: new Map(), other: []} : importFaults(result.output, changes, manifest.importer);
}

// Every change checked by the importer a moment after the last one was
// made, so that a change it refuses (one kept while its check was under
// way, one given back from the browser's storage, one whose place another
// change shares) is said with the changes, as a download would say it.
let checking = {timer: null, generation: 0};
function checkChanges() {
  clearTimeout(checking.timer);
  const a = vl.analysis;
  const generation = ++checking.generation;
  vl.faults = null;
  if (!hasImporter() || vl.changes.size === 0) return;
  checking.timer = setTimeout(async () => {
    const changes = vl.changes;
    const faults = await importerFaults(changes);
    if (generation !== checking.generation || vl.analysis !== a || faults === null) return;
    vl.faults = faults;
    renderChanges();
  }, 400);
}

// After the changes changed: the rows, what is kept, and every part that
// shows them.
function changesMade() {
  const a = vl.analysis;
  vl.changedRows = vl.changes.size > 0 ? applyChanges(a.data, vl.changes, changeIndex()) : null;
  keepChanges();
  checkChanges();
  renderReportList();
  renderChanges();
  drawMaps();
}

// The changes are kept in the browser's storage under the image's CRC32,
// so that the same image given again (after a reload, say) has them back.
const storageKey = (crc) => `vl-changes-${crc}`;
function keepChanges() {
  const a = vl.analysis;
  if (!a.crc) return;
  try {
    if (vl.changes.size === 0) localStorage.removeItem(storageKey(a.crc));
    else localStorage.setItem(storageKey(a.crc), JSON.stringify(keptForm(vl.changes)));
    a.kept = true;
  } catch (error) {
    a.kept = false;
  }
}
function restoreChanges(a) {
  if (vl.analysis !== a || !a.data || a.data.size === 0) return;
  imageCrc(a);
  let kept = null;
  try {
    kept = JSON.parse(localStorage.getItem(storageKey(a.crc)) || "null");
    a.kept = true;
  } catch (error) {
    a.kept = false;
  }
  if (kept) {
    const changes = fromKept(kept, a.data, changeIndex(), a.names);
    for (const [id, change] of changes) vl.changes.set(id, change);
  }
  if (vl.changes.size > 0) {
    changesMade();
    renderReport();
  } else {
    renderChanges();
  }
  $("changes").dataset.crc = a.crc;
}

// The list of every change, with undo, and their downloads.
function renderChanges() {
  const a = vl.analysis;
  const section = $("changes");
  section.hidden = !(a && a.data && a.data.size > 0 && (a.state === "done" || a.state === "failed"));
  if (section.hidden) return;
  const changes = [...vl.changes.values()];
  $("changes-count").textContent = changes.length === 0 ? text("changesNone") : text("changesCount", changes.length);
  $("changes-kept").textContent = a.kept === false ? text("changesNotKept") : a.crc ? text("changesKept", a.crc) : "";
  const list = $("change-list");
  list.replaceChildren(...changes.map((c) => {
    const li = document.createElement("li");
    li.dataset.report = c.report;
    li.dataset.key = c.column;
    li.dataset.row = keyText(c.key);
    const report = a.data.get(c.report);
    const heading = report.columns.find((col) => col.key === c.column).heading;
    const show = (v) => (v === null || v === undefined ? "" : String(v));
    const words = document.createElement("span");
    words.textContent = text("changeItem", reportTitle(c.report), c.report, keyText(c.key), heading, c.column, show(c.before), show(c.after));
    const undo = document.createElement("button");
    undo.type = "button";
    undo.className = "undo";
    undo.append(text("undo"));
    const hidden = document.createElement("span");
    hidden.className = "visually-hidden";
    hidden.textContent = text("undoOf", heading, keyText(c.key));
    undo.append(hidden);
    undo.addEventListener("click", () => {
      vl.changes.delete(c.id);
      changesMade();
      renderReport();
      const next = $("change-list").querySelector("button.undo") || $("clear-edits");
      next.focus();
    });
    li.append(words, " ", undo);
    const fault = vl.faults && vl.faults.byId.get(c.id);
    if (fault !== undefined && fault !== null) li.dataset.refused = "";
    return li;
  }));
  renderFaults(changes);
  $("clear-edits").disabled = changes.length === 0;
  const stem = fileStem(a.image.name);
  for (const id of ["download-changes", "download-import"]) $(id).hidden = changes.length === 0;
  if (changes.length > 0) {
    const keys = [...new Set([...a.data.values()].flatMap((r) => r.primaryKey))];
    downloadLink("reports", $("download-changes"), `${stem}-changes.csv`, () => changesCsv(vl.changes, a.data, keys), csvType);
    downloadLink("reports", $("download-import"), `${stem}-changed-rows.zip`,
      () => makeZip(importFiles(vl.changes, a.data, vl.changedRows)), "application/zip");
  }
  renderPatchLinks(changes.length > 0);
}
// The importer's faults of the changes: each in the words the cell gave
// while it was edited, after the change's report, row and column.
function renderFaults(changes) {
  const a = vl.analysis;
  const faults = vl.faults;
  const items = [];
  if (faults) {
    for (const c of changes) {
      const fault = faults.byId.get(c.id);
      if (fault === undefined) continue;
      const heading = a.data.get(c.report).columns.find((col) => col.key === c.column).heading;
      items.push({c, words: text("changeFault", reportTitle(c.report), c.report, keyText(c.key), heading, c.column, text("programWhy", fault))});
    }
    for (const line of faults.other) items.push({c: null, words: line});
  }
  $("change-faults").hidden = items.length === 0;
  $("change-faults-intro").textContent = items.length === 0 ? "" : text("changesFaulty", items.length);
  $("change-fault-list").replaceChildren(...items.map(({c, words}) => {
    const li = document.createElement("li");
    if (c) {
      li.dataset.report = c.report;
      li.dataset.row = keyText(c.key);
      li.dataset.key = c.column;
    }
    li.textContent = words;
    return li;
  }));
}

$("clear-edits").addEventListener("click", () => {
  vl.changes.clear();
  changesMade();
  renderReport();
});

// The patched image and the patches, made by the importer run on the page
// (vlimport: the image, the changed rows of each report, and -b for a BPS
// patch or -i for an IPS patch). Until the page carries the program, the
// links are there, unusable, and say why.
const patchKinds = [
  {id: "download-image", kind: "image", option: null, name: (stem, ext) => `${stem}-changed${ext}`},
  {id: "download-bps", kind: "bps", option: "-b", name: (stem) => `${stem}.bps`},
  {id: "download-ips", kind: "ips", option: "-i", name: (stem) => `${stem}.ips`},
];
const hasImporter = () => manifest.programs.includes(manifest.importer);
// The file a download of that kind makes, named after the image.
function patchOutput(kind) {
  const name = vl.analysis.image.name;
  const stem = fileStem(name);
  return kind.name(stem, name.slice(stem.length));
}
function renderPatchLinks(any) {
  const ready = hasImporter() && any;
  $("patches-later").hidden = hasImporter();
  for (const kind of patchKinds) {
    const link = $(kind.id);
    link.dataset.download = kind.kind;
    if (ready) {
      link.href = "#";
      link.removeAttribute("aria-disabled");
      link.download = patchOutput(kind);
    } else {
      link.removeAttribute("href");
      link.setAttribute("aria-disabled", "true");
    }
  }
}
// A download that the importer refuses says its faults with the changes,
// in the words the cell gave while it was edited.
for (const kind of patchKinds) {
  $(kind.id).addEventListener("click", async (event) => {
    const link = event.currentTarget;
    if (link.getAttribute("aria-disabled") === "true" || !link.href.endsWith("#")) return;
    event.preventDefault();
    const output = patchOutput(kind);
    const changes = vl.changes;
    const [result] = (await runJobs("image", [importerJob(changes, kind.option ? [kind.option] : [], `/vl/out/${output}`)])) || [];
    if (!result || changes !== vl.changes) return;
    const file = result.files.find((f) => f.name === output);
    if (!file) {
      if (result.end === "exit") {
        ++checking.generation;
        vl.faults = importFaults(result.output, changes, manifest.importer);
        renderChanges();
        $("change-faults").focus();
      }
      return;
    }
    const url = URL.createObjectURL(new Blob([file.bytes], {type: "application/octet-stream"}));
    urls.reports.add(url);
    link.href = url;
    link.click();
  });
}

// The place of the cell pointed at or focused: where its bits lie, and the
// bytes of its record with those bits marked.
function showPlace(at) {
  vl.place = at;
  const box = $("place");
  const words = $("place-text");
  const bytes = $("place-hex");
  bytes.replaceChildren();
  if (!at) {
    words.textContent = text("placeNone");
    delete words.dataset.offset;
    return;
  }
  const a = vl.analysis;
  const report = a.data.get(at.name);
  let key = at.key;
  const column = report.columns.find((c) => c.key === key);
  const base = !column.stored && report.columns.find((c) => c.stored && c.refers && `${c.key}${referenceSuffix}` === key);
  if (base) key = base.key;
  const stored = report.columns.find((c) => c.key === key);
  const place = at.index >= 0 ? cellPlace(at.name, at.index, key) : null;
  delete words.dataset.offset;
  if (!place) {
    words.textContent = (a.names[at.name] || []).includes(key) ? text("placeName", column.heading) : text("placeNotStored", column.heading);
    return;
  }
  const run = (r) => text("placeRun", hex(r.offset), r.shift, r.shift + r.bits - 1);
  const rec = place.record;
  if (!place.stored) {
    const recordWords = text("placeOfRecord", rec.k, rec.count, hex(rec.offset));
    switch (place.why) {
      case "fixed": words.textContent = text("placeFixed", rec.k, place.value); break;
      case "condition": words.textContent = text("placeCondition", run(place.run), place.run.value,
        "is" in stored.stored.where ? text("placeIs", place.is) : text("placeIsNot", place.isNot)); break;
      case "assigned": words.textContent = text("placeAssigned", hex(recordBase0(place.into)), place.into.count) + recordWords; break;
      default: words.textContent = text("placeNoRecord", run(place.index), place.index.value); break;
    }
    return;
  }
  const [low, high] = place.runs;
  const h = place.holder;
  let where = run(low) + ", ";
  if (h.kind === "table") where += text("placeTable", h.k, h.count, hex(h.offset));
  else if (h.kind === "in") where += text("placeIn", h.k, h.count, hex(h.offset), run(h.index)) + text("placeOfRecord", rec.k, rec.count, hex(rec.offset));
  else where += text("placeRecord", rec.k, rec.count, hex(rec.offset));
  if (high) where += text("placeHigh", run(high));
  where += (place.coded ? text("placeCoded") : "") + (stored.stored.signed ? text("placeSigned") : "");
  words.textContent = `${column.heading} (${key}): ${where}`;
  words.dataset.offset = hex(low.offset);
  // Eight bytes a line where sixteen would not fit (a phone's screen).
  const view = hexView(a.image.bytes, place, 4, box.clientWidth < 560 ? 8 : 16);
  const caption = document.createElement("p");
  caption.className = "hex-caption";
  caption.textContent = text("hexCaption", hex(view.from));
  const pre = document.createElement("pre");
  pre.className = "hex";
  // It scrolls sideways on a narrow screen, so it takes the focus.
  pre.tabIndex = 0;
  pre.setAttribute("role", "group");
  pre.setAttribute("aria-label", caption.textContent);
  for (const line of view.lines) {
    const lineOf = document.createElement("span");
    lineOf.className = "hex-line";
    lineOf.append(`${hex(line.offset, 6)} `);
    for (const b of line.bytes) {
      const digits = b.value.toString(16).toUpperCase().padStart(2, "0");
      if (b.marked) {
        const mark = document.createElement("mark");
        mark.className = b.marked;
        mark.textContent = `[${digits}]`;
        lineOf.append(mark);
      } else {
        const plain = document.createElement("span");
        if (!b.inRecord) plain.className = "outside";
        plain.textContent = ` ${digits} `;
        lineOf.append(plain);
      }
    }
    pre.append(lineOf, "\n");
  }
  bytes.append(caption, pre);
  box.dataset.offset = hex(low.offset);
}
const recordBase0 = (records) => (records.offsets ? records.offsets[0] : records.offset);

// ---- A second image, or a patch, to compare ---------------------------------------

// The game option of the programs that read the image with its data (the
// comparer, the importer): none where the image holds its cartridge's title
// (vldiff then reads the whole cartridge, both games of games 1 and 2),
// else the game chosen for it.
const gameOption = (a) => (a.found === a.cartridge ? [] : [`-${a.cartridge.games[0].game}`]);

// The CRC32 of the image, as the changes are kept under it.
function imageCrc(a) {
  if (a.crc === undefined) a.crc = crcText(crc32(a.image.bytes));
  return a.crc;
}

// The comparison is vldiff's (compare.js): the image and the second file,
// an image of the same game or an IPS or BPS patch of the first, which it
// tells by the first bytes and applies to a copy of the image.
async function compare(file) {
  const a = vl.analysis;
  if (!a || !a.cartridge || !a.reports || !a.data || a.data.size === 0) {
    vl.comparison = {image: file, state: "none"};
    renderComparison();
    setStatus("idle", () => text("compareNone"));
    return;
  }
  const kind = patchKind(file.bytes);
  const found = kind ? null : titleFound(file.bytes);
  if (found && found !== a.cartridge) {
    vl.comparison = {image: file, state: "other-game", found};
    renderAnalysis();
    setStatus("idle", () => renderedComparisonNote());
    return;
  }
  vl.comparison = {image: file, kind, state: "running", untitled: !kind && !found};
  renderComparison();
  const started = performance.now();
  setStatus("running", () => text("compareRunning", file.name));
  // Two files of one name: the second in a directory of its own.
  const second = file.name === a.image.name ? {name: `second/${file.name}`, bytes: file.bytes} : file;
  const job = {
    program: manifest.differ, args: [...gameOption(a), "-j", `./${a.image.name}`, `./${second.name}`, "/vl/out"],
    inputs: [a.image, second], outputs: "/vl/out",
  };
  let results;
  try {
    results = await runJobs("image", [job]);
  } catch (error) {
    if (vl.analysis !== a) return;
    vl.comparison = {image: file, kind, state: "failed", failures: [{describe: () => text("failedStart", error.message)}], output: ""};
    renderAnalysis();
    setStatus("done", () => renderedComparisonNote(), -1);
    return;
  }
  if (results === null || vl.analysis !== a) return;
  const [result] = results;
  let failure = comparisonFailure(result, file, kind, found, a);
  let diff = null;
  if (!failure) {
    const document = result.files.find((f) => f.name.endsWith("diff.json"));
    try {
      diff = readDiff(document.bytes);
    } catch (error) {
      failure = () => text("failedData", document ? document.name : file.name, error.message);
    }
  }
  if (failure) {
    vl.comparison = {image: file, kind, state: "failed", failures: [{describe: failure}], output: result.output};
    renderAnalysis();
    setStatus("done", () => renderedComparisonNote(), exitOf(results), undefined, onPage(results));
    return;
  }
  const lines = new Map();
  for (const line of diff.values) {
    if (!lines.has(line.report)) lines.set(line.report, []);
    lines.get(line.report).push(line);
  }
  const entries = new Map();
  for (const report of a.reports) {
    if (report.data) entries.set(report.name, entriesOf(report.data, lines.get(report.name) || []));
  }
  vl.comparison = {
    image: file, kind, state: "done", untitled: !kind && !found, diff, entries, files: result.files,
    unplaced: unplacedBytes(diff), factsChanged: new Set((lines.get(factsReport(diff)) || []).map((l) => l.key)),
  };
  vl.report.diffOnly = true;
  renderAnalysis();
  drawMaps();
  const elapsed = performance.now() - started;
  // vldiff's status as diff's: 1 when the two differ, which is no failure.
  setStatus("done", () => renderedComparisonNote(), exitOf(results), elapsed, onPage(results), false);
}

// Why vldiff failed (status 2, or a run that did not end by itself), in
// the page's words, from the files given: a BPS patch made for another
// image (its recorded source CRC32 is not the image's) or damaged, another
// patch that could not be applied, or a second image that ends before its
// game's data. Null where it did not fail.
function comparisonFailure(result, file, kind, found, a) {
  if (result.end === "crash") return () => text("failedTrap");
  if (result.end === "memory") return () => text("failedMemory");
  if (result.status === 0 || result.status === 1) return null;
  if (kind === "bps") {
    const facts = bpsFacts(file.bytes, crc32);
    if (facts && !facts.intact) return () => text("compareBpsDamaged", file.name);
    const own = imageCrc(a);
    if (facts && crcText(facts.source) !== own) return () => text("compareBpsOther", file.name, crcText(facts.source), own, a.image.name);
  }
  if (kind) return () => text("comparePatchFailed", file.name, kind, a.image.name);
  return imageFailureWords({end: "exit", status: result.status}, file, a.cartridge, found) || (() => text("failedOther"));
}

// The rows of a report matched with the second image's, if it was compared.
const comparisonOf = (name) => (vl.comparison && vl.comparison.entries ? vl.comparison.entries.get(name) : undefined);

// The map cells that differ in the comparison shown (null for none).
function comparedCells() {
  const c = vl.comparison;
  const a = vl.analysis;
  if (!c || c.state !== "done" || !a.cartridge) return null;
  const entries = c.entries.get(a.cartridge.mapReport);
  return entries ? changedCells(entries, manifest.keys.map) : null;
}

// The comparison in one sentence: what was compared, how many values and
// bytes differ.
function comparisonSummary(c) {
  const a = vl.analysis;
  const head = c.kind ? text("comparePatch", c.image.name, c.kind, a.image.name) : text("compareImage", c.image.name);
  const values = c.diff.values.filter((v) => v.report !== factsReport(c.diff));
  const reports = new Set(values.map((v) => v.report)).size;
  const outside = c.unplaced.outside;
  return text("compareSummary", head, text("compareValues", values.length, reports),
    text("compareBytes", c.diff.bytesDiffering, outside.bytes, outside.ranges.length));
}

function renderedComparisonNote() {
  const c = vl.comparison;
  const a = vl.analysis;
  if (!c) return "";
  const game = a && a.cartridge ? gameWords(a.cartridge.choice) : "";
  switch (c.state) {
    case "none": return text("compareNone");
    case "other-game": return text("compareOtherGame", c.image.name, gameWords(c.found.choice), game);
    case "running": return text("compareRunning", c.image.name);
    // A patch's failure says its name itself.
    case "failed": return c.kind ? failureText(c.failures) : `${text("compareFailed", c.image.name)} ${failureText(c.failures)}`;
    default: return (c.untitled ? text("compareNoTitle", c.image.name, game) + " " : "") + comparisonSummary(c);
  }
}

// Where a part of the differing bytes lies that no value holds, in words.
function unplacedWhere(part) {
  switch (part.place) {
    case "header": return text("placeHeader");
    case "copier_header": return text("placeCopier");
    case "record": return text("placeInRecord", `${reportTitle(part.report)} (${part.report})`, part.no);
    default: return text("placeOutside");
  }
}
const unplacedShown = 12;

// The comparison's part of the page: the note (the summary once done),
// vldiff's files, the bytes that differ where no value lies, and the second
// image's facts.
function renderComparison() {
  const c = vl.comparison;
  $("compare-file").textContent = c ? text("fileShown", c.image.name, text("bytes", c.image.bytes.length)) : "";
  $("compare-note").textContent = renderedComparisonNote();
  $("compare-note").dataset.state = c ? c.state : "";
  $("compare-messages").textContent = c && c.state === "failed" ? c.output : "";
  $("compare-messages").hidden = !(c && c.state === "failed" && c.output);
  const done = c && c.state === "done";
  const box = $("comparison");
  box.hidden = !done;
  if (!done) {
    for (const key of ["values", "bytes", "outside", "ranges"]) delete box.dataset[key];
    return;
  }
  const a = vl.analysis;
  box.dataset.values = c.diff.values.filter((v) => v.report !== factsReport(c.diff)).length;
  box.dataset.bytes = c.diff.bytesDiffering;
  box.dataset.outside = c.unplaced.outside.bytes;
  box.dataset.ranges = c.unplaced.outside.ranges.length;
  $("compare-ips").hidden = c.kind !== "ips";
  $("compare-ips").textContent = c.kind === "ips" ? text("compareIps", a.image.name) : "";
  for (const [id, ending, type] of [["download-diff", "diff.csv", csvType], ["download-bytes", "bytes.csv", csvType],
    ["download-diff-json", "diff.json", jsonType]]) {
    const file = c.files.find((f) => f.name.endsWith(ending));
    $(id).hidden = !file;
    if (file) downloadLink("reports", $(id), file.name, () => file.bytes, type);
  }
  const parts = c.unplaced.parts;
  $("unplaced").hidden = parts.length === 0;
  $("unplaced-list").replaceChildren(...parts.slice(0, unplacedShown).map((part) => {
    const li = document.createElement("li");
    li.dataset.offset = part.offset;
    li.dataset.length = part.length;
    li.dataset.place = part.place;
    const only = part.change === "added" ? ` ${text("bytesAdded")}` : part.change === "removed" ? ` ${text("bytesRemoved")}` : "";
    li.textContent = text("unplacedPart", hex(part.offset), part.length, unplacedWhere(part)) + only;
    return li;
  }));
  $("unplaced-more").textContent = parts.length > unplacedShown ? text("unplacedMore", parts.length - unplacedShown) : "";
  $("compare-facts-heading").textContent = text(c.kind ? "comparePatchFactsHeading" : "compareFactsHeading", c.image.name);
  fillFacts($("compare-facts"), c.diff.other, a.cartridge, c.factsChanged);
}

// ---- The decoders ----------------------------------------------------------------

async function decode() {
  const dump = vl.dump;
  if (dump === null) return;
  const started = performance.now();
  const name = $("decoder").value;
  const mode = $("mode").value;
  const stem = fileStem(dump.name);
  const output = `${stem}.txt` === dump.name ? `${stem}.decoded.txt` : `${stem}.txt`;
  stopJob("dump");
  vl.notes.dump = null;
  stopOtherPart("image", "stoppedImage");
  vl.decoding = {dump, program: name, mode, state: "running"};
  renderDecoder();
  setStatus("running", () => text("decodeRunning", dump.name));
  let results;
  try {
    results = await runJobs("dump", [{program: name, args: [mode, `./${dump.name}`, `/vl/out/${output}`], inputs: [dump], outputs: "/vl/out"}]);
  } catch (error) {
    if (vl.decoding.dump !== dump) return;
    vl.decoding.state = "failed";
    renderDecoder();
    setStatus("done", () => text("failedStart", error.message), -1);
    return;
  }
  if (results === null) return;
  const [result] = results;
  const file = result.files.find((f) => f.name === output) || null;
  const {lines, total} = file ? firstLines(file.bytes, shownLines) : {lines: [], total: 0};
  const failure = dumpFailureWords(result);
  Object.assign(vl.decoding, {state: failure ? "failed" : "done", output: result.output, file, lines, total});
  freeUrls("decoded");
  if (file) {
    downloadLink("decoded", $("download-decoded"), output, () => file.bytes, shiftJisType);
    downloadLink("decoded", $("download-decoded-utf8"), utf8Name(output), () => asUtf8(file.bytes), utf8Type);
  }
  renderDecoder();
  const elapsed = performance.now() - started;
  setStatus("done", () => (failure ? text("failedRun", dump.name, text(failure)) : text("done", dump.name, Math.round(elapsed))),
    exitOf(results), elapsed, onPage(results));
}

function renderDecoder() {
  const d = vl.decoding;
  $("dump-file").textContent = vl.dump ? text("fileShown", vl.dump.name, text("bytes", vl.dump.bytes.length)) : text("noDump");
  const stopped = vl.notes.dump ? vl.notes.dump() : "";
  $("dump-stopped").textContent = stopped;
  $("dump-stopped").hidden = stopped === "";
  $("dump-progress").hidden = !(d && d.state === "running");
  $("dump-progress-text").textContent = d && d.state === "running" ? text("decodeRunning", d.dump.name) : "";
  const shown = d && (d.state === "done" || d.state === "failed") && d.output !== undefined;
  $("decoding").hidden = !shown;
  if (!shown) return;
  const modeText = $("mode").querySelector(`option[value="${d.mode}"]`).textContent;
  $("decoding-heading").textContent = text("decodedOf", d.dump.name, d.program, modeText);
  $("decoder-messages").textContent = d.output;
  $("decoder-messages").hidden = d.output === "";
  for (const id of ["download-decoded", "download-decoded-utf8"]) $(id).hidden = !d.file;
  $("decoded-text").textContent = d.lines.join("\n");
  $("decoded-partly").textContent = d.lines.length < d.total ? text("partly", d.lines.length, d.total) : "";
}

// ---- Stopping ----------------------------------------------------------------------

$("image-cancel").addEventListener("click", () => {
  stopJob("image");
  if (vl.analysis) vl.analysis.state = "stopped";
  if (vl.comparison && vl.comparison.state === "running") vl.comparison = null;
  renderAnalysis();
  setStatus("idle", () => text("stopped"));
  $("image").focus();
});
$("dump-cancel").addEventListener("click", () => {
  stopJob("dump");
  if (vl.decoding) vl.decoding.state = "stopped";
  renderDecoder();
  setStatus("idle", () => text("stopped"));
  $("dump").focus();
});

// ---- Files and choices from the user ----------------------------------------------

// A file chosen or dropped: read, then handed on. The input is cleared, so
// that choosing the same file again runs it again; the page shows its name.
// given: when the file was given (the page's figure counts from there).
async function take(file, use, given = performance.now()) {
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch (error) {
    setStatus("done", () => text("unreadable", file.name, error.message), -1);
    return;
  }
  use({name: file.name, bytes, given});
}
function takeImage(image, note = null) {
  vl.image = image;
  vl.notes.image = note;
  // A new image is read by its own title again.
  $("game").value = "auto";
  analyse();
}
function takeDump(dump) {
  vl.dump = dump;
  decode();
}
const takers = {image: takeImage, dump: takeDump, compare: (image) => compare(image)};
for (const [id, use] of Object.entries(takers)) {
  $(id).addEventListener("change", (event) => {
    const given = performance.now();
    const file = event.target.files[0];
    event.target.value = "";
    if (file) take(file, use, given);
  });
}

// A file dropped on a drop zone goes to that zone's use; dropped anywhere
// else, the browser would open it in place of the page, so that is refused.
for (const [zone, use] of [["image-drop", takeImage], ["dump-drop", takeDump], ["compare-drop", takers.compare]]) {
  const element = $(zone);
  element.addEventListener("dragover", (event) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = "copy";
    element.classList.add("over");
  });
  element.addEventListener("dragleave", () => element.classList.remove("over"));
  element.addEventListener("drop", (event) => {
    const given = performance.now();
    event.preventDefault();
    event.stopPropagation();
    element.classList.remove("over");
    const files = event.dataTransfer.files;
    const file = files[0];
    if (!file) return;
    // One file at a time: the first, and the page says which it took.
    const count = files.length;
    const noted = count > 1 ? () => text("twoFiles", count, file.name) : null;
    if (use === takeImage) {
      take(file, (image) => takeImage(image, noted), given);
    } else if (use === takeDump) {
      take(file, (dump) => {
        takeDump(dump);
        if (noted) vl.notes.dump = noted;
        renderDecoder();
      }, given);
    } else {
      take(file, use, given);
    }
  });
}
for (const type of ["dragover", "drop"]) window.addEventListener(type, (event) => event.preventDefault());

// A list whose choice starts a run: a choice made with the pointer is
// committed at once; one made with the arrow keys waits for Enter or for the
// focus to leave the list, so that stepping through it starts no run.
function onCommittedChoice(select, hint, commit) {
  let keyed = false;
  let pending = false;
  const settle = () => {
    pending = false;
    $(hint).textContent = "";
    commit();
  };
  select.addEventListener("keydown", (event) => {
    if (event.key === "Enter") {
      keyed = false;
      if (pending) {
        event.preventDefault();
        settle();
      }
    } else if (event.key !== "Tab") {
      keyed = true;
    }
  });
  select.addEventListener("pointerdown", () => { keyed = false; });
  select.addEventListener("change", () => {
    if (keyed && document.activeElement === select) {
      pending = true;
      $(hint).textContent = text("gamePending");
    } else {
      settle();
    }
    keyed = false;
  });
  select.addEventListener("blur", () => { if (pending) settle(); });
}

// ---- The lists, from the manifest --------------------------------------------------

function option(value, key) {
  const element = document.createElement("option");
  element.value = value;
  element.dataset.text = key;
  return element;
}
$("game").append(...manifest.cartridges.map((c) => option(c.choice, `game${c.choice}`)));
// (index.html holds the first decoder, so that the list keeps its width.)
$("decoder").replaceChildren(...manifest.decoders.map((d) => option(d.program, `game${d.choice}`)));
onCommittedChoice($("game"), "game-hint", analyse);
onCommittedChoice($("decoder"), "decoder-hint", decode);
onCommittedChoice($("mode"), "decoder-hint", decode);

// ---- Language ----------------------------------------------------------------------

function showLanguage(wanted) {
  const shown = setLanguage(wanted);
  document.documentElement.lang = shown;
  $("language").value = shown;
  for (const element of document.querySelectorAll("[data-text]")) element.textContent = text(element.dataset.text);
  document.title = text("title");
  renderStatus();
  renderAnalysis();
  renderDecoder();
  redrawMaps(mapParts);
  renderMapNote();
}
$("language").addEventListener("change", () => {
  showLanguage($("language").value);
  try { localStorage.setItem("vl-language", language()); } catch (error) { /* not kept */ }
});
let storedLanguage = null;
try { storedLanguage = localStorage.getItem("vl-language"); } catch (error) { /* none */ }
showLanguage(storedLanguage || (navigator.language.toLowerCase().startsWith("ja") ? "ja" : "en"));

// A part of the page pointed at, focused or dragged over loads its programs
// and starts their workers, which compile them while the user picks a file.
const warmed = new Set();
function warm(names) {
  for (const name of names) {
    if (warmed.has(name)) continue;
    warmed.add(name);
    program(name).then((p) => p.warm(), () => {});
  }
}
const partPrograms = {
  analysers: () => [...new Set(manifest.cartridges.flatMap((c) => c.analyzers)), manifest.exporter],
  decoders: () => manifest.decoders.map((d) => d.program),
  "compare-drop": () => [manifest.differ],
};
for (const [part, names] of Object.entries(partPrograms)) {
  for (const type of ["pointerenter", "focusin", "dragenter"]) $(part).addEventListener(type, () => warm(names()), {once: true});
}

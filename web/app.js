// The page: takes an image or a dump from the user, runs the programs on it
// (runner.js), and shows what they wrote: an image's reports as tables
// (vlexport's data) and as text (the analysers' own files), its facts, its
// maps (maps.js) and, against a second image, what differs; a dump's
// decoded text. What the page knows of the suite comes from manifest.js.
import {readDocuments, reportDocument} from "./data.js";
import {dumpFailure, exitOf, imageFailure} from "./failures.js";
import {manifest} from "./manifest.js";
import {redrawMaps, showMaps} from "./maps.js";
import {Program, loadProgram} from "./runner.js";
import {compareRows, diffCsv, differingRecords, drawTable, tableRows} from "./table.js";
import {gameWords, language, setLanguage, text} from "./texts.js";
import {makeZip} from "./zip.js";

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

// The programs' scripts, loaded in the manifest's order; each program waits
// for its own.
const scripts = new Map(manifest.programs.map((name) => [name, loadProgram(name)]));

const programs = new Map();  // name -> Program
async function program(name) {
  const carried = await scripts.get(name);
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
function setStatus(state, describe, exit, elapsed, ranOnPage = []) {
  vl.status = {state, describe};
  const status = $("status");
  if (exit === undefined) delete status.dataset.exit;
  else status.dataset.exit = String(exit);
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
function imageJobs(image, cartridge, withText) {
  const input = {inputs: [image], outputs: "/vl/out"};
  const reports = withText ? cartridge.analyzers.map((name) => ({program: name, args: [`./${image.name}`, "/vl/out"], ...input})) : [];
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

async function analyse() {
  const image = vl.image;
  if (image === null) return;
  const started = performance.now();
  const choice = $("game").value;
  const found = titleFound(image.bytes);
  const cartridge = choice === "auto" ? found : cartridgeOf(choice);
  stopJob("image");
  vl.comparison = null;
  vl.analysis = {image, choice, found, cartridge, state: cartridge ? "running" : "no-title", reports: [], failures: []};
  renderImage();
  if (!cartridge) {
    for (const id of ["analysis", "report", "maps"]) $(id).hidden = true;
    setStatus("idle", () => text("noTitle", image.name));
    $("game").focus();
    return;
  }
  stopOtherPart("dump", "stoppedDecode");
  setStatus("running", () => text("running", image.name));
  const jobs = imageJobs(image, cartridge, true);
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
    files: [...textFiles, ...exportFiles],
    textOutput: textResults.map((r) => r.output).join(""),
    dataOutput: dataResults.map((r) => r.output).join(""),
    facts: data.facts,
    failures,
  });
  vl.report.name = reports.length > 0 ? reports[0].name : null;
  vl.report.sortKey = null;
  renderAnalysis();
  showMaps(mapParts, vl.analysis.reportMap, cartridge);
  const elapsed = performance.now() - started;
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
    if (!a.cartridge) note = text("noTitle", a.image.name);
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

  const failed = a && a.state === "failed";
  $("image-outcome").hidden = !failed;
  if (failed) {
    $("image-failure").textContent = failureText(a.failures);
    $("messages").textContent = a.textOutput || "";
    $("messages").hidden = !a.textOutput;
    // The exporter's messages where they tell more than the analysers'.
    const withoutProgram = (output) => output.replace(/^[^:\n]*: /gm, "");
    $("export-messages").textContent = withoutProgram(a.dataOutput) !== withoutProgram(a.textOutput) ? a.dataOutput : "";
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
  const box = $("image-facts");
  $("image-facts-section").hidden = !facts;
  if (!facts) {
    delete box.dataset.checksum;
    return;
  }
  const hex = (n, digits) => `0x${n.toString(16).toUpperCase().padStart(digits, "0")}`;
  const size = (n) => text("bytes", n);
  const fact = (name) => facts[factKeys[name]];
  const checksum = checksumState(facts);
  box.dataset.checksum = checksum;
  const declared = fact("sizeDeclared");
  const items = [
    ["factGame", gameWords(a.cartridge.choice)],
    ["factTitle", fact("title") === null ? text("factNoTitle") : fact("title").trimEnd()],
    ["factCopier", fact("copierHeader") === 0 ? text("factNoCopier") : size(fact("copierHeader"))],
    ["factMapMode", fact("mapMode") === null ? "" : hex(fact("mapMode"), 2)],
    ["factSize", text("factSizeValue", size(fact("size")), declared === null ? null : size(declared))],
    ["factChecksum", checksum === "none" ? text("checksumNone")
      : `${text(checksum === "ok" ? "checksumOk" : "checksumBad")} (${hex(fact("checksum"), 4)}; ${hex(fact("checksumComputed"), 4)})`],
  ];
  box.replaceChildren(...items.flatMap(([term, value]) => {
    const dt = document.createElement("dt");
    dt.textContent = text(term);
    const dd = document.createElement("dd");
    dd.textContent = value;
    if (term === "factChecksum") dd.className = `checksum ${checksum}`;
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
    return;
  }
  $("analysis-heading").textContent = text("reportsOf", a.image.name);
  downloadLink("reports", $("download-all"), `${fileStem(a.image.name)}-reports.zip`, () => makeZip(a.files), "application/zip");
  // Only data can be compared: a run that failed before any has nothing to.
  $("compare-drop").hidden = a.reports.every((r) => !r.data);
  renderComparisonNote();
  renderReportList();
  renderReport();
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
    view.textContent = report.name;
    if (report.name === vl.report.name) view.setAttribute("aria-current", "true");
    view.addEventListener("click", () => {
      vl.report = {...vl.report, name: report.name, filter: "", sortKey: null, descending: false};
      $("filter").value = "";
      renderReportList();
      renderReport();
      $("report-heading").focus();
    });
    const size = document.createElement("span");
    size.className = "note";
    size.textContent = text("bytes", report.text.bytes.length);
    item.append(view, " ", size);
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
function renderReport() {
  const a = vl.analysis;
  const report = a && a.reportMap && a.reportMap.get(vl.report.name);
  $("report").hidden = !report;
  if (!report) return;
  const state = vl.report;
  $("report-heading").textContent = report.name;
  const view = report.data ? state.view : "text";
  $("view-table").checked = view === "table";
  $("view-text").checked = view === "text";
  $("view-table").disabled = !report.data;
  $("report-no-data").hidden = !!report.data;
  const entries = comparisonOf(report.name);
  $("diff-options").hidden = !entries || view !== "table";
  $("diff-only").checked = state.diffOnly;
  if (entries) {
    downloadLink("reports", $("download-diff"), `${report.name}-differences.csv`,
      () => diffCsv(report.name, report.data.columns, entries), csvType);
  }
  $("game-order-option").hidden = view !== "table";
  $("game-order").checked = state.gameOrder;
  $("report-table").hidden = view !== "table";
  $("report-table").setAttribute("aria-label", `${report.name}: ${text("viewTable")}`);
  $("report-text").hidden = view !== "text";
  if (view === "table") {
    const tableState = {
      report: report.name, columns: report.data.columns, rows: report.data.rows, entries: entries || null,
      filter: state.filter, sortKey: state.sortKey, descending: state.descending,
      gameOrder: state.gameOrder, diffOnly: state.diffOnly,
    };
    const shown = tableRows(tableState);
    const all = entries ? (state.diffOnly ? entries.filter((e) => e.diff !== null).length : entries.length) : report.data.rows.length;
    $("filter-count").textContent = text("rows", shown.length, all);
    $("report-table").scrollTop = 0;
    drawTable($("report-table"), tableState, shown, {
      showKeys: language() === "en",
      onSort: (key) => {
        state.descending = state.sortKey === key ? !state.descending : false;
        state.sortKey = key;
        renderReport();
        const heading = $("report-table").querySelector(`th[data-key="${key}"] button`);
        if (heading) heading.focus();
      },
    });
    $("report-partly").textContent = "";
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

$("filter").addEventListener("input", () => { vl.report.filter = $("filter").value; renderReport(); });
for (const id of ["view-table", "view-text"]) {
  $(id).addEventListener("change", () => { vl.report.view = $(id).value; renderReport(); });
}
$("diff-only").addEventListener("change", () => { vl.report.diffOnly = $("diff-only").checked; renderReport(); });
$("game-order").addEventListener("change", () => { vl.report.gameOrder = $("game-order").checked; renderReport(); });

// The maps' part of the page, drawn by maps.js.
const mapParts = {section: $("maps"), list: $("map-list"), info: $("map-info")};

// ---- A second image to compare ---------------------------------------------------

async function compare(image) {
  const a = vl.analysis;
  if (!a || !a.cartridge || !a.reports) {
    vl.comparison = {image, state: "none"};
    renderComparisonNote();
    setStatus("idle", () => text("compareNone"));
    return;
  }
  const found = titleFound(image.bytes);
  if (found && found !== a.cartridge) {
    vl.comparison = {image, state: "other-game", found};
    renderAnalysis();
    setStatus("idle", () => renderedComparisonNote());
    return;
  }
  vl.comparison = {image, state: "running", untitled: !found};
  renderComparisonNote();
  const started = performance.now();
  setStatus("running", () => text("compareRunning", image.name));
  let results;
  try {
    results = await runJobs("image", imageJobs(image, a.cartridge, false).data);
  } catch (error) {
    if (vl.analysis !== a) return;
    vl.comparison = {image, state: "failed", failures: [{describe: () => text("failedStart", error.message)}], output: ""};
    renderAnalysis();
    setStatus("done", () => renderedComparisonNote(), -1);
    return;
  }
  if (results === null || vl.analysis !== a) return;
  const data = readData(results);
  const failures = [
    ...results.map((r) => imageFailureWords(r, image, a.cartridge, found)).filter((f) => f !== null).map((describe) => ({describe})),
    ...data.failures.map((f) => ({describe: () => text("failedData", f.name, f.error)})),
  ];
  if (failures.length > 0) {
    vl.comparison = {image, state: "failed", failures, output: results.map((r) => r.output).join("")};
    renderAnalysis();
    setStatus("done", () => renderedComparisonNote(), exitOf(results), undefined, onPage(results));
    return;
  }
  const entries = new Map();
  for (const report of a.reports) {
    const other = data.reports.get(report.name);
    if (report.data && other) entries.set(report.name, compareRows(report.data.columns, report.data.rows, other.rows));
  }
  vl.comparison = {image, state: "done", untitled: !found, entries, facts: data.facts};
  vl.report.diffOnly = true;
  renderAnalysis();
  const elapsed = performance.now() - started;
  setStatus("done", () => renderedComparisonNote(), 0, elapsed, onPage(results));
}

// The rows of a report matched with the second image's, if it was compared.
const comparisonOf = (name) => (vl.comparison && vl.comparison.entries ? vl.comparison.entries.get(name) : undefined);

function renderedComparisonNote() {
  const c = vl.comparison;
  const a = vl.analysis;
  if (!c) return "";
  const game = a && a.cartridge ? gameWords(a.cartridge.choice) : "";
  switch (c.state) {
    case "none": return text("compareNone");
    case "other-game": return text("compareOtherGame", c.image.name, gameWords(c.found.choice), game);
    case "running": return text("compareRunning", c.image.name);
    case "failed": return `${text("compareFailed", c.image.name)} ${failureText(c.failures)}`;
    default: {
      const count = [...c.entries.values()].filter((e) => differingRecords(e) > 0).length;
      const untitled = c.untitled ? text("compareNoTitle", c.image.name, game) + " " : "";
      const state = c.facts ? checksumState(c.facts) : "none";
      const checksum = state === "none" ? "" : " " + text("secondChecksum", c.image.name, text(state === "ok" ? "checksumOk" : "checksumBad"));
      return untitled + text("compareWith", c.image.name, count) + checksum;
    }
  }
}
function renderComparisonNote() {
  const c = vl.comparison;
  $("compare-file").textContent = c ? text("fileShown", c.image.name, text("bytes", c.image.bytes.length)) : "";
  $("compare-note").textContent = renderedComparisonNote();
  $("compare-note").dataset.state = c ? c.state : "";
  $("compare-messages").textContent = c && c.state === "failed" ? c.output : "";
  $("compare-messages").hidden = !(c && c.state === "failed" && c.output);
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
async function take(file, use) {
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch (error) {
    setStatus("done", () => text("unreadable", file.name, error.message), -1);
    return;
  }
  use({name: file.name, bytes});
}
function takeImage(image) {
  vl.image = image;
  vl.notes.image = null;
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
    const file = event.target.files[0];
    event.target.value = "";
    if (file) take(file, use);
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
    event.preventDefault();
    event.stopPropagation();
    element.classList.remove("over");
    const file = event.dataTransfer.files[0];
    if (file) take(file, use);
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
$("decoder").append(...manifest.decoders.map((d) => option(d.program, `game${d.choice}`)));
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
}
$("language").addEventListener("change", () => {
  showLanguage($("language").value);
  try { localStorage.setItem("vl-language", language()); } catch (error) { /* not kept */ }
});
let storedLanguage = null;
try { storedLanguage = localStorage.getItem("vl-language"); } catch (error) { /* none */ }
showLanguage(storedLanguage || (navigator.language.toLowerCase().startsWith("ja") ? "ja" : "en"));

// The workers start and compile their modules while the user picks a file.
for (const name of manifest.programs) program(name).then((p) => p.warm(), () => {});

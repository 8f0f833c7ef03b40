// The page: takes an image or a dump from the user, runs the programs on it
// (runner.js), and shows what they wrote.
"use strict";

// ---- Texts of the interface ----------------------------------------------

const vlTexts = {
  en: {
    title: "VELMORANTIS tools",
    language: "Language",
    privacy: "The suite's programs run inside this page, on your machine. No file you give them leaves it: once its own files have loaded, the page makes no network request at all.",
    ready: "Ready.",
    cancel: "Stop",
    analysersHeading: "Cartridge images: the reports",
    imageLabel: "Drop a cartridge image here or choose one:",
    gameLabel: "Game",
    gameAuto: "found by the image's title",
    game6: "6", game5: "5", game3: "3", game12: "1 and 2",
    downloadAll: "All reports (.zip)",
    downloadReport: "Download (Shift-JIS, as written)",
    downloadUtf8: "UTF-8 copy",
    filterLabel: "Show only the lines that contain",
    mapsHeading: "Encounter maps",
    mapsNote: "Each cell is coloured by its encounter group; a blank cell has none. Point at a cell, or move to it with the arrow keys, to see its group and monsters.",
    decodersHeading: "Text dumps: the decoders",
    dumpLabel: "Drop a dump of encoded text here or choose one:",
    decoderLabel: "Game",
    modeLabel: "Strings",
    modeSystem: "system strings",
    modeMessage: "message strings",
    aboutHeading: "What this page does not do",
    about: "It keeps nothing: reload it and the reports are gone, so download what you want to keep. It runs one image or dump at a time. It does not cut dumps out of an image; use another tool for that.",
    running: (programs) => `Running ${programs}…`,
    done: (status, ms) => `Done: exit status ${status} (${ms} ms).`,
    failed: (error) => `The program could not be run: ${error}`,
    stopped: "Stopped.",
    unreadable: (name, error) => `${name} could not be read: ${error}`,
    found: (name, game) => `${name}: the title of game ${game} was found.`,
    chosen: (name, game) => `${name}: read as game ${game}, as chosen.`,
    noTitle: (name) => `${name}: no title of the suite's games was found. Choose the game above.`,
    reportsOf: (name) => `Reports of ${name}`,
    decodedOf: (name, program, mode) => `${name}, ${program} ${mode}`,
    lines: (shown, all) => `${shown} of ${all} lines`,
    partly: (shown, all) => `The first ${shown} of ${all} lines are shown here; the downloads hold them all.`,
    bytes: (n) => `${n.toLocaleString("en")} bytes`,
    view: "Show",
    mapCell: (row, column, group) => `Row ${row}, column ${column}: group ${group}`,
    mapEmpty: (row, column) => `Row ${row}, column ${column}: no encounter`,
    level: (level) => `level ${level}`,
    subParty: "sub-party",
    noMonsters: "no monsters",
  },
  ja: {
    title: "VELMORANTIS ツール",
    language: "言語",
    privacy: "このページのプログラムはすべてお使いの機械の中、このページの中で動きます。渡したファイルはどこにも送られません。ページ自身のファイルを読み込んだあとは、ネットワークへの要求を一切しません。",
    ready: "準備ができました。",
    cancel: "中止",
    analysersHeading: "カートリッジイメージ: レポート",
    imageLabel: "カートリッジイメージをここにドロップするか、選んでください:",
    gameLabel: "ゲーム",
    gameAuto: "イメージのタイトルで判定",
    game6: "6", game5: "5", game3: "3", game12: "1と2",
    downloadAll: "全レポート (.zip)",
    downloadReport: "ダウンロード (Shift-JIS、書かれたまま)",
    downloadUtf8: "UTF-8 版",
    filterLabel: "次の文字列を含む行だけを表示",
    mapsHeading: "エンカウントマップ",
    mapsNote: "各マスはエンカウントグループごとに色分けされています。空白のマスにはグループがありません。マスを指すか矢印キーで移動すると、グループとモンスターが表示されます。",
    decodersHeading: "テキストダンプ: デコーダー",
    dumpLabel: "エンコードされたテキストのダンプをここにドロップするか、選んでください:",
    decoderLabel: "ゲーム",
    modeLabel: "文字列",
    modeSystem: "システム文字列",
    modeMessage: "メッセージ文字列",
    aboutHeading: "このページがしないこと",
    about: "何も保存しません。再読み込みするとレポートは消えるので、残したいものはダウンロードしてください。一度に扱うイメージまたはダンプは一つです。イメージからダンプを切り出すことはしません。それには別のツールを使ってください。",
    running: (programs) => `${programs} を実行中…`,
    done: (status, ms) => `完了: 終了ステータス ${status} (${ms} ms)。`,
    failed: (error) => `プログラムを実行できませんでした: ${error}`,
    stopped: "中止しました。",
    unreadable: (name, error) => `${name} を読めませんでした: ${error}`,
    found: (name, game) => `${name}: ゲーム${game}のタイトルが見つかりました。`,
    chosen: (name, game) => `${name}: 選んだとおりゲーム${game}として読みます。`,
    noTitle: (name) => `${name}: シリーズのゲームのタイトルが見つかりません。上でゲームを選んでください。`,
    reportsOf: (name) => `${name} のレポート`,
    decodedOf: (name, program, mode) => `${name}、${program} ${mode}`,
    lines: (shown, all) => `${all} 行中 ${shown} 行`,
    partly: (shown, all) => `${all} 行のうち最初の ${shown} 行を表示しています。ダウンロードにはすべての行があります。`,
    bytes: (n) => `${n.toLocaleString("ja")} バイト`,
    view: "表示",
    mapCell: (row, column, group) => `${row} 行 ${column} 列: グループ ${group}`,
    mapEmpty: (row, column) => `${row} 行 ${column} 列: エンカウントなし`,
    level: (level) => `レベル ${level}`,
    subParty: "サブパーティ",
    noMonsters: "モンスターなし",
  },
};

const $ = (id) => document.getElementById(id);
let vlLanguage = "en";
const text = (key, ...args) => {
  const t = vlTexts[vlLanguage][key];
  return typeof t === "function" ? t(...args) : t;
};

// Every element with data-text="key" shows that text; what the page has
// written itself since (results, notes) is redrawn by its own function.
const vlRedraw = [];
function setLanguage(language) {
  vlLanguage = language in vlTexts ? language : "en";
  document.documentElement.lang = vlLanguage;
  $("language").value = vlLanguage;
  for (const element of document.querySelectorAll("[data-text]")) element.textContent = text(element.dataset.text);
  document.title = text("title");
  for (const redraw of vlRedraw) redraw();
}

// ---- Bytes and text --------------------------------------------------------

// Code page 932 as browsers decode it (the WHATWG Shift_JIS decoder); it
// gives the same characters for every byte the programs write.
const vlShiftJis = new TextDecoder("shift_jis");
const vlUtf8 = new TextEncoder();

// Object URLs of the downloads shown now, one set for the reports and one for
// the decoded text, each freed when its results are replaced.
const vlUrls = {reports: new Set(), decoded: new Set()};
function downloadLink(group, link, name, bytes, type) {
  if (vlUrls[group].delete(link.href)) URL.revokeObjectURL(link.href);
  link.vlMake = null;
  const url = URL.createObjectURL(new Blob([bytes], {type}));
  vlUrls[group].add(url);
  link.href = url;
  link.download = name;
}
function freeUrls(group) {
  for (const url of vlUrls[group]) URL.revokeObjectURL(url);
  vlUrls[group].clear();
}
// A link whose file is made when it is first followed: the click's own
// download takes it (the listener runs before the link is followed).
function downloadLinkOnClick(group, link, name, makeBytes, type) {
  if (vlUrls[group].delete(link.href)) URL.revokeObjectURL(link.href);
  link.href = "#";
  link.download = name;
  link.vlMake = () => downloadLink(group, link, name, makeBytes(), type);
  if (!link.vlListens) {
    link.vlListens = true;
    link.addEventListener("click", () => {
      if (link.vlMake) link.vlMake();
    });
  }
}
const shiftJisType = "text/plain;charset=shift_jis";
const utf8Type = "text/plain;charset=utf-8";
const asUtf8 = (bytes) => vlUtf8.encode(vlShiftJis.decode(bytes));
const utf8Name = (name) => name.replace(/(\.[^.]*)?$/, ".utf8$1");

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

// The lines of Shift-JIS text with CR LF line ends.
function linesOf(bytes) {
  const lines = vlShiftJis.decode(bytes).split("\r\n");
  if (lines.length > 0 && lines[lines.length - 1] === "") lines.pop();
  return lines;
}

// Long texts are shown in part: a page holding tens of megabytes of text
// slows down everything drawn after it. The files themselves are whole.
const vlShownLines = 5000;
function showLines(pre, note, lines, total = lines.length) {
  const shown = lines.length > vlShownLines ? lines.slice(0, vlShownLines) : lines;
  pre.textContent = shown.join("\n");
  note.textContent = shown.length < total ? text("partly", shown.length, total) : "";
}

// The lines of a text that are shown, decoding no more of it than those
// (a decoder can write tens of megabytes), and the number of all its lines.
function firstLines(bytes) {
  let total = 0;
  let end = bytes.length;
  for (let at = bytes.indexOf(0x0A); at >= 0; at = bytes.indexOf(0x0A, at + 1)) {
    if (++total === vlShownLines) end = at + 1;
  }
  if (bytes.length > 0 && bytes[bytes.length - 1] !== 0x0A) ++total;
  return {lines: linesOf(bytes.subarray(0, end)), total};
}

// ---- Status ----------------------------------------------------------------

// #status carries data-state="running" while a program runs, and
// data-state="done" with data-exit (the exit status; the highest, when two
// programs ran) once it has finished and its results are shown.
let vlStatusText = () => text("ready");
function showStatus(state, describe, exit) {
  const status = $("status");
  vlStatusText = describe;
  $("status-text").textContent = describe();
  $("working").hidden = state !== "running";
  $("cancel").hidden = state !== "running";
  if (exit === undefined) delete status.dataset.exit;
  else status.dataset.exit = String(exit);
  status.dataset.state = state;
}
vlRedraw.push(() => { $("status-text").textContent = vlStatusText(); });

// ---- Running ---------------------------------------------------------------

const vlRunning = new Map();  // name -> VlProgram
function program(name) {
  if (!vlRunning.has(name)) vlRunning.set(name, new VlProgram(name));
  return vlRunning.get(name);
}

// Each new job (an image or a dump) stops the one under way; its results,
// should they still arrive, are dropped.
let vlJob = 0;
function stopRuns() {
  ++vlJob;
  for (const p of vlRunning.values()) p.cancel();
}

// Runs the programs one after another, each in a new instance, and hands
// their results to show(results) unless a newer job began.
async function runJobs(jobs, started, show) {
  stopRuns();
  const job = vlJob;
  const names = jobs.map((j) => j.program).join(", ");
  showStatus("running", () => text("running", names));
  const results = [];
  try {
    for (const j of jobs) {
      results.push(await program(j.program).run(j));
      if (job !== vlJob) return;
    }
  } catch (error) {
    if (job !== vlJob) return;
    showStatus("done", () => text("failed", error.message), -1);
    return;
  }
  const exit = Math.max(...results.map((r) => r.status));
  show(results);
  const elapsed = performance.now() - started;
  $("status").dataset.elapsed = String(elapsed);
  showStatus("done", () => text("done", exit, Math.round(elapsed)), exit);
}

$("cancel").addEventListener("click", () => {
  stopRuns();
  showStatus("idle", () => text("stopped"));
});

// ---- The analysers ---------------------------------------------------------

let vlImage = null;  // {name, bytes}

// The analysers to run on the image: those of the game chosen, else those of
// the cartridge whose title the image holds; null when there is neither.
function cartridgeOf(image) {
  const chosen = $("game").value;
  if (chosen !== "auto") return {cartridge: vlCartridges.find((c) => c.game === chosen), found: false};
  const found = vlCartridges.find((c) => findBytes(image.bytes, c.title) >= 0);
  return found ? {cartridge: found, found: true} : null;
}

const gameName = (game) => text(`game${game}`);

function analyse(started) {
  if (vlImage === null) return;
  const image = vlImage;
  const choice = cartridgeOf(image);
  const note = () => {
    if (choice === null) return text("noTitle", image.name);
    return text(choice.found ? "found" : "chosen", image.name, gameName(choice.cartridge.game));
  };
  vlNote = note;
  $("image-note").textContent = note();
  if (choice === null) {
    stopRuns();
    for (const id of ["analysis", "report", "maps"]) $(id).hidden = true;
    showStatus("idle", () => text("noTitle", image.name));
    $("game").focus();
    return;
  }
  // "./" keeps a file name that begins with "-" from being read as an option.
  const jobs = choice.cartridge.analyzers.map((name) => ({
    program: name, args: [`./${image.name}`, "/vl/out"], inputs: [image], outputs: "/vl/out",
  }));
  runJobs(jobs, started, (results) => showReports(image, results));
}
let vlNote = () => "";
vlRedraw.push(() => { $("image-note").textContent = vlNote(); });

// The reports of one image: every program's files in the order written;
// a file that a later program writes again (vl12monmap.txt) is listed
// where it was last written, as in a directory both programs wrote into.
let vlReports = [];
function showReports(image, results) {
  freeUrls("reports");
  const reports = [];
  for (const result of results) {
    for (const file of result.files) {
      const before = reports.findIndex((r) => r.name === file.name);
      if (before >= 0) reports.splice(before, 1);
      reports.push(file);
    }
  }
  vlReports = reports;
  const output = results.map((r) => r.output).join("");
  $("messages").textContent = output;
  $("messages").hidden = output === "";
  $("analysis-heading").textContent = text("reportsOf", image.name);
  vlRedrawAnalysis = () => {
    $("analysis-heading").textContent = text("reportsOf", image.name);
    for (const size of $("reports").querySelectorAll("[data-bytes]")) size.textContent = text("bytes", Number(size.dataset.bytes));
  };

  const stem = image.name.replace(/\.[^.]*$/, "") || image.name;
  downloadLink("reports", $("download-all"), `${stem}-reports.zip`, vlMakeZip(reports), "application/zip");
  $("download-all").hidden = reports.length === 0;
  listReports();
  $("analysis").hidden = false;
  $("report").hidden = true;
  if (reports.length > 0) showReport(reports[0]);
  vlShowMaps(reports);
}
let vlRedrawAnalysis = () => {};
vlRedraw.push(() => vlRedrawAnalysis());

function listReports() {
  const list = $("reports");
  list.replaceChildren();
  for (const report of vlReports) {
    const item = document.createElement("li");
    const view = document.createElement("button");
    view.type = "button";
    view.className = "report-name";
    view.textContent = report.name;
    view.addEventListener("click", () => showReport(report));
    const size = document.createElement("span");
    size.className = "note";
    size.dataset.bytes = report.bytes.length;
    size.textContent = text("bytes", report.bytes.length);
    // Links with data-text are relabelled by setLanguage.
    const download = document.createElement("a");
    download.className = "download";
    download.dataset.text = "downloadReport";
    download.textContent = text("downloadReport");
    downloadLinkOnClick("reports", download, report.name, () => report.bytes, shiftJisType);
    const utf8 = document.createElement("a");
    utf8.className = "download-utf8";
    utf8.dataset.text = "downloadUtf8";
    utf8.textContent = text("downloadUtf8");
    downloadLinkOnClick("reports", utf8, utf8Name(report.name), () => asUtf8(report.bytes), utf8Type);
    item.append(view, " ", size, " ", download, " ", utf8);
    item.dataset.report = report.name;
    list.append(item);
  }
}

// One report as text, with the line filter.
let vlShown = null;  // {lines}
function showReport(report) {
  vlShown = {lines: linesOf(report.bytes)};
  $("report-heading").textContent = report.name;
  downloadLink("reports", $("download-report"), report.name, report.bytes, shiftJisType);
  downloadLink("reports", $("download-report-utf8"), utf8Name(report.name), asUtf8(report.bytes), utf8Type);
  for (const item of $("reports").children) item.classList.toggle("current", item.dataset.report === report.name);
  $("report").hidden = false;
  filterReport();
}

function filterReport() {
  if (vlShown === null) return;
  const wanted = $("filter").value;
  const lines = wanted === "" ? vlShown.lines : vlShown.lines.filter((line) => line.includes(wanted));
  vlRedrawFilter = () => {
    $("filter-count").textContent = text("lines", lines.length, vlShown.lines.length);
    showLines($("report-text"), $("report-partly"), lines);
  };
  vlRedrawFilter();
}
let vlRedrawFilter = () => {};
vlRedraw.push(() => vlRedrawFilter());
$("filter").addEventListener("input", filterReport);

// ---- The decoders ----------------------------------------------------------

let vlDump = null;  // {name, bytes}

function decode(started) {
  if (vlDump === null) return;
  const dump = vlDump;
  const name = $("decoder").value;
  const mode = $("mode").value;
  const stem = dump.name.replace(/\.[^.]*$/, "") || dump.name;
  const output = `${stem}.txt` === dump.name ? `${stem}.decoded.txt` : `${stem}.txt`;
  runJobs([{program: name, args: [mode, `./${dump.name}`, `/vl/out/${output}`], inputs: [dump], outputs: "/vl/out"}],
    started, ([result]) => {
      freeUrls("decoded");
      $("decoder-messages").textContent = result.output;
      $("decoder-messages").hidden = result.output === "";
      const file = result.files.find((f) => f.name === output);
      const {lines, total} = file ? firstLines(file.bytes) : {lines: [], total: 0};
      vlRedrawDecoded = () => {
        const modeText = $("mode").querySelector(`option[value="${mode}"]`).textContent;
        $("decoding-heading").textContent = text("decodedOf", dump.name, name, modeText);
        showLines($("decoded-text"), $("decoded-partly"), lines, total);
      };
      vlRedrawDecoded();
      for (const id of ["download-decoded", "download-decoded-utf8"]) $(id).hidden = !file;
      if (file) {
        downloadLink("decoded", $("download-decoded"), output, file.bytes, shiftJisType);
        downloadLinkOnClick("decoded", $("download-decoded-utf8"), utf8Name(output), () => asUtf8(file.bytes), utf8Type);
      }
      $("decoding").hidden = false;
    });
}

let vlRedrawDecoded = () => {};
vlRedraw.push(() => vlRedrawDecoded());

// ---- Files from the user ---------------------------------------------------

// A file chosen or dropped: read, then handed on. The input is cleared, so
// that choosing the same file again runs it again.
async function take(file, started, use) {
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch (error) {
    stopRuns();
    showStatus("done", () => text("unreadable", file.name, error.message), -1);
    return;
  }
  use({name: file.name, bytes}, started);
}

$("image").addEventListener("change", (event) => {
  const started = performance.now();
  const file = event.target.files[0];
  event.target.value = "";
  if (file) take(file, started, (image) => { vlImage = image; analyse(started); });
});
$("dump").addEventListener("change", (event) => {
  const started = performance.now();
  const file = event.target.files[0];
  event.target.value = "";
  if (file) take(file, started, (dump) => { vlDump = dump; decode(started); });
});
$("game").addEventListener("change", () => analyse(performance.now()));
$("decoder").addEventListener("change", () => decode(performance.now()));
$("mode").addEventListener("change", () => decode(performance.now()));

// A file dropped on a drop zone goes to that zone's input; dropped anywhere
// else, the browser would open it in place of the page, so that is refused.
for (const [zone, use] of [["image-drop", (image) => { vlImage = image; }], ["dump-drop", (dump) => { vlDump = dump; }]]) {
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
    const started = performance.now();
    const file = event.dataTransfer.files[0];
    if (file) take(file, started, (taken) => {
      use(taken);
      if (zone === "image-drop") analyse(started);
      else decode(started);
    });
  });
}
for (const type of ["dragover", "drop"]) window.addEventListener(type, (event) => event.preventDefault());

// ---- Start -----------------------------------------------------------------

$("language").addEventListener("change", () => {
  setLanguage($("language").value);
  try { localStorage.setItem("vl-language", vlLanguage); } catch (error) { /* not kept */ }
});
let vlStoredLanguage = null;
try { vlStoredLanguage = localStorage.getItem("vl-language"); } catch (error) { /* none */ }
setLanguage(vlStoredLanguage || (navigator.language.toLowerCase().startsWith("ja") ? "ja" : "en"));

// The workers start and compile their modules while the user picks a file.
setTimeout(() => { for (const name of vlPrograms.keys()) program(name).warm(); }, 0);

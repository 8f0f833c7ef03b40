// Values changed on the page: which cells can change, a value typed checked
// against its field, the changes applied to every report that shows the
// same bits, and the changes written out (a list for people, and the
// edited rows of each report's CSV, as the program that writes a patched
// image reads them).
//
// A change is {report, key: {primary key column: value}, column, before,
// after, id}: made in report, in the row of that key, of column (a stored
// number, or a record's name); id is the same for every cell that shows the
// same stored bits (the place of its bits: the monster of an action shows
// in one report, a spell's shared range record in the rows of every spell
// that names it, a record's name in every report of that table).
import {manifest} from "./manifest.js";
import {placeOf, slotsOf} from "./place.js";

const {record, name: recordName, reference: nameSuffix} = manifest.keys.report;

// The text typed, as the filter and the checks read it: full-width and
// half-width forms alike (NFKC), blanks around it dropped.
export const normal = (text) => text.normalize("NFKC").trim();

// What can be typed into a cell: {kind: "number" | "reference" | "name",
// column (the stored column: the number's, for a reference's name)} or null
// for a cell that cannot change (a value not stored, or not stored for this
// record). names: the keys of the report's columns that hold a record's
// name (the manifest's).
export function editableAs(report, key, place, names) {
  const column = report.columns.find((c) => c.key === key);
  if (!column) return null;
  if (column.stored) {
    if (place && !place.stored && place.why !== "assigned") return null;
    return {kind: "number", column};
  }
  if (names.includes(key)) return {kind: "name", column};
  const base = report.columns.find((c) => c.stored && c.refers && `${c.key}${nameSuffix}` === key);
  if (base) return {kind: "reference", column: base};
  return null;
}

// Checks the text typed for a cell: {ok: true, value, note} or {ok: false,
// why: [text key, ...values]}; note (a text key and values, or null) says
// what the program checks beyond this. as: editableAs's; named: for a
// reference, (name) => the numbers of the records of that name.
export function checkTyped(as, typed, named) {
  const text = normal(typed);
  const stored = as.column.stored;
  const noneAllowed = stored && "none" in stored;
  if (as.kind === "name") {
    if (/[\u0000-\u001f\u007f]/.test(typed)) return {ok: false, why: ["whyControl"]};
    if (typed.trim() === "") return {ok: false, why: ["whyEmptyName"]};
    return {ok: true, value: typed.trim(), note: ["noteName"]};
  }
  if (text === "") return noneAllowed ? {ok: true, value: null, note: null} : {ok: false, why: ["whyEmpty"]};
  let value;
  if (as.kind === "reference" && !/^[-+]?\d+$/.test(text)) {
    const found = named(text);
    if (found.length === 0) return {ok: false, why: ["whyNoName", text, as.column.refers]};
    if (found.length > 1) return {ok: false, why: ["whyNames", found.length, text, found.join(", ")]};
    value = found[0];
  } else {
    // A flag may be typed as the mark the text report shows.
    const mark = {"○": 1, "×": 0}[text];
    if (mark !== undefined && stored.minimum === 0 && stored.maximum === 1) value = mark;
    else if (!/^[-+]?\d+$/.test(text)) return {ok: false, why: ["whyNumber", text]};
    else value = Number(text);
  }
  if (!Number.isSafeInteger(value) || value < stored.minimum || value > stored.maximum) {
    return {ok: false, why: ["whyRange", text, stored.minimum, stored.maximum, noneAllowed]};
  }
  return {ok: true, value, note: stored.coded ? ["noteCoded"] : null};
}

// The key of a row ({no: 5, slot: 2}) and its text ("5/2").
export const rowKey = (report, row) => Object.fromEntries(report.primaryKey.map((k) => [k, row[k]]));
export const keyText = (key) => Object.values(key).join("/");

// Every cell of every report that can change, by the id of the value it
// shows: id -> [{report, index (row), key}]; and for each report its rows'
// places (name -> [{key -> place}]). reports: name -> {columns, rows,
// primaryKey, records}; names: report -> keys of its record names. Made
// once per image, on its first change.
export function cellIndex(image, reports, names) {
  const cells = new Map();
  const places = new Map();
  const add = (id, cell) => {
    if (!cells.has(id)) cells.set(id, []);
    cells.get(id).push(cell);
  };
  for (const [name, report] of reports) {
    const slots = slotsOf(report.rows, record);
    const stored = report.columns.filter((c) => c.stored);
    const nameKeys = names[name] || [];
    const rowPlaces = report.rows.map((row, index) => {
      const at = {};
      for (const c of stored) {
        if (row[c.key] === undefined) continue;
        const place = placeOf(image, report.records, c, row[record], slots[index]);
        at[c.key] = place;
        add(idOf(name, report, row, c.key, place), {report: name, index, key: c.key});
      }
      for (const key of nameKeys) add(idOf(name, report, row, key, null), {report: name, index, key});
      return at;
    });
    places.set(name, rowPlaces);
  }
  return {cells, places};
}

// The id of a cell's value: its bits where the page knows them, the
// record's name by its table, or else the report's own cell.
export function idOf(name, report, row, key, place) {
  if (place && place.stored) return `bits:${place.id}`;
  if (!report.columns.find((c) => c.key === key).stored && report.records) return `name:${report.records.offset}:${row[record]}:${key}`;
  return `cell:${name}:${keyText(rowKey(report, row))}:${key}`;
}

// The reports' rows with the changes in them: name -> rows (the same array
// where nothing changed). A reference's name follows its number, and a
// record's name changed shows wherever a reference names that record.
export function applyChanges(reports, changes, index) {
  const out = new Map();
  const copy = (name) => {
    if (!out.has(name)) out.set(name, reports.get(name).rows.map((r) => ({...r})));
    return out.get(name);
  };
  const touched = new Map();  // report -> Set of keys changed
  for (const change of changes.values()) {
    for (const cell of index.cells.get(change.id) || []) {
      copy(cell.report)[cell.index][cell.key] = change.after;
      if (!touched.has(cell.report)) touched.set(cell.report, new Set());
      touched.get(cell.report).add(cell.key);
    }
  }
  // Names of references: the referred record's name, as changed.
  const nameOf = (report, no) => {
    const rows = out.get(report) || reports.get(report).rows;
    const row = rows.find((r) => r[record] === no);
    return row && typeof row[recordName] === "string" ? row[recordName] : null;
  };
  for (const [name, report] of reports) {
    for (const c of report.columns) {
      if (!c.refers || !reports.has(c.refers)) continue;
      const nameKey = `${c.key}${nameSuffix}`;
      if (!report.columns.some((n) => n.key === nameKey)) continue;
      const numberChanged = touched.has(name) && touched.get(name).has(c.key);
      if (!numberChanged && !touched.has(c.refers)) continue;
      const original = reports.get(name).rows;
      const rows = copy(name);
      rows.forEach((row, k) => {
        if (row[c.key] === original[k][c.key] && !touched.has(c.refers)) return;
        row[nameKey] = row[c.key] === null ? null : nameOf(c.refers, row[c.key]) ?? (row[c.key] === original[k][c.key] ? original[k][nameKey] : "");
      });
    }
  }
  for (const name of reports.keys()) if (!out.has(name)) out.set(name, reports.get(name).rows);
  return out;
}

const field = (v) => {
  const s = v === null || v === undefined ? "" : String(v);
  return /[",\r\n]/.test(s) ? `"${s.replace(/"/g, '""')}"` : s;
};
const csvBytes = (lines) => new TextEncoder().encode("\uFEFF" + lines.map((l) => l.map(field).join(",")).join("\r\n") + "\r\n");

// The changes as a list, CSV (UTF-8 with a byte-order mark, CR LF): report,
// the key columns of the reports (keys: every key column of the image's
// reports, in their order: no, slot, row, column, level), key, heading,
// before, after; one line per change, in the order made.
export function changesCsv(changes, reports, keys) {
  const lines = [["report", ...keys, "key", "heading", "before", "after"]];
  for (const c of changes.values()) {
    const column = reports.get(c.report).columns.find((col) => col.key === c.column);
    lines.push([c.report, ...keys.map((k) => (k in c.key ? c.key[k] : null)), c.column, column.heading, c.before, c.after]);
  }
  return csvBytes(lines);
}

// The changes as the program that writes a patched image takes them: for
// each report with a change, NAME.csv as vlexport writes it, cut down to
// the rows changed and the columns of the row's key and those changed
// there (a reference by its number: the program takes the number), the
// values as changed. rows: name -> rows with the changes (applyChanges).
export function importFiles(changes, reports, rows) {
  const by = new Map();
  for (const c of changes.values()) {
    if (!by.has(c.report)) by.set(c.report, {keys: new Set(), rows: new Set()});
    by.get(c.report).keys.add(c.column);
    by.get(c.report).rows.add(keyText(c.key));
  }
  const files = [];
  for (const [name, wanted] of by) {
    const report = reports.get(name);
    const columns = report.columns.map((c) => c.key).filter((k) => report.primaryKey.includes(k) || wanted.keys.has(k));
    const lines = [columns];
    for (const row of rows.get(name)) if (wanted.rows.has(keyText(rowKey(report, row)))) lines.push(columns.map((k) => row[k]));
    files.push({name: `${name}.csv`, bytes: csvBytes(lines)});
  }
  return files;
}

// The changes as kept in the browser for an image: [{report, key, column,
// after}], and back (given the reports and the index): those that still
// name a row and a changeable cell of it.
export const keptForm = (changes) => [...changes.values()].map(({report, key, column, after}) => ({report, key, column, after}));
export function fromKept(kept, reports, index, names) {
  const changes = new Map();
  if (!Array.isArray(kept)) return changes;
  for (const k of kept) {
    const report = k && reports.get(k.report);
    if (!report || typeof k.key !== "object" || k.key === null) continue;
    const at = report.rows.findIndex((row) => report.primaryKey.every((p) => row[p] === k.key[p]));
    if (at < 0 || !(k.column in report.rows[at])) continue;
    const place = (index.places.get(k.report)[at] || {})[k.column] || null;
    if (!editableAs(report, k.column, place, names[k.report] || [])) continue;
    const id = idOf(k.report, report, report.rows[at], k.column, place);
    const before = report.rows[at][k.column];
    if (before === k.after) continue;
    changes.set(id, {report: k.report, key: rowKey(report, report.rows[at]), column: k.column, before, after: k.after, id});
  }
  return changes;
}

// The importer's faults of a run on changes (its messages, a line each,
// after its name: "vlimport: ./vl6monparam.csv line 2 (no=7), name:
// REASON", or a row of a report read back, "vl6monparam (no=5), hp:
// REASON"), each by the change of the cell it names: {byId: change id ->
// REASON, other: [the lines that name no change]}. The count at the end
// ("1 fault, nothing written", "N more faults not listed") is no fault.
export function importFaults(output, changes, program) {
  const byId = new Map();
  const other = [];
  const prefix = `${program}: `;
  const keyWords = (key) => Object.entries(key).map(([k, v]) => `${k}=${v}`).join(", ");
  for (const line of output.split("\n")) {
    if (!line.startsWith(prefix)) continue;
    const said = line.slice(prefix.length);
    if (/^\d+ faults?, nothing written$/.test(said) || /^\d+ more faults not listed\b/.test(said)) continue;
    const cell = /^(?:\.\/)?([A-Za-z0-9_]+?)(?:\.csv)?(?: line \d+)? \(([^)]*)\), ([A-Za-z0-9_]+): (.*)$/.exec(said);
    const change = cell && [...changes.values()].find((c) => c.report === cell[1] && c.column === cell[3] && keyWords(c.key) === cell[2]);
    if (!change) other.push(said);
    else if (!byId.has(change.id)) byId.set(change.id, cell[4]);
  }
  return {byId, other};
}

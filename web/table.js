// A report as a table: its columns and rows as vlexport's JSON gives them
// ({key, heading, type} and one object per row, null for an absent value),
// sorted by any column, filtered by a text in any cell, and, against a
// second image's rows, the rows and cells that differ.
//
// A long table draws only the rows in view (plus a margin) between two
// spacer rows of the height of the rest, so that the thousands of rows of
// an action report cost no more than a screenful.
import {manifest} from "./manifest.js";

// The record number of a row, the record's own name, and the ending of a
// reference's name (KEY_name beside its number KEY).
const {record, name: recordName, reference} = manifest.keys.report;

const collator = new Intl.Collator("ja");

// The rows of two images' reports matched up: a row is known by its record
// number and its place among the rows of that record (a table has one row
// per record, a block report one per slot or cell). Each entry is
// {no, before, after, diff: "changed" | "added" | "removed" | null, changed: Set of keys}.
export function compareRows(columns, before, after) {
  const keyed = (rows) => {
    const seen = new Map();
    const keys = [];
    for (const row of rows) {
      const k = seen.get(row[record]) || 0;
      seen.set(row[record], k + 1);
      keys.push(`${row[record]}/${k}`);
    }
    return keys;
  };
  const afterKeys = keyed(after);
  const afterByKey = new Map(afterKeys.map((k, i) => [k, after[i]]));
  const beforeKeys = keyed(before);
  const beforeSet = new Set(beforeKeys);
  const entries = [];
  beforeKeys.forEach((k, i) => {
    const b = before[i];
    const a = afterByKey.get(k);
    if (a === undefined) {
      entries.push({no: b[record], before: b, after: null, diff: "removed", changed: new Set()});
      return;
    }
    const changed = new Set(columns.filter((c) => b[c.key] !== a[c.key]).map((c) => c.key));
    entries.push({no: b[record], before: b, after: a, diff: changed.size > 0 ? "changed" : null, changed});
  });
  afterKeys.forEach((k, i) => {
    if (!beforeSet.has(k)) entries.push({no: after[i][record], before: null, after: after[i], diff: "added", changed: new Set()});
  });
  return entries;
}

// The number of records with a differing row.
export const differingRecords = (entries) => new Set(entries.filter((e) => e.diff !== null).map((e) => e.no)).size;

// The differences as CSV (UTF-8 with a byte order mark, CR LF): one line per
// differing cell; an added or removed row gives each of its cells, with the
// value it lacks left empty.
export function diffCsv(report, columns, entries) {
  const field = (v) => {
    const s = v === null || v === undefined ? "" : String(v);
    return /[",\r\n]/.test(s) ? `"${s.replace(/"/g, '""')}"` : s;
  };
  const lines = [["report", "no", "change", "key", "heading", "before", "after"].join(",")];
  for (const e of entries) {
    if (e.diff === null) continue;
    const keys = e.diff === "changed" ? columns.filter((c) => e.changed.has(c.key)) : columns;
    for (const c of keys) {
      lines.push([report, e.no, e.diff, c.key, c.heading, e.before ? e.before[c.key] : null, e.after ? e.after[c.key] : null]
        .map(field).join(","));
    }
  }
  return new TextEncoder().encode("\uFEFF" + lines.join("\r\n") + "\r\n");
}

const cellText = (v) => (v === null || v === undefined ? "" : String(v));

// The number a name column is ordered by in the game's order: the record's
// own number for its name, the referred record's for a reference's name.
function gameOrderKey(columns, key) {
  if (key === recordName) return record;
  if (key.endsWith(reference)) {
    const base = key.slice(0, -reference.length);
    if (columns.some((c) => c.key === base)) return base;
  }
  return null;
}

// state: {report, columns, rows, entries (or null: no comparison), filter,
// sortKey, descending, gameOrder, diffOnly}. Returns the rows to show:
// [{no, values, entry}] where entry is the comparison's, if any.
export function tableRows(state) {
  let shown;
  if (state.entries) {
    const entries = state.diffOnly ? state.entries.filter((e) => e.diff !== null) : state.entries;
    shown = entries.map((e) => ({no: e.no, values: e.after || e.before, entry: e}));
  } else {
    shown = state.rows.map((row) => ({no: row[record], values: row, entry: null}));
  }
  const wanted = state.filter.trim().toLowerCase();
  if (wanted !== "") {
    const keys = state.columns.map((c) => c.key);
    shown = shown.filter((r) => {
      const sources = r.entry && r.entry.before && r.entry.after ? [r.entry.before, r.entry.after] : [r.values];
      return sources.some((values) => keys.some((k) => cellText(values[k]).toLowerCase().includes(wanted)));
    });
  }
  if (state.sortKey !== null) {
    const column = state.columns.find((c) => c.key === state.sortKey);
    const orderKey = state.gameOrder ? gameOrderKey(state.columns, state.sortKey) : null;
    const key = orderKey || state.sortKey;
    const numeric = orderKey !== null || column.type === "number";
    const sign = state.descending ? -1 : 1;
    const order = shown.map((r, i) => ({r, i}));
    order.sort((x, y) => {
      const a = x.r.values[key];
      const b = y.r.values[key];
      const aAbsent = a === null || a === undefined || a === "";
      const bAbsent = b === null || b === undefined || b === "";
      // Absent values last, whichever the direction.
      if (aAbsent || bAbsent) return aAbsent === bAbsent ? x.i - y.i : aAbsent ? 1 : -1;
      const c = numeric ? a - b : collator.compare(a, b);
      return c !== 0 ? sign * c : x.i - y.i;
    });
    shown = order.map((o) => o.r);
  }
  return shown;
}

// Each table box drawn into: what its scrolling redraws (null while it
// holds every row).
const redraws = new WeakMap();

// Draws the table of state into box (a scrolling element); onSort(key) is
// called when a heading is chosen. Headings carry the report's own heading
// and, where showKeys, the key beside it.
export function drawTable(box, state, shown, {showKeys, onSort}) {
  if (!redraws.has(box)) {
    box.addEventListener("scroll", () => {
      const redraw = redraws.get(box);
      if (redraw) redraw();
    });
  }
  redraws.set(box, null);
  const table = document.createElement("table");
  table.className = "report-table";
  table.dataset.report = state.report;
  const head = table.createTHead().insertRow();
  for (const column of state.columns) {
    const th = document.createElement("th");
    th.scope = "col";
    th.dataset.key = column.key;
    if (column.type === "number") th.className = "number";
    th.setAttribute("aria-sort", state.sortKey !== column.key ? "none" : state.descending ? "descending" : "ascending");
    const button = document.createElement("button");
    button.type = "button";
    button.append(column.heading);
    if (showKeys) {
      const key = document.createElement("span");
      key.className = "key";
      key.textContent = column.key;
      button.append(" ", key);
    }
    button.addEventListener("click", () => onSort(column.key));
    th.append(button);
    head.append(th);
  }
  const body = table.createTBody();
  box.replaceChildren(table);

  const drawRow = (r) => {
    const tr = document.createElement("tr");
    tr.dataset.no = r.no;
    if (r.entry && r.entry.diff !== null) tr.dataset.diff = r.entry.diff;
    for (const column of state.columns) {
      const td = document.createElement("td");
      if (column.type === "number") td.className = "number";
      if (r.entry && r.entry.changed.has(column.key)) {
        td.dataset.changed = "";
        const before = document.createElement("span");
        before.className = "before";
        before.textContent = cellText(r.entry.before[column.key]);
        const after = document.createElement("span");
        after.className = "after";
        after.textContent = cellText(r.entry.after[column.key]);
        td.append(before, " → ", after);
      } else {
        td.textContent = cellText(r.values[column.key]);
      }
      tr.append(td);
    }
    return tr;
  };

  const allAtOnce = 400;
  if (shown.length <= allAtOnce) {
    const rows = document.createDocumentFragment();
    for (const r of shown) rows.append(drawRow(r));
    body.append(rows);
    return;
  }
  // Only the rows in view: the first row drawn tells the height of all.
  body.append(drawRow(shown[0]));
  const rowHeight = body.firstChild.getBoundingClientRect().height || 24;
  const spacer = () => {
    const tr = document.createElement("tr");
    tr.className = "spacer";
    tr.setAttribute("aria-hidden", "true");
    const td = document.createElement("td");
    td.colSpan = state.columns.length;
    tr.append(td);
    return tr;
  };
  const top = spacer();
  const bottom = spacer();
  let drawn = [-1, -1];
  const draw = () => {
    const margin = 30;
    const first = Math.max(0, Math.floor(box.scrollTop / rowHeight) - margin);
    const last = Math.min(shown.length, Math.ceil((box.scrollTop + box.clientHeight) / rowHeight) + margin);
    if (first === drawn[0] && last === drawn[1]) return;
    drawn = [first, last];
    const rows = document.createDocumentFragment();
    rows.append(top);
    for (let k = first; k < last; ++k) rows.append(drawRow(shown[k]));
    rows.append(bottom);
    top.firstChild.style.height = `${first * rowHeight}px`;
    bottom.firstChild.style.height = `${(shown.length - last) * rowHeight}px`;
    top.hidden = first === 0;
    bottom.hidden = last === shown.length;
    body.replaceChildren(rows);
  };
  let pending = false;
  redraws.set(box, () => {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => { pending = false; draw(); });
  });
  draw();
}

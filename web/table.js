// A report as a table: its columns and rows as vlexport's JSON gives them
// ({key, heading, type} and one object per row, null for an absent value),
// sorted by any column, filtered by a text in any cell, and, in a
// comparison, the rows and cells that differ (entries: compare.js).
//
// A long table draws only the rows in view (plus a margin) between two
// spacer rows of the height of the rest, so that the thousands of rows of
// an action report cost no more than a screenful.
import {manifest} from "./manifest.js";

// The record number of a row, the record's own name, and the ending of a
// reference's name (KEY_name beside its number KEY).
const {record, name: recordName, reference} = manifest.keys.report;

const collator = new Intl.Collator("ja");

const cellText = (v) => (v === null || v === undefined ? "" : String(v));

// Text as the filter compares it: full-width and half-width letters and
// digits alike (NFKC, which also makes half-width kana full-width), upper
// and lower case alike, and hiragana as katakana, so that a name is found
// however its kana were typed.
export function folded(text) {
  return text.normalize("NFKC").toLowerCase().replace(/[\u3041-\u3096\u309d\u309e]/g, (c) => String.fromCharCode(c.charCodeAt(0) + 0x60));
}

// A filter's text as its parts: ranges of number columns ("hp >= 100",
// "HP<50", "level = 3", and ">= 100" alone, which any number column of the
// row may meet; the column named by its key or its heading) and the rest,
// a text that some cell must contain. columns: the report's; keys: the
// columns of a row's key, which a range without a column leaves out.
export function parseFilter(typed, columns, keys = []) {
  const ranges = [];
  const numbers = columns.filter((c) => c.type === "number");
  const named = (name) => numbers.find((c) => folded(c.key) === name || folded(c.heading) === name);
  let rest = folded(typed).replace(/≧/g, ">=").replace(/≦/g, "<=").replace(/≥/g, ">=").replace(/≤/g, "<=");
  rest = rest.replace(/(?:^|\s)([^\s<>=]*)\s*(>=|<=|=|<|>)\s*(-?\d+)(?=\s|$)/g, (whole, name, op, n) => {
    const column = name === "" ? null : named(name);
    if (name !== "" && !column) return whole;
    ranges.push({key: column ? column.key : null, op, value: Number(n)});
    return " ";
  });
  const test = {">=": (a, b) => a >= b, "<=": (a, b) => a <= b, "=": (a, b) => a === b, "<": (a, b) => a < b, ">": (a, b) => a > b};
  const anyKeys = numbers.map((c) => c.key).filter((k) => !keys.includes(k));
  return {
    text: rest.trim(),
    ranges,
    meets: (values) => ranges.every((r) => (r.key ? [r.key] : anyKeys).some((k) =>
      typeof values[k] === "number" && test[r.op](values[k], r.value))),
  };
}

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

// The text of a row's key ("5/2"), by which a row is known across redraws.
const rowId = (keys, values) => keys.map((k) => values[k]).join("/");

// state: {report, columns, rows, primaryKey, entries (or null: no
// comparison), filter, sortKey, descending, gameOrder, diffOnly}. Returns
// the rows to show: [{no, id, index, values, entry}] where index is the
// row's in rows and entry the comparison's, if any.
export function tableRows(state) {
  const keys = state.primaryKey || [record];
  let shown;
  if (state.entries) {
    const entries = state.diffOnly ? state.entries.filter((e) => e.diff !== null) : state.entries;
    shown = entries.map((e) => ({no: e.no, id: rowId(keys, e.after || e.before), index: -1, values: e.after || e.before, entry: e}));
  } else {
    shown = state.rows.map((row, index) => ({no: row[record], id: rowId(keys, row), index, values: row, entry: null}));
  }
  const filter = parseFilter(state.filter, state.columns, keys);
  if (filter.text !== "" || filter.ranges.length > 0) {
    const columnKeys = state.columns.map((c) => c.key);
    shown = shown.filter((r) => {
      const sources = r.entry && r.entry.before && r.entry.after ? [r.entry.before, r.entry.after] : [r.values];
      return sources.some((values) => filter.meets(values) &&
        (filter.text === "" || columnKeys.some((k) => folded(cellText(values[k])).includes(filter.text))));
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

// A name longer than this many characters ends in an ellipsis in its
// column; the whole of it shows on focus and hover, and as its title.
const longText = 16;

// Each table box drawn into: what its scrolling redraws (null while it
// holds every row), and the cell to focus once drawn.
const boxes = new WeakMap();

// Draws the table of state into box (a scrolling element) as a grid of
// cells: one focusable cell at a time (the arrow keys, Home, End, Page Up
// and Page Down move it), Enter, F2 or a double click opening a cell that
// can change. options:
//   showKeys:  the key beside each heading
//   onSort(key): a heading chosen
//   texts:     (key, ...values) => the interface's text
//   edit:      null, or {editable(r, key) -> bool, change(r, key) ->
//              {before, after} or null, check(r, key, typed) -> {ok, why,
//              note, verify} (texts; verify: the rest is the program's to
//              judge), verify(r, key, typed) -> a promise of {ok, why,
//              note} (null where there is no program to ask),
//              commit(r, key, typed), focus(r, key, td) (a cell focused or
//              pointed at)}
//   focus:     {id, key}: the cell to focus once drawn, if it is
export function drawTable(box, state, shown, options) {
  const {showKeys, onSort, texts} = options;
  const edit = options.edit || null;
  if (!boxes.has(box)) {
    const held = {redraw: null, editing: false, active: null};
    boxes.set(box, held);
    box.addEventListener("scroll", () => {
      if (held.redraw && !held.editing) held.redraw();
    });
  }
  const held = boxes.get(box);
  held.redraw = null;
  held.editing = false;
  const table = document.createElement("table");
  table.className = "report-table";
  table.dataset.report = state.report;
  table.setAttribute("role", "grid");
  table.setAttribute("aria-rowcount", String(shown.length + 1));
  table.setAttribute("aria-colcount", String(state.columns.length));
  if (options.label) table.setAttribute("aria-label", options.label);
  const head = table.createTHead().insertRow();
  head.setAttribute("aria-rowindex", "1");
  for (const column of state.columns) {
    const th = document.createElement("th");
    th.scope = "col";
    th.dataset.key = column.key;
    th.className = column.type === "number" ? "number" : "words";
    th.setAttribute("aria-sort", state.sortKey !== column.key ? "none" : state.descending ? "descending" : "ascending");
    const button = document.createElement("button");
    button.type = "button";
    const words = document.createElement("span");
    words.className = "heading";
    words.textContent = column.heading;
    button.append(words);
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
  const byElement = new WeakMap();  // tr -> its shown row
  const indexOf = new Map(shown.map((r, k) => [r, k]));
  // The cell that takes the focus when the grid is entered.
  let active = options.focus || held.active || (shown.length > 0 ? {id: shown[0].id, key: state.columns[0].key} : null);

  const fill = (td, r, column) => {
    const key = column.key;
    td.replaceChildren();
    delete td.dataset.changed;
    delete td.dataset.edited;
    td.removeAttribute("title");
    const hidden = (words) => {
      const span = document.createElement("span");
      span.className = "visually-hidden";
      span.textContent = words;
      return span;
    };
    const change = edit && r.entry === null ? edit.change(r, key) : null;
    if (r.entry && r.entry.changed.has(key)) {
      td.dataset.changed = "";
      const before = document.createElement("span");
      before.className = "before";
      before.textContent = cellText(r.entry.before[key]);
      before.setAttribute("aria-hidden", "true");
      const after = document.createElement("span");
      after.className = "after";
      after.textContent = cellText(r.entry.after[key]);
      const arrow = document.createElement("span");
      arrow.setAttribute("aria-hidden", "true");
      arrow.textContent = " → ";
      td.append(before, arrow, after, hidden(texts("changedFrom", cellText(r.entry.before[key]), cellText(r.entry.after[key]))));
    } else if (change) {
      td.dataset.edited = "";
      const value = document.createElement("span");
      value.className = "value";
      value.textContent = cellText(r.values[key]);
      td.append(value, hidden(texts("changedFrom", cellText(change.before), cellText(change.after))));
    } else if (column.type !== "number") {
      // A name's text in a box of its own, which shows it whole on focus.
      const value = document.createElement("span");
      value.className = "value";
      value.textContent = cellText(r.values[key]);
      td.append(value);
    } else {
      td.textContent = cellText(r.values[key]);
    }
    const whole = cellText(r.values[key]);
    const long = column.type !== "number" && whole.length > longText;
    td.classList.toggle("long", long);
    if (long) td.title = whole;
    const editable = edit && r.entry === null && edit.editable(r, key);
    if (editable) td.dataset.editable = "";
    else td.setAttribute("aria-readonly", "true");
  };

  const drawRow = (r) => {
    const tr = document.createElement("tr");
    tr.dataset.no = r.no;
    tr.setAttribute("aria-rowindex", String(indexOf.get(r) + 2));
    if (r.entry && r.entry.diff !== null) tr.dataset.diff = r.entry.diff;
    byElement.set(tr, r);
    for (const column of state.columns) {
      const td = document.createElement("td");
      td.dataset.key = column.key;
      td.className = column.type === "number" ? "number" : "words";
      td.tabIndex = active && active.id === r.id && active.key === column.key ? 0 : -1;
      fill(td, r, column);
      tr.append(td);
    }
    return tr;
  };

  // Only the rows in view, for a long table: the first row drawn tells the
  // height of all.
  const allAtOnce = 400;
  let rowHeight = 24;
  let drawRange = null;  // (first, last) -> draws those rows
  if (shown.length <= allAtOnce) {
    const rows = document.createDocumentFragment();
    for (const r of shown) rows.append(drawRow(r));
    body.append(rows);
    tabStop();
  } else {
    body.append(drawRow(shown[0]));
    rowHeight = body.firstChild.getBoundingClientRect().height || 24;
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
    // The rows drawn, by their place among the rows shown: a row still in
    // view stays as it is (a cell keeps its focus, a pointer its target).
    const drawnRows = new Map();
    body.replaceChildren(top, bottom);
    const draw = () => {
      const margin = 30;
      const first = Math.max(0, Math.floor(box.scrollTop / rowHeight) - margin);
      const last = Math.min(shown.length, Math.ceil((box.scrollTop + box.clientHeight) / rowHeight) + margin);
      if (first === drawn[0] && last === drawn[1]) return;
      drawn = [first, last];
      for (const [k, tr] of drawnRows) {
        if (k < first || k >= last) {
          tr.remove();
          drawnRows.delete(k);
        }
      }
      const kept = [...drawnRows.keys()];
      const low = kept.length > 0 ? Math.min(...kept) : last;
      const high = kept.length > 0 ? Math.max(...kept) : last - 1;
      const before = document.createDocumentFragment();
      for (let k = first; k < Math.min(low, last); ++k) {
        drawnRows.set(k, drawRow(shown[k]));
        before.append(drawnRows.get(k));
      }
      top.after(before);
      const after = document.createDocumentFragment();
      for (let k = Math.max(high + 1, first); k < last; ++k) {
        if (drawnRows.has(k)) continue;
        drawnRows.set(k, drawRow(shown[k]));
        after.append(drawnRows.get(k));
      }
      bottom.before(after);
      top.firstChild.style.height = `${first * rowHeight}px`;
      bottom.firstChild.style.height = `${(shown.length - last) * rowHeight}px`;
      top.hidden = first === 0;
      bottom.hidden = last === shown.length;
      tabStop();
    };
    drawRange = draw;
    let pending = false;
    held.redraw = () => {
      if (pending) return;
      pending = true;
      requestAnimationFrame(() => { pending = false; if (!held.editing) draw(); });
    };
    draw();
  }

  // The grid keeps one cell in the order of the Tab key: the one last
  // focused, or the first drawn.
  function tabStop() {
    if (body.querySelector('td[tabindex="0"]')) return;
    const first = body.querySelector("td[data-key]");
    if (first) first.tabIndex = 0;
  }

  // The shown row and key of a cell element.
  function cellOf(td) {
    const cell = td.closest("td");
    if (!cell || !cell.dataset.key) return null;
    const r = byElement.get(cell.parentElement);
    return r ? {r, id: r.id, key: cell.dataset.key, td: cell} : null;
  }
  const findTd = (id, key) => {
    for (const tr of body.rows) {
      const r = byElement.get(tr);
      if (r && r.id === id) return tr.querySelector(`td[data-key="${CSS.escape(key)}"]`);
    }
    return null;
  };
  // Focuses a cell, drawing its row first where the table draws the rows
  // in view only.
  function focusCell(id, key, scroll = true) {
    let td = findTd(id, key);
    if (!td && drawRange && scroll) {
      const k = shown.findIndex((r) => r.id === id);
      if (k < 0) return null;
      box.scrollTop = Math.max(0, k * rowHeight - box.clientHeight / 2);
      drawRange();
      td = findTd(id, key);
    }
    if (!td) return null;
    for (const other of body.querySelectorAll('td[tabindex="0"]')) if (other !== td) other.tabIndex = -1;
    td.tabIndex = 0;
    active = {id, key};
    held.active = active;
    td.focus({preventScroll: !scroll});
    if (scroll) td.scrollIntoView({block: "nearest", inline: "nearest"});
    return td;
  }

  // Editing a cell: an input in its place, the value checked as typed with
  // the reason beside it; Enter keeps it (when it may be kept), Escape
  // gives the cell back as it was; leaving it keeps a value that may be.
  function open(cell) {
    if (!edit || cell.r.entry !== null || !edit.editable(cell.r, cell.key)) return;
    const {td, r, key} = cell;
    const column = state.columns.find((c) => c.key === key);
    held.editing = true;
    td.classList.add("editing");
    const input = document.createElement("input");
    input.type = "text";
    input.value = cellText(r.values[key]);
    input.dataset.edit = key;
    input.setAttribute("aria-label", texts("editLabel", column.heading, key, r.id));
    input.setAttribute("aria-describedby", "edit-reason");
    input.style.width = `${Math.max(6, input.value.length + 2)}ch`;
    const reason = document.createElement("span");
    reason.id = "edit-reason";
    reason.className = "edit-reason";
    reason.setAttribute("aria-live", "polite");
    td.replaceChildren(input, reason);
    let closed = false;
    // What the page cannot judge itself (a check's result with verify set)
    // the program that writes the image judges (edit.verify): a moment
    // after the typing stops, its answer shown while the text is still the
    // one it was asked about.
    let answer = null;  // {typed, result}: the program's last answer
    let asked = null;   // {typed, promise}: the question under way
    let timer = null;
    const shown = (result, state) => {
      reason.textContent = result.ok ? (result.note || "") : result.why;
      reason.dataset.state = state || (result.ok ? "ok" : "refused");
      input.setAttribute("aria-invalid", result.ok ? "false" : "true");
    };
    const ask = (typed) => {
      clearTimeout(timer);
      if (asked && asked.typed === typed) return asked.promise;
      const promise = edit.verify(r, key, typed).then((result) => {
        if (asked && asked.typed === typed) asked = null;
        answer = {typed, result};
        if (!closed && input.value === typed) shown(result);
        return result;
      });
      asked = {typed, promise};
      return promise;
    };
    const show = () => {
      const typed = input.value;
      const result = edit.check(r, key, typed);
      if (!result.ok || !result.verify || !edit.verify) {
        clearTimeout(timer);
        shown(result);
        return result;
      }
      if (answer && answer.typed === typed) {
        shown(answer.result);
        return answer.result;
      }
      shown({ok: true, note: texts("checking")}, "checking");
      clearTimeout(timer);
      timer = setTimeout(() => ask(typed), 300);
      return {ok: true, pending: true};
    };
    const close = (keep) => {
      if (closed) return;
      closed = true;
      clearTimeout(timer);
      held.editing = false;
      td.classList.remove("editing");
      if (keep && input.value !== cellText(r.values[key])) {
        edit.commit(r, key, input.value);
        return;
      }
      fill(td, r, column);
      td.focus();
    };
    // The reason opens towards the side of the box that has room for it.
    const room = box.getBoundingClientRect();
    if (td.getBoundingClientRect().left - room.left > room.width / 2) reason.classList.add("leftward");
    input.addEventListener("input", show);
    input.addEventListener("keydown", (event) => {
      event.stopPropagation();
      if (event.key === "Enter") {
        event.preventDefault();
        const result = show();
        if (!result.ok) return;
        if (!result.pending) {
          close(true);
          return;
        }
        // Kept once the program has answered, if it takes it.
        const typed = input.value;
        ask(typed).then((answered) => {
          if (!closed && input.value === typed && answered.ok) close(true);
        });
      } else if (event.key === "Escape") {
        event.preventDefault();
        close(false);
      }
    });
    input.addEventListener("blur", () => close(show().ok));
    show();
    input.focus();
    input.select();
  }

  const cellsOf = (tr) => [...tr.querySelectorAll("td[data-key]")];
  table.addEventListener("keydown", (event) => {
    const cell = event.target.matches("td[data-key]") ? cellOf(event.target) : null;
    if (!cell) return;
    const k = indexOf.get(cell.r);
    const columns = state.columns.map((c) => c.key);
    let c = columns.indexOf(cell.key);
    let row = k;
    const page = Math.max(1, Math.floor(box.clientHeight / rowHeight) - 1);
    switch (event.key) {
      case "ArrowLeft": --c; break;
      case "ArrowRight": ++c; break;
      case "ArrowUp": --row; break;
      case "ArrowDown": ++row; break;
      case "PageUp": row -= page; break;
      case "PageDown": row += page; break;
      case "Home": if (event.ctrlKey) row = 0; c = 0; break;
      case "End": if (event.ctrlKey) row = shown.length - 1; c = columns.length - 1; break;
      case "Enter": case "F2":
        event.preventDefault();
        open(cell);
        return;
      default: return;
    }
    event.preventDefault();
    row = Math.min(Math.max(row, 0), shown.length - 1);
    c = Math.min(Math.max(c, 0), columns.length - 1);
    focusCell(shown[row].id, columns[c]);
  });
  table.addEventListener("dblclick", (event) => {
    const cell = cellOf(event.target);
    if (cell && !event.target.closest("input")) open(cell);
  });
  table.addEventListener("click", (event) => {
    const cell = event.target.closest("td[data-key]") ? cellOf(event.target) : null;
    if (cell && !event.target.closest("input")) focusCell(cell.id, cell.key, false);
  });
  const pointed = (event) => {
    if (!edit || held.editing) return;
    const cell = event.target.closest && event.target.closest("td[data-key]") ? cellOf(event.target) : null;
    if (cell) edit.focus(cell.r, cell.key, cell.td);
  };
  table.addEventListener("focusin", (event) => {
    const cell = event.target.matches("td[data-key]") ? cellOf(event.target) : null;
    if (cell) {
      active = {id: cell.id, key: cell.key};
      held.active = active;
      for (const other of body.querySelectorAll('td[tabindex="0"]')) if (other !== cell.td) other.tabIndex = -1;
      cell.td.tabIndex = 0;
    }
    pointed(event);
  });
  // The pointer shows a cell's place when it moves onto the cell: a table
  // redrawn under a pointer that stays still (after a change, say) leaves
  // the place of the cell that has the focus.
  let pointedCell = null;
  table.addEventListener("pointermove", (event) => {
    const td = event.target.closest ? event.target.closest("td[data-key]") : null;
    if (td === pointedCell) return;
    pointedCell = td;
    pointed(event);
  });
  if (options.focus) focusCell(options.focus.id, options.focus.key);
  // Opens the cell of that key (for the page: a change asked for from
  // elsewhere).
  return {focusCell, open: (id, key) => { const td = focusCell(id, key); if (td) open(cellOf(td)); }};
}

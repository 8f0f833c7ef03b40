// Where a value lives in the image, from vlexport's description of a
// report alone: its records ({offset of record 0, record_size, count, and
// each record's offsets where they differ in size}) and a column's
// "stored" ({byte, shift, bits} from bit shift of byte byte of the record
// on, the record a little-endian string of bits; a second run "high" above
// it; "slot_bits", the step from one slot of a block to the next; a run's
// own "table", whose entry k holds record k's bits; "in", another record
// that the record names by the bits at "index" (null: the program assigns
// it); "where", the bits that say whether the value is stored at all;
// "fixed", records whose value the program fixes; "coded", bits that
// stand for another value; "minimum", "maximum" and "none").
//
// Record k of a report is the row's record number; the slot of a row is
// its place among the rows of its record (an action, an encounter slot, a
// map cell row by row). All offsets are file offsets, as the JSON gives
// them.

// File offset of record k of a table.
export const recordBase = (records, k) =>
  (records.offsets ? records.offsets[k] : records.offset + k * records.record_size);

// The size of record k: a map region's is up to the next one's offset.
function recordSize(records, k, imageSize) {
  if (!records.offsets) return records.record_size;
  const next = k + 1 < records.offsets.length ? records.offsets[k + 1] : Math.min(imageSize, records.offsets[k] + 256);
  return Math.max(0, next - records.offsets[k]);
}

// A run of bits of the record at base, extra bits further on: where its
// lowest bit lies ({offset, shift, bits}: from bit shift of the byte at
// offset on), and its value in image (null where it lies past the image).
export function runAt(image, base, run, extra = 0) {
  const first = run.byte * 8 + run.shift + extra;
  const offset = base + Math.floor(first / 8);
  const shift = first % 8;
  const length = Math.ceil((shift + run.bits) / 8);
  let value = null;
  if (image && offset >= 0 && offset + length <= image.length) {
    value = 0;
    for (let k = length - 1; k >= 0; --k) value = value * 256 + image[offset + k];
    value = Math.floor(value / 2 ** shift) % 2 ** run.bits;
  }
  return {offset, shift, bits: run.bits, length, value};
}

// For each row of a report, its slot: its place among its record's rows.
export function slotsOf(rows, recordKey = "no") {
  const seen = new Map();
  return rows.map((row) => {
    const k = seen.get(row[recordKey]) || 0;
    seen.set(row[recordKey], k + 1);
    return k;
  });
}

// Where column's value of record k (slot slot) lies in image (a
// Uint8Array), as a description:
//   {stored: true, runs: [{offset, shift, bits, length, value, high}],
//    record: {k, count, offset (record 0), size}, holder: {kind: "record" |
//    "table" | "in", base, size, k, count, offset (its table's record 0)},
//    coded, id (the same for every cell whose value lies in these bits)}
// or, where the value is not stored for this record, {stored: false, why:
// "fixed" | "condition" | "assigned" | "none", ...} with what tells why
// (value: the program's; condition: the run read and the value wanted;
// assigned: the record it lies in is the program's choice; none: its
// record names no record). Null for a column that is not stored.
export function placeOf(image, records, column, k, slot) {
  const stored = column.stored;
  if (!stored || !records) return null;
  const count = records.offsets ? records.offsets.length : records.count;
  const base = recordBase(records, k);
  const imageSize = image ? image.length : 0;
  const record = {k, count, offset: recordBase(records, 0), size: recordSize(records, k, imageSize), base};
  const fixed = (stored.fixed || []).find((f) => f.record === k);
  if (fixed) return {stored: false, why: "fixed", value: fixed.value, record};
  if (stored.where) {
    const w = stored.where;
    const run = runAt(image, base, w, slot * (w.slot_bits || 0));
    const holds = "is" in w ? run.value === w.is : run.value !== w.is_not;
    if (!holds) return {stored: false, why: "condition", run, is: w.is, isNot: w.is_not, record};
  }
  let holder = {kind: "record", base, size: record.size, k, count, offset: record.offset};
  if (stored.in) {
    const into = stored.in.records;
    if (stored.in.index === null) return {stored: false, why: "assigned", into, record};
    const index = runAt(image, base, stored.in.index);
    if (index.value === null || index.value >= into.count) return {stored: false, why: "none", index, into, record};
    holder = {kind: "in", base: recordBase(into, index.value), size: into.record_size, k: index.value,
      count: into.count, offset: recordBase(into, 0), index};
  }
  const runOf = (run, extra, high) => {
    if (run.table) {
      const t = run.table;
      return {...runAt(image, recordBase(t, k), run, extra), high,
        table: {base: recordBase(t, k), size: t.record_size, k, count: t.count, offset: recordBase(t, 0)}};
    }
    return {...runAt(image, holder.base, run, extra), high};
  };
  const runs = [runOf(stored, slot * (stored.slot_bits || 0), false)];
  if (stored.high) runs.push(runOf(stored.high, 0, true));
  if (runs[0].table) holder = {kind: "table", ...runs[0].table};
  const id = runs.map((r) => `${r.offset}.${r.shift}.${r.bits}`).join("+");
  return {stored: true, runs, record, holder, coded: !!stored.coded, id};
}

// The value that the bits of a place hold, as the report shows it (null
// where it is the value shown as absent, undefined where the bits are a
// code, which only the program reads).
export function placeValue(column, place) {
  if (!place || !place.stored || place.coded || place.runs.some((r) => r.value === null)) return undefined;
  const [low, high] = place.runs;
  let raw = low.value + (high ? high.value * 2 ** low.bits : 0);
  const width = low.bits + (high ? high.bits : 0);
  if (column.stored.signed && raw >= 2 ** (width - 1)) raw -= 2 ** width;
  if ("none" in column.stored && raw === column.stored.none) return null;
  return raw;
}

// "0x2024A"
export const hex = (n, digits = 1) => `0x${n.toString(16).toUpperCase().padStart(digits, "0")}`;

// The bytes of the record that holds a place's value, for a hex view:
// {from (file offset of the first byte shown), lines: [{offset, bytes:
// [{offset, value, marked: null | "value" | "high", inRecord}]}]}, width
// bytes a line (16, or 8 on a narrow screen) from a multiple of it, at most
// limit lines around the value.
export function hexView(image, place, limit = 4, width = 16) {
  const h = place.holder;
  const runs = place.runs;
  const first = Math.min(h.base, ...runs.map((r) => r.offset));
  const last = Math.max(h.base + Math.max(h.size, 1), ...runs.map((r) => r.offset + r.length)) - 1;
  let from = first - (first % width);
  let to = last - (last % width) + width;
  // A long record shows the lines around its value.
  if ((to - from) / width > limit) {
    const at = runs[0].offset - (runs[0].offset % width);
    from = Math.max(from, Math.min(at - width * Math.floor((limit - 1) / 2), to - width * limit));
    to = Math.min(to, from + width * limit);
  }
  const mark = (offset) => {
    for (const r of runs) if (offset >= r.offset && offset < r.offset + r.length) return r.high ? "high" : "value";
    return null;
  };
  const lines = [];
  for (let line = from; line < to && line < image.length; line += width) {
    const bytes = [];
    for (let o = line; o < line + width && o < image.length; ++o) {
      bytes.push({offset: o, value: image[o], marked: mark(o), inRecord: o >= h.base && o < h.base + h.size});
    }
    lines.push({offset: line, bytes});
  }
  return {from, lines};
}

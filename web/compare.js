// A comparison on the page is vldiff's: the page runs it on the image and a
// second file (an image of the same game, or an IPS or BPS patch of the
// first) and shows its JSON document (vlNdiff.json): both images' facts,
// the number of bytes that differ, every value that differs (report, the
// row's key columns no, slot, row, column and level, null where the report
// has none, change, key, heading, before, after: the values as vlexport's
// JSON gives them) and every part of a run of differing bytes (run,
// offset, length, change, place: field, record, header, copier_header or
// outside, the report, key columns and key it lies in). The page matches
// nothing itself: it puts vldiff's lines onto the rows it shows.

// The kind of a second file, by its first bytes as vldiff tells it: "ips"
// ("PATCH"), "bps" ("BPS1"), or null for an image.
const magic = {ips: [0x50, 0x41, 0x54, 0x43, 0x48], bps: [0x42, 0x50, 0x53, 0x31]};
export function patchKind(bytes) {
  for (const [kind, start] of Object.entries(magic)) {
    if (bytes.length >= start.length && start.every((b, k) => bytes[k] === b)) return kind;
  }
  return null;
}

// What the page can tell of a BPS patch by itself, as vldiff checks it
// before it applies one: whether the patch's own CRC32 (its last four
// bytes, of all the bytes before them) matches, and the CRC32 of the image
// it was made for (the four bytes twelve from its end); null for a file too
// short to hold them. crc32: (bytes) => number.
export function bpsFacts(bytes, crc32) {
  if (bytes.length < 16) return null;
  const le32 = (at) => (bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24) >>> 0;
  return {intact: crc32(bytes.subarray(0, bytes.length - 4)) === le32(bytes.length - 4), source: le32(bytes.length - 12)};
}

// A CRC32 as vldiff writes one: eight upper-case hexadecimal digits.
export const crcText = (crc) => crc.toString(16).toUpperCase().padStart(8, "0");

// vldiff's JSON document: {cartridge, image, other (both images' facts),
// bytesDiffering, values, bytes}.
export function readDiff(bytes) {
  const document = JSON.parse(new TextDecoder("utf-8").decode(bytes));
  if (!document || !Array.isArray(document.values) || !Array.isArray(document.bytes) || typeof document.other !== "object")
    throw new Error("not a document of vldiff");
  return {cartridge: document.cartridge, image: document.image, other: document.other,
    bytesDiffering: document.bytes_differing, values: document.values, bytes: document.bytes};
}

// The name vldiff gives the image's facts among its reports ("vl6image").
export const factsReport = (diff) => `${diff.cartridge}image`;

// The rows of a report as compared, for the table: an entry {no, before,
// after, diff ("changed", "added", "removed" or null), changed (the keys
// that differ)} for each row of the first image, in its order, and then one
// for each row that only the other has, in vldiff's order. report: {rows,
// primaryKey} (the first image's); lines: vldiff's values of that report.
export function entriesOf(report, lines) {
  const keys = report.primaryKey;
  const keyOf = (values) => keys.map((k) => values[k]).join("/");
  const byRow = new Map();
  for (const line of lines) {
    const k = keyOf(line);
    if (!byRow.has(k)) byRow.set(k, []);
    byRow.get(k).push(line);
  }
  const record = keys[0];
  const entries = report.rows.map((row) => {
    const found = byRow.get(keyOf(row));
    if (!found) return {no: row[record], before: row, after: row, diff: null, changed: new Set()};
    byRow.delete(keyOf(row));
    if (found[0].change === "removed") return {no: row[record], before: row, after: null, diff: "removed", changed: new Set()};
    const after = {...row};
    for (const line of found) after[line.key] = line.after;
    return {no: row[record], before: row, after, diff: "changed", changed: new Set(found.map((l) => l.key))};
  });
  for (const found of byRow.values()) {
    const after = Object.fromEntries(keys.map((k) => [k, found[0][k]]));
    for (const line of found) after[line.key] = line.after;
    entries.push({no: after[record], before: null, after, diff: "added", changed: new Set()});
  }
  return entries;
}

// The number of records with a row that differs.
export const differingRecords = (entries) => new Set(entries.filter((e) => e.diff !== null).map((e) => e.no)).size;

// The parts of the runs of differing bytes that no value of a report holds
// (a record's bytes outside its values, the internal header outside its
// facts, the copier header, and what lies outside every table), each once,
// in vldiff's order; and the bytes and ranges outside every table (parts of
// one range that touch are one range).
export function unplacedBytes(diff) {
  const parts = diff.bytes.filter((b) => b.place !== "field");
  const ranges = [];
  for (const b of parts.filter((p) => p.place === "outside")) {
    const last = ranges[ranges.length - 1];
    if (last && last.offset + last.length === b.offset) last.length += b.length;
    else ranges.push({offset: b.offset, length: b.length});
  }
  return {parts, outside: {bytes: ranges.reduce((n, r) => n + r.length, 0), ranges}};
}

// The cells of the map report that differ: "no/row/column" -> {before,
// after} (the groups, null for none). entries: the map report's; keys: the
// manifest's keys of the map.
export function changedCells(entries, keys) {
  const cells = new Map();
  for (const e of entries) {
    if (e.diff === null || e.diff === "removed" || !(e.diff === "added" || e.changed.has(keys.group))) continue;
    cells.set(`${e.after[keys.block]}/${e.after[keys.row]}/${e.after[keys.column]}`,
      {before: e.before ? e.before[keys.group] : null, after: e.after[keys.group]});
  }
  return cells;
}

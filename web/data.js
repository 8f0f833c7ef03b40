// vlexport's data on the page: the JSON documents of a run read into its
// reports' columns and rows and the image's facts, and each report's own
// document written back from those, as vlexport lays out its documents.
//
// A document: {"game": N, "image": {facts}, "reports": {"NAME": {"columns":
// [{key, heading, type, ...}, ...], "primary_key": [...], "records": {...},
// "rows": [{...}, ...]}, ...}}, in UTF-8 with CR LF line ends: a line each
// for the game, the facts and the start of "reports"; each report begins a
// line, and so do each of its columns, its primary key, the place of its
// records (where it has one) and each of its rows; keys and values are
// separated by ": ", the members of an object and of an array by ", "; a
// column's description may hold objects and arrays of its own (where it is
// stored); a row holds the keys of the columns in their order; numbers are
// plain decimal integers, an absent value null; a text escapes only the
// double quote and the backslash (\" and \\) and the control characters
// (\u00XX, lower-case hex), and holds every other character as it is.

const utf8 = new TextEncoder();
const utf8Decoder = new TextDecoder("utf-8");

// The reports of the documents among files ([{name, bytes}]): {reports:
// name -> {game, facts, columns, rows}, facts (the image's, from the last
// document), failures: [{name, error}] (documents that could not be read)}.
// A report that two documents hold (the map of games 1 and 2) is the last
// one's.
export function readDocuments(files) {
  const reports = new Map();
  const failures = [];
  let facts = null;
  for (const file of files) {
    // vlexport's data package (vlN.datapackage.json) describes its CSV
    // files; it is no document of the reports.
    if (!file.name.endsWith(".json") || file.name.endsWith(".datapackage.json")) continue;
    let document;
    try {
      document = JSON.parse(utf8Decoder.decode(file.bytes));
      if (!document || typeof document.reports !== "object" || document.reports === null ||
        typeof document.image !== "object" || !Number.isInteger(document.game)) {
        throw new Error("not a document of the exporter");
      }
    } catch (error) {
      failures.push({name: file.name, error: error.message});
      continue;
    }
    facts = document.image;
    for (const [name, report] of Object.entries(document.reports)) {
      if (report && Array.isArray(report.columns) && Array.isArray(report.rows) && Array.isArray(report.primary_key))
        reports.set(name, {game: document.game, facts: document.image, columns: report.columns, rows: report.rows,
          primaryKey: report.primary_key, records: report.records || null});
      else
        failures.push({name: file.name, error: `${name} holds no columns and rows`});
    }
  }
  return {reports, facts, failures};
}

const textOf = (value) => `"${value.replace(/["\\\u0000-\u001f]/g, (c) => (c === '"' || c === "\\" ? `\\${c}`
  : `\\u${c.charCodeAt(0).toString(16).padStart(4, "0")}`))}"`;

function valueOf(value) {
  if (value === null) return "null";
  if (typeof value === "string") return textOf(value);
  if (typeof value === "boolean") return String(value);
  if (Number.isSafeInteger(value)) return String(value);
  if (Array.isArray(value)) return `[${value.map(valueOf).join(", ")}]`;
  if (typeof value === "object") return objectOf(Object.entries(value));
  throw new TypeError(`${JSON.stringify(value)} is no value of the exporter's`);
}

function objectOf(members) {
  return `{${members.map(([key, value]) => `${textOf(key)}: ${valueOf(value)}`).join(", ")}}`;
}

// The document of one report ({game, facts, columns, rows}, as readDocuments
// gives it) under its name: the game, the image's facts and that report
// alone, byte for byte as vlexport would write a document of it.
export function reportDocument(name, report) {
  const line = (members) => `\r\n${objectOf(members)}`;
  const columns = report.columns.map((c) => line(Object.entries(c)));
  const rows = report.rows.map((row) => line(report.columns.map((c) => [c.key, row[c.key]])));
  const records = report.records === null ? "" : `,\r\n"records": ${valueOf(report.records)}`;
  return utf8.encode(`{"game": ${report.game},\r\n"image": ${objectOf(Object.entries(report.facts))},\r\n` +
    `"reports": {\r\n${textOf(name)}: {"columns": [${columns.join(",")}],\r\n` +
    `"primary_key": ${valueOf(report.primaryKey)}${records},\r\n"rows": [${rows.join(",")}]}}}\r\n`);
}

// A .zip archive of files stored as they are (no compression), which every
// unzip tool reads: for each file a local header and its bytes, then the
// central directory, one entry per file, and the end record. All numbers are
// little-endian; sizes and offsets are 32-bit, which holds for the archives
// of one run.

// CRC-32 of the zip format (polynomial 0xEDB88320, reflected), one table
// entry per byte value.
const crcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

export function crc32(bytes) {
  let crc = 0xFFFFFFFF;
  for (let k = 0; k < bytes.length; ++k) crc = crcTable[(crc ^ bytes[k]) & 0xFF] ^ (crc >>> 8);
  return (crc ^ 0xFFFFFFFF) >>> 0;
}

// files: [{name, bytes: Uint8Array}], names in ASCII or UTF-8 (flagged so);
// date: the modification time stored for every file. Returns the archive's
// bytes.
export function makeZip(files, date = new Date()) {
  const encoder = new TextEncoder();
  // MS-DOS time and date, local time, two-second steps; 1980 at the earliest.
  const year = Math.max(date.getFullYear(), 1980);
  const dosTime = (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1);
  const dosDate = ((year - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate();
  const utf8Flag = 0x0800;

  const entries = files.map((file) => ({
    name: encoder.encode(file.name),
    bytes: file.bytes,
    crc: crc32(file.bytes),
    offset: 0,
  }));
  let size = 22;
  for (const e of entries) size += 30 + e.name.length + e.bytes.length + 46 + e.name.length;
  const out = new Uint8Array(size);
  const view = new DataView(out.buffer);
  let at = 0;
  const u16 = (v) => { view.setUint16(at, v, true); at += 2; };
  const u32 = (v) => { view.setUint32(at, v, true); at += 4; };
  const put = (bytes) => { out.set(bytes, at); at += bytes.length; };
  // The fields that the local header and the directory entry share: version
  // needed (1.0), flags, method 0 (stored), time, date, CRC, both sizes, name
  // length.
  const common = (e) => {
    u16(10); u16(utf8Flag); u16(0); u16(dosTime); u16(dosDate);
    u32(e.crc); u32(e.bytes.length); u32(e.bytes.length); u16(e.name.length);
  };

  for (const e of entries) {
    e.offset = at;
    u32(0x04034B50);
    common(e);
    u16(0);  // no extra field
    put(e.name);
    put(e.bytes);
  }
  const directory = at;
  for (const e of entries) {
    u32(0x02014B50);
    u16(20);  // made by: version 2.0, MS-DOS attributes
    common(e);
    u16(0); u16(0); u16(0);  // extra field, comment, disk number
    u16(0); u32(0);  // internal and external attributes
    u32(e.offset);
    put(e.name);
  }
  const directorySize = at - directory;
  u32(0x06054B50);
  u16(0); u16(0);  // this disk, the directory's disk
  u16(entries.length); u16(entries.length);
  u32(directorySize); u32(directory);
  u16(0);  // no comment
  return out;
}


// Build step: turns one program as Emscripten links it (NAME.js, the
// JavaScript that makes an instance, and NAME.wasm) into the site's
// programs/NAME.js, a classic script that hands both to the page as text:
//   node embed.js NAME NAME.js NAME.wasm programs/NAME.js
// A page opened from disk may load classic scripts but fetch no other file,
// and a worker can only be started from script text that the page already
// holds; so the module travels as a string and the WebAssembly as base64.
// The script hands them over in a "vl-program" event on its own element
// (runner.js, loadProgram), leaving nothing in the page's scope.
"use strict";
const fs = require("fs");

const [name, glue, wasm, out] = process.argv.slice(2);
if (!out || !/^[a-z0-9]+$/.test(name)) {
  console.error("usage: node embed.js NAME NAME.js NAME.wasm programs/NAME.js");
  process.exit(1);
}
const text =
  `// ${name} compiled to WebAssembly; written by web/embed.js from the build.\n` +
  `document.currentScript.dispatchEvent(new CustomEvent("vl-program", {detail: {\n` +
  `  name: ${JSON.stringify(name)},\n` +
  `  glue: ${JSON.stringify(fs.readFileSync(glue, "utf8"))},\n` +
  `  wasm: ${JSON.stringify(fs.readFileSync(wasm).toString("base64"))},\n` +
  `}}));\n`;
fs.writeFileSync(out, text);

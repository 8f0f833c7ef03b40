// Build step: puts the page's ES modules into the site's page.js, the one
// classic script that index.html loads, which makes each of them a module
// again on the page:
//   node pack.js page.js ENTRY.js MODULE.js...
// ENTRY.js (app.js) is the module that the page starts; every module named
// must be imported by it, directly or through others.
//
// A page opened from disk (file://) may run classic scripts from files but
// no module script: browsers fetch those with CORS, which a file: URL never
// passes (Chromium refuses them outright). So page.js carries each module's
// text, and on the page makes each a module from a blob: URL (the page's
// own origin, wherever it was opened, and allowed by its policy as its
// workers are), its imports pointed at the modules made before it.
//
// A module's imports are the lines at its top level that read
//   import {NAME, ...} from "./MODULE.js";
// (the names may run over several lines); any other static import or export
// from another module stops the build, so that none is left unresolved.
"use strict";
const fs = require("fs");
const path = require("path");

const [out, entry, ...files] = process.argv.slice(2);
if (!entry || !files.includes(entry)) {
  console.error("usage: node pack.js page.js ENTRY.js MODULE.js... (ENTRY.js among the modules)");
  process.exit(1);
}
const fail = (message) => {
  console.error(`pack.js: ${message}`);
  process.exit(1);
};

const importLine = /^import\s*\{[^}]*\}\s*from\s*("\.\/([A-Za-z0-9_-]+\.js)");?[ \t]*$/gm;
const anyImport = /^[ \t]*import\s*[{*"'A-Za-z_$]/gm;
const reexport = /^[ \t]*export\s*(\*|\{[^}]*\})\s*from\b/m;

// name -> {name, imports: [names], parts: [text between the specifiers]}
const modules = new Map();
for (const file of files) {
  const name = path.basename(file);
  if (modules.has(name)) fail(`two modules named ${name}`);
  const text = fs.readFileSync(file, "utf8");
  const imports = [];
  const parts = [];
  let at = 0;
  for (const match of text.matchAll(importLine)) {
    const start = match.index + match[0].indexOf(match[1]);
    parts.push(text.slice(at, start));
    imports.push(match[2]);
    at = start + match[1].length;
  }
  parts.push(text.slice(at));
  if ((text.match(anyImport) || []).length !== imports.length)
    fail(`${file}: an import that is not of the form import {...} from "./MODULE.js";`);
  if (reexport.test(text)) fail(`${file}: an export from another module`);
  modules.set(name, {name, imports, parts});
}

// Each module after those it imports, from the entry.
const order = [];
const state = new Map();  // name -> "visiting" | "done"
const visit = (name, from) => {
  if (!modules.has(name)) fail(`${from} imports ${name}, which is not among the modules`);
  if (state.get(name) === "done") return;
  if (state.get(name) === "visiting") fail(`${name} imports itself through ${from}`);
  state.set(name, "visiting");
  for (const imported of modules.get(name).imports) visit(imported, name);
  state.set(name, "done");
  order.push(modules.get(name));
};
visit(path.basename(entry), "the page");
for (const name of modules.keys()) if (!state.has(name)) fail(`${name} is imported by no module of the page`);

const list = order.map((m) => `    {name: ${JSON.stringify(m.name)}, imports: ${JSON.stringify(m.imports)},\n` +
  `     parts: [${m.parts.map((p) => JSON.stringify(p)).join(",\n       ")}]}`).join(",\n");
fs.writeFileSync(out, `// The page's scripts, written by web/pack.js from its modules: each
// module's text, cut where it names a module it imports, in the order of
// their imports. Each is made a module from a blob: URL, its imports
// pointed at the URLs of those made before it, and the last is started;
// a page opened from disk runs no module script from a file.
"use strict";
(() => {
  const modules = [
${list},
  ];
  const urls = new Map();
  for (const {name, imports, parts} of modules) {
    let text = parts[0];
    imports.forEach((imported, k) => { text += JSON.stringify(urls.get(imported)) + parts[k + 1]; });
    const blob = new Blob([\`\${text}\\n//# sourceURL=\${name}\\n\`], {type: "text/javascript"});
    urls.set(name, URL.createObjectURL(blob));
  }
  import(urls.get(modules[modules.length - 1].name)).then(() => {
    for (const url of urls.values()) URL.revokeObjectURL(url);
  }, (error) => {
    document.getElementById("status-text").textContent = \`The page could not be started: \${error}\`;
    throw error;
  });
})();
`);

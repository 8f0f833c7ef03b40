// Running the suite's programs: each run is a new instance of the program's
// WebAssembly module, with a file system of its own in memory, so that no
// run sees what an earlier one left behind (the programs keep process-wide
// state, such as the open image and their own name).
//
// A program runs in a worker of its own, so that a long run leaves the page
// free. A page opened from disk cannot start a worker from a file, so the
// worker's script is made from text that the page holds: the program's
// module (programs/NAME.js carries it as a string) followed by the two
// functions below, which take nothing from around them. Where no worker can
// be made, the program runs on the page itself.
"use strict";

// name -> {glue: module text, wasm: base64}; filled by programs/NAME.js.
const vlPrograms = new Map();

// Runs one program in a new instance made by factory (the function that the
// module's text defines under the program's name), from the compiled
// WebAssembly.Module. job:
//   program: the program's name (its argv[0] in messages)
//   args:    its arguments
//   inputs:  [{name, bytes}], files put into /vl/in, the working directory
//   outputs: the directory whose files are the run's results (made empty)
// Resolves to {status, output, files: [{name, bytes}]}: the exit status,
// the text written to standard output and standard error in the order
// written, and the files of the output directory in the order they were
// created.
async function vlRunProgram(factory, compiled, job) {
  let output = "";
  const instance = await factory({
    thisProgram: job.program,
    print: (line) => { output += line + "\n"; },
    printErr: (line) => { output += line + "\n"; },
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiled, imports).then((made) => receive(made, compiled));
      return {};
    },
  });
  const fs = instance.FS;
  const makeDirectories = (path) => {
    let at = "";
    for (const part of path.split("/").filter((p) => p !== "")) {
      at += "/" + part;
      if (!fs.analyzePath(at).exists) fs.mkdir(at);
    }
  };
  makeDirectories("/vl/in");
  makeDirectories(job.outputs);
  fs.chdir("/vl/in");
  for (const input of job.inputs) fs.writeFile(input.name, input.bytes);
  let status;
  try {
    status = instance.callMain(job.args);
  } catch (error) {
    // A trap or an abort: the program did not end by itself.
    output += String(error) + "\n";
    status = -1;
  }
  // The in-memory file system keeps a directory's entries in the order they
  // were made; a file written again keeps its place, as on disk.
  const files = [];
  for (const name of fs.readdir(job.outputs)) {
    const path = job.outputs + "/" + name;
    if (name !== "." && name !== ".." && fs.isFile(fs.stat(path).mode))
      files.push({name, bytes: fs.readFile(path)});
  }
  return {status, output, files};
}

// The worker's side: compiles the module once, then answers every message
// {id, job} with {id, result} (or {id, error}) from a new instance. The
// first message carries the module's bytes; one without a job only
// compiles. A module that cannot be compiled here is answered with
// {id, error, broken: true}, so that the page runs it itself.
function vlServeWorker(scope, factory, runProgram) {
  let compiled = null;
  scope.onmessage = async (event) => {
    const {id, wasm, job} = event.data;
    try {
      if (compiled === null) compiled = await WebAssembly.compile(wasm);
    } catch (error) {
      scope.postMessage({id, error: String(error), broken: true});
      return;
    }
    if (job === null) return;
    try {
      const result = await runProgram(factory, compiled, job);
      scope.postMessage({id, result}, result.files.map((f) => f.bytes.buffer));
    } catch (error) {
      scope.postMessage({id, error: String(error)});
    }
  };
}

// The base64 text of a module as bytes.
function vlDecodeBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let k = 0; k < binary.length; ++k) bytes[k] = binary.charCodeAt(k);
  return bytes;
}

// The page's side of one program: a worker started on first use and kept
// for the later runs (each of which still gets a new instance), or the
// program itself on the page when no worker can be made or run it.
class VlProgram {
  constructor(name) {
    const program = vlPrograms.get(name);
    if (!program) throw new Error(`${name} is not part of the page`);
    this.name = name;
    this.program = program;
    this.wasm = null;
    this.worker = null;
    this.wasmSent = false;
    this.pending = new Map();
    this.nextId = 1;
    this.onPage = null;  // {factory, compiled} when running on the page
    this.workerBroken = false;
  }

  wasmBytes() {
    if (this.wasm === null) this.wasm = vlDecodeBase64(this.program.wasm);
    return this.wasm;
  }

  startWorker() {
    const source = this.program.glue + "\n" + vlRunProgram.toString() + "\n" +
      `(${vlServeWorker.toString()})(self, ${this.name}, vlRunProgram);\n`;
    const url = URL.createObjectURL(new Blob([source], {type: "text/javascript"}));
    try {
      this.worker = new Worker(url);
    } catch (error) {
      this.workerBroken = true;
      throw error;
    } finally {
      URL.revokeObjectURL(url);
    }
    this.worker.onmessage = (event) => {
      const {id, result, error, broken} = event.data;
      if (broken) {
        this.workerBroken = true;
        this.failAll(new Error(error));
        return;
      }
      const waiting = this.pending.get(id);
      if (!waiting) return;
      this.pending.delete(id);
      if (error !== undefined) waiting.reject(new Error(error));
      else waiting.resolve(result);
    };
    // The worker's script could not be loaded or run.
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.workerBroken = true;
      this.failAll(new Error(event.message || `${this.name} could not be started`));
    };
  }

  failAll(error) {
    for (const waiting of this.pending.values()) waiting.reject(error);
    this.pending.clear();
    if (this.worker) this.worker.terminate();
    this.worker = null;
    this.wasmSent = false;
  }

  // Makes the worker (and compiles the module in it) ahead of the first run.
  warm() {
    if (this.worker || this.onPage) return;
    try {
      this.startWorker();
      this.post(0, null);
    } catch (error) {
      this.worker = null;
    }
  }

  async run(job) {
    if (!this.onPage && !this.workerBroken) {
      try {
        if (!this.worker) this.startWorker();
        const id = this.nextId++;
        return await new Promise((resolve, reject) => {
          this.pending.set(id, {resolve, reject});
          this.post(id, job);
        });
      } catch (error) {
        if (!this.workerBroken) throw error;  // stopped
      }
    }
    if (!this.onPage) this.onPage = await this.loadOnPage();
    return vlRunProgram(this.onPage.factory, this.onPage.compiled, job);
  }

  post(id, job) {
    this.worker.postMessage({id, wasm: this.wasmSent ? null : this.wasmBytes(), job});
    this.wasmSent = true;
  }

  // Ends a run that is under way (its worker with it); the next run starts
  // a new worker.
  cancel() {
    if (this.worker && this.pending.size > 0) this.failAll(new Error("cancelled"));
  }

  loadOnPage() {
    return new Promise((resolve, reject) => {
      const url = URL.createObjectURL(new Blob([this.program.glue], {type: "text/javascript"}));
      const script = document.createElement("script");
      script.src = url;
      script.onload = async () => {
        URL.revokeObjectURL(url);
        try {
          resolve({factory: window[this.name], compiled: await WebAssembly.compile(this.wasmBytes())});
        } catch (error) {
          reject(error);
        }
      };
      script.onerror = () => reject(new Error(`${this.name} could not be loaded`));
      document.head.append(script);
    });
  }
}

if (typeof module !== "undefined") module.exports = {vlPrograms, vlRunProgram, vlDecodeBase64};

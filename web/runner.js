// Running the suite's programs: each run is a new instance of the program's
// WebAssembly module, with a file system of its own in memory, so that no
// run sees what an earlier one left behind (the programs keep process-wide
// state, such as the open image and their own name).
//
// A program runs in a worker of its own, so that a long run leaves the page
// free. A page opened from disk cannot start a worker from a file, so the
// worker's script is made from text that the page holds: the program's
// module (programs/NAME.js carries it as a string) followed by the two
// functions runProgram and serveWorker, which take nothing from around
// them. Where no worker can be made, the program runs on the page itself.
//
// Every run ends in one of four ways, which its result says (end):
//   "exit":    the program ended by itself, with its exit status (status);
//   "crash":   the module trapped or aborted: a fault of the program;
//   "memory":  the program could not have the memory it asked for: its
//              module's memory could not grow, or the browser refused an
//              allocation of the run (a RangeError);
//   "stopped": the page ended it (Stop, or a new file).
// The page tells a failure by these and the exit status alone, never by the
// text of the program's messages.

// The program that programs/NAME.js carries: {name, glue (the module's
// text), wasm (base64)}. The script hands it over in a "vl-program" event
// on its own element, so that nothing of it is left in the page's scope.
export function loadProgram(name) {
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    let carried = null;
    script.addEventListener("vl-program", (event) => { carried = event.detail; });
    script.addEventListener("load", () => {
      if (carried && carried.name === name) resolve(carried);
      else reject(new Error(`programs/${name}.js does not carry ${name}`));
    });
    script.addEventListener("error", () => reject(new Error(`programs/${name}.js could not be loaded`)));
    script.src = `programs/${name}.js`;
    script.async = false;
    document.head.append(script);
  });
}

// Runs one program in a new instance made by factory (the function that the
// module's text defines under the program's name), from the compiled
// WebAssembly.Module. job:
//   program: the program's name (its argv[0] in messages)
//   args:    its arguments
//   inputs:  [{name, bytes}], files put into /vl/in, the working directory
//            (a name "DIR/NAME" into a directory of its own)
//   outputs: the directory whose files are the run's results (made empty)
// Resolves to {end, status, output, files: [{name, bytes}]}: how the run
// ended (above), the exit status (null unless it exited), the text written
// to standard output and standard error in the order written, and the
// files of the output directory in the order they were created.
export async function runProgram(factory, compiled, job) {
  let output = "";
  // Set when the module's memory could not grow. The programs' own heap
  // stays far below the largest the module may ask for, so a growth fails
  // only where the browser refuses it.
  let refused = false;
  const instance = await factory({
    thisProgram: job.program,
    print: (line) => { output += line + "\n"; },
    printErr: (line) => { output += line + "\n"; },
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(compiled, imports).then((made) => {
        const memory = Object.values(made.exports).find((e) => e instanceof WebAssembly.Memory);
        if (memory) {
          const grow = memory.grow.bind(memory);
          Object.defineProperty(memory, "grow", {
            value: (pages) => {
              try {
                return grow(pages);
              } catch (error) {
                refused = true;
                throw error;
              }
            },
          });
        }
        receive(made, compiled);
      });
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
  for (const input of job.inputs) {
    // A name may hold a directory of its own (two inputs of one name).
    if (input.name.includes("/")) makeDirectories(`/vl/in/${input.name.slice(0, input.name.lastIndexOf("/"))}`);
    fs.writeFile(input.name, input.bytes);
  }
  let end = "exit";
  let status = null;
  try {
    status = instance.callMain(job.args);
  } catch (error) {
    // The program did not end by itself: a trap, an abort, or an
    // allocation of the run that failed.
    output += String(error) + "\n";
    end = error instanceof RangeError ? "memory" : "crash";
  }
  if (refused) {
    end = "memory";
    status = null;
  }
  // The in-memory file system keeps a directory's entries in the order they
  // were made; a file written again keeps its place, as on disk.
  const files = [];
  for (const name of fs.readdir(job.outputs)) {
    const path = job.outputs + "/" + name;
    if (name !== "." && name !== ".." && fs.isFile(fs.stat(path).mode))
      files.push({name, bytes: fs.readFile(path)});
  }
  return {end, status, output, files};
}

// The worker's side: compiles the module once, then answers every message
// {id, job} with {id, result} (or {id, error}) from a new instance. The
// first message carries the module's bytes; one without a job only
// compiles. A module that cannot be compiled here is answered with
// {id, error, broken: true}, so that the page runs it itself.
export function serveWorker(scope, factory, run) {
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
      const result = await run(factory, compiled, job);
      scope.postMessage({id, result}, result.files.map((f) => f.bytes.buffer));
    } catch (error) {
      scope.postMessage({id, error: String(error)});
    }
  };
}

// The base64 text of a module as bytes.
export function decodeBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let k = 0; k < binary.length; ++k) bytes[k] = binary.charCodeAt(k);
  return bytes;
}

// The result of a run that the page ended.
const stoppedRun = () => ({end: "stopped", status: null, output: "", files: []});

// The page's side of one program ({name, glue, wasm}, as loadProgram gives
// it): a worker started on first use and kept for the later runs (each of
// which still gets a new instance), or the program itself on the page when
// no worker can be made or run it. Each result also says where it ran
// (where: "worker" or "page").
export class Program {
  constructor(program) {
    this.name = program.name;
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
    if (this.wasm === null) this.wasm = decodeBase64(this.program.wasm);
    return this.wasm;
  }

  startWorker() {
    const source = this.program.glue + "\n" + runProgram.toString() + "\n" +
      `(${serveWorker.toString()})(self, ${this.name}, runProgram);\n`;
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
      else waiting.resolve({...result, where: "worker"});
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
    this.endWorker();
  }

  endWorker() {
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
        if (!this.workerBroken) throw error;
      }
    }
    if (!this.onPage) this.onPage = await this.loadOnPage();
    return {...await runProgram(this.onPage.factory, this.onPage.compiled, job), where: "page"};
  }

  post(id, job) {
    this.worker.postMessage({id, wasm: this.wasmSent ? null : this.wasmBytes(), job});
    this.wasmSent = true;
  }

  // Ends a run that is under way (its worker with it), which then resolves
  // as stopped; the next run starts a new worker.
  cancel() {
    if (!this.worker || this.pending.size === 0) return;
    for (const waiting of this.pending.values()) waiting.resolve(stoppedRun());
    this.endWorker();
  }

  // The module on the page: its text as a module of its own, so that the
  // factory it defines stays in that module's scope.
  async loadOnPage() {
    const text = `${this.program.glue}\nexport default ${this.name};\n`;
    const url = URL.createObjectURL(new Blob([text], {type: "text/javascript"}));
    try {
      const made = await import(url);
      return {factory: made.default, compiled: await WebAssembly.compile(this.wasmBytes())};
    } finally {
      URL.revokeObjectURL(url);
    }
  }
}

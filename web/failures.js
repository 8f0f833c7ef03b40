// Why a run failed, in the page's words, from how it ended (the runner's
// end: "exit", "crash", "memory" or "stopped"), its exit status and what
// the page knows of the file it gave, never from the text of the program's
// messages (which the page shows below its words, as a console would).
//
// On the page the programs get the page's own options and a file that
// opens, and write their files into memory. So an analyser or the exporter
// that exits with a status other than 0 has run out of the image while
// reading the game's data (the programs' "Fatal error in fread():
// Unexpected end of file"): the image is cut short or damaged if it holds
// the game's title, is of another game if it holds that one's, and most
// likely no image of the game at all if it holds none. Running out of
// memory, where the programs would exit in the same way, is the runner's
// end "memory".

// The reason an image's run failed, null if it did not: "stopped",
// "crash", "memory", "empty" (the file has no byte), "cut" (the image holds
// the title of the cartridge it was read as), "otherGame" (it holds another
// cartridge's title) or "untitled" (it holds none). image: {size, title:
// "read" | "other" | "none"}.
export function imageFailure(result, image) {
  if (result.end !== "exit") return result.end;
  if (result.status === 0) return null;
  if (image.size === 0) return "empty";
  return {read: "cut", other: "otherGame", none: "untitled"}[image.title];
}

// The reason a decoder's run failed, null if it did not: "stopped", "crash",
// "memory", or "other" (the decoder's own failure, told by its message).
export function dumpFailure(result) {
  if (result.end !== "exit") return result.end;
  return result.status === 0 ? null : "other";
}

// The exit status of several runs for #status[data-exit]: the highest of
// the programs' own, or -1 when a run did not end by itself.
export const exitOf = (results) =>
  (results.some((r) => r.end !== "exit") ? -1 : Math.max(...results.map((r) => r.status)));


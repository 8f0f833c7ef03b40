// The encounter maps of a run as pictures: every map block of the monmap
// report as a grid of cells coloured by encounter group, with the group's
// level and monsters from the monenc report shown for the cell pointed at,
// focused or tapped.
//
// The reports' shapes, as the analysers write them (Shift-JIS, CR LF):
// monmap: blocks "[No.n: label]" and rows of cells "%03d" or "---" (no
// encounter), one blank between cells, an empty line between blocks;
// monenc: blocks "[ggg(hh)]", a level line "...: %3d", a heading line, slot
// lines "nn: name" (a name of hyphens only is an empty slot) and, in game 2,
// a sub-party line "...: a, b, c, d".
"use strict";

const vlDecode932 = new TextDecoder("shift_jis");

// A block report as blocks of lines.
function vlBlocks(bytes) {
  const blocks = [];
  let block = null;
  for (const line of vlDecode932.decode(bytes).split("\r\n")) {
    if (line === "") {
      block = null;
    } else {
      if (block === null) blocks.push(block = []);
      block.push(line);
    }
  }
  return blocks;
}

// [{number, label, rows: [[group or null]]}]
function vlParseMap(bytes) {
  return vlBlocks(bytes).map((lines) => {
    const heading = /^\[No\.(\d+): (.*)\]$/.exec(lines[0]) || [null, "", lines[0]];
    return {
      number: heading[1],
      label: heading[2],
      rows: lines.slice(1).map((row) => row.split(" ").map((cell) => (cell === "---" ? null : Number(cell)))),
    };
  });
}

// Map of group number -> {level, monsters: [names], subParty: [names]}
function vlParseGroups(bytes) {
  const groups = new Map();
  const name = (field) => field.trim().replace(/^-+$/, "");
  for (const lines of vlBlocks(bytes)) {
    const heading = /^\[(\d+)\(/.exec(lines[0]);
    if (!heading) continue;
    const level = /(\d+)\s*$/.exec(lines[1] || "");
    const group = {level: level ? Number(level[1]) : null, monsters: [], subParty: []};
    for (const line of lines.slice(3)) {
      const slot = /^\d\d: (.*)$/.exec(line);
      if (slot) {
        const monster = name(slot[1]);
        if (monster !== "") group.monsters.push(monster);
      } else if (line.includes(": ")) {
        group.subParty = line.slice(line.indexOf(": ") + 2).split(", ").map(name).filter((n) => n !== "");
      }
    }
    groups.set(Number(heading[1]), group);
  }
  return groups;
}

// The groups a map block's cells name: the game's own monenc report; for the
// map that games 1 and 2 share, a block labelled "(I)" is game 1's and one
// labelled "(II)" game 2's.
function vlGroupsFor(mapName, label, reports) {
  const prefix = /^(vl\d+)monmap\.txt$/.exec(mapName)[1];
  let game = prefix;
  if (prefix === "vl12") game = label.endsWith("(I)") ? "vl1" : label.endsWith("(II)") ? "vl2" : null;
  const report = reports.find((r) => r.name === `${game}monenc.txt`);
  return report ? vlParseGroups(report.bytes) : new Map();
}

// A colour per group number, apart from its neighbours' (the golden angle
// steps the hue); the lightness follows the colour scheme in style.css.
const vlGroupHue = (group) => Math.round((group * 137.508) % 360);

function vlDescribeCell(cell) {
  const row = Number(cell.dataset.row) + 1;
  const column = Number(cell.dataset.column) + 1;
  if (cell.dataset.group === undefined) return text("mapEmpty", row, column);
  const group = Number(cell.dataset.group);
  let description = text("mapCell", row, column, String(group).padStart(3, "0"));
  const info = cell.closest(".map").vlGroups.get(group);
  if (info) {
    if (info.level !== null) description += ", " + text("level", info.level);
    description += ": " + (info.monsters.length > 0 ? info.monsters.join(", ") : text("noMonsters"));
    if (info.subParty.length > 0) description += "; " + text("subParty") + ": " + info.subParty.join(", ");
  }
  return description;
}

let vlMapCell = null;
function vlShowCell(cell) {
  vlMapCell = cell;
  $("map-info").textContent = cell ? vlDescribeCell(cell) : "";
}
vlRedraw.push(() => vlShowCell(vlMapCell));

// One grid: a single tab stop, the arrow keys (and Home, End) move the focus
// between cells; pointing, focusing or tapping a cell describes it.
function vlDrawMap(map, groups) {
  const figure = document.createElement("figure");
  const caption = document.createElement("figcaption");
  caption.textContent = `[No.${map.number}: ${map.label}]`;
  const grid = document.createElement("div");
  grid.className = "map";
  grid.setAttribute("role", "grid");
  grid.setAttribute("aria-label", caption.textContent);
  grid.vlGroups = groups;
  const columns = Math.max(...map.rows.map((r) => r.length));
  grid.style.setProperty("--columns", columns);
  map.rows.forEach((cells, r) => {
    const row = document.createElement("div");
    row.setAttribute("role", "row");
    row.className = "map-row";
    cells.forEach((group, c) => {
      const cell = document.createElement("div");
      cell.setAttribute("role", "gridcell");
      cell.className = "cell";
      cell.tabIndex = r === 0 && c === 0 ? 0 : -1;
      cell.dataset.row = r;
      cell.dataset.column = c;
      if (group !== null) {
        cell.dataset.group = group;
        cell.style.setProperty("--hue", vlGroupHue(group));
        cell.textContent = String(group);
      }
      row.append(cell);
    });
    grid.append(row);
  });
  const describe = (event) => {
    if (event.target.classList.contains("cell")) {
      event.target.title = vlDescribeCell(event.target);
      vlShowCell(event.target);
    }
  };
  grid.addEventListener("mouseover", describe);
  grid.addEventListener("focusin", describe);
  grid.addEventListener("click", (event) => {
    if (event.target.classList.contains("cell")) event.target.focus();
  });
  grid.addEventListener("keydown", (event) => {
    const cell = event.target;
    if (!cell.classList.contains("cell")) return;
    let r = Number(cell.dataset.row);
    let c = Number(cell.dataset.column);
    const rows = grid.children;
    switch (event.key) {
      case "ArrowLeft": --c; break;
      case "ArrowRight": ++c; break;
      case "ArrowUp": --r; break;
      case "ArrowDown": ++r; break;
      case "Home": c = 0; break;
      case "End": c = rows[r].children.length - 1; break;
      default: return;
    }
    event.preventDefault();
    if (r < 0 || r >= rows.length) return;
    const next = rows[r].children[Math.min(Math.max(c, 0), rows[r].children.length - 1)];
    cell.tabIndex = -1;
    next.tabIndex = 0;
    next.focus();
  });
  figure.append(caption, grid);
  return figure;
}

// Draws the maps of the run's monmap report, if it has one.
function vlShowMaps(reports) {
  const list = $("map-list");
  list.replaceChildren();
  vlShowCell(null);
  const mapReport = reports.find((r) => /^vl\d+monmap\.txt$/.test(r.name));
  $("maps").hidden = !mapReport;
  if (!mapReport) return;
  for (const map of vlParseMap(mapReport.bytes)) {
    const figure = vlDrawMap(map, vlGroupsFor(mapReport.name, map.label, reports));
    figure.dataset.map = map.number;
    list.append(figure);
  }
}

// The encounter maps of a run as pictures, drawn from vlexport's data: the
// rows of the cartridge's map report (block number and name, row, column
// and group of a cell, one row per cell, the group null where there is no
// encounter) make one grid per map block, and the rows of the group report
// that the block's cells name (group number, level, the sub-parties' and
// the slot's monster names, one row per slot) tell each group's level and
// monsters. The map report and the group report of each block come from
// the manifest (the map of games 1 and 2 holds regions of both games), and
// so do the keys of their columns.
import {manifest} from "./manifest.js";
import {gameWords, text} from "./texts.js";

const mapKeys = manifest.keys.map;
const groupKeys = manifest.keys.groups;
const {reference} = manifest.keys.report;

// [{no, name, rows: [[group or null]]}], in the report's order.
function mapBlocks(rows) {
  const blocks = new Map();
  for (const cell of rows) {
    const no = cell[mapKeys.block];
    if (!blocks.has(no)) blocks.set(no, {no, name: cell[mapKeys.name], rows: []});
    const grid = blocks.get(no).rows;
    while (grid.length <= cell[mapKeys.row]) grid.push([]);
    grid[cell[mapKeys.row]][cell[mapKeys.column]] = cell[mapKeys.group];
  }
  return [...blocks.values()];
}

// Map of group number -> {level, monsters: [names], subParty: [names]}.
function groupsOf(rows) {
  const groups = new Map();
  for (const row of rows) {
    const no = row[groupKeys.group];
    if (!groups.has(no)) {
      const subParty = [];
      for (let k = 1; `${groupKeys.subParty}${k}` in row; ++k) {
        const name = row[`${groupKeys.subParty}${k}${reference}`];
        if (name !== null && name !== undefined) subParty.push(name);
      }
      groups.set(no, {level: row[groupKeys.level], monsters: [], subParty});
    }
    const monster = row[groupKeys.monster];
    if (monster !== null && monster !== undefined) groups.get(no).monsters.push(monster);
  }
  return groups;
}

// A colour per group number, apart from its neighbours' (the golden angle
// steps the hue); the lightness follows the colour scheme in style.css, and
// the number is written in black or white, whichever stands out more from
// that colour in each scheme.
const groupHue = (group) => Math.round((group * 137.508) % 360);
function ink(hue, saturation, lightness) {
  const a = saturation * Math.min(lightness, 1 - lightness);
  const channel = (n) => {
    const k = (n + hue / 30) % 12;
    const c = lightness - a * Math.max(-1, Math.min(k - 3, 9 - k, 1));
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  const luminance = 0.2126 * channel(0) + 0.7152 * channel(8) + 0.0722 * channel(4);
  return (luminance + 0.05) / 0.05 >= 1.05 / (luminance + 0.05) ? "#000" : "#fff";
}
// As style.css colours the cells: hsl(hue 55% 72%) in light, 38% in dark.
const cellLightness = {light: 0.72, dark: 0.38};

// The description of one cell, in full. Rows and columns are numbered from
// 0 everywhere, as the map report and its CSV number them.
function describeCell(map, r, c) {
  const group = map.block.rows[r][c];
  if (group === null || group === undefined) return text("mapEmpty", r, c);
  let description = text("mapCell", r, c, String(group).padStart(3, "0"));
  const info = map.groups.get(group);
  if (!info) return description + text("mapUnknown", gameWords(map.game));
  if (info.level !== null) description += ", " + text("level", info.level);
  description += ": " + (info.monsters.length > 0 ? info.monsters.join(", ") : text("noMonsters"));
  if (info.subParty.length > 0) description += "; " + text("subParty") + ": " + info.subParty.join(", ");
  return description;
}
// A cell's description, and in a comparison what it was in the first image.
function cellLabel(map, r, c) {
  const changed = map.changed.get(`${r}/${c}`);
  return describeCell(map, r, c) + (changed ? text("mapChanged", changed.before) : "");
}

// The cell described in the panel and the page's elements for the maps:
// {section, list, info (the panel)}.
const shown = {current: null, parts: null};
// Each grid drawn: its map ({block, game, groups}).
const mapOfGrid = new WeakMap();

function showCell(cell) {
  if (shown.current) shown.current.classList.remove("current");
  shown.current = cell;
  if (cell) cell.classList.add("current");
  shown.parts.info.textContent = cell
    ? cellLabel(mapOfGrid.get(cell.closest(".map")), Number(cell.dataset.row), Number(cell.dataset.column))
    : text("mapInfoEmpty");
}

// One grid: a single tab stop, the arrow keys (and Home, End) move the focus
// between cells; pointing, focusing or tapping a cell describes it in the
// panel; each cell's label is its full description.
function drawMap(map) {
  const figure = document.createElement("figure");
  figure.dataset.map = map.block.no;
  const caption = document.createElement("figcaption");
  caption.textContent = `[No.${map.block.no}: ${map.block.name}]`;
  const box = document.createElement("div");
  box.className = "map-box";
  const grid = document.createElement("div");
  grid.className = "map";
  grid.setAttribute("role", "grid");
  grid.setAttribute("aria-label", caption.textContent);
  mapOfGrid.set(grid, map);
  const columns = Math.max(...map.block.rows.map((r) => r.length));
  grid.style.setProperty("--columns", columns);
  map.block.rows.forEach((cells, r) => {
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
      if (group !== null && group !== undefined) {
        const hue = groupHue(group);
        cell.dataset.group = group;
        cell.style.setProperty("--hue", hue);
        cell.style.setProperty("--ink-light", ink(hue, 0.55, cellLightness.light));
        cell.style.setProperty("--ink-dark", ink(hue, 0.55, cellLightness.dark));
        cell.textContent = String(group).padStart(3, "0");
        if (!map.groups.has(group)) cell.dataset.unknown = "";
      }
      if (map.changed.has(`${r}/${c}`)) cell.dataset.changed = "";
      cell.setAttribute("aria-label", cellLabel(map, r, c));
      row.append(cell);
    });
    grid.append(row);
  });
  const describe = (event) => {
    if (event.target.classList.contains("cell")) showCell(event.target);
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
  box.append(grid);

  // The same map as a table, made when first opened.
  const details = document.createElement("details");
  const summary = document.createElement("summary");
  summary.textContent = text("mapTable");
  details.append(summary);
  details.addEventListener("toggle", () => {
    if (!details.open || details.querySelector("table")) return;
    const table = document.createElement("table");
    table.className = "map-table";
    const caption = document.createElement("caption");
    caption.textContent = grid.getAttribute("aria-label");
    table.append(caption);
    const head = table.createTHead().insertRow();
    const corner = document.createElement("th");
    corner.textContent = text("mapRow");
    head.append(corner);
    for (let c = 0; c < columns; ++c) {
      const th = document.createElement("th");
      th.scope = "col";
      th.textContent = String(c);
      head.append(th);
    }
    const body = table.createTBody();
    map.block.rows.forEach((cells, r) => {
      const tr = body.insertRow();
      const th = document.createElement("th");
      th.scope = "row";
      th.textContent = String(r);
      tr.append(th);
      cells.forEach((group, c) => {
        const td = tr.insertCell();
        const shownGroup = (g) => (g === null || g === undefined ? "" : String(g).padStart(3, "0"));
        const changed = map.changed.get(`${r}/${c}`);
        // A cell that differs says what it was: "002 → 003".
        td.textContent = changed ? `${shownGroup(changed.before)} → ${shownGroup(group)}` : shownGroup(group);
        if (changed) td.dataset.changed = "";
        td.title = cellLabel(map, r, c);
      });
    });
    const scroll = document.createElement("div");
    scroll.className = "table-box";
    scroll.tabIndex = 0;
    scroll.setAttribute("role", "region");
    scroll.setAttribute("aria-label", caption.textContent);
    scroll.append(table);
    details.append(scroll);
  });
  figure.append(caption, box, details);
  return figure;
}

// Draws the maps of a run into parts ({section, list, info}): reports is
// the run's name -> {data: {columns, rows}}, cartridge the manifest's, which
// tells the map report and the group report of each map block; changed, in
// a comparison, the cells that differ ("block/row/column" -> {before}),
// which are outlined and say what they were.
export function showMaps(parts, reports, cartridge, changed = null) {
  shown.parts = parts;
  parts.list.replaceChildren();
  shown.current = null;
  const mapReport = cartridge ? reports.get(cartridge.mapReport) : null;
  parts.section.hidden = !mapReport || !mapReport.data;
  showCell(null);
  if (parts.section.hidden) return;
  mapBlocks(mapReport.data.rows).forEach((block, k) => {
    const groupName = cartridge.groupReports[cartridge.groupReports.length === 1 ? 0 : k];
    const groupReport = reports.get(groupName);
    const game = cartridge.games.find((g) => g.reports.includes(groupName)).game;
    const cells = new Map();
    for (const [at, cell] of changed || []) if (at.startsWith(`${block.no}/`)) cells.set(at.slice(`${block.no}/`.length), cell);
    const map = {block, game, groups: groupReport && groupReport.data ? groupsOf(groupReport.data.rows) : new Map(), changed: cells};
    parts.list.append(drawMap(map));
  });
}

// Relabels the drawn maps in the language chosen.
export function redrawMaps(parts) {
  shown.parts = parts;
  for (const grid of parts.list.querySelectorAll(".map")) {
    const map = mapOfGrid.get(grid);
    for (const cell of grid.querySelectorAll(".cell")) {
      cell.setAttribute("aria-label", cellLabel(map, Number(cell.dataset.row), Number(cell.dataset.column)));
    }
  }
  for (const summary of parts.list.querySelectorAll("summary")) summary.textContent = text("mapTable");
  for (const corner of parts.list.querySelectorAll(".map-table thead th:first-child")) corner.textContent = text("mapRow");
  showCell(shown.current);
}

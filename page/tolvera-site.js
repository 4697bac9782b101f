// The site panel: for the marker's position, the values behind the numbers and the cells they
// describe. The program answers four questions through its own address scheme (read with
// XMLHttpRequest; fetch cannot read it):
//   tolvera://map/ground      the 2020 ground model: factor, AVS30, landform, and its 250 m cell
//   tolvera://map/hazard      the 2024 probabilities of intensity 5-, 5+, 6- and 6+ in 30 years
//   tolvera://map/curve       the 2024 hazard curves, 30 and 50 years (drawn by tolvera-curve.js)
//   tolvera://map/halfsquare  the 500 m half square (Tokyo Datum) whose code 取得 computes
// Each answer is {"values": ..., "cell": ...} (or "cellReason" in the cell's place),
// {"curves": [{"period", "label", "points" or "reason"}, ...]}, {"code": ..., "corners": ...} or
// {"error": ...}; the program has checked every value, so the page shows what it gets, and "—"
// where a value, a curve or the whole answer is missing. Only the latest position's answers are
// shown. Nothing is asked while the user only moves the map.
"use strict";

const SITE_ADDRESS = "tolvera://map/";
// The program answers within its own limits; this only guards against an answer that never comes.
const SITE_TIMEOUT_MS = 30000;
const HALF_SQUARE_STYLE = {color: "#d62728", weight: 2, fill: false, interactive: false};
const CELL_STYLE = {color: "#1f5fbf", weight: 2, dashArray: "5 4", fill: false, interactive: false};

const SITE_ROWS = [
  {group: "ground", title: "地盤（2020年モデル）", swatch: "cell"},
  {key: "ARV", label: "増幅率"},
  {key: "AVS", label: "AVS30", unit: " m/s"},
  {key: "JNAME", label: "微地形"},
  {group: "hazard", title: "30年間の確率（2024年）"},
  {key: "T30_I45_PS", label: "震度5弱以上"},
  {key: "T30_I50_PS", label: "震度5強以上"},
  {key: "T30_I55_PS", label: "震度6弱以上"},
  {key: "T30_I60_PS", label: "震度6強以上"},
  {group: "halfsquare", title: "500mメッシュ（日本測地系）", swatch: "half"},
  {key: "code", label: "コード"},
  // Last: the tallest, and the one to scroll to when the map is short.
  {group: "curve", title: "ハザードカーブ（2024年）", plot: true}
];

// What the page shows and draws now; tests read it too.
const tolveraSite = {
  position: null,
  halfSquare: null, // {code, corners}
  cell: null,       // [[lat, lon], ...]
  curves: null,     // the curves shown, as the program gave them
  layers: {halfSquare: null, code: null, cell: null}
};
window.tolveraSite = tolveraSite;

let sitePanel = null;
let siteMap = null;
const siteRequests = {ground: null, hazard: null, curve: null, halfsquare: null};
const SITE_GROUPS = ["ground", "hazard", "halfsquare", "curve"];

function siteCell(key) {
  return sitePanel && sitePanel.querySelector('td[data-key="' + key + '"]');
}

function siteReason(group) {
  return sitePanel && sitePanel.querySelector('.tolvera-site-reason[data-group="' + group + '"]');
}

function showValue(key, text, reason) {
  const cell = siteCell(key);
  if (!cell) return;
  const row = SITE_ROWS.find(function (r) { return r.key === key; });
  cell.textContent = text === null ? "—" : text + (row && row.unit ? row.unit : "");
  cell.title = text === null ? reason || "" : "";
}

function showGroup(group, keys, answer) {
  const reason = siteReason(group);
  if (answer && typeof answer.error === "string") {
    keys.forEach(function (key) { showValue(key, null, answer.error); });
    reason.textContent = answer.error;
    reason.hidden = false;
    return;
  }
  reason.hidden = true;
  keys.forEach(function (key) {
    const value = answer && answer.values && answer.values[key];
    if (value && typeof value.text === "string") showValue(key, value.text);
    else showValue(key, null, value && typeof value.reason === "string" ? value.reason : "");
  });
}

function groupKeys(group) {
  const keys = [];
  let inGroup = false;
  SITE_ROWS.forEach(function (row) {
    if (row.group) inGroup = row.group === group;
    else if (inGroup) keys.push(row.key);
  });
  return keys;
}

function removeLayer(name) {
  if (tolveraSite.layers[name]) tolveraSite.layers[name].remove();
  tolveraSite.layers[name] = null;
}

function isCorners(list, least) {
  return Array.isArray(list) && list.length >= least && list.every(function (p) {
    return Array.isArray(p) && p.length === 2 && Number.isFinite(p[0]) && Number.isFinite(p[1]);
  });
}

function drawHalfSquare(answer) {
  removeLayer("halfSquare");
  removeLayer("code");
  tolveraSite.halfSquare = null;
  if (!answer || typeof answer.code !== "string") {
    showGroup("halfsquare", ["code"], {error: answer && answer.error || "コードを求められません"});
    return;
  }
  showGroup("halfsquare", ["code"], {values: {code: {text: answer.code}}});
  if (!isCorners(answer.corners, 4)) return;
  tolveraSite.halfSquare = {code: answer.code, corners: answer.corners};
  tolveraSite.layers.halfSquare = L.polygon(answer.corners, HALF_SQUARE_STYLE).addTo(siteMap);
  // The code beside the square's north-east corner, clear of the marker; as a text node, since a
  // tooltip reads a string as HTML.
  tolveraSite.layers.code = L.tooltip({
    permanent: true, direction: "right", className: "tolvera-code", interactive: false
  }).setLatLng(answer.corners[2]).setContent(document.createTextNode(answer.code))
    .addTo(siteMap);
}

function drawCell(answer) {
  removeLayer("cell");
  tolveraSite.cell = null;
  // The values stand; the line over them says why their cell is not drawn.
  if (answer && typeof answer.cellReason === "string") {
    const reason = siteReason("ground");
    reason.textContent = "セルは表示しません: " + answer.cellReason;
    reason.hidden = false;
  }
  if (!answer || !isCorners(answer.cell, 3)) return;
  tolveraSite.cell = answer.cell;
  tolveraSite.layers.cell = L.polygon(answer.cell, CELL_STYLE).addTo(siteMap);
}

// The curve group's legend: an entry a curve, "—" with its reason in the title for one that is
// not drawn; under it, in the group's reason line, why.
function showCurveLegend(entries) {
  const legend = sitePanel.querySelector(".tolvera-curve-legend");
  while (legend.firstChild) legend.removeChild(legend.firstChild);
  entries.forEach(function (entry) {
    const item = L.DomUtil.create("span", "tolvera-curve-entry", legend);
    item.dataset.period = entry.period;
    if (entry.style) {
      const line = L.DomUtil.create("span", "tolvera-curve-line", item);
      line.style.borderTopColor = entry.style.colour;
      line.style.borderTopStyle = entry.style.dash ? "dashed" : "solid";
    }
    item.appendChild(document.createTextNode(entry.text));
    item.title = entry.reason || "";
  });
}

function showCurves(answer) {
  const svg = sitePanel.querySelector(".tolvera-curve-plot");
  const reason = siteReason("curve");
  const curves = answer && Array.isArray(answer.curves) ? answer.curves.filter(function (c) {
    return c && typeof c === "object" && typeof c.label === "string";
  }) : [];
  if (!curves.length) {
    const why = answer && typeof answer.error === "string" ? answer.error
                                                           : "ハザードカーブを得られません";
    tolveraSite.curves = null;
    drawCurvePlot(svg, []);
    svg.toggleAttribute("hidden", true);
    showCurveLegend([{period: "", text: "—", reason: why}]);
    reason.textContent = why;
    reason.hidden = false;
    return;
  }
  tolveraSite.curves = curves;
  const drawn = drawCurvePlot(svg, curves);
  svg.toggleAttribute("hidden", !drawn.some(function (d) { return d; }));
  const why = [];
  showCurveLegend(curves.map(function (curve, i) {
    const period = typeof curve.period === "string" ? curve.period : String(i);
    if (drawn[i]) return {period: period, text: curve.label, style: curveStyle(i)};
    const text = typeof curve.reason === "string" ? curve.reason : "描ける点がありません";
    why.push(curve.label + ": " + text);
    return {period: period, text: curve.label + " —", reason: text};
  }));
  reason.textContent = why.join("\n");
  reason.hidden = why.length === 0;
}

function showCurvesPending() {
  const svg = sitePanel.querySelector(".tolvera-curve-plot");
  tolveraSite.curves = null;
  drawCurvePlot(svg, []);
  svg.toggleAttribute("hidden", true);
  showCurveLegend([{period: "", text: "…"}]);
}

// Asks the program one question; a newer question of the same kind replaces it.
function askProgram(what, texts, answered) {
  if (siteRequests[what]) siteRequests[what].abort();
  const request = new XMLHttpRequest();
  siteRequests[what] = request;
  const finish = function (answer) {
    if (siteRequests[what] !== request) return;
    siteRequests[what] = null;
    answered(answer);
  };
  // The key tells the program that the page's own script asks (a redirect to it has none).
  request.open("GET", SITE_ADDRESS + what + "?lat=" + encodeURIComponent(texts.lat) + "&lon=" +
                      encodeURIComponent(texts.lon) + "&key=" +
                      encodeURIComponent(tolveraSettings().siteKey));
  request.timeout = SITE_TIMEOUT_MS;
  request.onload = function () {
    let answer;
    try {
      answer = JSON.parse(request.responseText);
    } catch (e) {
      answer = null;
    }
    finish(answer && typeof answer === "object" ? answer : {error: "プログラムの応答を読めません"});
  };
  request.onerror = function () { finish({error: "プログラムに問い合わせできません"}); };
  request.ontimeout = function () { finish({error: "時間内に応答がありません"}); };
  request.send();
}

// The marker is at `texts` (the texts the page reported to the program): show what is there.
function lookUpSite(texts) {
  if (!sitePanel) return;
  tolveraSite.position = {lat: texts.lat, lon: texts.lon};
  sitePanel.querySelector(".tolvera-site-hint").hidden = true;
  sitePanel.querySelector(".tolvera-site-table").hidden = false;
  removeLayer("halfSquare");
  removeLayer("code");
  removeLayer("cell");
  tolveraSite.halfSquare = null;
  tolveraSite.cell = null;
  SITE_GROUPS.forEach(function (group) {
    siteReason(group).hidden = true;
    groupKeys(group).forEach(function (key) { showValue(key, "…"); });
  });
  showCurvesPending();
  if (!inTolvera()) {
    const outside = {error: "地点の情報はプログラムの中でだけ表示できます"};
    SITE_GROUPS.forEach(function (group) { showGroup(group, groupKeys(group), outside); });
    showCurves(outside);
    return;
  }
  askProgram("halfsquare", texts, drawHalfSquare);
  askProgram("ground", texts, function (answer) {
    showGroup("ground", groupKeys("ground"), answer);
    drawCell(answer);
  });
  askProgram("hazard", texts, function (answer) {
    showGroup("hazard", groupKeys("hazard"), answer);
  });
  askProgram("curve", texts, showCurves);
}

function buildSitePanel() {
  const panel = L.DomUtil.create("div", "tolvera-site leaflet-control");
  const fold = L.DomUtil.create("button", "tolvera-site-fold", panel);
  fold.type = "button";
  const body = L.DomUtil.create("div", "tolvera-site-body", panel);
  const hint = L.DomUtil.create("div", "tolvera-site-hint", body);
  hint.textContent = "地図をクリックすると、その地点の値を表示します";
  const table = L.DomUtil.create("table", "tolvera-site-table", body);
  table.hidden = true;
  SITE_ROWS.forEach(function (row) {
    const tr = L.DomUtil.create("tr", row.group ? "tolvera-site-group" : "", table);
    if (row.group) {
      const th = L.DomUtil.create("th", "", tr);
      th.colSpan = 2;
      if (row.swatch) L.DomUtil.create("span", "tolvera-swatch tolvera-swatch-" + row.swatch, th);
      th.appendChild(document.createTextNode(row.title));
      const reasonRow = L.DomUtil.create("tr", "", table);
      const reason = L.DomUtil.create("td", "tolvera-site-reason", reasonRow);
      reason.colSpan = 2;
      reason.dataset.group = row.group;
      reason.hidden = true;
      if (row.plot) {
        const plotRow = L.DomUtil.create("tr", "", table);
        const plot = L.DomUtil.create("td", "tolvera-curve", plotRow);
        plot.colSpan = 2;
        const svg = document.createElementNS(CURVE_SVG, "svg");
        svg.setAttribute("class", "tolvera-curve-plot");
        svg.toggleAttribute("hidden", true);
        plot.appendChild(svg);
        L.DomUtil.create("div", "tolvera-curve-legend", plot);
      }
      return;
    }
    L.DomUtil.create("th", "", tr).textContent = row.label;
    L.DomUtil.create("td", "", tr).dataset.key = row.key;
  });
  const setFolded = function (folded) {
    body.hidden = folded;
    fold.textContent = folded ? "地点の情報 ▸" : "地点の情報 ▾";
    fold.title = folded ? "開く" : "たたむ";
    fold.setAttribute("aria-expanded", String(!folded));
  };
  fold.addEventListener("click", function () { setFolded(!body.hidden); });
  setFolded(false);
  L.DomEvent.disableClickPropagation(panel);
  L.DomEvent.disableScrollPropagation(panel);
  return panel;
}

function addSitePanel(map) {
  siteMap = map;
  const control = L.control({position: "topright"});
  control.onAdd = function () {
    sitePanel = buildSitePanel();
    return sitePanel;
  };
  control.addTo(map);
  return control;
}

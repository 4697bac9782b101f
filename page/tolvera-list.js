// The list window's map: every site of the list as a circle on a canvas, coloured by its factor
// on the legend's scale, the selected site ringed. Sites that overlap at the map's zoom are drawn
// as one cluster (supercluster, its index built in a worker: tolvera-list-index.js), a circle with
// their number, and a click on it zooms in to them: only what is in view is drawn, so a list of
// 100,000 sites stays smooth. The selected site's
// 500 m half square is outlined in red and labelled with its code, the hazard service's 250 m cell
// (as the service outlined it) in dashed blue labelled with the service's code, and a panel lists
// its values; every text the program hands over is set as text, never as markup. The program calls
// TolveraList.start once, then setSites, setFactors and select; a click on a site is reported to the program as a console message
// "tolvera-list:pick <row>", which is all the page can make the program do.
"use strict";

const TolveraList = (() => {
  // Lower bounds of the factor classes, and their colours (a diverging scale: blue is firm
  // ground, red amplifies most).
  const SCALE = [
    [-Infinity, "#2c7bb6"],
    [1.0, "#abd9e9"],
    [1.4, "#ffffbf"],
    [1.8, "#fdae61"],
    [2.2, "#d7191c"],
  ];
  const NO_VALUE = "#9e9e9e";
  let map = null;
  let renderer = null;
  let layer = null;
  let ring = null;
  // Every row's position (latitude, longitude: NaN for a row without one) and factor (NaN for none),
  // float32 as the program holds them.
  let positions = new Float32Array(0);
  let factors = new Float32Array(0);
  let siteCount = 0;
  let index = null;
  let markers = new Map(); // row -> the circle drawn for it, for the sites drawn on their own
  let clusters = []; // the clusters' markers drawn
  let selectedRow = -1;
  let selectedDetail = null; // what select was last given: { code, outline, values }
  let square = null; // the selected site's half square
  let cell = null; // the service's 250 m cell of the selected site
  let panel = null; // the box of the selected site's values

  function colour(factor) {
    if (typeof factor !== "number" || !isFinite(factor)) return NO_VALUE;
    let chosen = SCALE[0][1];
    // The factors come as float32: a class's bound is compared as the float32 nearest to it, so
    // that a factor of 1.4 is in the class from 1.4 on.
    for (const [from, c] of SCALE) if (factor >= Math.fround(from)) chosen = c;
    return chosen;
  }

  function legend(texts) {
    const control = L.control({ position: "bottomright" });
    control.onAdd = () => {
      const box = L.DomUtil.create("div", "tolvera-legend");
      const title = document.createElement("div");
      title.textContent = texts.title;
      box.appendChild(title);
      const labels = ["< 1.0", "1.0 – 1.4", "1.4 – 1.8", "1.8 – 2.2", "≥ 2.2"];
      SCALE.forEach(([, c], i) => {
        const row = document.createElement("div");
        const swatch = document.createElement("i");
        swatch.style.background = c;
        row.appendChild(swatch);
        row.appendChild(document.createTextNode(labels[i]));
        box.appendChild(row);
      });
      const none = document.createElement("div");
      const swatch = document.createElement("i");
      swatch.style.background = NO_VALUE;
      none.appendChild(swatch);
      none.appendChild(document.createTextNode(texts.noValue));
      box.appendChild(none);
      return box;
    };
    control.addTo(map);
  }

  // options: { tileUrl, attribution, legendTitle, noValue }
  function start(options) {
    map = L.map("map", { preferCanvas: true }).setView([36.5, 137.5], 5);
    L.tileLayer(options.tileUrl, { attribution: options.attribution, maxZoom: 18 }).addTo(map);
    renderer = L.canvas({ padding: 0.5 });
    map.on("moveend", draw);
    startWorker();
    legend({ title: options.legendTitle, noValue: options.noValue });
    const control = L.control({ position: "topright" });
    control.onAdd = () => {
      panel = L.DomUtil.create("div", "tolvera-site-values");
      panel.hidden = true;
      L.DomEvent.disableClickPropagation(panel);
      L.DomEvent.disableScrollPropagation(panel);
      return panel;
    };
    control.addTo(map);
  }

  // Lists the values ([[name, text], ...]) in the panel, each name and text as plain text.
  function showValues(values) {
    panel.replaceChildren();
    const list = document.createElement("dl");
    for (const [name, text] of values) {
      const term = document.createElement("dt");
      term.textContent = name;
      const value = document.createElement("dd");
      value.textContent = text;
      list.append(term, value);
    }
    panel.appendChild(list);
    panel.hidden = values.length === 0;
  }

  // Base64 of little-endian float32 numbers, as the program sends a list's numbers: a few bytes a
  // site rather than a text of arrays that the page would have to parse.
  function floats(base64) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return new Float32Array(bytes.buffer, 0, bytes.length >> 2);
  }

  function hasSite(row) { return row >= 0 && 2 * row + 1 < positions.length && !isNaN(positions[2 * row]); }

  // The clusters' index: in a worker (tolvera-list-index.js) where one starts, else in the page.
  let worker = null;
  let generation = 0; // of the sites: an answer for earlier sites is passed over
  let built = -1; // the generation whose index is ready
  let asked = 0; // the latest view asked for
  let shown = []; // what the latest answer put in view (TolveraListIndex.clusters)
  let drawnGeneration = -1; // the generation whose index the drawn view comes from

  function startWorker() {
    try {
      worker = new Worker("tolvera-list-index.js");
    } catch (e) {
      worker = null;
      return;
    }
    worker.onmessage = (event) => {
      const message = event.data;
      if (message.built === generation) {
        built = generation;
        draw();
      } else if (message.answer === asked && message.generation === generation) {
        show(message.items, message.generation);
      }
    };
    // A worker whose script cannot run: the index is built in the page from then on.
    worker.onerror = () => {
      worker = null;
      buildHere();
    };
  }

  function buildHere() {
    index = TolveraListIndex.build(positions);
    built = generation;
    draw();
  }

  // The rows' positions (latitude, longitude for each row) and factors, each a base64 float32
  // array (NaN: none). The clusters' index is built once for the list's positions, off the page's
  // thread where a worker runs; the map shows the sites once it is.
  function setSites(positionData, factorData) {
    positions = floats(positionData);
    factors = floats(factorData);
    let count = 0;
    let south = Infinity, west = Infinity, north = -Infinity, east = -Infinity;
    for (let row = 0; 2 * row + 1 < positions.length; ++row) {
      const lat = positions[2 * row], lon = positions[2 * row + 1];
      if (isNaN(lat) || isNaN(lon)) continue;
      ++count;
      south = Math.min(south, lat); north = Math.max(north, lat);
      west = Math.min(west, lon); east = Math.max(east, lon);
    }
    siteCount = count;
    ++generation;
    index = null;
    if (worker) {
      const copy = positions.slice();
      worker.postMessage({ sites: generation, positions: copy }, [copy.buffer]);
    } else {
      buildHere();
    }
    if (count > 0) map.fitBounds([[south, west], [north, east]], { maxZoom: 14, padding: [20, 20] });
    draw();
    if (selectedRow >= 0) select(selectedRow, false, selectedDetail);
  }

  // The rows' factors again (a base64 float32 array), the positions as they were: the sites in view
  // are drawn again in their new colours, the index stands.
  function setFactors(factorData) {
    factors = floats(factorData);
    show(shown, drawnGeneration);
  }

  // Asks for the clusters and single sites in view at the map's zoom (half a view around it too).
  function draw() {
    if (built !== generation) {
      show([], -1);
      return;
    }
    const b = map.getBounds().pad(0.5);
    const box = [b.getWest(), b.getSouth(), b.getEast(), b.getNorth()];
    const zoom = Math.round(map.getZoom());
    ++asked;
    if (worker) worker.postMessage({ ask: asked, generation, box, zoom });
    else show(TolveraListIndex.clusters(index, box, zoom), generation);
  }

  // Draws what is in view: clusters as circles with their number, sites as circles on the canvas.
  function show(items, from) {
    if (layer) layer.remove();
    layer = L.layerGroup();
    markers = new Map();
    clusters = [];
    shown = items;
    drawnGeneration = from;
    for (const [lat, lon, row, count, zoomTo] of items) {
      if (row < 0) {
        const marker = L.marker([lat, lon], {
          icon: L.divIcon({ className: "tolvera-cluster", html: String(count), iconSize: [34, 34] }),
        });
        marker.on("click", () => map.setView([lat, lon], Math.min(zoomTo, 18)));
        marker.addTo(layer);
        clusters.push(marker);
        continue;
      }
      const marker = L.circleMarker([lat, lon], {
        renderer,
        radius: 5,
        weight: 1,
        color: "#333",
        fillColor: colour(factors[row]),
        fillOpacity: 0.9,
      });
      marker.on("click", () => console.log("tolvera-list:pick " + row));
      marker.addTo(layer);
      markers.set(row, marker);
    }
    layer.addTo(map);
  }

  // Labels an outline above its northern edge or below its southern one, so that the square's code
  // and the cell's stay apart wherever the cell lies in the square.
  function labelAt(outline, label, edge, className) {
    const b = outline.getBounds();
    const at = L.latLng(edge === "north" ? b.getNorth() : b.getSouth(), b.getCenter().lng);
    outline.bindTooltip(label, { permanent: true, direction: edge === "north" ? "top" : "bottom", className });
    outline.openTooltip(at);
  }

  // Rings the row's site and brings it into view (`pan`), or clears the ring (a row without one).
  // detail: { code, outline: the half square's corners [[lat, lon] x 4], cell: the service's ring
  // [[lat, lon], ...], cellCode, values: [[name, text]] }; without a code nor outline no square is
  // drawn, without a cell no cell.
  function select(row, pan = true, detail = null) {
    selectedRow = row;
    selectedDetail = detail;
    if (ring) ring.remove();
    ring = null;
    if (square) square.remove();
    square = null;
    if (cell) cell.remove();
    cell = null;
    showValues(detail && Array.isArray(detail.values) ? detail.values : []);
    if (detail && typeof detail.code === "string" && Array.isArray(detail.outline)) {
      const label = document.createElement("span");
      label.textContent = detail.code;
      square = L.polygon(detail.outline, { renderer, color: "#e00000", weight: 2, fillOpacity: 0.08, interactive: false }).addTo(map);
      labelAt(square, label, "north", "tolvera-square-code");
    }
    if (detail && Array.isArray(detail.cell)) {
      cell = L.polygon(detail.cell, { renderer, color: "#1f5fbf", weight: 2, dashArray: "5 4", fill: false, interactive: false });
      if (typeof detail.cellCode === "string" && detail.cellCode !== "") {
        cell.addTo(map);
        const label = document.createElement("span");
        label.textContent = detail.cellCode;
        labelAt(cell, label, "south", "tolvera-cell-code");
      } else {
        cell.addTo(map);
      }
    }
    if (!hasSite(row)) return;
    const at = L.latLng(positions[2 * row], positions[2 * row + 1]);
    ring = L.circleMarker(at, { renderer, radius: 11, color: "#e00000", weight: 3, fill: false, interactive: false }).addTo(map);
    // Near enough that the 500 m square shows as a square, not a dot.
    if (pan) map.setView(at, Math.max(map.getZoom(), 15));
  }

  // For the program's tests and its picture of the map.
  function markerCount() { return siteCount; }
  function markerColour(row) { return hasSite(row) ? colour(factors[row]) : null; }
  function containerPoint(latLng) {
    const p = map.latLngToContainerPoint(latLng);
    return [Math.round(p.x), Math.round(p.y)];
  }
  function markerPoint(row) { return hasSite(row) ? containerPoint(L.latLng(positions[2 * row], positions[2 * row + 1])) : null; }
  // What is drawn: [clusters, single sites], and where the first cluster is.
  function drawn() { return [clusters.length, markers.size]; }
  function clusterPoint() { return clusters.length > 0 ? containerPoint(clusters[0].getLatLng()) : null; }
  // Whether the view drawn comes from the index of the sites last set.
  function ready() { return siteCount === 0 || drawnGeneration === generation; }

  // The outlined square's corners, as drawn ([[lat, lon] x 4]), and the panel's text.
  function outline() { return square ? square.getLatLngs()[0].map((p) => [p.lat, p.lng]) : null; }
  // The service's cell as drawn (Leaflet leaves out a closing point equal to the first), and its
  // label.
  function cellOutline() { return cell ? cell.getLatLngs()[0].map((p) => [p.lat, p.lng]) : null; }
  function cellLabel() { return cell && cell.getTooltip() ? cell.getTooltip().getElement().textContent : null; }
  function panelText() { return panel.hidden ? "" : panel.innerText; }
  function panelHtml() { return panel.innerHTML; }

  return { start, setSites, setFactors, select, ready, outline, cellOutline, cellLabel, panelText, panelHtml, markerCount, markerColour, markerPoint, drawn, clusterPoint, zoom: () => map.getZoom(), selected: () => selectedRow };
})();

// The list window's map: every site of the list as a circle on a canvas, coloured by its factor
// on the legend's scale, the selected site ringed. The program calls TolveraList.start once and
// then setSites and select; a click on a site is reported to the program as a console message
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
  let markers = [];
  let selectedRow = -1;

  function colour(factor) {
    if (typeof factor !== "number" || !isFinite(factor)) return NO_VALUE;
    let chosen = SCALE[0][1];
    for (const [from, c] of SCALE) if (factor >= from) chosen = c;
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
    legend({ title: options.legendTitle, noValue: options.noValue });
  }

  // sites[row]: [latitude, longitude, factor or null], or null for a row without a position.
  function setSites(sites) {
    if (layer) layer.remove();
    layer = L.layerGroup();
    markers = sites.map((site, row) => {
      if (!site) return null;
      const marker = L.circleMarker([site[0], site[1]], {
        renderer,
        radius: 5,
        weight: 1,
        color: "#333",
        fillColor: colour(site[2]),
        fillOpacity: 0.9,
      });
      marker.on("click", () => console.log("tolvera-list:pick " + row));
      marker.addTo(layer);
      return marker;
    });
    layer.addTo(map);
    const placed = markers.filter(Boolean);
    if (placed.length > 0) map.fitBounds(L.featureGroup(placed).getBounds(), { maxZoom: 14, padding: [20, 20] });
    if (selectedRow >= 0) select(selectedRow, false);
  }

  // Rings the row's site and brings it into view (`pan`), or clears the ring (a row without one).
  function select(row, pan = true) {
    selectedRow = row;
    if (ring) ring.remove();
    ring = null;
    const marker = markers[row];
    if (!marker) return;
    ring = L.circleMarker(marker.getLatLng(), { renderer, radius: 11, color: "#e00000", weight: 3, fill: false, interactive: false }).addTo(map);
    if (pan) map.setView(marker.getLatLng(), Math.max(map.getZoom(), 12));
  }

  // For the program's tests and its picture of the map.
  function markerCount() { return markers.filter(Boolean).length; }
  function markerColour(row) { return markers[row] ? markers[row].options.fillColor : null; }
  function markerPoint(row) {
    if (!markers[row]) return null;
    const p = map.latLngToContainerPoint(markers[row].getLatLng());
    return [Math.round(p.x), Math.round(p.y)];
  }

  return { start, setSites, select, markerCount, markerColour, markerPoint, selected: () => selectedRow };
})();

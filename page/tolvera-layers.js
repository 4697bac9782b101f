// The map's layers: three GSI base maps, and two maps of the hazard service (WMS 1.3.0) as
// overlays with an opacity control and the legend the service draws. Each layer's source is
// credited while the layer is on (Leaflet's attribution follows the layers).
"use strict";

const GSI_ATTRIBUTION =
  '<a href="https://maps.gsi.go.jp/development/ichiran.html">地理院タイル</a>';
const JSHIS_ATTRIBUTION =
  '<a href="https://www.j-shis.bosai.go.jp/">J-SHIS 地震ハザードステーション</a>';
const OVERLAY_OPACITY = 0.6;

const HAZARD_OVERLAYS = [
  {
    name: "表層地盤増幅率（2020年）",
    path: "/map/wms/sstrct/V4",
    layer: "Z-V4-JAPAN-AMP-VS400_M250-IDARV2"
  },
  {
    name: "震度6弱以上の30年確率（2024年）",
    path: "/map/wms/pshm/Y2024",
    layer: "P-Y2024-MAP-AVR-TTL_MTTL-T30_I55_PS"
  }
];

function serviceAddress(path) {
  return tolveraSettings().serviceBaseUrl.replace(/\/+$/, "") + path;
}

function legendAddress(overlay) {
  return serviceAddress(overlay.path) + "?SERVICE=WMS&VERSION=1.3.0&REQUEST=GetLegendGraphic" +
         "&SLD_VERSION=1.1.0&FORMAT=image%2Fpng&LAYER=" + encodeURIComponent(overlay.layer);
}

// One row of the overlay box: the overlay's name, its opacity and, once it has loaded, its legend.
function overlayRow(overlay, layer) {
  const row = L.DomUtil.create("div", "tolvera-overlay");
  const title = L.DomUtil.create("div", "tolvera-overlay-title", row);
  title.textContent = overlay.name;
  const label = L.DomUtil.create("label", "tolvera-overlay-opacity", row);
  label.textContent = "不透明度 ";
  const slider = L.DomUtil.create("input", "", label);
  slider.type = "range";
  slider.min = "0";
  slider.max = "100";
  slider.value = String(Math.round(OVERLAY_OPACITY * 100));
  slider.setAttribute("aria-label", overlay.name + "の不透明度");
  slider.addEventListener("input", function () {
    layer.setOpacity(Number(slider.value) / 100);
  });
  // The legend shows only when the service has one to give.
  const legend = L.DomUtil.create("img", "tolvera-overlay-legend", row);
  legend.alt = "";
  legend.hidden = true;
  legend.addEventListener("load", function () { legend.hidden = false; });
  legend.addEventListener("error", function () { legend.hidden = true; });
  legend.src = legendAddress(overlay);
  return row;
}

// Base maps, overlays, the layer control and the overlay box. onTileProblem(failed) tells
// whether the base map's tiles fail (no network) or load again.
function addMapLayers(map, onTileProblem) {
  const settings = tolveraSettings();
  const tileOptions = {attribution: GSI_ATTRIBUTION, minZoom: 2, maxZoom: 18};
  const bases = {
    "標準地図": L.tileLayer(settings.tileUrl, tileOptions),
    "淡色地図": L.tileLayer(settings.paleTileUrl, tileOptions),
    "写真": L.tileLayer(settings.photoTileUrl, tileOptions)
  };
  Object.keys(bases).forEach(function (name) {
    bases[name].on("tileerror", function () { onTileProblem(true); });
    bases[name].on("tileload", function () { onTileProblem(false); });
  });
  bases["標準地図"].addTo(map);

  const overlays = {};
  const box = L.control({position: "bottomleft"});
  box.onAdd = function () {
    const div = L.DomUtil.create("div", "tolvera-overlays leaflet-control");
    div.hidden = true;
    L.DomEvent.disableClickPropagation(div);
    L.DomEvent.disableScrollPropagation(div);
    return div;
  };
  box.addTo(map);
  const rows = new Map();
  HAZARD_OVERLAYS.forEach(function (overlay) {
    const layer = L.tileLayer.wms(serviceAddress(overlay.path), {
      layers: overlay.layer,
      styles: "",
      format: "image/png",
      transparent: true,
      version: "1.3.0",
      opacity: OVERLAY_OPACITY,
      attribution: JSHIS_ATTRIBUTION,
      maxZoom: 18
    });
    overlays[overlay.name] = layer;
    layer.on("add", function () {
      const row = overlayRow(overlay, layer);
      rows.set(layer, row);
      box.getContainer().appendChild(row);
      box.getContainer().hidden = false;
    });
    layer.on("remove", function () {
      const row = rows.get(layer);
      if (row) row.remove();
      rows.delete(layer);
      box.getContainer().hidden = rows.size === 0;
    });
  });

  const control = L.control.layers(bases, overlays, {position: "topright"}).addTo(map);
  const toggle = control.getContainer().querySelector(".leaflet-control-layers-toggle");
  if (toggle) {
    toggle.title = "地図と重ねる図";
    toggle.setAttribute("aria-label", "地図と重ねる図");
  }
  return {bases: bases, overlays: overlays, control: control};
}

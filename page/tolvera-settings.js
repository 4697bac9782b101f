// The addresses the map page uses. In the program they come from its settings: the program puts
// them on window.TOLVERA_SETTINGS, read-only, before the page's own script runs. In a plain
// browser there is none, and the page uses GSI's services and the hazard service's own address.
"use strict";

const TOLVERA_DEFAULT_SETTINGS = Object.freeze({
  serviceBaseUrl: "https://www.j-shis.bosai.go.jp",
  tileUrl: "https://cyberjapandata.gsi.go.jp/xyz/std/{z}/{x}/{y}.png",
  paleTileUrl: "https://cyberjapandata.gsi.go.jp/xyz/pale/{z}/{x}/{y}.png",
  photoTileUrl: "https://cyberjapandata.gsi.go.jp/xyz/seamlessphoto/{z}/{x}/{y}.jpg",
  addressSearchUrl: "https://msearch.gsi.go.jp/address-search/AddressSearch?q=",
  problems: Object.freeze([])
});

// True when the page runs in the program (which also answers the site panel's questions).
function inTolvera() {
  return typeof window.TOLVERA_SETTINGS === "object" && window.TOLVERA_SETTINGS !== null;
}

function tolveraSettings() {
  return inTolvera() ? window.TOLVERA_SETTINGS : TOLVERA_DEFAULT_SETTINGS;
}

// The map page of Tolvera: a map of Japan on GSI tiles (tolvera-layers.js). A click reports its
// position to the program; codeAddress(address) looks an address up with the GSI address search
// and reports the position and the found address. Either way the site panel shows what is there
// (tolvera-site.js). Reports go to window.external.Caption:
//   "p:" longitude "," latitude  (decimal degrees, "." and 6 decimals)
//   "a:" address                  (the title of the address search's first hit)
// The addresses of the tiles, the address search and the hazard service come from the program's
// settings (tolvera-settings.js).
"use strict";

const JAPAN_CENTRE = [36.2, 138.25];
const JAPAN_ZOOM = 5;
const FOUND_ZOOM = 15;
const ADDRESS_PREFIX = "a:";
const NOTICE_MS = 6000;
const SEARCH_TIMEOUT_MS = 15000;

let tolveraMap = null;
let marker = null;
let tileNoticeShown = false;
let noticeTimer = 0;

// The address search answering codeAddress (from the settings), and how long it may take; a test
// may shorten the time before calling.
function geocoderAddress() {
  return tolveraSettings().addressSearchUrl;
}

function searchTimeout() {
  const ms = window.TOLVERA_GEOCODER_TIMEOUT_MS;
  return typeof ms === "number" && ms > 0 ? ms : SEARCH_TIMEOUT_MS;
}

// A text with a lone surrogate cannot be sent (encodeURIComponent throws): each one is searched
// as U+FFFD, the replacement character.
function wellFormed(text) {
  return text.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g,
                      "\uFFFD");
}

function showNotice(text, lasting) {
  const notice = document.getElementById("notice");
  if (!notice) return;
  notice.textContent = text;
  notice.hidden = false;
  window.clearTimeout(noticeTimer);
  noticeTimer = lasting ? 0 : window.setTimeout(function () { notice.hidden = true; }, NOTICE_MS);
}

function hideNotice() {
  const notice = document.getElementById("notice");
  if (notice) notice.hidden = true;
}

// Only a program that gives the page a Caption hears from it; in a plain browser this is silent.
function report(message) {
  const external = window.external;
  if (external && typeof external === "object" && "Caption" in external) {
    external.Caption = message;
  }
}

// The position as the page reports it, and as the site panel asks about it: the program reads
// the same texts for 取得.
function positionTexts(latlng) {
  return {lat: latlng.lat.toFixed(6), lon: latlng.lng.toFixed(6)};
}

function positionReport(latlng) {
  const texts = positionTexts(latlng);
  return "p:" + texts.lon + "," + texts.lat;
}

function placeMarker(latlng) {
  if (marker) marker.setLatLng(latlng);
  else marker = L.marker(latlng).addTo(tolveraMap);
}

function firstHit(features) {
  if (!Array.isArray(features) || features.length === 0) return null;
  const hit = features[0];
  const coordinates = hit && hit.geometry && hit.geometry.coordinates;
  if (!Array.isArray(coordinates) || coordinates.length < 2) return null;
  const lon = Number(coordinates[0]);
  const lat = Number(coordinates[1]);
  if (!Number.isFinite(lon) || !Number.isFinite(lat)) return null;
  const title = hit.properties && typeof hit.properties.title === "string"
                  ? hit.properties.title : "";
  return {latlng: L.latLng(lat, lon), title: title};
}

// Called by the program with the address as the user typed it. The answer comes later, as
// reports, once the address search has replied.
function codeAddress(address) {
  const text = String(address);
  if (!tolveraMap) {
    showNotice("地図を表示できないため住所を検索できません");
    return Promise.resolve();
  }
  // A service that never answers ends in a notice, not in a search that waits for ever.
  const abort = new AbortController();
  let timedOut = false;
  const timer = window.setTimeout(function () {
    timedOut = true;
    abort.abort();
  }, searchTimeout());
  return fetch(geocoderAddress() + encodeURIComponent(wellFormed(text)), {signal: abort.signal})
    .then(function (response) {
      if (!response.ok) throw new Error("HTTP " + response.status);
      return response.json();
    })
    .then(function (features) {
      window.clearTimeout(timer);
      const hit = firstHit(features);
      if (!hit) {
        showNotice("「" + text + "」は見つかりませんでした");
        return;
      }
      tolveraMap.setView(hit.latlng, Math.max(tolveraMap.getZoom(), FOUND_ZOOM));
      placeMarker(hit.latlng);
      report(positionReport(hit.latlng));
      if (hit.title) report(ADDRESS_PREFIX + hit.title);
      lookUpSite(positionTexts(hit.latlng));
    }, function () {
      window.clearTimeout(timer);
      showNotice(timedOut ? "住所検索サービスが応答しません（しばらくしてからやり直してください）"
                          : "住所検索サービスに接続できません（ネットワークを確認してください）");
    });
}

function startMap() {
  if (typeof L === "undefined") {
    showNotice("地図ライブラリ (Leaflet) を読み込めません", true);
    return;
  }
  tolveraMap = L.map("map", {
    center: JAPAN_CENTRE, zoom: JAPAN_ZOOM, worldCopyJump: true, zoomControl: false
  });
  window.tolveraMap = tolveraMap;
  L.control.zoom({zoomInTitle: "拡大", zoomOutTitle: "縮小"}).addTo(tolveraMap);
  addMapLayers(tolveraMap, function (failed) {
    if (failed && !tileNoticeShown) {
      tileNoticeShown = true;
      showNotice("地図タイルを読み込めません（ネットワークに接続できないようです）", true);
    } else if (!failed && tileNoticeShown) {
      tileNoticeShown = false;
      hideNotice();
    }
  });
  addSitePanel(tolveraMap);
  tolveraMap.on("click", function (event) {
    const latlng = event.latlng.wrap();
    placeMarker(latlng);
    report(positionReport(latlng));
    lookUpSite(positionTexts(latlng));
  });
  const problems = tolveraSettings().problems;
  if (problems.length > 0) showNotice(problems.join(" / "), true);
}

document.addEventListener("DOMContentLoaded", startMap);

// The map page of Tolvera: a map of Japan on GSI tiles (tolvera-layers.js). A click reports its
// position to the program; codeAddress(address) looks an address up with the GSI address search
// and reports the position and the found address; showPosition(latitude, longitude) shows the
// position that 取得 looked up. Each way the site panel shows what is there (tolvera-site.js).
// Reports go to window.external.Caption:
//   "p:" longitude "," latitude  (decimal degrees, "." and 6 decimals)
//   "a:" address                  (the title of the address search's first hit, at most 1000
//                                 characters, without controls of bidirectional text)
// A hit outside Japan, or not at a position of finite numbers, is not shown: the page says why.
// The addresses of the tiles, the address search and the hazard service come from the program's
// settings (tolvera-settings.js).
"use strict";

const JAPAN_CENTRE = [36.2, 138.25];
const JAPAN_ZOOM = 5;
const FOUND_ZOOM = 15;
const ADDRESS_PREFIX = "a:";
const NOTICE_MS = 6000;
const SEARCH_TIMEOUT_MS = 15000;
// A hit is a position in Japan (the hazard service's area, as the program judges it); anything
// else is some fault of the reply, and a map asked to show it may exhaust the page's memory.
const JAPAN_BOUNDS = {south: 20, north: 46, west: 122, east: 154};
// Far longer than any address, far shorter than what one report to the program may carry.
const MAX_TITLE = 1000;
// The search's reply is read only up to this size (a reply of a few hundred hits is 100 kB).
const MAX_SEARCH_REPLY = 4 * 1024 * 1024;
// Controls of bidirectional text: an address holding them could be made to read backwards.
const BIDI_CONTROLS = /[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/g;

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
// True when the program took the report (it refuses one it cannot carry).
function report(message) {
  const external = window.external;
  if (!external || typeof external !== "object" || !("Caption" in external)) return false;
  try {
    external.Caption = message;
    return true;
  } catch (e) {
    return false;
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

// The first hit of the search's reply: {latlng, title}, {fault} when it cannot be shown, or null
// when there is none.
function firstHit(features) {
  if (!Array.isArray(features) || features.length === 0) return null;
  const hit = features[0];
  const coordinates = hit && hit.geometry && hit.geometry.coordinates;
  if (!Array.isArray(coordinates) || coordinates.length < 2) return null;
  const lon = Number(coordinates[0]);
  const lat = Number(coordinates[1]);
  if (!Number.isFinite(lon) || !Number.isFinite(lat)) return {fault: "位置が数値ではありません"};
  if (lat < JAPAN_BOUNDS.south || lat > JAPAN_BOUNDS.north || lon < JAPAN_BOUNDS.west ||
      lon > JAPAN_BOUNDS.east) {
    return {fault: "位置が日本の範囲外です"};
  }
  const title = hit.properties && typeof hit.properties.title === "string"
                  ? hit.properties.title.replace(BIDI_CONTROLS, "") : "";
  return {latlng: L.latLng(lat, lon), title: title};
}

// The search's reply as JSON, or a fault: a reply too long for any real search, or no JSON.
function searchFeatures(text) {
  if (text.length > MAX_SEARCH_REPLY) throw new Error("住所検索サービスの応答が長すぎます");
  try {
    return JSON.parse(text);
  } catch (e) {
    throw new Error("住所検索サービスの応答を読めません");
  }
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
  let unreadable = null;
  return fetch(geocoderAddress() + encodeURIComponent(wellFormed(text)), {signal: abort.signal})
    .then(function (response) {
      if (!response.ok) throw new Error("HTTP " + response.status);
      return response.text();
    })
    .then(function (reply) {
      window.clearTimeout(timer);
      let hit;
      try {
        hit = firstHit(searchFeatures(reply));
      } catch (e) {
        unreadable = e.message;
        throw e;
      }
      if (!hit) {
        showNotice("「" + text + "」は見つかりませんでした");
        return;
      }
      if (hit.fault) {
        showNotice("「" + text + "」の検索結果は表示できません（" + hit.fault + "）");
        return;
      }
      tolveraMap.setView(hit.latlng, Math.max(tolveraMap.getZoom(), FOUND_ZOOM));
      placeMarker(hit.latlng);
      report(positionReport(hit.latlng));
      // The panel follows the marker whatever becomes of the address.
      lookUpSite(positionTexts(hit.latlng));
      if (hit.title.length > MAX_TITLE) {
        showNotice("見つかった住所の名前が長すぎるため、住所欄には入れません");
      } else if (hit.title && !report(ADDRESS_PREFIX + hit.title)) {
        showNotice("見つかった住所を住所欄に入れられません");
      }
    }).catch(function () {
      window.clearTimeout(timer);
      showNotice(unreadable ? unreadable
                 : timedOut ? "住所検索サービスが応答しません（しばらくしてからやり直してください）"
                            : "住所検索サービスに接続できません（ネットワークを確認してください）");
    });
}

// Called by the program after 取得 with the position it looked up, as two numbers in text ("."
// always): the marker, both outlines and the site panel move there, so that the map shows the
// site whose values the window shows. Nothing is reported back: the position is the window's.
function showPosition(latitude, longitude) {
  if (!tolveraMap) return;
  const lat = Number(latitude);
  const lon = Number(longitude);
  // Far beyond the earth a position cannot be drawn; the window says what is wrong with it.
  if (!Number.isFinite(lat) || !Number.isFinite(lon) || Math.abs(lat) > 90 ||
      Math.abs(lon) > 180) return;
  const latlng = L.latLng(lat, lon);
  tolveraMap.setView(latlng, Math.max(tolveraMap.getZoom(), FOUND_ZOOM));
  placeMarker(latlng);
  lookUpSite({lat: String(latitude), lon: String(longitude)});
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

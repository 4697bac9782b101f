// The page channel's script under node, without a browser: the script exactly as the program puts
// it into a page (printed by PrintChannelScript), run against a fake window whose prompt() is a
// test transport that records every request and answers as the test says. What it checks: the
// framing of requests, the tags of the values that cross, the answers and the errors the page
// sees, and what the script refuses to do.
//
//   node channel-script.test.js PATH-OF-PrintChannelScript

"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");

const printer = process.argv[2];
if (!printer) throw new Error("usage: node channel-script.test.js PATH-OF-PrintChannelScript");

const TOKEN = "secret-0123456789abcdef";
const PAGE = "file:///opt/tolvera/Tolvera.html";
const MARKER = "\u0001tolvera-channel\u0001";
const script = execFileSync(printer, [TOKEN, PAGE], { encoding: "utf8" });

// The program's side of the transport: every request parsed, and an answer for each.
class TestTransport {
  constructor() {
    this.requests = [];
    this.answer = () => JSON.stringify({ value: { u: 1 } });
  }
  prompt(text, defaultText) {
    assert.equal(typeof text, "string");
    assert.ok(text.startsWith(MARKER), "every request starts with the marker");
    assert.equal(defaultText, "");
    const request = JSON.parse(text.slice(MARKER.length));
    this.requests.push(request);
    if (request.op === "open") return "{}";
    return this.answer(request);
  }
  // The requests after the document's open.
  calls() {
    return this.requests.filter((r) => r.op !== "open");
  }
}

// A window as the engine shows it to the injected script: the top frame at `href`.
function load(href = PAGE, options = {}) {
  const transport = new TestTransport();
  if (options.refuseOpen) transport.prompt = () => null;
  const window = new EventTarget();
  window.top = options.frame ? {} : window;
  window.location = { href };
  window.prompt = (text, defaultText) => transport.prompt(text, defaultText);
  new Function("window", "crypto", script)(window, globalThis.crypto);
  return { window, transport };
}

function answering(transport, reply) {
  transport.answer = typeof reply === "function" ? reply : () => JSON.stringify(reply);
}

test("a new document announces itself once, with the secret and a random name", () => {
  const { transport } = load();
  assert.equal(transport.requests.length, 1);
  const [open] = transport.requests;
  assert.deepEqual(Object.keys(open).sort(), ["doc", "op", "token"]);
  assert.equal(open.op, "open");
  assert.equal(open.token, TOKEN);
  assert.match(open.doc, /^[0-9a-f]+-[0-9a-f]+-[0-9a-f]+-[0-9a-f]+$/);
  assert.notEqual(load().transport.requests[0].doc, open.doc, "each document its own name");
});

test("only the top frame of the map page gets window.external", () => {
  const cases = [
    { name: "the map page", href: PAGE, external: true },
    { name: "the map page with a fragment", href: PAGE + "#35.6/139.7", external: true },
    { name: "the same address percent-encoded", href: "file:///opt/%74olvera/Tolvera.html", external: true },
    { name: "another file", href: "file:///opt/tolvera/Other.html", external: false },
    { name: "a sibling folder that starts with the page's", href: "file:///opt/tolvera2/Tolvera.html", external: false },
    { name: "a web page", href: "https://example.org/Tolvera.html", external: false },
    { name: "a frame of the map page", href: PAGE, frame: true, external: false },
  ];
  for (const c of cases) {
    const { window, transport } = load(c.href, { frame: c.frame });
    assert.equal("external" in window, c.external, c.name);
    assert.equal(transport.requests.length, c.external ? 1 : 0, c.name);
  }
});

test("a property read is one get of the external object, and its answer is decoded", () => {
  const cases = [
    { reply: { u: 1 }, value: undefined },
    { reply: { z: 1 }, value: null },
    { reply: { b: false }, value: false },
    { reply: { n: -2.5 }, value: -2.5 },
    { reply: { d: "NaN" }, value: NaN },
    { reply: { d: "Infinity" }, value: Infinity },
    { reply: { d: "-Infinity" }, value: -Infinity },
    { reply: { s: "35.6895,139.6917" }, value: "35.6895,139.6917" },
    { reply: { s: "" }, value: "" },
  ];
  for (const c of cases) {
    const { window, transport } = load();
    answering(transport, { value: c.reply });
    assert.deepEqual(window.external.Caption, c.value, JSON.stringify(c.reply));
    assert.deepEqual(transport.calls(), [
      { token: TOKEN, doc: transport.requests[0].doc, op: "get", id: 0, name: "Caption" },
    ]);
  }
});

test("an object in an answer becomes a proxy that asks about its own id", () => {
  const { window, transport } = load();
  answering(transport, (r) => JSON.stringify({ value: r.id === 0 ? { o: 7 } : { s: "Form1" } }));
  const application = window.external.Application;
  assert.equal(typeof application, "object");
  assert.equal(application.Name, "Form1");
  const [first, second] = transport.calls();
  assert.equal(first.id, 0);
  assert.equal(second.id, 7);
  assert.equal(second.name, "Name");
});

test("a write sends the value tagged, and a value that cannot cross is refused unsent", () => {
  const { window, transport } = load();
  answering(transport, (r) => JSON.stringify({ value: r.op === "get" ? { o: 3 } : { u: 1 } }));
  const proxy = window.external.Screen;
  const cases = [
    { value: undefined, tagged: { u: 1 } },
    { value: null, tagged: { z: 1 } },
    { value: true, tagged: { b: true } },
    { value: 0, tagged: { n: 0 } },
    { value: 1.5e300, tagged: { n: 1.5e300 } },
    { value: NaN, tagged: { d: "NaN" } },
    { value: -Infinity, tagged: { d: "-Infinity" } },
    { value: "p:1,2", tagged: { s: "p:1,2" } },
    { value: proxy, tagged: { o: 3 } },
  ];
  for (const c of cases) {
    transport.requests.length = 0;
    window.external.Caption = c.value;
    assert.equal(transport.requests.length, 1);
    const [put] = transport.requests;
    assert.equal(put.op, "put");
    assert.equal(put.id, 0);
    assert.equal(put.name, "Caption");
    assert.deepEqual(put.value, c.tagged, JSON.stringify(c.tagged));
  }
  for (const value of [{}, [1], () => 1, Symbol("s"), 10n]) {
    transport.requests.length = 0;
    assert.throws(() => { window.external.Caption = value; },
                  { name: "TypeError", message: "This value cannot be handed to the program" });
    assert.equal(transport.requests.length, 0, "nothing sent for " + typeof value);
  }
});

test("a method is learnt by a get, then called with its arguments tagged", () => {
  const { window, transport } = load();
  answering(transport, (r) =>
    JSON.stringify(r.op === "get" ? { method: true } : { value: { s: "called " + r.args.length } }));
  const codeAddress = window.external.codeAddress;
  assert.equal(typeof codeAddress, "function");
  assert.equal(codeAddress("東京都新宿区", 2, undefined), "called 3");
  const call = transport.calls()[1];
  assert.equal(call.op, "call");
  assert.equal(call.id, 0);
  assert.equal(call.name, "codeAddress");
  assert.deepEqual(call.args, [{ s: "東京都新宿区" }, { n: 2 }, { u: 1 }]);
});

test("`in` asks the program, and symbols and then never reach it", () => {
  const { window, transport } = load();
  answering(transport, (r) => JSON.stringify({ value: { b: r.name === "Caption" } }));
  assert.equal("Caption" in window.external, true);
  assert.equal("Nothing" in window.external, false);
  assert.deepEqual(transport.calls().map((r) => [r.op, r.name]),
                   [["has", "Caption"], ["has", "Nothing"]]);
  transport.requests.length = 0;
  assert.equal(window.external.then, undefined, "a proxy is no promise");
  assert.equal(window.external[Symbol.toPrimitive], undefined);
  assert.equal(Symbol.iterator in window.external, false);
  assert.equal(transport.requests.length, 0);
});

test("the program's errors and refusals reach the page as Errors", () => {
  const cases = [
    { name: "an error answer", answer: JSON.stringify({ error: "ZeroPad: 範囲外" }), message: "ZeroPad: 範囲外" },
    { name: "a refused request", answer: null, message: "The program refused the request" },
    { name: "no answer at all", answer: undefined, message: "The program refused the request" },
  ];
  for (const c of cases) {
    const { window, transport } = load();
    answering(transport, () => c.answer);
    assert.throws(() => window.external.Caption, { name: "Error", message: c.message }, c.name);
    assert.throws(() => { window.external.Caption = "x"; }, { name: "Error", message: c.message }, c.name);
  }
});

test("the external object cannot be replaced, redefined or inspected", () => {
  const { window, transport } = load();
  const external = window.external;
  assert.equal(Reflect.set(window, "external", {}), false);
  assert.equal(window.external, external);
  assert.equal(Reflect.deleteProperty(external, "Caption"), false);
  assert.equal(Reflect.defineProperty(external, "Caption", { value: 1 }), false);
  assert.deepEqual(Object.keys(external), []);
  assert.equal(Object.getPrototypeOf(external), null);
  assert.equal(Reflect.setPrototypeOf(external, {}), false);
  assert.equal(transport.calls().length, 0);
});

test("a page that replaces JSON or prompt, or watches Object.prototype, neither breaks the channel nor sees the secret", () => {
  const { window, transport } = load();
  const answer = JSON.stringify({ value: { s: "still here" } });
  answering(transport, () => answer);
  const stringify = JSON.stringify;
  const seen = [];
  Object.defineProperty(Object.prototype, "token", {
    configurable: true,
    set(value) { seen.push(value); },
    get() { return undefined; },
  });
  JSON.stringify = () => "{}";
  window.prompt = () => "{\"value\":{\"s\":\"forged\"}}";
  try {
    assert.equal(window.external.Caption, "still here");
  } finally {
    JSON.stringify = stringify;
    delete Object.prototype.token;
  }
  assert.deepEqual(seen, [], "the secret never passes through the page's setter");
  assert.equal(transport.calls()[0].token, TOKEN);
});

test("a document whose early open is refused announces itself when its DOM is ready", () => {
  const { window, transport } = load(PAGE, { refuseOpen: true });
  assert.equal(transport.requests.length, 0);
  transport.prompt = TestTransport.prototype.prompt;
  window.dispatchEvent(new Event("DOMContentLoaded"));
  assert.deepEqual(transport.requests.map((r) => r.op), ["open"]);
  window.dispatchEvent(new Event("DOMContentLoaded"));
  assert.equal(transport.requests.length, 1, "once only");
});

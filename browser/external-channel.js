// window.external for the map page: put into the page by the program (browser/ChannelScript.cpp)
// before any of the page's own script runs, its four placeholders (the browser's secret, the map
// page's address, the start of every request and the protocol's words) replaced by JSON values. Reads, writes and calls on window.external and the proxies it hands
// out travel synchronously to the program as prompt() requests (ChannelProtocol.h has the wire).
//
// The script keeps its own copies of the built-ins it relies on, taken before the page's script
// runs, so a page that replaces prompt() or JSON for its own ends does not break its channel.
(function () {
"use strict";
const TOKEN = @TOKEN@;
const PAGE = @PAGE@;
const MARKER = @MARKER@;
// The protocol's words (browser/ChannelProtocol.h), handed in by the program.
const PROTOCOL = @PROTOCOL@;
const F = PROTOCOL.field, OP = PROTOCOL.op, R = PROTOCOL.reply, T = PROTOCOL.tag;
if (window.top !== window) return;
const withoutHash = function (href) {
  const i = href.indexOf("#");
  return i < 0 ? href : href.slice(0, i);
};
const sameAddress = function (a, b) {
  if (a === b) return true;
  try { return decodeURI(a) === decodeURI(b); } catch (e) { return false; }
};
if (!sameAddress(withoutHash(String(window.location.href)), PAGE)) return;

const apply = Reflect.apply;
const nativePrompt = window.prompt;
const stringify = JSON.stringify;
const parse = JSON.parse;
const hasOwn = Object.prototype.hasOwnProperty;
const createObject = Object.create;
const defineProperty = Object.defineProperty;
const ErrorType = Error;
const TypeErrorType = TypeError;
const ProxyType = Proxy;
const RegistryType = FinalizationRegistry;
const weakGet = WeakMap.prototype.get;
const weakSet = WeakMap.prototype.set;
const addListener = EventTarget.prototype.addEventListener;
const numberOf = Number;
const isFiniteNumber = Number.isFinite;

const words = new Uint32Array(4);
crypto.getRandomValues(words);
const DOC = words[0].toString(16) + "-" + words[1].toString(16) + "-" +
            words[2].toString(16) + "-" + words[3].toString(16);

const idOf = new WeakMap();
let opened = false;

function own(object, name) { return apply(hasOwn, object, [name]); }

function send(request) {
  // The secret goes only into an object without a prototype: a setter or toJSON that the page
  // puts on Object.prototype would otherwise see it, and could hand it to a frame of its own.
  const wire = createObject(null);
  wire[F.token] = TOKEN;
  wire[F.doc] = DOC;
  const fields = [F.op, F.id, F.name, F.value, F.args];
  for (let i = 0; i < fields.length; ++i)
    if (own(request, fields[i])) wire[fields[i]] = request[fields[i]];
  const answer = apply(nativePrompt, window, [MARKER + stringify(wire), ""]);
  if (typeof answer !== "string") throw new ErrorType("The program refused the request");
  opened = true;
  const reply = parse(answer);
  if (own(reply, R.error)) throw new ErrorType(reply[R.error]);
  return reply;
}

function encode(value) {
  switch (typeof value) {
  case "undefined": return {[T.undefined]: 1};
  case "boolean": return {[T.boolean]: value};
  case "string": return {[T.text]: value};
  case "number": return isFiniteNumber(value) ? {[T.number]: value} : {[T.otherNumber]: "" + value};
  case "object":
    if (value === null) return {[T.null]: 1};
    // fall through: a proxy of ours is an object
  case "function": {
    const id = apply(weakGet, idOf, [value]);
    if (id !== undefined) return {[T.object]: id};
  }
  }
  throw new TypeErrorType("This value cannot be handed to the program");
}

const registry = new RegistryType(function (id) {
  try { send({[F.op]: OP.release, [F.id]: id}); } catch (e) { /* the document is going away */ }
});

function decode(value) {
  if (own(value, T.object)) return objectProxy(value[T.object], true);
  if (own(value, T.text)) return value[T.text];
  if (own(value, T.number)) return value[T.number];
  if (own(value, T.boolean)) return value[T.boolean];
  if (own(value, T.otherNumber)) return numberOf(value[T.otherNumber]);
  if (own(value, T.null)) return null;
  return undefined;
}

function objectProxy(id, releasable) {
  let proxy;
  const handler = {
    get: function (target, name) {
      if (typeof name !== "string" || name === "then") return undefined;
      const reply = send({[F.op]: OP.get, [F.id]: id, [F.name]: name});
      if (own(reply, R.method)) {
        // Holding the proxy keeps its object alive as long as the method can still be called.
        const self = proxy;
        return function () {
          const args = [];
          for (let i = 0; i < arguments.length; ++i) args[i] = encode(arguments[i]);
          const request = {[F.op]: OP.call, [F.id]: apply(weakGet, idOf, [self]), [F.name]: name,
                           [F.args]: args};
          return decode(send(request)[R.value]);
        };
      }
      return decode(reply[R.value]);
    },
    set: function (target, name, value) {
      if (typeof name !== "string") return false;
      send({[F.op]: OP.put, [F.id]: id, [F.name]: name, [F.value]: encode(value)});
      return true;
    },
    has: function (target, name) {
      if (typeof name !== "string") return false;
      return send({[F.op]: OP.has, [F.id]: id, [F.name]: name})[R.value][T.boolean] === true;
    },
    deleteProperty: function () { return false; },
    defineProperty: function () { return false; },
    ownKeys: function () { return []; },
    getOwnPropertyDescriptor: function () { return undefined; },
    setPrototypeOf: function () { return false; }
  };
  proxy = new ProxyType(createObject(null), handler);
  apply(weakSet, idOf, [proxy, id]);
  if (releasable) registry.register(proxy, id);
  return proxy;
}

defineProperty(window, "external", {
  value: objectProxy(PROTOCOL.externalObjectId, false), enumerable: true, configurable: false, writable: false
});

// Announce the new document at once, so that the program lets go of the objects of the one it
// replaces; if the engine does not take a request this early, announce it when the DOM is ready.
try { send({[F.op]: OP.open}); } catch (e) {
  apply(addListener, window, ["DOMContentLoaded", function () {
    if (!opened) { try { send({[F.op]: OP.open}); } catch (e2) { /* refused: nothing to announce */ } }
  }, true]);
}
})();

#pragma once
// The wire protocol of the map page's window.external, defined once for both sides: the program
// reads requests with these words, and the injected script (external-channel.js) gets them as
// its PROTOCOL object, built from Words below when the script is put into the page.
//
// A request is the channel marker followed by a JSON object:
//   {token, doc, op, id?, name?, value?, args?}
// token is the secret of the browser, doc the random name the script gave its document, op one
// of the operations below, id the object asked (0: the document's external object), name the
// member, value one tagged value (put), args an array of tagged values (call).
// The answer is a JSON object: {value: tagged} or {method: true} (get of a method), or
// {error: text}, which the page's call throws as an Error. A refused request (wrong token,
// malformed text, a document that has gone) gets no answer at all: the script's prompt() returns
// null, and the page's call throws.
//
// A tagged value is an object with exactly one of the tags below, so that undefined, null, NaN,
// the infinities and object references survive JSON.

#include <array>
#include <string_view>

namespace ChannelProtocol {

// Starts every request's prompt text; no ordinary prompt text of a page starts with it.
inline constexpr std::string_view Marker = "\x01tolvera-channel\x01";

// Request fields.
namespace Field {
inline constexpr std::string_view Token = "token";
inline constexpr std::string_view Document = "doc";
inline constexpr std::string_view Op = "op";
inline constexpr std::string_view Id = "id";
inline constexpr std::string_view Name = "name";
inline constexpr std::string_view Value = "value";
inline constexpr std::string_view Args = "args";
} // namespace Field

// Operations (the op field).
namespace Op {
inline constexpr std::string_view Open = "open";       // a new document announces itself
inline constexpr std::string_view Release = "release"; // the page's proxy of id was collected
inline constexpr std::string_view Has = "has";         // `name in proxy`
inline constexpr std::string_view Get = "get";         // read a property, or learn it is a method
inline constexpr std::string_view Put = "put";         // write a property
inline constexpr std::string_view Call = "call";       // call a method with args
} // namespace Op

// Answer fields.
namespace Reply {
inline constexpr std::string_view Value = "value";
inline constexpr std::string_view Method = "method";
inline constexpr std::string_view Error = "error";
} // namespace Reply

// Value tags.
namespace Tag {
inline constexpr std::string_view Undefined = "u";   // {u: 1}
inline constexpr std::string_view Null = "z";        // {z: 1}
inline constexpr std::string_view Boolean = "b";     // {b: true}
inline constexpr std::string_view Number = "n";      // {n: 1.5}, finite numbers only
inline constexpr std::string_view OtherNumber = "d"; // {d: "NaN" | "Infinity" | "-Infinity"}
inline constexpr std::string_view Text = "s";        // {s: "text"}
inline constexpr std::string_view Object = "o";      // {o: id}, an object of this document
} // namespace Tag

// Limits.
// The id of the document's external object, which lives as long as the document.
inline constexpr int ExternalObjectId = 0;
// A whole {n} number in the int32 range reaches a member as an integer, as a script engine hands
// it; any other number as a double.

// The protocol's words by their names in the script's PROTOCOL object (group.name): every word
// above, once.
struct NamedWord {
    std::string_view Group;
    std::string_view Name;
    std::string_view Word;
};
inline constexpr std::array Words{
    NamedWord{"field", "token", Field::Token},
    NamedWord{"field", "doc", Field::Document},
    NamedWord{"field", "op", Field::Op},
    NamedWord{"field", "id", Field::Id},
    NamedWord{"field", "name", Field::Name},
    NamedWord{"field", "value", Field::Value},
    NamedWord{"field", "args", Field::Args},
    NamedWord{"op", "open", Op::Open},
    NamedWord{"op", "release", Op::Release},
    NamedWord{"op", "has", Op::Has},
    NamedWord{"op", "get", Op::Get},
    NamedWord{"op", "put", Op::Put},
    NamedWord{"op", "call", Op::Call},
    NamedWord{"reply", "value", Reply::Value},
    NamedWord{"reply", "method", Reply::Method},
    NamedWord{"reply", "error", Reply::Error},
    NamedWord{"tag", "undefined", Tag::Undefined},
    NamedWord{"tag", "null", Tag::Null},
    NamedWord{"tag", "boolean", Tag::Boolean},
    NamedWord{"tag", "number", Tag::Number},
    NamedWord{"tag", "otherNumber", Tag::OtherNumber},
    NamedWord{"tag", "text", Tag::Text},
    NamedWord{"tag", "object", Tag::Object},
};

} // namespace ChannelProtocol

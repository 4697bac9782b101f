#pragma once
// Reading the service's reply: the body as lines of strict UTF-8, and the text of the first
// "<jshis:ARV>" element cut out of it. The reply is never parsed as XML: the value is whatever
// stands between the first opening and the first closing tag.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Hazard {

// The longest factor text taken from a reply. A real one is a few characters ("1.23"); a longer
// element is no factor, and a box given megabytes of text keeps the window busy for half a minute.
inline constexpr qsizetype MaxArvLength = 256;

// True when every byte sequence is well-formed UTF-8: no overlong forms, no surrogates, nothing
// above U+10FFFF, no sequence cut short.
bool IsWellFormedUtf8(QByteArrayView bytes);

// The body as lines. One UTF-8 byte-order mark at the start is skipped; a body that is not
// well-formed UTF-8 anywhere decodes to no text at all, whatever character set it declares.
// A NUL character ends the text. Lines break at CR LF, a lone CR and a lone LF; a break at
// the very end starts no further line.
QStringList DecodeReplyLines(QByteArrayView body);

// Each line followed by CR LF.
QString JoinLines(const QStringList& lines);

// The text without the controls of bidirectional text (U+061C, U+200E, U+200F, U+202A..U+202E,
// U+2066..U+2069): shown as it came, a reply's text could be made to read backwards ("1.23"
// after U+202E shows as "32.1").
QString WithoutBidiControls(const QString& text);

// The text between the first "<jshis:ARV>" and the first "</jshis:ARV>", both searched from the
// start, without controls of bidirectional text. Empty when either tag is missing, when the
// closing tag comes first, for an empty element, and for one longer than MaxArvLength. The text is
// not trimmed or checked otherwise.
QString CutArv(const QString& text);

// The three steps above: the amplification factor as the reply holds it, or the empty text.
// The same result without making lines of the whole body: a reply of megabytes takes
// milliseconds.
QString ArvFromReply(QByteArrayView body);

} // namespace Hazard

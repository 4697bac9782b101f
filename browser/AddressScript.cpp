#include "browser/AddressScript.h"

namespace TolveraUnit {

QString AddressSearchScript(const QString& address) {
    QString script = QStringLiteral("codeAddress(\"");
    script.reserve(script.size() + address.size() + 2);
    for (qsizetype i = 0; i < address.size(); ++i) {
        const QChar c = address.at(i);
        const char16_t u = c.unicode();
        // A lone surrogate would not survive the trip to the engine as UTF-8: write it as an
        // escape, so the page still receives exactly the typed code units.
        const bool paired =
            (c.isHighSurrogate() && i + 1 < address.size() && address.at(i + 1).isLowSurrogate()) ||
            (c.isLowSurrogate() && i > 0 && address.at(i - 1).isHighSurrogate());
        switch (u) {
        case u'\\':
            script += QLatin1String("\\\\");
            break;
        case u'"':
            script += QLatin1String("\\\"");
            break;
        case u'\n':
            script += QLatin1String("\\n");
            break;
        case u'\r':
            script += QLatin1String("\\r");
            break;
        case u'\t':
            script += QLatin1String("\\t");
            break;
        default:
            if (u < 0x20 || u == 0x2028 || u == 0x2029 || (c.isSurrogate() && !paired))
                script += QStringLiteral("\\u%1").arg(static_cast<int>(u), 4, 16, QLatin1Char('0'));
            else
                script += c;
        }
    }
    script += QLatin1String("\")");
    return script;
}

} // namespace TolveraUnit

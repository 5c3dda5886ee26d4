#pragma once

// For tests with the real browser engine (header only: the shared test
// support links no browser).
#include <QWebEnginePage>
#include <QtTest>

namespace vantor::test {

// Runs a script in a page and waits for its result, as text.
inline QString RunScript(QWebEnginePage& page, const QString& script)
{
    QString result;
    bool done = false;
    page.runJavaScript(script, [&](const QVariant& v) {
        result = v.toString();
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done; }, 10000);
    return result;
}

// The play page's Flash player: a script that opens its menu as a right
// click does, and one that says whether it is open ("true", "false").
inline const QString kOpenPlayerMenu
    = QStringLiteral("player.shadowRoot.getElementById('container').dispatchEvent(new MouseEvent('contextmenu',"
                     " {bubbles: true, composed: true, clientX: 60, clientY: 60})); 1");
inline const QString kPlayerMenuShown
    = QStringLiteral("(function () { var o = player.shadowRoot.getElementById('context-menu-overlay');"
                     " return o ? String(!o.classList.contains('hidden')) : 'none'; })()");

} // namespace vantor::test

#pragma once

#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <string>

class QWebEngineProfile;

namespace vantor {

// The profile every embedded browser of the program shares: page scripts see
// the host's external object, and no cache outlives the program. With
// VANTOR_BROWSER_OFF_THE_RECORD set it is off the record and keeps nothing on disk.
QWebEngineProfile* SharedBrowserProfile();
inline constexpr char kOffTheRecordVariable[] = "VANTOR_BROWSER_OFF_THE_RECORD";

// The script that gives page scripts the host's external object: reading a
// property whose name begins with "xx" gives "Wibble"; any other name is an
// unknown name and raises an error.
QString ExternalObjectScript();

// The page of an embedded browser: new-window requests are answered by the
// host with a page of its own; script errors never show a dialog.
class WebPage final : public QWebEnginePage {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebPage)

public:
    // Makes the page a new window's content loads into, or returns null to refuse it.
    using NewWindowHandler = std::function<QWebEnginePage*()>;

    explicit WebPage(QObject* parent = nullptr);
    void SetNewWindowHandler(NewWindowHandler handler) { m_newWindow = std::move(handler); }

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    NewWindowHandler m_newWindow;
};

// Ends the Flash player of a play page, so everything its game kept is
// written and handed back to the program, and waits for that (a few seconds
// at most); a page without a player is left as it is. Call it before a play
// page goes: a page torn down ends its player too late for its saves.
void EndPlayer(QWebEnginePage& page);

// The browser control of a page.
class CWebBrowser2 final : public QWebEngineView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CWebBrowser2)

public:
    explicit CWebBrowser2(QWidget* parent = nullptr);

    // Navigates to an address as given (GBK): a web address, a local file, or
    // about:TEXT, which shows TEXT as the document.
    void Navigate(const std::string& address);
    WebPage* Page() const { return m_page; }

Q_SIGNALS:
    // The document's title changed (GBK text).
    void TitleChange(const std::string& title);
    void DocumentComplete();

private:
    WebPage* m_page;
};

} // namespace vantor

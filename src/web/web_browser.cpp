#include "web/web_browser.h"

#include "common/web_downloader.h"
#include "gui/qt_text.h"
#include "web/player_server.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace vantor {

QString ExternalObjectScript()
{
    // Symbol keys give undefined instead of an error, because the engine itself looks them up, for
    // example when turning an object into a string. The "in" operator never throws: 'foo' in
    // external is false, while reading external.foo raises the error.
    return QStringLiteral(R"JS((function () {
  var host = new Proxy({}, {
    get: function (target, name) {
      if (typeof name !== 'string') return undefined;
      if (name.length >= 2 && name.charAt(0) === 'x' && name.charAt(1) === 'x') return 'Wibble';
      throw new ReferenceError("Unknown name: " + name);
    },
    has: function (target, name) {
      return typeof name === 'string' && name.length >= 2 && name.charAt(0) === 'x' && name.charAt(1) === 'x';
    }
  });
  try {
    Object.defineProperty(window, 'external', { value: host, configurable: true, writable: false });
  } catch (e) {}
})();)JS");
}

namespace {

// Gives the player server's key to the requests a game's page makes of its
// own origin (and to the play page the program opens), and to nothing else.
class PlayerKeyInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        // A page the program opened (or its reload, or a step in its
        // history); a page without an origin of its own (a sandboxed frame)
        // opens windows without initiator too, but by a link.
        using Info = QWebEngineUrlRequestInfo;
        const Info::NavigationType type = info.navigationType();
        const bool openedPage = info.resourceType() == Info::ResourceTypeMainFrame
            && (type == Info::NavigationTypeTyped || type == Info::NavigationTypeReload
                || type == Info::NavigationTypeBackForward);
        const std::string key = PlayerServer::KeyForRequest(info.requestUrl(), info.initiator(), openedPage);
        if (!key.empty())
            info.setHttpHeader(PlayerServer::kKeyHeader, QByteArray::fromStdString(key));
    }
};

} // namespace

QWebEngineProfile* SharedBrowserProfile()
{
    static QWebEngineProfile* profile = [] {
        // Off the record (nothing on disk) where the environment asks for it: tests.
        auto* p = qEnvironmentVariableIsSet(kOffTheRecordVariable) ? new QWebEngineProfile()
                                                                   : new QWebEngineProfile(QStringLiteral("vantor"));
        p->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        p->setHttpUserAgent(p->httpUserAgent());
        // Pages (and the Flash player's menus) in Chinese whatever the desktop's language.
        p->setHttpAcceptLanguage(QStringLiteral("zh-CN,zh"));
        p->setUrlRequestInterceptor(new PlayerKeyInterceptor(p));
        QWebEngineScript external;
        external.setName(QStringLiteral("vantor-external"));
        external.setInjectionPoint(QWebEngineScript::DocumentCreation);
        external.setWorldId(QWebEngineScript::MainWorld);
        external.setRunsOnSubFrames(true);
        external.setSourceCode(ExternalObjectScript());
        p->scripts()->insert(external);
        p->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
        p->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
        p->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
        return p;
    }();
    return profile;
}

WebPage::WebPage(QObject* parent) : QWebEnginePage(SharedBrowserProfile(), parent) {}

QWebEnginePage* WebPage::createWindow(WebWindowType) { return m_newWindow ? m_newWindow() : nullptr; }

CWebBrowser2::CWebBrowser2(QWidget* parent) : QWebEngineView(parent), m_page(new WebPage(this))
{
    // This replaces the view's default page; as a child of the view, m_page is deleted with it.
    setPage(m_page);
    connect(m_page, &QWebEnginePage::titleChanged, this,
        [this](const QString& title) { Q_EMIT TitleChange(ToGbk(title)); });
    // The success flag is dropped, so DocumentComplete follows a failed load too.
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool) { Q_EMIT DocumentComplete(); });
}

void CWebBrowser2::Navigate(const std::string& address)
{
    const QString text = FromGbk(address);
    // With "about:<b>hi</b>", mid(6) leaves "<b>hi</b>", which is shown as markup, while the title
    // shows the whole address escaped. The match is case-sensitive, unlike the one for web
    // addresses below.
    if (text.startsWith(QLatin1String("about:")) && text != QLatin1String("about:blank")) {
        // about:TEXT shows TEXT as the document; its title is the address.
        const QString body = text.mid(6);
        const QString html = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>") + text.toHtmlEscaped()
            + QStringLiteral("</title></head><body>") + body + QStringLiteral("</body></html>");
        m_page->setHtml(html, QUrl(QStringLiteral("about:blank")));
        return;
    }
    // Web addresses go out with GBK escapes; a file address names a file by its native name.
    const bool web = text.startsWith(QLatin1String("http:"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
    // Built from the GBK bytes, not from text, because QUrl would encode non-ASCII characters as
    // UTF-8: 中 is D6 D0 in GBK but E4 B8 AD in UTF-8.
    const std::string wire = EscapeHighBytes(address);
    m_page->load(web ? QUrl::fromUserInput(QString::fromLatin1(wire.data(), static_cast<qsizetype>(wire.size())))
                     : QUrl::fromUserInput(text));
}

void EndPlayer(QWebEnginePage& page)
{
    QEventLoop wait;
    const QPointer<QEventLoop> waiting(&wait);
    QTimer::singleShot(5000, &wait, &QEventLoop::quit);
    page.runJavaScript(QStringLiteral("typeof endGame === 'function' ? endGame() : 0"), [waiting](const QVariant&) {
        if (waiting)
            waiting->quit();
    });
    // Input waits: a click meanwhile must not act on a window that is going.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace vantor

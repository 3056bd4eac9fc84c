// The Flash player of the programs: a private, offline web engine view showing a local
// page that runs Ruffle on the movie file.
#include "platform/flash_player.h"

#include <QFileInfo>
#include <QPointer>
#include <QQuickWidget>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <unistd.h>

#include <mutex>

namespace {

// The engine's sandbox cannot run for the root user, and the engine then refuses to start
// at all; for root the player runs without it (its movies are local files, and the page
// reaches nothing beyond this machine). Must come before the first profile.
void letTheEngineStartForRoot() {
  if (::geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) return;
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  qInfo("flash: running as root, the web engine runs without its sandbox");
}

// Lets through what stays on this machine (local files and in-page data) and refuses
// everything else.
class LocalOnly : public QWebEngineUrlRequestInterceptor {
 public:
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QString scheme = info.requestUrl().scheme();
    if (scheme == QLatin1String("file") || scheme == QLatin1String("data") || scheme == QLatin1String("blob")) return;
    info.block(true);
    std::lock_guard<std::mutex> lock(mutex);
    refused << info.requestUrl().toString();
  }
  QStringList refusedNow() const {
    std::lock_guard<std::mutex> lock(mutex);
    return refused;
  }

 private:
  mutable std::mutex mutex;
  QStringList refused;
};

// The page of the player. Its own page tells what happens in console lines "zumirel:<what>";
// everything else the page's scripts say goes to the program's log when ZUMIREL_FLASH_LOG
// is set (for finding out why a movie does not play).
class PlayerPage : public QWebEnginePage {
 public:
  using QWebEnginePage::QWebEnginePage;
  zumirel::platform::FlashPlayerListener listener;

 protected:
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line,
                                const QString& source) override {
    using zumirel::platform::FlashPlayerEvent;
    if (QUrl(source).path().endsWith(QLatin1String("/player.html")) && listener) {
      if (message == QLatin1String("zumirel:ready")) return listener(FlashPlayerEvent::Ready, {});
      if (message == QLatin1String("zumirel:first-frame")) return listener(FlashPlayerEvent::FirstFrame, {});
      static const QLatin1String trace("zumirel:trace:");
      if (message.startsWith(trace)) return listener(FlashPlayerEvent::Trace, message.mid(trace.size()));
    }
    if (qEnvironmentVariableIsSet("ZUMIREL_FLASH_LOG"))
      qWarning("flash: %s (%s:%d)", qPrintable(message), qPrintable(source), line);
  }
};

class RufflePlayer : public zumirel::platform::FlashPlayer {
 public:
  RufflePlayer(QWidget* parent, const QString& runtimeFolder) {
    letTheEngineStartForRoot();
    profile_ = new QWebEngineProfile(parent);  // no name: private, kept in memory only
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile_->setUrlRequestInterceptor(&interceptor_);
    QWebEngineSettings* s = profile_->settings();
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    view_ = new QWebEngineView(parent);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    // Black from the first paint, before the page has drawn anything.
    QPalette black = view_->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::Base, Qt::black);
    view_->setPalette(black);
    view_->setAutoFillBackground(true);
    auto* page = new PlayerPage(profile_, nullptr);
    page_ = page;
    page->setBackgroundColor(Qt::black);
    page->listener = [this](zumirel::platform::FlashPlayerEvent event, const QString& detail) {
      if (listener_) listener_(event, detail);
    };
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, view_,
                     [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                       if (status == QWebEnginePage::NormalTerminationStatus) return;
                       if (listener_)
                         listener_(zumirel::platform::FlashPlayerEvent::RendererEnded,
                                   QStringLiteral("status %1, code %2").arg(int(status)).arg(code));
                     });
    view_->setPage(page);
    QObject::connect(page, &QWebEnginePage::loadFinished, view_, [this](bool) {
      blackUntilDrawn();
      loaded_ = true;
      for (const QString& script : pending_) view_->page()->runJavaScript(script);
      pending_.clear();
    });
    QUrl address = QUrl::fromLocalFile(runtimeFolder + QStringLiteral("player.html"));
    QStringList query;
    if (qEnvironmentVariableIsSet("ZUMIREL_FLASH_LOG")) query << QStringLiteral("log");
    if (qEnvironmentVariable("ZUMIREL_FLASH_WASM") == QLatin1String("vanilla")) query << QStringLiteral("wasm=vanilla");
    if (!query.isEmpty()) address.setQuery(query.join('&'));
    view_->load(address);
  }

  // The page goes before its profile, and both before the interceptor they use.
  ~RufflePlayer() override {
    delete view_.data();
    delete page_.data();
    delete profile_.data();
  }

  QWidget* widget() override { return view_.data(); }

  void setMovie(const QString& path) override {
    movie_ = path;
    const QString url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    run(QStringLiteral("zumirelLoad(%1);").arg(quoted(url)));
  }
  QString movie() const override { return movie_; }
  void play() override { run(QStringLiteral("zumirelPlay();")); }
  QStringList refusedRequests() const override { return interceptor_.refusedNow(); }
  void setListener(zumirel::platform::FlashPlayerListener listener) override { listener_ = std::move(listener); }
  void tellTraces(bool on) override {
    run(on ? QStringLiteral("zumirelTellTraces(true);") : QStringLiteral("zumirelTellTraces(false);"));
  }
  void focusMovie() override {
    blackUntilDrawn();
    view_->setFocus(Qt::OtherFocusReason);
    if (QWidget* proxy = view_->focusProxy()) proxy->setFocus(Qt::OtherFocusReason);
    run(QStringLiteral("zumirelFocus();"));
  }

 private:
  // A JavaScript string literal of `text` (no character of it can end the literal).
  static QString quoted(const QString& text) {
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
      if (c.isLetterOrNumber() && c.unicode() < 128)
        out += c;
      else
        out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
    }
    return out + '"';
  }

  // The engine draws the page into a Qt Quick widget, which clears to white until the
  // page's first picture arrives: it clears to black instead.
  void blackUntilDrawn() {
    if (auto* quick = qobject_cast<QQuickWidget*>(view_->focusProxy())) quick->setClearColor(Qt::black);
  }

  void run(const QString& script) {
    if (loaded_)
      view_->page()->runJavaScript(script);
    else
      pending_ << script;
  }

  LocalOnly interceptor_;
  QPointer<QWebEngineProfile> profile_;
  QPointer<QWebEngineView> view_;
  QPointer<QWebEnginePage> page_;
  zumirel::platform::FlashPlayerListener listener_;
  QString movie_;
  QStringList pending_;
  bool loaded_ = false;
};

}  // namespace

extern "C" Q_DECL_EXPORT zumirel::platform::FlashPlayer* zumirel_create_flash_player(QWidget* parent,
                                                                                     const QString& runtimeFolder) {
  return new RufflePlayer(parent, runtimeFolder);
}

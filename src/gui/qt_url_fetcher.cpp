/*
 * Fetches the body of an http or https address with Qt's network classes and blocks the caller in
 * a local event loop that takes no user input. Data is gathered as it arrives, and three limits
 * can end the transfer early: a byte cap, a stall time and a whole-transfer timer. Each limit
 * aborts the reply, and every failure returns an error message instead of a body.
 */
#include "gui/qt_url_fetcher.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "gui/held_input.h"
#include "gui/qt_text.h"

namespace {

std::string Seconds(std::chrono::milliseconds ms) {
    // Rounds to the nearest tenth, half up, and drops a zero tenth: 1250 ms gives 13 tenths and
    // "1.3 s", and 3000 ms gives 30 tenths and "3 s".
    const long long tenths = (ms.count() + 50) / 100;
    return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "") + " s";
}

}  // namespace

UrlFetchResult FetchUrlWithQt(const std::string& url, const UrlFetchLimits& limits) {
    const QUrl address(ToQt(url), QUrl::StrictMode);
    if (!address.isValid() || (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")))
        return {false, {}, "Cannot open URL " + url + ": not an http or https address"};

    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("TESK"));
    // Qt aborts the reply if no data moves for this long, which shows up later as
    // OperationCanceledError.
    request.setTransferTimeout(static_cast<int>(limits.stall.count()));

    QNetworkReply* reply = manager.get(request);  // owned by the manager
    QByteArray body;
    bool tooLarge = false;
    bool tooSlow = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        body += reply->readAll();
        // Checked on every chunk so that an oversized answer is cut off early instead of being
        // buffered in full.
        if (static_cast<std::size_t>(body.size()) > limits.maxBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer total;
    total.setSingleShot(true);
    QObject::connect(&total, &QTimer::timeout, reply, [&] {
        tooSlow = true;
        reply->abort();
    });
    total.start(static_cast<int>(limits.total.count()));
    // The loop runs only if the reply is still open, because a finished signal that already fired
    // would never quit it.
    if (!reply->isFinished()) ExecWithoutInput(loop);
    total.stop();

    // Both flags are tested before the reply's error because the aborts they cause also report
    // OperationCanceledError.
    if (tooLarge) return {false, {}, "The answer from " + url + " is too large"};
    if (tooSlow) return {false, {}, "The answer was not complete within " + Seconds(limits.total)};
    if (reply->error() == QNetworkReply::OperationCanceledError)
        return {false, {}, "No answer from " + url + " within " + Seconds(limits.stall)};
    if (reply->error() != QNetworkReply::NoError)
        return {false, {}, "Cannot open URL " + url + ": " + FromQt(reply->errorString())};
    // Data buffered after the last readyRead is still collected, so the size cap is checked again.
    body += reply->readAll();
    if (static_cast<std::size_t>(body.size()) > limits.maxBytes)
        return {false, {}, "The answer from " + url + " is too large"};
    return {true, body.toStdString(), {}};
}

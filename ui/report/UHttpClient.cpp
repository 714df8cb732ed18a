/*
 * Sends GET and POST requests through a QNetworkAccessManager local to each call. Each call blocks
 * in a nested event loop until the reply finishes or a single-shot timer aborts it. MakeRequest
 * gives every request the same User-Agent and redirect policy, and Finish takes ownership of the
 * reply and turns it into a THttpResult.
 */
#include "ui/report/UHttpClient.h"

#include "core/UFileErrors.h"
#include "core/UTextConv.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <stdexcept>

namespace {
const QByteArray UserAgent = "Mozilla/5.0 (X11; Linux x86_64) SqliteQuillary";

QNetworkRequest MakeRequest(const std::string& url)
{
    QNetworkRequest request(QUrl(ToQ(url)));
    request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent);
    // Redirects are followed except from HTTPS to HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

// Waits for the reply (or the time-out) and reads it.
THttpResult Finish(QNetworkReply* reply, int timeoutMs)
{
    // The reply is deleted when Finish returns, and with it a multipart body that is parented to
    // it.
    std::unique_ptr<QNetworkReply> owner(reply);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        // Aborting makes the reply emit finished, which ends the loop.
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // A reply that has already finished would not signal again, so the loop is skipped. Excluding
    // user input lets windows repaint while clicks and keys wait.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    THttpResult result;
    result.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.Body = reply->readAll().toStdString();
    // The time-out text rounds down to whole seconds, so 10000 gives "10 seconds". A status such
    // as 404 sets no Error; callers check Status.
    if (timedOut)
        result.Error = "The server did not answer within " + std::to_string(timeoutMs / 1000) + " seconds.";
    else if (reply->error() != QNetworkReply::NoError && result.Status == 0)
        result.Error = FromQ(reply->errorString());
    return result;
}
}

std::string UrlEncode(const std::string& value)
{
    return QByteArray::fromStdString(value).toPercentEncoding().toStdString();
}

THttpResult HttpGet(const std::string& url, int timeoutMs)
{
    QNetworkAccessManager manager;
    return Finish(manager.get(MakeRequest(url)), timeoutMs);
}

THttpResult HttpPost(const std::string& url, const THttpFields& fields, const std::string& fileField,
                     const std::string& filePath, int timeoutMs)
{
    QNetworkAccessManager manager;
    QNetworkRequest request = MakeRequest(url);
    // Without a file, the fields are joined by '&' with both sides percent-encoded: ("a","x y")
    // gives "a=x%20y".
    if (filePath.empty()) {
        QByteArray body;
        for (const auto& [name, value] : fields) {
            if (!body.isEmpty())
                body += '&';
            body += QByteArray::fromStdString(UrlEncode(name)) + '=' + QByteArray::fromStdString(UrlEncode(value));
        }
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        return Finish(manager.post(request, body), timeoutMs);
    }
    QFile file(ToQ(filePath));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(FileOpenErrorText(filePath, FromQ(file.errorString())));
    const QByteArray content = file.readAll();
    // The multipart is created on the heap and parented to the reply later, so it lives as long as
    // the upload.
    auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& [name, value] : fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(ToQ(name)));
        part.setBody(QByteArray::fromStdString(value));
        multiPart->append(part);
    }
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"")
                           .arg(ToQ(fileField), QFileInfo(file).fileName()));
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, "image/jpeg");
    filePart.setBody(content);
    multiPart->append(filePart);
    QNetworkReply* reply = manager.post(request, multiPart);
    multiPart->setParent(reply);
    return Finish(reply, timeoutMs);
}

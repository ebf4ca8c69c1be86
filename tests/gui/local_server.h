// A local HTTP server for the tests of the web look-ups: no test needs the network.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <string>
#include <utility>

// How the local server answers one request.
enum class Serve { Whole, Silent, Trickle, Late };

// How long a Late server waits before it answers.
inline constexpr int kLateAnswerMs = 300;

// A local HTTP server answering every request with one fixed response.
class LocalServer {
public:
    LocalServer(QByteArray response, Serve serve) : response_(std::move(response)), serve_(serve) {
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) Answer(socket);
        });
        QVERIFY(server_.listen(QHostAddress::LocalHost));
    }
    bool answered = false;  // a Late server has answered
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/version.txt"; }

private:
    void Answer(QTcpSocket* socket) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (serve_ == Serve::Silent) return;
        if (serve_ == Serve::Late) {
            QTimer::singleShot(kLateAnswerMs, socket, [this, socket] {
                socket->write(response_);
                socket->disconnectFromHost();
                answered = true;
            });
            return;
        }
        if (serve_ == Serve::Whole) {
            // Answer once the request has arrived.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                socket->readAll();
                socket->write(response_);
                socket->disconnectFromHost();
            });
            return;
        }
        // The head at once, then the body a byte at a time: never stalled, never complete in time.
        const qsizetype head = response_.indexOf("\r\n\r\n") + 4;
        socket->write(response_.left(head));
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(head);
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket, sent] {
            if (*sent < response_.size()) socket->write(response_.mid((*sent)++, 1));
        });
        timer->start(40);
    }

    QTcpServer server_;
    QByteArray response_;
    Serve serve_;
};

inline QByteArray Http(const QByteArray& status, const QByteArray& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}


#include "hazard/HttpClient.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Hazard::EHttpError;
using Hazard::HttpClient;

// A TLS server on 127.0.0.1 from the openssl tool, with a fresh self-signed certificate for
// the address 127.0.0.1 (not for the name "localhost").
class HttpsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty())
            return;
        dir = std::make_unique<QTemporaryDir>();
        QProcess req;
        req.start(openssl, {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                            "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                            "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                            dir->filePath("key.pem"), "-out", dir->filePath("cert.pem")});
        if (!req.waitForFinished(30000) || req.exitCode() != 0)
            return;
        server = std::make_unique<QProcess>();
        server->start(openssl, {"s_server", "-accept", "127.0.0.1:0", "-www", "-cert",
                                dir->filePath("cert.pem"), "-key", dir->filePath("key.pem")});
        // It names its port on a line "ACCEPT 127.0.0.1:PORT".
        const QRegularExpression accept(QStringLiteral("ACCEPT 127\\.0\\.0\\.1:(\\d+)"));
        QByteArray out;
        while (port == 0 && server->waitForReadyRead(10000)) {
            out += server->readAllStandardOutput();
            const auto m = accept.match(QString::fromLatin1(out));
            if (m.hasMatch())
                port = m.captured(1).toInt();
        }
    }

    static void TearDownTestSuite() {
        if (server) {
            server->kill();
            server->waitForFinished(5000);
        }
        server.reset();
        dir.reset();
        port = 0;
    }

    void SetUp() override {
        if (port == 0)
            GTEST_SKIP() << "no openssl tool to run a TLS server";
    }

    static std::string Url(const char* host) {
        return std::string("https://") + host + ":" + std::to_string(port) + "/";
    }
    static std::string Certificate() { return dir->filePath("cert.pem").toStdString(); }

    static inline std::unique_ptr<QTemporaryDir> dir;
    static inline std::unique_ptr<QProcess> server;
    static inline int port = 0;
};

TEST_F(HttpsTest, WorksWithATrustedCertificate) {
    HttpClient client(Certificate());
    EXPECT_NE(client.Get(Url("127.0.0.1")).find("<HTML>"), std::string::npos);
}

TEST_F(HttpsTest, RefusesAnUntrustedCertificate) {
    HttpClient client;
    EXPECT_THROW(client.Get(Url("127.0.0.1")), EHttpError);
}

TEST_F(HttpsTest, RefusesACertificateForAnotherName) {
    HttpClient client(Certificate());
    EXPECT_THROW(client.Get(Url("localhost")), EHttpError);
}

} // namespace

/*
 * Checks the CSV lines written for one hazard curve, through a real file descriptor. A case adds
 * one result, flushes and compares the whole file, header included. The flat list of texts is a
 * mesh code followed by pairs of velocity and probability, so five texts make two lines. An error
 * makes a single line with those three columns empty, and a device that takes no data shows that a
 * failed write is reported.
 */
#include "sites/CurveFile.h"

#include <QTemporaryFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// What the file holds after one Add of texts or of an error, header first.
std::string Written(const std::vector<std::string>& texts, const QString& error) {
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    // The writer gets a descriptor of its own, so the temporary file's read position is still at
    // the start when everything is read back.
    const int fd = ::open(file.fileName().toLocal8Bit().constData(), O_WRONLY | O_TRUNC);
    Sites::CurveFile curves(fd);
    Hazard::CurveRequest request;
    request.Period = "T50";
    // Rows are counted from 0 here and from 1 in the file, so 6 comes out as 7.
    curves.Add(6, request, texts, error);
    EXPECT_TRUE(curves.Flush());
    ::close(fd);
    return file.readAll().toStdString();
}

const std::string Header = "row,version,case,eqcode,period,meshcode,pgv_cm_s,probability,error\n";

TEST(CurveFile, OneLineAPointOrOneLineWithTheReason) {
    const struct {
        const char* name;
        std::vector<std::string> texts;
        QString error;
        std::string lines;
    } cases[] = {
        {"points",
         {"53394611", "4.5", "0.9", "5.0", "1e-3"},
         {},
         "7,Y2024,AVR,TTL_MTTL,T50,53394611,4.5,0.9,\n7,Y2024,AVR,TTL_MTTL,T50,53394611,5.0,1e-3,"
         "\n"},
        {"no_mesh_code", {"", "5", "0.1"}, {}, "7,Y2024,AVR,TTL_MTTL,T50,,5,0.1,\n"},
        {"reason", {}, "hazard curve: 404", "7,Y2024,AVR,TTL_MTTL,T50,,,,hazard curve: 404\n"},
        {"reason_with_comma_and_quote",
         {},
         "503 \"Service Unavailable\", try later",
         "7,Y2024,AVR,TTL_MTTL,T50,,,,\"503 \"\"Service Unavailable\"\", try later\"\n"},
        {"reason_like_a_formula",
         {},
         "=HYPERLINK(1)",
         "7,Y2024,AVR,TTL_MTTL,T50,,,,'=HYPERLINK(1)\n"},
        {"texts_cut_short_are_no_curve", {"1", "5"}, "cut", "7,Y2024,AVR,TTL_MTTL,T50,,,,cut\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Written(c.texts, c.error), Header + c.lines) << c.name;
}

TEST(CurveFile, AFailedWriteIsSaid) {
    // On Linux this device can be opened but fails every write for lack of space.
    const int fd = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    Sites::CurveFile curves(fd);
    curves.Add(0, Hazard::CurveRequest{}, {"1", "5", "0.1"}, {});
    EXPECT_FALSE(curves.Flush());
    EXPECT_TRUE(curves.Failed());
    EXPECT_FALSE(curves.SystemError().empty());
    ::close(fd);
}

} // namespace

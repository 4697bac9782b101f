// The printer's last step before the PDF: a page whose content runs past its sheet is made to
// fit, or the PDF is refused with the page's number; it is never printed cut off. The pages are
// the report's own structure, filled with paragraphs of a set height.
#include "report/PdfPrinter.h"
#include "tests/support/PdfReading.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A page of `lines` paragraphs 10 mm high, the last one saying where it is. The sheet holds 267
// mm (297 mm less 12 mm above and 18 mm below).
QString Page(int lines, int number) {
    QString html =
        QStringLiteral("<section class=\"page\"><div class=\"sheet\"><div class=\"fit\">");
    for (int i = 1; i < lines; ++i)
        html += QStringLiteral("<p style=\"height:10mm;margin:0\">line %1</p>").arg(i);
    html += QStringLiteral("<p style=\"height:10mm;margin:0\">end of page %1</p>").arg(number);
    return html + QStringLiteral("</div></div><footer>footer</footer></section>");
}

QString Document(std::initializer_list<int> pageLines) {
    QString html = QStringLiteral(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
        "@page { size: A4; margin: 0; } body { margin: 0; }"
        ".page { width: 210mm; height: 297mm; position: relative; overflow: hidden;"
        "        break-after: page; }"
        ".sheet { position: absolute; top: 12mm; left: 14mm; right: 14mm; bottom: 18mm;"
        "         overflow: hidden; }"
        "footer { position: absolute; bottom: 8mm; left: 14mm; }"
        "</style></head><body>");
    int number = 1;
    for (const int lines : pageLines)
        html += Page(lines, number++);
    return html + QStringLiteral("</body></html>");
}

TEST(PdfPrinter, AnOverfullPageIsMadeToFitOrRefusedByItsNumber) {
    const struct {
        const char* Name;
        std::initializer_list<int> Lines;
        const char* Error; // empty: written
    } cases[] = {
        {"every page fits", {26, 10}, ""},
        {"a tenth too long is made smaller", {26, 29}, ""},
        {"twice as long cannot be made to fit", {26, 53, 10, 60}, "page 2, 4 of the report"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("fit.pdf"));
        QString error;
        const bool written = Report::PrintToPdf(Document(c.Lines), pdf, error);
        if (*c.Error) {
            EXPECT_FALSE(written);
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.Error))) << error.toStdString();
            EXPECT_FALSE(QFileInfo::exists(pdf));
            continue;
        }
        ASSERT_TRUE(written) << error.toStdString();
        ASSERT_EQ(TestSupport::PdfPages(pdf), static_cast<int>(c.Lines.size()));
        int page = 1;
        for (const int lines : c.Lines) {
            SCOPED_TRACE(page);
            const std::vector<TestSupport::TPdfWord> words = TestSupport::PdfWords(pdf, page);
            double last = 0, footer = 0;
            for (const TestSupport::TPdfWord& word : words) {
                if (word.Text == QStringLiteral("footer"))
                    footer = word.Box.top();
                else
                    last = std::max(last, word.Box.bottom());
            }
            const std::string text = TestSupport::PdfText(pdf, page);
            EXPECT_NE(text.find("end of page " + std::to_string(page)), std::string::npos) << text;
            EXPECT_NE(text.find("line " + std::to_string(lines - 1)), std::string::npos) << text;
            EXPECT_GT(footer, 0);
            EXPECT_LT(last, footer - 10); // 18 mm below the sheet, the footer at 8 mm
            ++page;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

/*
 * Checks what the share sheet puts on the clipboard and hands to a mail program. The cases wrap a
 * title, a text and a link in a DataPackage, pass it to ShareSheetViewModel and compare the
 * clipboard, the mailto address or the open dialogs. Where the sheet must be on screen,
 * ShowDialogAsync is started first and the choice is then called as a button would call it. The
 * cases share one window, an IoC container set before it and the process-wide clipboard, so text
 * copied by one case is still there when the next begins.
 */
#include "DialogWindow.h"

#include "Platform/DataPackage.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/EmailFallbackAlertViewModel.h"
#include "ViewModels/Partials/Alerts/ShareSheetViewModel.h"
#include "support/Await.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QTextDocument>

#include <memory>
#include <optional>

using namespace Orzola;
using Platform::DataPackage;
using ViewModels::Partials::Alerts::EmailFallbackAlertViewModel;
using ViewModels::Partials::Alerts::ShareSheetViewModel;

namespace {

DataPackage package(const QString &title, const QString &text, const QString &link = {})
{
    DataPackage data;
    data.Title = title;
    data.Text = text;
    data.WebLink = QUrl(link);
    return data;
}

// A mail program the desktop hands mailto: links to, while it lives.
class MailProgram : public QObject
{
    Q_OBJECT

public:
    // QDesktopServices finds the handler by its name, so "open" must stay a slot that takes one
    // QUrl.
    MailProgram() { QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "open"); }
    // The registration is process-wide; it is taken back here so that the row without a mail
    // program starts with none.
    ~MailProgram() override { QDesktopServices::unsetUrlHandler(QStringLiteral("mailto")); }

    QList<QUrl> Urls;

public Q_SLOTS:
    void open(const QUrl &url) { Urls.append(url); }
};

} // namespace

class ShareSheetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failed check here makes Qt Test skip the cases, so none of them runs without a usable
    // window.
    void initTestCase()
    {
        Mvvm::IoC::SetContainer(m_container);
        m_window = std::make_unique<Tests::DialogWindow>();
        QVERIFY(m_window->IsValid());
    }

    // The HTML is read back through QTextDocument rather than compared as a string: with an
    // unescaped title the tags would be parsed away and the plain text would begin with "Fish &
    // chips".
    void copyAsHtmlShowsMarkupInTheTitleLiterally()
    {
        auto sheet = std::make_shared<ShareSheetViewModel>(package(QStringLiteral("Fish <b>&</b> chips"),
                                                                   QStringLiteral("Crisp.\nGolden."),
                                                                   QStringLiteral("https://example.com/recipe/fish")));
        // The task is kept and not awaited yet, so the case can act while the sheet is open;
        // awaiting it at the end yields the same sheet once it has closed.
        QCoro::Task<std::shared_ptr<ShareSheetViewModel>> shown = ViewModels::DialogManager::ShowDialogAsync(sheet);

        sheet->CopyAsHtml();

        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data && data->hasHtml() && data->hasText());
        QTextDocument document;
        document.setHtml(data->html());
        QVERIFY(document.toPlainText().startsWith(QStringLiteral("Fish <b>&</b> chips\n")));
        QVERIFY(document.toPlainText().contains(QStringLiteral("https://example.com/recipe/fish")));
        // One empty line parts title, text and link, while the line break inside the text stays
        // single.
        QCOMPARE(data->text(),
                 QStringLiteral("Fish <b>&</b> chips\n\nCrisp.\nGolden.\n\nhttps://example.com/recipe/fish"));
        // Every choice closes the sheet.
        QCOMPARE(Orzola::Testing::Await(std::move(shown)), sheet);
    }

    // HtmlOf must carry the package's own HTML unchanged and add no h2 heading to it.
    void aPackageWithItsOwnHtmlIsCopiedAsItIs()
    {
        DataPackage data = package(QStringLiteral("Soup"), QStringLiteral("Warm"));
        data.Html = QStringLiteral("<p><img src=\"https://example.com/soup.jpg\">Soup</p>");

        const QString html = ShareSheetViewModel::HtmlOf(data);

        QVERIFY(html.contains(data.Html));
        QVERIFY(!html.contains(QStringLiteral("<h2>")));
    }

    void copyLinkAndText_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("clipboard");
        QTest::newRow("text") << "CopyAsText"
                              << "Pie\n\nFlaky\n\nhttps://example.com/pie";
        QTest::newRow("link") << "CopyLink"
                              << "https://example.com/pie";
    }

    void copyLinkAndText()
    {
        QFETCH(QString, action);
        QFETCH(QString, clipboard);
        ShareSheetViewModel sheet(
            package(QStringLiteral("Pie"), QStringLiteral("Flaky"), QStringLiteral("https://example.com/pie")));

        // The row names the method; invokeMethod returns false for a name the sheet does not
        // offer, so a misspelt row fails here and not at the clipboard.
        QVERIFY(QMetaObject::invokeMethod(&sheet, action.toLatin1().constData()));

        // The two rows expect different texts, so what the first leaves on the clipboard cannot
        // make the second pass.
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    }

    void theMailLinkIsEncodedPerRfc6068_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QByteArray>("mailto");
        // "&", "?" and "%" become %26, %3F and %25, and "ü" its two UTF-8 bytes %C3%BC. A line
        // feed becomes %0D%0A, so the empty line before the link shows as two of them.
        QTest::newRow("reserved and non-ASCII")
            << "Mac & cheese? 100%"
            << "Cheddar, über-creamy\nbake 20 min"
            << "https://example.com/r?id=1&s=2"
            << QByteArray("mailto:?subject=Mac%20%26%20cheese%3F%20100%25"
                          "&body=Cheddar%2C%20%C3%BCber-creamy%0D%0Abake%2020%20min%0D%0A%0D%0A"
                          "https%3A%2F%2Fexample.com%2Fr%3Fid%3D1%26s%3D2");
        // CR LF already in the title comes out as one %0D%0A, not doubled, and the colon and at
        // sign are encoded too, so the second line remains part of the subject value.
        QTest::newRow("header injection stays in the subject")
            << "Hi\r\nBcc: someone@example.com"
            << ""
            << "" << QByteArray("mailto:?subject=Hi%0D%0ABcc%3A%20someone%40example.com&body=");
        // An unencoded "#" would start the URL's fragment and cut the subject short, and some mail
        // programs read "+" as a space.
        QTest::newRow("plus and hash") << "A+B #1"
                                       << "x=y"
                                       << "" << QByteArray("mailto:?subject=A%2BB%20%231&body=x%3Dy");
    }

    void theMailLinkIsEncodedPerRfc6068()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, link);
        QFETCH(QByteArray, mailto);

        // The encoded bytes are compared, since a QUrl turned into a display string may decode
        // some of the escapes under test.
        QCOMPARE(ShareSheetViewModel::MailtoOf(package(title, text, link)).toEncoded(), mailto);
    }

    void sendByEmailWithoutAMailProgramOffersToCopyIt_data()
    {
        QTest::addColumn<bool>("mailProgram");
        QTest::newRow("a mail program opens it") << true;
        QTest::newRow("no mail program") << false;
    }

    void sendByEmailWithoutAMailProgramOffersToCopyIt()
    {
        QFETCH(bool, mailProgram);
        // Built in place, as a QObject cannot be copied; it unregisters itself when the row ends,
        // also after a failed check.
        std::optional<MailProgram> program;
        if (mailProgram)
            program.emplace();
        auto sheet = std::make_shared<ShareSheetViewModel>(package(QStringLiteral("Soup"), QStringLiteral("Warm."),
                                                                   QStringLiteral("https://example.com/recipe/soup")));
        QCoro::Task<std::shared_ptr<ShareSheetViewModel>> shown = ViewModels::DialogManager::ShowDialogAsync(sheet);

        sheet->SendByEmail();

        QCOMPARE(program ? program->Urls.size() : 0, mailProgram ? 1 : 0);
        // The fallback may open only after the event loop has run, hence the retry; with a mail
        // program it must be absent.
        QTRY_COMPARE(Tests::DialogWindow::OpenAlert<EmailFallbackAlertViewModel>() != nullptr, !mailProgram);
        QVERIFY(!Tests::DialogWindow::OpenAlert<ShareSheetViewModel>());
        if (auto *fallback = Tests::DialogWindow::OpenAlert<EmailFallbackAlertViewModel>()) {
            // The sheet names no recipient, so the fallback has no address to offer.
            QVERIFY(!fallback->HasAddress());
            fallback->CopyText();
            QCOMPARE(QGuiApplication::clipboard()->text(),
                     QStringLiteral("Soup\n\nWarm.\n\nhttps://example.com/recipe/soup"));
            // Still there for what else is to be copied.
            QCOMPARE(Tests::DialogWindow::OpenAlert<EmailFallbackAlertViewModel>(), fallback);
        }
        // The fallback stays open after copying, so it is closed here to keep it out of the next
        // row.
        QVERIFY(Tests::DialogWindow::CloseAllDialogs());
    }

    // The window goes while the application and the container still exist.
    void cleanupTestCase() { m_window.reset(); }

private:
    std::shared_ptr<Mvvm::SimpleContainer> m_container = std::make_shared<Mvvm::SimpleContainer>();
    std::unique_ptr<Tests::DialogWindow> m_window;
};

QTEST_MAIN(ShareSheetTest)
#include "ShareSheetTest.moc"

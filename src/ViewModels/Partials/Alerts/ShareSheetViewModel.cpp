/*
 * A shared package is turned into HTML, plain text or an e-mail by static functions that need no
 * open sheet. The copy actions put those forms on the clipboard and then close the sheet. Sending
 * goes through EmailFallbackAlertViewModel, which takes over when no mail program opens.
 */
#include "ViewModels/Partials/Alerts/ShareSheetViewModel.h"

#include "Platform/EmailManager.h"
#include "ViewModels/DialogManager.h"
#include "ViewModels/Partials/Alerts/EmailFallbackAlertViewModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>

namespace Orzola::ViewModels::Partials::Alerts {

namespace {

// An empty link gives an empty string, which TextOf() and EmailOf() then leave out.
QString linkText(const Platform::DataPackage &package)
{
    return package.WebLink.toString(QUrl::FullyEncoded);
}

// Takes ownership of the data: the clipboard owns it once set, and without a clipboard it is
// deleted here so it does not leak.
void putOnClipboard(QMimeData *data)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->setMimeData(data);
    } else {
        delete data;
    }
}

} // namespace

ShareSheetViewModel::ShareSheetViewModel(Platform::DataPackage package, QObject *parent)
    : AlertBaseViewModel(parent)
    , m_package(std::move(package))
{
}

ShareSheetViewModel::~ShareSheetViewModel() = default;

QCoro::Task<> ShareSheetViewModel::ShowAsync(Platform::DataPackage package)
{
    QCoro::Task<std::shared_ptr<ShareSheetViewModel>> shown =
        DialogManager::ShowDialogAsync(std::make_shared<ShareSheetViewModel>(std::move(package)));
    co_await shown;
}

QString ShareSheetViewModel::HtmlOf(const Platform::DataPackage &package)
{
    QString body;
    if (!package.Html.isEmpty()) {
        // The package's own HTML goes into the body as it stands, without escaping, and its text
        // and link are not added.
        body = package.Html;
    } else {
        if (!package.Title.isEmpty()) {
            body += QStringLiteral("<h2>%1</h2>").arg(package.Title.toHtmlEscaped());
        }
        // Each non-empty line becomes a paragraph, so "A\n\nB" gives two paragraphs with no blank
        // one between them.
        for (const QString &paragraph : package.Text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            body += QStringLiteral("<p>%1</p>").arg(paragraph.trimmed().toHtmlEscaped());
        }
        if (package.WebLink.isValid() && !package.WebLink.isEmpty()) {
            // Escaping also covers quotes and ampersands, so the link fits inside the href
            // attribute.
            const QString link = linkText(package).toHtmlEscaped();
            body += QStringLiteral("<p><a href=\"%1\">%1</a></p>").arg(link);
        }
    }
    // Both values go in with one arg() call. With two chained calls, a title containing "%2" would
    // have the body inserted into it.
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head><body>%2</body></html>")
        .arg(package.Title.toHtmlEscaped(), body);
}

QString ShareSheetViewModel::TextOf(const Platform::DataPackage &package)
{
    QStringList parts;
    for (const QString &part : {package.Title, package.Text, linkText(package)}) {
        if (!part.trimmed().isEmpty()) {
            parts.append(part);
        }
    }
    return parts.join(QStringLiteral("\n\n"));
}

// The title is left out of the body because it is already the subject; with no text, the body is
// the link alone.
Platform::EmailMessage ShareSheetViewModel::EmailOf(const Platform::DataPackage &package)
{
    QStringList body;
    for (const QString &part : {package.Text, linkText(package)}) {
        if (!part.trimmed().isEmpty()) {
            body.append(part);
        }
    }
    return {QString(), package.Title, body.join(QStringLiteral("\n\n"))};
}

QUrl ShareSheetViewModel::MailtoOf(const Platform::DataPackage &package)
{
    return Platform::EmailManager::MailtoLink(EmailOf(package));
}

QString ShareSheetViewModel::Title() const
{
    return m_package.Title;
}

QString ShareSheetViewModel::Link() const
{
    return linkText(m_package);
}

bool ShareSheetViewModel::HasLink() const
{
    return m_package.WebLink.isValid() && !m_package.WebLink.isEmpty();
}

void ShareSheetViewModel::CopyAsHtml()
{
    auto *data = new QMimeData;
    data->setHtml(HtmlOf(m_package));
    // The plain text goes along for programs that do not accept HTML when pasting.
    data->setText(TextOf(m_package));
    putOnClipboard(data);
    Close();
}

void ShareSheetViewModel::CopyAsText()
{
    auto *data = new QMimeData;
    data->setText(TextOf(m_package));
    putOnClipboard(data);
    Close();
}

void ShareSheetViewModel::CopyLink()
{
    // Without a link the clipboard keeps what it had, and the sheet still closes.
    if (HasLink()) {
        auto *data = new QMimeData;
        data->setText(Link());
        data->setUrls({m_package.WebLink});
        putOnClipboard(data);
    }
    Close();
}

void ShareSheetViewModel::SendByEmail()
{
    // Closes first, because Compose() may show an alert of its own.
    Close();
    EmailFallbackAlertViewModel::Compose(EmailOf(m_package));
}

} // namespace Orzola::ViewModels::Partials::Alerts

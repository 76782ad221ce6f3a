#pragma once

#include "Platform/DataPackage.h"
#include "Platform/EmailMessage.h"
#include "ViewModels/AlertBaseViewModel.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

namespace Orzola::ViewModels::Partials::Alerts {

/// The share sheet: what a screen offered to share, copied as HTML, as text or as a link,
/// or sent by e-mail. Every choice closes the sheet.
class ShareSheetViewModel : public Orzola::ViewModels::AlertBaseViewModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The share sheet is opened by sharing")
    Q_PROPERTY(QString Title READ Title CONSTANT FINAL)
    Q_PROPERTY(QString Link READ Link CONSTANT FINAL)
    Q_PROPERTY(bool HasLink READ HasLink CONSTANT FINAL)

public:
    explicit ShareSheetViewModel(Platform::DataPackage package, QObject *parent = nullptr);
    ~ShareSheetViewModel() override;

    /// Shows the sheet for `package` through the dialog manager.
    static QCoro::Task<> ShowAsync(Platform::DataPackage package);

    /// The package as an HTML document: its own HTML when it has some, otherwise its texts
    /// escaped, so that markup in a title shows as written.
    static QString HtmlOf(const Platform::DataPackage &package);
    /// The package as plain text: title, text and link, a blank line apart.
    static QString TextOf(const Platform::DataPackage &package);
    /// An e-mail to no one yet, with the title as subject and the text and link as body.
    static Platform::EmailMessage EmailOf(const Platform::DataPackage &package);
    /// EmailOf as a mailto: link (RFC 6068).
    static QUrl MailtoOf(const Platform::DataPackage &package);

    QString Title() const;
    QString Link() const;
    bool HasLink() const;

    Q_INVOKABLE void CopyAsHtml();
    Q_INVOKABLE void CopyAsText();
    Q_INVOKABLE void CopyLink();
    Q_INVOKABLE void SendByEmail();

private:
    Platform::DataPackage m_package;
};

} // namespace Orzola::ViewModels::Partials::Alerts

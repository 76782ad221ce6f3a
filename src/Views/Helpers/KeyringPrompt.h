#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace Orzola::Views::Helpers {

/// Whether the system keyring keeps a wait going by asking the person something (to unlock it,
/// to make a keyring): a sign-in that waits for it says so.
class KeyringPrompt : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool IsAsking READ IsAsking NOTIFY IsAskingChanged FINAL)

public:
    explicit KeyringPrompt(QObject *parent = nullptr);

    bool IsAsking() const { return m_isAsking; }

Q_SIGNALS:
    void IsAskingChanged();

private:
    void setAsking(bool asking);

    bool m_isAsking = false;
};

} // namespace Orzola::Views::Helpers
